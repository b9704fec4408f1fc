#pragma once

#include "nulvane/Base_NFe.h"
#include "nulvane/Inutilizacao.h"

class QLabel;
class QProgressBar;

// Nulvane's one window: the first and last number, the series (the terminal)
// and the year of an NFC-e number range that will never be issued; "Assina e
// Envia" sends its invalidation for the configured store and shows SEFAZ's
// answer or the failure beginning "ERR.".
class TfrmNFeInutilizacao final : public TBaseNFe
{
    Q_OBJECT

public:
    explicit TfrmNFeInutilizacao(QWidget *parent = nullptr);
    ~TfrmNFeInutilizacao() override;

    void FormShow(QObject *Sender);
    void edt_NotaKeyPress(QObject *Sender, QChar &Key);
    // "Assina e Envia": the road of one request.
    void Btc1Click(QObject *Sender);
    // "Retorna": closes the form, and with it the program.
    void Btc3Click(QObject *Sender);
    void FormClose(QObject *Sender, TCloseAction &Action);
    void ExibeStatus(const QString &lMensagem);
    void ACBrNFe1StatusChange();

    // Re-reads the configuration file and sets up ACBrNFe1; the arguments are not used.
    bool LeIniFile(const QString &TipoGravacao, const QString &lTipoArquivo);
    bool TransfereDados(const QString &lpathnfe, const QString &lSenha, const QString &lNumSerie,
        const QString &lUF, TACBrNFe &componente);
    // cProtocolo and cUF are not used; the CNPJ is the configured store's, whatever lCnpj says.
    void AnulaNumeracao(const QString &NumeroInicial, const QString &NumeroFinal, const QString &lDescricao,
        const QString &cProtocolo, const QString &cAno, const QString &cUF, const QString &lCnpj,
        const QString &pSerie);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void aguarde(bool visivel);

    nulvane::TConfigInutilizacao m_config;
    QString Publico_CNPJ_Loja;
    nulvane::TResultadoInutilizacao m_resultado;

    vcl::Edit *edt_Nota = nullptr;
    vcl::Edit *edt_Serie = nullptr;
    vcl::Edit *edt_Ano = nullptr;
    vcl::Edit *edt_NotaF = nullptr;
    vcl::Edit *edt_Protocolo = nullptr;
    vcl::Edit *edt_Status = nullptr;
    vcl::Edit *edt_Data = nullptr;
    vcl::Edit *edt_Mensagem = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *img_Aguarde = nullptr;
    QLabel *lbl_Aguarde = nullptr;
    TColorButton *Btc1 = nullptr;
    TColorButton *Btc3 = nullptr;
    bool m_mostrado = false;
    bool m_enviando = false;
};

// The main form; FormClose empties it.
extern TfrmNFeInutilizacao *frmNFeInutilizacao;
