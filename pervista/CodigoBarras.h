#pragma once

#include "foundation/FormPadrao.h"
#include "platform/vcl/TACBrBarCode.h"

class QComboBox;
class QLabel;
class TColorButton;

namespace vcl {
class Edit;
}

// The operator badge: the password of a person of the operator table shown
// as an EAN-13 barcode and printed with the name on the default printer, for
// the terminals to read from a badge.
class TCodigo_Barras final : public TFormBase
{
    Q_OBJECT

public:
    explicit TCodigo_Barras(QWidget *AOwner = nullptr);

    void FormShow();
    void Color_AcessoClick(); // "Visualizar"
    void ColorButton1Click(); // "Imprimir"
    void ColorButton2Click(); // "Fechar"

    const TACBrBarCode &BarCode() const { return AcbrBarCode1; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString arquivo() const;
    // The bars of the current text at the component's size.
    QImage desenhaBarras() const;

    QLabel *img1;
    QLabel *lbl3;
    QComboBox *cbSelecao;
    TACBrBarCode AcbrBarCode1;
    QLabel *imgCodigoBarras;
    TColorButton *Color_Acesso;
    TColorButton *ColorButton1;
    TColorButton *ColorButton2;
    vcl::Edit *edtEan;
    vcl::Edit *edtNome;

    bool m_mostrado = false;
};
