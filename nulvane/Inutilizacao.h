#pragma once

#include <QString>

#include "platform/nfe/TACBrNFe.h"

// The number-range invalidation without its form: the configuration file as
// this program reads it, the set-up of the NF-e component, the request and the
// clean-up of its files. Messages go through the dialogs seam.
namespace nulvane {

// What the reader keeps of "Config_Corvane.Ini", by the form's field names.
// Folder values use "/"; all are texts, converted when applied.
struct TConfigInutilizacao
{
    QString pCaminho; // certificate file, or the certificate store folder
    QString pSerieCert;
    QString pSEnhaCert; // never read from the file: the certificate opens without a password
    QString pValidade;
    QString p_ambiente;
    QString p_host, p_porta, p_user1, p_pass;
    QString p_pathschemas;
    QString p_pathsalvar;
    QString p_timeout, p_aguardar, p_tentativas, p_intervalo;
    QString p_formaemissao, p_modelodf, p_versaodf;
    QString p_ssllib, p_cryptlib, p_httplib, p_xmlsignlib, p_sssltype;
    QString pCNPJ;
    QString Public_UF_Loja; // the state of the web services
};

// Reads the program folder's configuration file (a missing file reads as
// empty), with this program's defaults and fallbacks, and creates the folders
// "Certificados", "Schemas", "XML" and "XML/Contingencia" of the program folder.
// The state is EMITENTE/Emit_Estado; when that key is missing or empty, the
// state of NFCe/UF_Destino (an index of the 27 states), which every
// configuration that the parameters form saved holds.
TConfigInutilizacao LeConfiguracao();

// Settings of the DANFE report component attached to the NF-e component. This
// program prints nothing: they are set, never used.
struct TACBrNFeDANFEFR
{
    enum TTipoDANFE { tiSemGeracao, tiRetrato, tiPaisagem };
    enum TPosCanhoto { prCabecalho, prRodape };
    enum TImprimeValor { iuComercial, iuTributavel };
    enum TPosCanhotoLayout { prlPadrao, prlBarra };
    enum TDetFormato { tdetInteger, tdetMascara };

    TTipoDANFE TipoDANFE = tiRetrato;
    QString Logo;
    QString Sistema = QStringLiteral("Brandel Soluções em TI");
    double MargemInferior = 8, MargemSuperior = 8, MargemEsquerda = 6, MargemDireita = 5.1;
    QString PathPDF;
    QString FastFile;
    TPosCanhoto PosCanhoto = prCabecalho;
    TImprimeValor ImprimeValor = iuComercial;
    TPosCanhotoLayout PosCanhotoLayout = prlPadrao;
    bool ExibeDadosDocReferenciados = false;
    bool QuebraLinhaEmDetalhamentos = false;
    bool ImprimeCodigoEan = true;
    bool NFeCancelada = false;
    TDetFormato Formato = tdetInteger;
    int CasasQuantidade = 2, CasasValorUnitario = 2;
    QString MascaraQuantidade = QStringLiteral(",0.00"), MascaraValorUnitario = QStringLiteral(",0.00");
};

// Applies the settings to the component: the certificate (file or store
// folder lpathnfe, password lSenha, serial lNumSerie), the state lUF and the
// rest from cfg, with the lower bounds of the time-out (5000), the wait (2000
// below 1000), the attempts (5 below 1) and the interval (3000 below 1000);
// every file the component writes goes straight into the save folder. False,
// after the messages, when a setting is not a number, the schema folder is
// missing, or the save folder cannot be created.
bool TransfereDados(const TConfigInutilizacao &cfg, const QString &lpathnfe, const QString &lSenha,
    const QString &lNumSerie, const QString &lUF, TACBrNFe &ACBrNFe1, TACBrNFeDANFEFR *danfe);

// The DANFE set-up for printing with the program folder's portrait template
// "Relatorios/DANFeRetrato.fr3"; false, after its message, without it.
bool ConfiguraDanfe(TACBrNFeDANFEFR &danfe);

// The last answer, kept from one request to the next.
struct TResultadoInutilizacao
{
    QString pStatus;
    QString pMotivo; // SEFAZ's reason, or the failure beginning "ERR."
    QString pProtocolo;
    QString pdhRecbto; // "dd/mm/yyyy hh:mm:ss"
};

// The numbers as typed; converted to integers when sent.
struct TPedidoInutilizacao
{
    QString NumeroInicial;
    QString NumeroFinal;
    QString lDescricao; // the justification
    QString cAno;
    QString pSerie;
};

// Sends the invalidation of model 65 for the CNPJ lCnpj. Never raises: an
// approval fills every result and removes this request's files from the save
// folder; any failure puts "ERR." and its text into pMotivo and leaves the
// other results and the files as they were.
void AnulaNumeracao(TACBrNFe &ACBrNFe1, const QString &lCnpj, const TPedidoInutilizacao &pedido,
    const QString &pathSalvar, TResultadoInutilizacao &resultado);

// The failure text as shown: "ERR." and the message, of a SEFAZ refusal only
// the part from "Rejeicao" up to the first "[".
QString MotivoFalha(const QString &mensagem);

// Removes from the save folder the files that the invalidation idInutilizacao
// saved (its request, answer and processed document: names beginning with its
// digits that contain "SOAP", "-INU", "1-" or "-PROC" in any case). Files of
// other exchanges in the same folder (Gerenciador's cancellation events) stay.
// Nothing happens without a folder or an id; failures are ignored.
void ApagarSoap(const QString &pasta, const QString &idInutilizacao);

// The progress text of a status of the component; empty where none is shown.
// The base form's display also shows the sending text for the status query.
QString TextoStatus(TStatusACBrNFe status, bool consultaComoEnvio);

} // namespace nulvane
