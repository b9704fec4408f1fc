#pragma once

#include "foundation/FormPadrao.h"

#include <QStringList>

class QComboBox;
class QLabel;
class TColorButton;

namespace vcl {
class Edit;
}

// The operator editor: adds a person to the operator table "OpeSup.Cnf" (an
// automatic password from the clock, or one typed), reuses the record of an
// inactive person of the same name, deletes a person, and on closing
// publishes the table to the terminals with one change request per terminal.
class TCadastro_Operadores final : public TFormBase
{
    Q_OBJECT

public:
    explicit TCadastro_Operadores(QWidget *AOwner = nullptr);

    void Maiusculas(QObject *Sender, QChar &Key);
    void ColorButton3Click(); // "NOVO"
    void ColoridoConfSPClick(); // "Gravar Registro"
    void ColorButton2Click(); // "Seleciona p/Excluir"
    void ColorButton1Click(); // "Excluir Registro"
    void FecharClick();
    void FormClose();

    void Habilita();
    void Padrao();

protected:
    void done(int r) override;

private:
    QString arquivo() const;

    QLabel *lblTitulo;
    vcl::Edit *edtNomeSP;
    QLabel *lblFunc;
    QComboBox *cbbFuncao;
    QLabel *lblSenha;
    vcl::Edit *edtSenhaSP;
    TColorButton *ColorButton3;
    QLabel *lblSubTit;
    QComboBox *cbSelecao;
    TColorButton *ColorButton2;
    TColorButton *ColorButton1;
    TColorButton *ColoridoConfSP;
    TColorButton *Fechar;

    // Any key in the name field chooses the automatic password again; a No to
    // the question after Enter chooses the typed one.
    bool bSenhaGerada = true;
    // The scrambled lines of the last listing for deletion, in file order.
    QStringList pVetTrab;
    bool m_fechado = false;
};
