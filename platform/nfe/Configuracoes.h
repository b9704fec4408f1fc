#pragma once

#include <QString>
#include <QStringList>

// The enumerations of the NF-e component with their ordinals: the programs store
// the ordinals in their configuration file and convert them back with a cast.
// Each has an int underneath, so an ordinal beyond the listed ones is carried
// as it is (a document built with it is refused when its code does not fit).

enum TSSLLib : int { libNone, libOpenSSL, libCapicom, libCapicomDelphiSoap, libWinCrypt, libCustom };
enum TSSLCryptLib : int { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt, cryCNGCrypt };
enum TSSLHttpLib : int { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib : int { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum TpcnTipoEmissao : int {
    teNormal,
    teContingencia,
    teSCAN,
    teDPEC,
    teFSDA,
    teSVCAN,
    teSVCRS,
    teSVCSP,
    teOffLine
};
enum TpcnModeloDF : int { moNFe, moNFCe };
enum TpcnVersaoDF : int { ve200, ve300, ve310, ve400 };
enum TpcnVersaoQrCode : int { veqr000, veqr100, veqr200 };
enum TSSLType : int { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };
enum TpcnTipoAmbiente : int { taProducao, taHomologacao };
enum TpcnTipoEvento : int { teCancelamento };
// Payment types of detPag/tPag (codes 01..99); fpOutroCodigo stands for a code
// this list does not name, kept as the document has it.
enum TpcnFormaPagamento : int {
    fpDinheiro,
    fpCheque,
    fpCartaoCredito,
    fpCartaoDebito,
    fpCreditoLoja,
    fpValeAlimentacao,
    fpValeRefeicao,
    fpValePresente,
    fpValeCombustivel,
    fpDuplicataMercantil,
    fpBoletoBancario,
    fpDepositoBancario,
    fpPagamentoInstantaneo,
    fpTransfBancario,
    fpProgramaFidelidade,
    fpSemPagamento,
    fpOutro,
    fpOutroCodigo
};
// The component's progress, reported through OnStatusChange.
enum TStatusACBrNFe : int {
    stIdle,
    stNFeStatusServico,
    stNFeRecepcao,
    stNFeRetRecepcao,
    stNFeConsulta,
    stNFeCancelamento,
    stNFeInutilizacao,
    stNFeRecibo,
    stNFeCadastro,
    stNFeEmail,
    stNFeCCe,
    stNFeEvento,
    stConsNFeDest,
    stDownloadNFe,
    stDistDFeInt,
    stEnvioWebService,
    stNFeAutorizacao
};

namespace nfe {
// The names of an enumeration's values in ordinal order, as the component
// spells them (the parameters form lists them, and a list index is the ordinal
// the configuration stores). Given for TpcnTipoEmissao, TpcnModeloDF,
// TpcnVersaoDF, TSSLType, TSSLLib, TSSLCryptLib, TSSLHttpLib and TSSLXmlSignLib.
template <typename E> QStringList nomesEnumeracao();
template <> QStringList nomesEnumeracao<TpcnTipoEmissao>();
template <> QStringList nomesEnumeracao<TpcnModeloDF>();
template <> QStringList nomesEnumeracao<TpcnVersaoDF>();
template <> QStringList nomesEnumeracao<TSSLType>();
template <> QStringList nomesEnumeracao<TSSLLib>();
template <> QStringList nomesEnumeracao<TSSLCryptLib>();
template <> QStringList nomesEnumeracao<TSSLHttpLib>();
template <> QStringList nomesEnumeracao<TSSLXmlSignLib>();

// SEFAZ codes of the enumerations above.
int codigoTipoEmissao(TpcnTipoEmissao t); // teNormal 1 ... teOffLine 9
TpcnTipoEmissao tipoEmissaoDoCodigo(int code); // unknown codes give teNormal
int codigoAmbiente(TpcnTipoAmbiente a); // 1 production, 2 homologation
QString codigoFormaPagamento(TpcnFormaPagamento f); // "01".."99"; empty for fpOutroCodigo
TpcnFormaPagamento formaPagamentoDoCodigo(const QString &code);
int codigoUF(const QString &uf); // IBGE code, 0 when unknown
QString siglaUF(int codigo); // "" when unknown
} // namespace nfe

// A state that only takes one of the 27 upper-case codes: anything else leaves
// the state it had (the invalidation program relies on keeping "SP").
class TUFConfig
{
public:
    TUFConfig &operator=(const QString &uf);
    operator QString() const { return m_uf; }
    QString value() const { return m_uf; }

private:
    QString m_uf = QStringLiteral("SP");
};

struct TCertificadosConf
{
    QString ArquivoPFX; // a PKCS#12 file, or the store folder; empty = the default store
    QString Senha;
    QString NumeroSerie;
};

struct TGeralConf
{
    TSSLLib SSLLib = libNone;
    TSSLCryptLib SSLCryptLib = cryNone;
    TSSLHttpLib SSLHttpLib = httpNone;
    TSSLXmlSignLib SSLXmlSignLib = xsNone;
    TpcnTipoEmissao FormaEmissao = teNormal;
    TpcnModeloDF ModeloDF = moNFe;
    TpcnVersaoDF VersaoDF = ve400;
    TpcnVersaoQrCode VersaoQRCode = veqr000;
    QString FormatoAlerta;
    bool AtualizarXMLCancelado = false;
    bool ExibirErroSchema = true;
    bool RetirarAcentos = true;
    QString IdCSC;
    QString CSC;
    bool Salvar = false;
};

struct TWebServicesConf
{
    TUFConfig UF;
    TpcnTipoAmbiente Ambiente = taHomologacao;
    bool Visualizar = false;
    bool Salvar = false;
    bool AjustaAguardaConsultaRet = false;
    int AguardarConsultaRet = 0;
    int Tentativas = 5;
    int IntervaloTentativas = 1000;
    int TimeOut = 5000;
    QString ProxyHost;
    QString ProxyPort;
    QString ProxyUser;
    QString ProxyPass;
    QString QuebradeLinha = QStringLiteral("|");
};

struct TArquivosConf
{
    bool Salvar = false;
    bool SepararPorMes = false;
    bool AdicionarLiteral = false;
    bool EmissaoPathNFe = false;
    bool SalvarEvento = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    QString PathSalvar;
    QString PathSchemas; // empty = the executable's folder + "Schemas"
    QString PathNFe;
    QString PathInu;
    QString PathEvento;
    QString ArquivoServicos; // the services table; empty = servicos-nfce.ini beside the executable
};

namespace nfe {
// The folder of SEFAZ's schemas: PathSchemas, or the executable's folder +
// "Schemas" when it is empty.
QString pastaSchemas(const TArquivosConf &arquivos);
} // namespace nfe

struct TRespTecConf
{
    int IdCSRT = 0;
};

struct TConfiguracoes
{
    TCertificadosConf Certificados;
    TGeralConf Geral;
    TWebServicesConf WebServices;
    TArquivosConf Arquivos;
    TRespTecConf RespTec;
};
