#pragma once

#include "foundation/FormPadrao.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TColorButton;

namespace vcl {
class ClickableImage;
class Edit;
} // namespace vcl

// The payment-type editor: adds a payment type to "FIN.Cnf", reuses the
// record of a deleted one with the same code, flags one as deleted, and on
// closing publishes the table with one change request per terminal. No
// control of the menu opens it.
class TCadastro_Finalizadoras final : public TFormBase
{
    Q_OBJECT

public:
    explicit TCadastro_Finalizadoras(QWidget *AOwner = nullptr);

    void FormShow();
    void ColorButton3Click(); // "NOVO"
    void ColoridoConfSPClick(); // "Gravar Registro"
    void ColorButton2Click(); // "Seleciona p/Excluir"
    void ColorButton1Click(); // "Excluir Registro"
    void FecharClick();
    void FormClose();

    void Habilita();
    void Padrao();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    QString arquivo() const;
    // Copies the table to Leitura and says so when the copy fails.
    void copiaParaLeitura();
    void limpaCampos();

    vcl::ClickableImage *img1;
    QLabel *lblCodigo;
    vcl::Edit *edtCodigo;
    QLabel *lblDescricao;
    vcl::Edit *edtDescricao;
    QLabel *lblTipoFinalizadora;
    QComboBox *cbTipoFinalizadora;
    QCheckBox *chkTroco;
    QCheckBox *chkContraVale;
    QLabel *CodigoBin;
    vcl::Edit *edtBIN;
    TColorButton *ColorButton3;
    TColorButton *ColoridoConfSP;
    TColorButton *ColorButton2;
    QComboBox *cbFinalizadoras;
    TColorButton *ColorButton1;
    TColorButton *Fechar;

    bool m_mostrado = false;
    bool m_fechado = false;
};
