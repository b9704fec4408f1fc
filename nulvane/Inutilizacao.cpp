/*
 * Voids a range of invoice numbers at SEFAZ and prepares the component that sends the request.
 * LeConfiguracao turns the configuration file into texts, and TransfereDados converts them and
 * writes them into the component, which has to happen before AnulaNumeracao sends anything. The
 * answer lands in a result record owned by the caller, and ApagarSoap then deletes the files of
 * that request. The save folder links the steps: it must be the same one in TransfereDados and in
 * AnulaNumeracao, or the clean-up finds nothing. ConfiguraDanfe and TextoStatus stand apart, for
 * printing and progress display.
 */
#include "nulvane/Inutilizacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/ObjetoIni.h"
#include "nulvane/FuncoesGerais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

using namespace Qt::StringLiterals;

namespace nulvane {
namespace {

const QString kNfce = u"NFCe"_s;
const QString kEmitente = u"EMITENTE"_s;

// A folder key: a value shorter than 3 characters (a drive letter and colon at
// most) stands for the program folder's own folder.
QString pastaLida(const rtl::IniFile &ini, const QString &chave, const QString &fallback)
{
    // Slashes are converted before the length test: "C:" has 2 characters and gives the fallback,
    // "C:/" has 3 and is taken as the folder.
    const QString lido = rtl::toSlashes(ini.ReadString(kNfce, chave, QString()));
    return lido.size() < 3 ? fallback : lido;
}

// The state of the UF_Destino index, empty when it is not one.
QString estadoDoIndice(const QString &indice)
{
    bool ok = false;
    const int i = indice.trimmed().toInt(&ok);
    // The range is checked before the cast to size_t, which would turn a negative index into a
    // huge one. An empty or non-numeric text leaves ok false and gives an empty state.
    return ok && i >= 0 && i < int(TFuncGerais::VetUF.size()) ? TFuncGerais::VetUF[std::size_t(i)]
                                                              : QString();
}

// The replacement may differ from the limit: with 1000 and 2000, "999" becomes 2000 but "1000"
// stays 1000. A text that is not a number raises, so call it where that is caught.
int minimo(const QString &texto, int abaixoDe, int passa)
{
    const int v = rtl::StrToInt(texto);
    return v < abaixoDe ? passa : v;
}

void mensagem(const QString &texto, const QString &caption)
{
    rtl::dialogs().information(texto, caption);
}

} // namespace

TConfigInutilizacao LeConfiguracao()
{
    TConfigInutilizacao c;
    const QString pf = rtl::programFolder();
    const rtl::IniFile ini(rtl::resolveName(pf, u"Config_Corvane.Ini"_s));

    // The default folder is created even when the file names another one, and a failure here is
    // ignored; TransfereDados checks the folders really used.
    ChecaCriaSub(pf + u"Certificados"_s, u"2"_s);
    c.pCaminho = pastaLida(ini, u"Certificado"_s, pf + u"Certificados"_s);
    // The default "1" selects homologation, because TransfereDados adds one and compares with 2;
    // other numbers select production.
    c.p_ambiente = ini.ReadString(kNfce, u"TipoAbiente"_s, u"1"_s);
    c.p_host = ini.ReadString(kNfce, u"Proxy_Host"_s, QString());
    c.p_porta = ini.ReadString(kNfce, u"Proxy_Porta"_s, QString());
    c.p_user1 = ini.ReadString(kNfce, u"Proxy_Usuario"_s, QString());
    c.p_pass = ini.ReadString(kNfce, u"Proxy_Senha"_s, QString());

    ChecaCriaSub(pf + u"Schemas"_s, u"2"_s);
    c.p_pathschemas = pastaLida(ini, u"Pasta_Schemas"_s, pf + u"Schemas"_s);

    ChecaCriaSub(pf + u"XML"_s, u"2"_s);
    ChecaCriaSub(pf + u"XML/Contingencia"_s, u"2"_s);
    // The fallback "XML/Cancelados" is not created here; TransfereDados creates it when it checks
    // the save folder.
    c.p_pathsalvar = pastaLida(ini, u"Salva_Cancel"_s, pf + u"XML/Cancelados"_s);

    c.p_timeout = ini.ReadString(kNfce, u"TimeOut"_s, u"3500"_s);
    c.p_aguardar = ini.ReadString(kNfce, u"Aguardar"_s, u"2000"_s);
    c.p_tentativas = ini.ReadString(kNfce, u"Tentativas"_s, u"3"_s);
    c.p_intervalo = ini.ReadString(kNfce, u"Intervalo"_s, u"2500"_s);
    const QString ufDestino = ini.ReadString(kNfce, u"UF_Destino"_s, u"18"_s);
    c.p_formaemissao = ini.ReadString(kNfce, u"FormaEmissao"_s, u"0"_s);
    c.p_modelodf = ini.ReadString(kNfce, u"ModeloDF"_s, u"1"_s);
    c.p_versaodf = ini.ReadString(kNfce, u"VersaoDF"_s, u"3"_s);
    // Compared as text, as the key was always written: "10" sorts before "3" too.
    if (c.p_versaodf < u"3"_s)
        c.p_versaodf = u"3"_s;
    c.p_ssllib = ini.ReadString(kNfce, u"SSLLib"_s, u"2"_s);
    c.p_cryptlib = ini.ReadString(kNfce, u"CryptLib"_s, u"2"_s);
    c.p_httplib = ini.ReadString(kNfce, u"HttpLib"_s, u"1"_s);
    c.p_xmlsignlib = ini.ReadString(kNfce, u"XmlSignLig"_s, u"3"_s);
    c.p_sssltype = ini.ReadString(kNfce, u"SSLType"_s, u"0"_s);

    c.pCNPJ = ini.ReadString(kEmitente, u"Emit_Cnpj"_s, QString());
    // No program writes Emit_Estado: without it the request would go to the
    // component's own state whatever the store's.
    c.Public_UF_Loja = ini.ReadString(kEmitente, u"Emit_Estado"_s, QString());
    if (c.Public_UF_Loja.isEmpty())
        c.Public_UF_Loja = estadoDoIndice(ufDestino);

    c.pSerieCert = ini.ReadString(kNfce, u"NumSerieCertificado"_s, QString());
    return c;
}

bool TransfereDados(const TConfigInutilizacao &cfg, const QString &lpathnfe, const QString &lSenha,
    const QString &lNumSerie, const QString &lUF, TACBrNFe &ACBrNFe1, TACBrNFeDANFEFR *danfe)
{
    bool result = true;
    TConfiguracoes &conf = ACBrNFe1.Configuracoes;
    // A single try covers all the conversions: the first text that is not a number skips the
    // settings after it, while those already written stay in the component.
    try {
        conf.Certificados.ArquivoPFX = lpathnfe;
        conf.Certificados.Senha = QString::fromLatin1(lSenha.toLatin1());
        conf.Certificados.NumeroSerie = lNumSerie;
        ACBrNFe1.SSL.DescarregarCertificado();

        TGeralConf &geral = conf.Geral;
        // The file stores these choices as the ordinals of the component's enums, so reordering an
        // enum would change what saved configurations mean.
        geral.SSLLib = TSSLLib(rtl::StrToInt(cfg.p_ssllib));
        geral.SSLCryptLib = TSSLCryptLib(rtl::StrToInt(cfg.p_cryptlib));
        geral.SSLHttpLib = TSSLHttpLib(rtl::StrToInt(cfg.p_httplib));
        geral.SSLXmlSignLib = TSSLXmlSignLib(rtl::StrToInt(cfg.p_xmlsignlib));
        geral.AtualizarXMLCancelado = true;
        geral.ExibirErroSchema = true;
        geral.RetirarAcentos = true;
        geral.FormaEmissao = TpcnTipoEmissao(rtl::StrToInt(cfg.p_formaemissao));
        geral.ModeloDF = TpcnModeloDF(rtl::StrToInt(cfg.p_modelodf));
        geral.VersaoDF = TpcnVersaoDF(rtl::StrToInt(cfg.p_versaodf));
        geral.IdCSC.clear();
        geral.CSC.clear();
        geral.Salvar = true;

        TWebServicesConf &ws = conf.WebServices;
        ws.UF = lUF;
        // The setting is the environment's ordinal; SEFAZ's code is one more.
        ws.Ambiente = rtl::StrToInt(cfg.p_ambiente) + 1 == 2 ? taHomologacao : taProducao;
        ws.Visualizar = true;
        ws.Salvar = false;
        ws.AjustaAguardaConsultaRet = false;
        ws.AguardarConsultaRet = minimo(cfg.p_aguardar, 1000, 2000);
        ws.Tentativas = minimo(cfg.p_tentativas, 1, 5);
        ws.IntervaloTentativas = minimo(cfg.p_intervalo, 1000, 3000);
        // Limit and replacement are equal here, making 5000 a true minimum: the reader's default
        // "3500" ends up as 5000.
        ws.TimeOut = minimo(cfg.p_timeout, 5000, 5000);
        ws.ProxyHost = cfg.p_host;
        ws.ProxyPort = cfg.p_porta;
        ws.ProxyUser = cfg.p_user1;
        ws.ProxyPass = cfg.p_pass;

        // The report component is optional; a caller that prints nothing may pass null.
        if (danfe) {
            danfe->TipoDANFE = TACBrNFeDANFEFR::tiRetrato;
            danfe->Logo.clear();
        }

        ACBrNFe1.SSL.SSLType = TSSLType(rtl::StrToInt(cfg.p_sssltype));

        // No subfolders by month, CNPJ or model, and one folder for all documents: ApagarSoap
        // lists only the save folder itself and would miss files placed deeper.
        TArquivosConf &arq = conf.Arquivos;
        arq.Salvar = true;
        arq.SepararPorMes = false;
        arq.AdicionarLiteral = false;
        arq.EmissaoPathNFe = true;
        arq.SalvarEvento = true;
        arq.SepararPorCNPJ = false;
        arq.SepararPorModelo = false;
        arq.PathSalvar = cfg.p_pathsalvar;
        arq.PathSchemas = cfg.p_pathschemas;
        arq.PathNFe = cfg.p_pathsalvar;
        arq.PathInu = cfg.p_pathsalvar;
        arq.PathEvento = cfg.p_pathsalvar;
    } catch (const std::exception &e) {
        // Execution goes on after this message, so that folder problems are reported in the same
        // call.
        result = false;
        mensagem(
            u"Erro: "_s + rtl::Trim(QString::fromUtf8(e.what())), u"Parametrização Web Service Receita"_s);
    }

    const QString caption = u"Dados de Parametrização da NFe"_s;
    // Unlike the save folder below, this one is not created when missing, since the user has to
    // supply the schema files.
    if (!DiretorioExiste(cfg.p_pathschemas)) {
        result = false;
        mensagem(u"Pasta de Schemas não Encontrada "_s + cfg.p_pathschemas, caption);
        mensagem(u"Crie a Pasta e Coloque os Schemas da NFe na mesma"_s, caption);
    }
    if (!ChecaCriaSub(cfg.p_pathsalvar, u"2"_s)) {
        result = false;
        mensagem(u"Pasta onde Salva XMLs "_s + cfg.p_pathsalvar, caption);
        mensagem(u"Crie a Pasta. Certifique-se que o Caminho esteja Correto"_s, caption);
    }
    return result;
}

bool ConfiguraDanfe(TACBrNFeDANFEFR &danfe)
{
    const QString caption = u"Configuração Impressão do DANFE"_s;
    const QString pasta = rtl::programFolder() + u"Relatorios"_s;
    const QString modelo = pasta + u"/DANFeRetrato.fr3"_s;
    if (!rtl::fileExists(modelo)) {
        mensagem(u"Não Achei o Modelo "_s + modelo + u", avise ao Suporte"_s, caption);
        return false;
    }
    if (!ChecaCriaSub(pasta, u"2"_s)) {
        mensagem(u"Erro ao Tentar Configurar o Danfe, avise ao Suporte"_s, caption);
        return false;
    }
    // Both checks come first, so a false return leaves danfe untouched.
    danfe.PathPDF = pasta;
    danfe.FastFile = modelo;
    danfe.PosCanhoto = TACBrNFeDANFEFR::prCabecalho;
    danfe.ImprimeValor = TACBrNFeDANFEFR::iuComercial;
    danfe.ExibeDadosDocReferenciados = true;
    danfe.QuebraLinhaEmDetalhamentos = true;
    danfe.PosCanhotoLayout = TACBrNFeDANFEFR::prlPadrao;
    danfe.ImprimeCodigoEan = true;
    danfe.NFeCancelada = false;
    danfe.MargemEsquerda = 0.6;
    danfe.MargemSuperior = 0.8;
    danfe.MargemDireita = 0.51;
    danfe.MargemInferior = 0.8;
    danfe.Formato = TACBrNFeDANFEFR::tdetInteger;
    danfe.CasasQuantidade = 3;
    danfe.CasasValorUnitario = 2;
    danfe.MascaraQuantidade = u"#,###,##0.00########"_s;
    danfe.MascaraValorUnitario = u"#,###,##0.00########"_s;
    return true;
}

QString MotivoFalha(const QString &mensagem)
{
    QString texto = rtl::Trim(mensagem);
    if (texto.contains(u"Rejeicao"_s) && texto.contains(u'[')) {
        const qsizetype inicio = rtl::Pos(u"Rejeicao"_s, texto);
        // Positions count from 1, and their difference is the length to keep: in "Erro Rejeicao:
        // Falha [1]" the word starts at 6 and the bracket at 22, so 16 characters remain. A text
        // lacking either mark is kept whole.
        texto = rtl::Copy(texto, inicio, rtl::Pos(u"["_s, texto) - inicio);
    }
    return u"ERR."_s + texto;
}

void AnulaNumeracao(TACBrNFe &ACBrNFe1, const QString &lCnpj, const TPedidoInutilizacao &pedido,
    const QString &pathSalvar, TResultadoInutilizacao &resultado)
{
    const QString modelo = u"65"_s;
    // The conversions sit inside the try as well, so a mistyped number ends up in pMotivo like a
    // refused request, and nothing is sent.
    try {
        const int ano = rtl::StrToInt(pedido.cAno);
        const int mod = rtl::StrToInt(modelo);
        const int serie = rtl::StrToInt(pedido.pSerie);
        const int inicial = rtl::StrToInt(pedido.NumeroInicial);
        const int final = rtl::StrToInt(pedido.NumeroFinal);
        ACBrNFe1.WebServices.Inutiliza(lCnpj, pedido.lDescricao, ano, mod, serie, inicial, final);
    } catch (const EACBrNFeException &e) {
        resultado.pMotivo = MotivoFalha(e.message());
        return;
    } catch (const std::exception &e) {
        resultado.pMotivo = MotivoFalha(QString::fromUtf8(e.what()));
        return;
    } catch (...) {
        resultado.pMotivo = MotivoFalha(u"Falha desconhecida no pedido de inutilização"_s);
        return;
    }
    // Reached only when Inutiliza returned without raising; until here the earlier status,
    // protocol and date are unchanged.
    const TNFeInutilizacao &r = ACBrNFe1.WebServices.Inutilizacao;
    resultado.pStatus = QString::number(r.cStat);
    resultado.pMotivo = r.xMotivo;
    resultado.pdhRecbto = r.dhRecbto.isValid() ? rtl::DateTimeToStr(r.dhRecbto) : QString();
    resultado.pProtocolo = r.Protocolo;
    // The id comes from the answer just received, so the clean-up must follow the request.
    ApagarSoap(pathSalvar, r.ID);
}

void ApagarSoap(const QString &pasta, const QString &idInutilizacao)
{
    // The component names the request's files after its id without "ID".
    const QString id = idInutilizacao.startsWith(u"ID"_s) ? idInutilizacao.mid(2) : idInutilizacao;
    // An empty id would leave "-" as the prefix and match unrelated files whose names begin with a
    // hyphen.
    if (pasta.isEmpty() || id.isEmpty())
        return;
    const QDir dir(rtl::resolvePath(pasta));
    // The hyphen ends the id, so that "123" does not match "1234-ped-inu.xml". Id and names are
    // both upper-cased to ignore case.
    const QString prefixo = id.toUpper() + u'-';
    // The names are listed in full before the first removal, so deleting does not disturb the
    // loop.
    const QStringList nomes = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &nome : nomes) {
        const QString upper = nome.toUpper();
        if (!upper.startsWith(prefixo))
            continue;
        // For id "3519", "3519-ped-inu.xml" matches through "-INU" and goes, while "3519-nota.xml"
        // stays. The break avoids a second removal when several fragments match.
        for (const char *trecho : { "SOAP", "-INU", "1-", "-PROC" }) {
            if (upper.contains(QLatin1String(trecho))) {
                QFile::remove(dir.filePath(nome));
                break;
            }
        }
    }
}

QString TextoStatus(TStatusACBrNFe status, bool consultaComoEnvio)
{
    // By the component's status, in its order; the states after the event show nothing.
    static const char16_t *const textos[] = {
        nullptr,
        u"Verificando Status do servico...",
        u"Enviando dados da NFe...",
        u"Recebendo dados da NFe...",
        nullptr,
        u"Enviando cancelamento de NFe...",
        u"Enviando pedido de Inutilização...",
        u"Consultando Recibo de Lote...",
        u"Consultando Cadastro...",
        u"Enviando Email...",
        u"Enviando Carta de Correção...",
        u"Enviando Evento...",
    };
    if (status == stNFeConsulta && consultaComoEnvio)
        status = stNFeRecepcao;
    // The status is the index into the table, so a new status needs its entry at the same place.
    // Null entries and values beyond the end give an empty text.
    const int i = int(status);
    return i >= 0 && i < int(std::size(textos)) && textos[i] ? QString::fromUtf16(textos[i]) : QString();
}

} // namespace nulvane
