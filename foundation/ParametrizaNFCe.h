#pragma once

#include <memory>

#include "foundation/FormPadrao.h"
#include "foundation/ParametrizacaoNFCe.h"
#include "foundation/Programa.h"

class QComboBox;
class TObjetoIni;
class QLabel;
class QLineEdit;
class QToolButton;
class TColorButton;
namespace vcl {
class Edit;
}

// The parameters form " Parametriza NFCe", on which the store's configuration
// is edited and saved to "Config_Corvane.Ini". One form, two designs:
//   - Gerenciador's: database server and its test, the NF-e component's
//     settings, the certificate choice, the three folders, SEFAZ's
//     service-status test and the save;
//   - Pervista's: the two server folders and the save.
// It edits ClObjetoIni directly: the folder buttons, the certificate button,
// the CNPJ field and the database test change the object at once, saved or not.
// Those change only their own fields on the screen, so that what was typed in
// the others and not yet saved stays.
//
// How a main form opens it (Gerenciador's configuration picture, Pervista's
// menu): TParametriza_NFCe::Abre(programa, this). Gerenciador stops its timer
// before and applies its database settings again after, as it always does.
class TParametriza_NFCe final : public TFormBase
{
    Q_OBJECT

public:
    // Shows the form of that program modally over owner and releases it when it
    // closes. Gerenciador's needs DataModulo1; both need ClObjetoIni.
    static void Abre(TFuncGerais::Programa programa, QWidget *owner);

    TParametriza_NFCe(TFuncGerais::Programa programa, QWidget *owner);
    ~TParametriza_NFCe() override;

    // Gerenciador's logic with the form's NF-e component; nullptr in Pervista's form.
    TParametrizacaoNFCe *Logica() const { return m_logica.get(); }

    // Object to screen: the fields and lists the configuration fills (never
    // the database fields).
    void MontaTela();
    // Screen to object: the two server folders, IdCSC and CSC.
    void MontaObjeto();
    // The four back-end lists as the NF-e component has them; the TLS list
    // enabled only with the WinHttp or OpenSSL HTTP back-end.
    void AtualizaSSLLibsCombo();

    void btnCertificadoClick(); // "Pasta de Leitura"
    void btnXMLSClick(); // "Pasta Gravação"
    void btnSchemasClick(); // "Pasta Schemas"
    void ColorButton1Click(); // "Grava Parametrização"
    void ColorButton2Click(); // "Testa Conexão c/ Banco"
    void Color_AcessoCertificadoClick(); // "Seleciona Certificado"
    void Color_StatusClick(); // "Testa WebService Receita"
    void edtCNPJ2Change();

private:
    void FormCreate();
    void montaGerenciador();
    void montaPervista();
    void pastas(int y);
    vcl::Edit *campo(const char *nome, const QString &rotulo, int x, int y, int largura, int limite);
    QComboBox *lista(
        const char *nome, const QString &rotulo, int x, int y, int largura, const QStringList &itens);
    QLabel *rotulo(const char *nome, const QString &texto, int x, int y);
    TColorButton *botao(const char *nome, const QString &texto, int x, int y, int largura);
    QToolButton *botaoPasta(const char *nome, int x, int y);
    void conecta(QWidget *controle, void (TParametriza_NFCe::*handler)());
    void escolhePasta(vcl::Edit *campo, QString TObjetoIni::*propriedade, const QString &titulo);
    void cmbUF_DestinoKeyPress();

    const TFuncGerais::Programa m_programa;
    std::unique_ptr<TParametrizacaoNFCe> m_logica;
};

// The form while it is open; nullptr otherwise.
extern TParametriza_NFCe *Parametriza_NFCe;
