#pragma once

#include "foundation/FormPadrao.h"

class QLabel;
class QListWidget;
class TColorButton;

namespace vcl {
class ClickableImage;
class Edit;
} // namespace vcl

// The terminal list editor: the terminals of "PDV.Cnf", whose day files the
// all-terminal movement totals and to which the other editors send change
// requests. The list is saved only by "Grava Arquivo de PDV"; it is never
// published to the terminals.
class TParametriza_PDV final : public TFormBase
{
    Q_OBJECT

public:
    explicit TParametriza_PDV(QWidget *AOwner = nullptr);

    void FormShow();
    void Color_IncluiClick(); // "Inclui Caixa"
    void ColorButton1Click(); // "Exclui Caixa"
    void Color_GravarClick(); // "Grava Arquivo de PDV"

    void IncluiItem();
    void ExcluiItem();
    bool BuscaItem() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The number as leaving the field leaves it: three digits.
    QString numero();

    vcl::ClickableImage *img1;
    QLabel *lblCaixa;
    vcl::Edit *edtPDV;
    TColorButton *Color_Inclui;
    TColorButton *ColorButton1;
    QListWidget *LstCaixas;
    TColorButton *Color_Gravar;

    bool m_mostrado = false;
};
