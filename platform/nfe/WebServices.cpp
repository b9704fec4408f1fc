/*
 * Runs the SEFAZ calls: sending a lot, querying a note, sending events, invalidating numbers and
 * asking the service status. A call takes the Exclusiva, reports progress, prepares the transport,
 * hands its request to the file saving, exchanges it through soap::chamar and saves the answer.
 * Result fields are filled before the answer is judged, so after a refusal raises, the caller can
 * still read SEFAZ's code and reason. The calls share one soap::Contexto owned by TWebServices, to
 * which Consulta and StatusServico keep a plain pointer.
 */
#include "platform/nfe/WebServices.h"

#include "platform/net/HttpsClient.h"
#include "platform/nfe/ArquivosSalvos.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/EventoNFe.h"
#include "platform/nfe/Falhas.h"
#include "platform/nfe/Inutilizacao.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/NotaFiscal.h"
#include "platform/nfe/RespostaSefaz.h"
#include "platform/nfe/SSL.h"
#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/Soap.h"
#include "platform/nfe/TextoSefaz.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/Strings.h"

using namespace Qt::StringLiterals;
using namespace nfe;

namespace {

// Text that is not a number gives 0, a value that no check in these calls takes as success.
int inteiro(xmlNodePtr parent, const char *name)
{
    return resposta::texto(parent, name).trimmed().toInt();
}

// A date that cannot be read comes back invalid, and visualizar then leaves its line blank.
QDateTime dataHora(xmlNodePtr parent, const char *name)
{
    return lerDataHoraUTC(resposta::texto(parent, name));
}

// With Visualizar on, the component shows its own summary of SEFAZ's answer.
void visualizar(const TConfiguracoes &c, int cStat, const QString &xMotivo, const QString &verAplic, int cUF,
    const QDateTime &dhRecbto, const QString &versao = u"4.00"_s)
{
    if (!c.WebServices.Visualizar)
        return;
    const QString ambiente = c.WebServices.Ambiente == taProducao ? u"Produção"_s : u"Homologação"_s;
    const QString texto = u"Versão Layout: "_s + versao + u"\nAmbiente: "_s + ambiente
        + u"\nVersão Aplicativo: "_s + verAplic + u"\nStatus Código: "_s + QString::number(cStat)
        + u"\nStatus Descrição: "_s + xMotivo + u"\nUF: "_s + siglaUF(cUF) + u"\nRecebimento: "_s
        + (dhRecbto.isValid() ? rtl::DateTimeToStr(dhRecbto) : QString());
    rtl::dialogs().information(texto, u"Resposta da SEFAZ"_s);
}

QString chaveDe(const NotaFiscal &n)
{
    // The document's ID is the letters NFe followed by the 44-digit key, so dropping three
    // characters leaves the key.
    return n.NFe.infNFe.ID.mid(3);
}

// Attaches every authorising protNFe of a processed lot to its note; fills the
// send's code and reason from the first note's protocol (`encontrada` tells
// whether there was one). True when the first note was authorised. A protocol
// of another key says nothing of the note: taking it would file the note as
// authorised without its protocol.
bool anexarProtocolos(TNotasFiscais &notas, xmlNodePtr ret, TNFeRecepcao &env, bool &encontrada)
{
    encontrada = false;
    bool primeiraAutorizada = false;
    // Stays empty when no note is loaded.
    const QString primeiraChave = notas.Count() > 0 ? chaveDe(notas.Items[0]) : QString();
    // Only direct children of the answer are looked at, and a null answer attaches nothing.
    for (xmlNodePtr p = ret ? ret->children : nullptr; p; p = p->next) {
        if (!resposta::eh(p, "protNFe"))
            continue;
        xmlNodePtr inf = resposta::filho(p, "infProt");
        const QString chave = resposta::texto(inf, "chNFe").trimmed();
        const int cStat = inteiro(inf, "cStat");
        const bool autorizada = cStatAutorizado(cStat);
        if (!encontrada && chave == primeiraChave) {
            // The note's own result replaces the lot's: a lot answered 104 whose first note came
            // back 100 leaves env.cStat at 100. Only the first protocol of that key counts, as
            // encontrada then blocks the others.
            env.cStat = cStat;
            env.xMotivo = resposta::texto(inf, "xMotivo");
            primeiraAutorizada = autorizada;
            encontrada = true;
        }
        if (!autorizada)
            continue;
        // The search goes on after a match, so a key loaded twice gets its protocol on both notes.
        for (int i = 0; i < notas.Count(); ++i) {
            NotaFiscal &n = notas.Items[i];
            if (chaveDe(n) == chave)
                n.AnexarProtocolo(resposta::fragmento(p, ret));
        }
    }
    return primeiraAutorizada;
}

// Status query by key; the answer fills `con`. Raises when the exchange fails
// or SEFAZ did not serve the query (the fields still hold its answer).
void consultarChave(
    const soap::Contexto &c, const net::HttpsSettings &transp, TNFeConsulta &con, const QString &chave)
{
    // Copied before any field is touched, because TNFeConsulta::Executar passes this same object's
    // NFeChave as the parameter.
    const QString key = chave.trimmed();
    con.NFeChave = key;
    // Cleared before the key is checked, so a query that fails at any later point does not leave
    // the previous note's answer to be read as this one's.
    con.cStat = 0;
    con.XMotivo.clear();
    con.Protocolo.clear();
    con.dhRecbto = {};
    con.digVal.clear();
    con.RetornoWS.clear();
    con.protNFe.clear();
    // The key goes unescaped into the message and into the names of the saved files, so nothing
    // but 44 digits may pass this point.
    if (key.size() != 44 || !rtl::allAsciiDigits(key))
        throw EACBrNFeException(u"Chave de acesso inválida: \"%1\""_s.arg(key));

    const QByteArray msg = "<consSitNFe " + soap::kAtributoNs + " versao=\"4.00\"><tpAmb>"
        + QByteArray::number(codigoAmbiente(c.configuracoes.WebServices.Ambiente))
        + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + key.toLatin1() + "</chNFe></consSitNFe>";
    arquivos::salvar(c.configuracoes, arquivos::pastaSalvar(c.configuracoes), key + u"-ped-sit.XML"_s, msg);
    const soap::Resposta r = soap::chamar(c, transp, soap::kConsulta, msg);
    arquivos::salvar(c.configuracoes, arquivos::pastaSalvar(c.configuracoes), key + u"-sit.XML"_s, r.xml);

    con.cStat = inteiro(r.ret, "cStat");
    con.XMotivo = resposta::texto(r.ret, "xMotivo");
    con.RetornoWS = QString::fromUtf8(r.padrao);
    // Without a protNFe in the answer, con.protNFe stays empty, and that is how consultarNota
    // tells that no protocol came.
    if (xmlNodePtr prot = resposta::filho(r.ret, "protNFe")) {
        xmlNodePtr inf = resposta::filho(prot, "infProt");
        con.protNFe = resposta::fragmento(prot, r.ret);
        con.Protocolo = resposta::texto(inf, "nProt").trimmed();
        con.digVal = resposta::texto(inf, "digVal").trimmed();
        con.dhRecbto = dataHora(inf, "dhRecbto");
    }
    visualizar(c.configuracoes, con.cStat, con.XMotivo, resposta::texto(r.ret, "verAplic"),
        inteiro(r.ret, "cUF"), dataHora(r.ret, "dhRecbto"));
    // An unserved query says nothing of the note: the cancellation road would
    // otherwise file its event as without protocol, for good.
    if (cStatNaoAtendido(con.cStat))
        throw EACBrNFeException(falhas::naoAtendido(con.cStat, con.XMotivo));
}

// SEFAZ's answers to a status query that say what it holds of the key; any
// other code (consumption limit, service stopped, wrong state...) says nothing
// about the note.
bool respostaDefinitiva(int cStat)
{
    // consultarNota asks this only when no protocol came. A code listed here, such as 217, ends
    // the query quietly; one not listed is raised as a failure, so a code SEFAZ adds later counts
    // as undecided until it is put here.
    switch (cStat) {
    case 100:
    case 101:
    case 110:
    case 150:
    case 151:
    case 155:
    case 217:
    case 301:
    case 302:
    case 303:
    case 613:
        return true;
    default:
        return false;
    }
}

// The receipt query after an answer 103: waits AguardarConsultaRet, then asks up
// to Tentativas times, IntervaloTentativas apart, while the lot is in process.
soap::Resposta consultarRecibo(
    const soap::Contexto &c, const net::HttpsSettings &transp, TNFeRetRecepcao &ret, const QString &recibo)
{
    // The whole wait belongs to the send in progress: enviarLote still holds its Exclusiva, so a
    // timer that fires meanwhile cannot start another call on this thread.
    c.status(stNFeRetRecepcao);
    ret.Recibo = recibo;
    const TWebServicesConf &ws = c.configuracoes.WebServices;
    net::waitWithoutInput(ws.AguardarConsultaRet);
    // Zero or a negative setting still asks once.
    const int tentativas = std::max(1, ws.Tentativas);
    // Built once, since the same question is repeated on each attempt. The receipt goes in
    // unescaped, which relies on enviarLote having let only digits through.
    const QByteArray msg = "<consReciNFe " + soap::kAtributoNs + " versao=\"4.00\"><tpAmb>"
        + QByteArray::number(codigoAmbiente(c.configuracoes.WebServices.Ambiente)) + "</tpAmb><nRec>"
        + recibo.toLatin1() + "</nRec></consReciNFe>";
    for (int t = 1; t <= tentativas; ++t) {
        // The pause comes before a repeat, not after the last attempt: three attempts wait
        // AguardarConsultaRet once and IntervaloTentativas twice.
        if (t > 1)
            net::waitWithoutInput(ws.IntervaloTentativas);
        arquivos::salvar(
            c.configuracoes, arquivos::pastaSalvar(c.configuracoes), recibo + u"-ped-rec.XML"_s, msg);
        soap::Resposta r = soap::chamar(c, transp, soap::kRetAutorizacao, msg);
        arquivos::salvar(
            c.configuracoes, arquivos::pastaSalvar(c.configuracoes), recibo + u"-pro-rec.XML"_s, r.xml);
        ret.cStat = inteiro(r.ret, "cStat");
        ret.xMotivo = resposta::texto(r.ret, "xMotivo");
        ret.RetornoWS = r.padrao;
        // Only 105 means that the lot is still in process. Any other code, a refusal included,
        // goes back to enviarLote, which judges it.
        if (ret.cStat != 105)
            return r;
    }
    // By now ret holds 105 and the last answer, so the caller can still see the receipt and ask
    // again later.
    throw EACBrNFeException(falhas::loteEmProcessamento(recibo, tentativas));
}

const soap::Contexto &contexto(const soap::Contexto *c)
{
    // The pointer is null in a TNFeConsulta or TNFeStatusServico that was not set up by a
    // TWebServices.
    if (!c)
        throw EACBrNFeException(u"Web services sem componente NF-e"_s);
    return *c;
}

} // namespace

// ---------------------------------------------------------------- TWebServices

TWebServices::TWebServices(const TConfiguracoes &configuracoes, TSSL &ssl, TInutNFe &inutilizacao,
    std::function<void(TStatusACBrNFe)> status)
    : m_configuracoes(configuracoes)
    , m_ssl(ssl)
    , m_inutilizacao(inutilizacao)
    , m_contexto(std::make_unique<soap::Contexto>(
          soap::Contexto { configuracoes, ssl, ArquivoCAs, std::move(status) }))
{
    // These two can be run directly through Executar, so they borrow the context. It lives on the
    // heap and its address holds for the life of this object. It refers to ArquivoCAs rather than
    // copying it, so a path changed later applies from the next call.
    Consulta.m_contexto = m_contexto.get();
    StatusServico.m_contexto = m_contexto.get();
}

// Defined here, where Soap.h gives the full type of soap::Contexto that unique_ptr needs to delete
// it.
TWebServices::~TWebServices() = default;

bool TNFeConsulta::Executar()
{
    // Declared before progresso and so destroyed after it: idle is reported while the thread still
    // counts as busy, and a status handler that starts another call at that moment is refused.
    soap::Exclusiva exclusiva;
    const soap::Contexto &c = contexto(m_contexto);
    soap::Progresso progresso(c, stNFeConsulta);
    const net::HttpsSettings transp = soap::transporte(c);
    // Works on the key the caller left in NFeChave and touches no loaded note; attaching the
    // protocol is done by consultarNota.
    consultarChave(c, transp, *this, NFeChave);
    return true;
}

bool TNFeStatusServico::Executar()
{
    soap::Exclusiva exclusiva;
    const soap::Contexto &c = contexto(m_contexto);
    soap::Progresso progresso(c, stNFeStatusServico);
    *this = TNFeStatusServico();
    // The reset above also wiped the pointer to the context, so it is put back. The reference c
    // names the context itself, not the member, and stays good through the reset.
    m_contexto = &c;
    const net::HttpsSettings transp = soap::transporte(c);
    const QByteArray msg = "<consStatServ " + soap::kAtributoNs + " versao=\"4.00\"><tpAmb>"
        + QByteArray::number(codigoAmbiente(c.configuracoes.WebServices.Ambiente)) + "</tpAmb><cUF>"
        + QByteArray::number(codigoUF(c.configuracoes.WebServices.UF.value()))
        + "</cUF><xServ>STATUS</xServ></consStatServ>";
    // Kept as they were written, before the exchange can fail, so that the
    // parameters form removes its test's files and no others.
    const QString hora = rtl::FormatDateTime(u"yyyymmddhhnnss"_s, rtl::Now());
    // An empty path stands for a file that was not written and is left out of the list.
    const auto guarda = [this](const QString &path) {
        if (!path.isEmpty())
            ArquivosSalvos << path;
    };
    // Request and answer share the time taken above, so the pair can be told by name:
    // 20260102030405-ped-sta.xml goes with 20260102030405-sta.xml.
    guarda(arquivos::salvar(
        c.configuracoes, arquivos::pastaSalvar(c.configuracoes), hora + u"-ped-sta.xml"_s, msg));
    const soap::Resposta r = soap::chamar(c, transp, soap::kStatus, msg);
    guarda(arquivos::salvar(
        c.configuracoes, arquivos::pastaSalvar(c.configuracoes), hora + u"-sta.xml"_s, r.xml));
    cStat = inteiro(r.ret, "cStat");
    xMotivo = resposta::texto(r.ret, "xMotivo");
    verAplic = resposta::texto(r.ret, "verAplic");
    cUF = inteiro(r.ret, "cUF");
    tpAmb = inteiro(r.ret, "tpAmb");
    dhRecbto = dataHora(r.ret, "dhRecbto");
    TMed = inteiro(r.ret, "tMed");
    xObs = resposta::texto(r.ret, "xObs");
    RetornoWS = r.padrao;
    visualizar(c.configuracoes, cStat, xMotivo, verAplic, cUF, dhRecbto);
    // True means that an answer came, whatever its code: a stopped service is not raised here, and
    // the caller must look at cStat.
    return true;
}

void TWebServices::Inutiliza(const QString &CNPJ, const QString &AJustificativa, int Ano, int Modelo,
    int Serie, int NumeroInicial, int NumeroFinal)
{
    soap::Exclusiva exclusiva;
    const soap::Contexto &c = contexto(m_contexto.get());
    soap::Progresso progresso(c, stNFeInutilizacao);
    // Emptied once the call is known to be the only one, so a refused second call does not wipe
    // the results of the one under way.
    Inutilizacao = TNFeInutilizacao();
    const net::HttpsSettings transp = soap::transporte(c);
    // Besides returning the signed request, this fills m_inutilizacao, whose ID is read below to
    // name the files.
    const QByteArray pedido = gerarInutilizacao(m_inutilizacao, m_configuracoes, m_ssl, CNPJ, AJustificativa,
        Ano, Modelo, Serie, NumeroInicial, NumeroFinal);
    // A request that breaks the schema is stopped before it is saved or sent.
    validarOuLevantar(m_configuracoes, pedido, SchemaValidator::arquivoInutilizacao());
    const QString id = m_inutilizacao.ID;
    // File names carry the ID without its two leading letters.
    const QString base = id.startsWith(u"ID"_s) ? id.mid(2) : id;
    arquivos::salvar(c.configuracoes, arquivos::pastaInu(c.configuracoes), base + u"-ped-inu.xml"_s, pedido);
    const soap::Resposta r = soap::chamar(c, transp, soap::kInutilizacao, pedido);
    arquivos::salvar(c.configuracoes, arquivos::pastaInu(c.configuracoes), base + u"-inu.xml"_s, r.xml);

    xmlNodePtr inf = resposta::filho(r.ret, "infInut");
    // An answer without infInut is read from its root instead, so that a code and reason given
    // there still reach the user.
    if (!inf)
        inf = r.ret;
    Inutilizacao.ID = id;
    Inutilizacao.cStat = inteiro(inf, "cStat");
    Inutilizacao.xMotivo = resposta::texto(inf, "xMotivo");
    Inutilizacao.dhRecbto = dataHora(inf, "dhRecbto");
    Inutilizacao.Protocolo = resposta::texto(inf, "nProt").trimmed();
    Inutilizacao.verAplic = resposta::texto(inf, "verAplic");
    Inutilizacao.cUF = inteiro(inf, "cUF");
    Inutilizacao.tpAmb = inteiro(inf, "tpAmb");
    Inutilizacao.RetornoWS = r.padrao;
    visualizar(c.configuracoes, Inutilizacao.cStat, Inutilizacao.xMotivo, Inutilizacao.verAplic,
        Inutilizacao.cUF, Inutilizacao.dhRecbto);

    // Only 102 goes on to the file that joins request and answer. Anything else raises here, after
    // the fields were filled, and leaves no such file.
    if (Inutilizacao.cStat != 102)
        throw EACBrNFeException(falhas::motivo(Inutilizacao.cStat, Inutilizacao.xMotivo));
    // SEFAZ's schema names this root with a capital P, unlike its other "proc" files.
    if (c.configuracoes.Geral.Salvar || c.configuracoes.Arquivos.Salvar)
        arquivos::gravar(arquivos::pastaInu(c.configuracoes), base + u"-procInutNFe.xml"_s,
            "<ProcInutNFe versao=\"4.00\" " + soap::kAtributoNs + '>' + soap::semDeclaracao(pedido) + r.xml
                + "</ProcInutNFe>");
}

// ---------------------------------------------------------------- the component's sends

void TWebServices::enviarLote(TNotasFiscais &notas, const QString &ALote, bool Sincrono)
{
    soap::Exclusiva exclusiva;
    const soap::Contexto &c = *m_contexto;
    // Both results are emptied after the Exclusiva is taken, for a nested call must not erase what
    // the outer one has filled. Retorno stays empty when the lot needs no receipt query.
    Enviar = TNFeRecepcao();
    Retorno = TNFeRetRecepcao();
    soap::Progresso progresso(c, stNFeRecepcao);

    const QString lote = ALote.trimmed();
    // The number is written unescaped into the message and begins the saved files' names, so it is
    // held to at most 15 digits.
    if (lote.size() > 15 || !rtl::allAsciiDigits(lote))
        throw EACBrNFeException(u"Número do lote inválido: \"%1\""_s.arg(ALote));
    if (notas.Count() == 0)
        throw EACBrNFeException(u"Nenhuma NF-e carregada para enviar"_s);
    if (notas.Count() > 50)
        throw EACBrNFeException(u"Um lote aceita no máximo 50 NF-e (%1 carregadas)"_s.arg(notas.Count()));

    // Taken before any note is signed, so a missing or expired certificate ends the send before
    // that work.
    const net::HttpsSettings transp = soap::transporte(c);
    QByteArray documentos;
    for (int i = 0; i < notas.Count(); ++i) {
        NotaFiscal &n = notas.Items[i];
        const QByteArray nfeXml = n.XMLAssinado();
        // Every note is signed and checked before anything is saved or sent: one invalid note
        // stops the whole lot.
        const QString erro = n.ValidarSchema();
        if (!erro.isEmpty())
            throw EACBrNFeException(erro);
        // The notes sit inside enviNFe, where an XML declaration of their own would make the
        // message malformed.
        documentos += soap::semDeclaracao(nfeXml);
    }
    const QByteArray enviNFe = "<enviNFe " + soap::kAtributoNs + " versao=\"4.00\"><idLote>" + lote.toLatin1()
        + "</idLote><indSinc>" + (Sincrono ? "1" : "0") + "</indSinc>" + documentos + "</enviNFe>";
    arquivos::salvar(
        m_configuracoes, arquivos::pastaSalvar(m_configuracoes), lote + u"-env-lot.XML"_s, enviNFe);
    const soap::Resposta r = soap::chamar(c, transp, soap::kAutorizacao, enviNFe);
    arquivos::salvar(
        m_configuracoes, arquivos::pastaSalvar(m_configuracoes), lote + u"-pro-lot.XML"_s, r.xml);

    TNFeRecepcao &env = Enviar;
    // These are the lot's own results; the code and reason may be replaced below by those of the
    // receipt and then of the first note.
    env.cStat = inteiro(r.ret, "cStat");
    env.xMotivo = resposta::texto(r.ret, "xMotivo");
    env.verAplic = resposta::texto(r.ret, "verAplic");
    env.cUF = inteiro(r.ret, "cUF");
    env.dhRecbto = dataHora(r.ret, "dhRecbto");
    env.RetornoWS = r.padrao;
    visualizar(m_configuracoes, env.cStat, env.xMotivo, env.verAplic, env.cUF, env.dhRecbto);

    bool autorizada = false;
    bool comProtocolo = false;
    // The answer's code picks the road, not Sincrono: whatever was asked for, 103 brings a receipt
    // to query, and otherwise the protocols are looked for in this same answer.
    if (env.cStat == 103) {
        env.Recibo = resposta::texto(resposta::filho(r.ret, "infRec"), "nRec").trimmed();
        // The receipt names saved files and goes into the next message: digits only.
        if (env.Recibo.size() > 15 || !rtl::allAsciiDigits(env.Recibo))
            throw EACBrNFeException(falhas::reciboInvalido());
        const soap::Resposta rr = consultarRecibo(c, transp, Retorno, env.Recibo);
        // The receipt's answer takes over from the lot's, and anexarProtocolos may then put the
        // first note's on top: 103, then 104, then 100 when that note is authorised.
        env.cStat = Retorno.cStat;
        env.xMotivo = Retorno.xMotivo;
        autorizada = anexarProtocolos(notas, rr.ret, env, comProtocolo);
    } else {
        autorizada = anexarProtocolos(notas, r.ret, env, comProtocolo);
    }
    // The first note alone decides. If it is authorised and the second is refused, the call
    // returns normally and the second simply has no protocol attached.
    if (autorizada)
        return;
    // What is left is told apart by how far SEFAZ got: the first note was judged and refused, the
    // lot was processed without a protocol for it, or the lot itself was refused.
    if (comProtocolo)
        throw EACBrNFeException(falhas::recusaDaNota(env.cStat, env.xMotivo));
    if (env.cStat == 104)
        throw EACBrNFeException(falhas::loteSemProtocolo());
    throw EACBrNFeException(falhas::recusaDoLote(env.cStat, env.xMotivo));
}

void TWebServices::consultarNota(TNotasFiscais &notas, const QString &AChave)
{
    soap::Exclusiva exclusiva;
    const soap::Contexto &c = *m_contexto;
    soap::Progresso progresso(c, stNFeConsulta);
    // Without a key, the first loaded note is the one queried.
    QString chave = AChave.trimmed();
    if (chave.isEmpty()) {
        if (notas.Count() == 0)
            throw EACBrNFeException(u"Nenhuma NF-e carregada para consultar"_s);
        chave = chaveDe(notas.Items[0]);
    }
    const net::HttpsSettings transp = soap::transporte(c);
    TNFeConsulta &con = Consulta;
    consultarChave(c, transp, con, chave);

    // Stays null when no loaded note has this key. The query still runs and fills Consulta, but
    // there is nothing to attach the protocol to.
    NotaFiscal *nota = nullptr;
    for (int i = 0; i < notas.Count() && !nota; ++i)
        if (chaveDe(notas.Items[i]) == chave)
            nota = &notas.Items[i];

    if (!con.protNFe.isEmpty()) {
        const XmlDocument prot = XmlDocument::parse(con.protNFe);
        // The protocol's own code decides whether it may be attached; con.cStat is the answer to
        // the query and can be another number.
        const int cStatProt = inteiro(resposta::filho(prot.root(), "infProt"), "cStat");
        if (nota && cStatAutorizado(cStatProt)) {
            // The same key does not prove the same content. The local document's digest must equal
            // the one SEFAZ authorised, or the note would carry a protocol that belongs to another
            // version of it. An answer without digVal skips the comparison.
            const QString local = digestValue(XmlDocument::parse(nota->XMLAssinado()).root());
            if (!con.digVal.isEmpty() && local != con.digVal)
                throw EACBrNFeException(falhas::digestDifere(chave, local, con.digVal));
            nota->AnexarProtocolo(con.protNFe);
        }
        // Any protocol settles the query without an error, even one that was not attached; the
        // caller reads the outcome in Consulta.
        return;
    }
    // With no protocol, silence is right only when SEFAZ said what it holds of the key.
    if (!respostaDefinitiva(con.cStat))
        throw EACBrNFeException(falhas::motivo(con.cStat, con.XMotivo));
}

void TWebServices::enviarEventos(TEventoNFe &eventos, int idLote)
{
    soap::Exclusiva exclusiva;
    const soap::Contexto &c = *m_contexto;
    // Emptied before anything can fail, so an earlier cancellation's answer is not taken for this
    // one's.
    EnvEvento = TNFeEnvEvento();
    soap::Progresso progresso(c, stNFeEvento);
    const net::HttpsSettings transp = soap::transporte(c);
    const QByteArray pedido = eventos.GerarXML(idLote);
    // Checked before the request is saved or sent.
    validarOuLevantar(m_configuracoes, pedido, SchemaValidator::arquivoEnvEventoCancelamento());
    const QString lote = QString::number(idLote);
    arquivos::salvar(
        m_configuracoes, arquivos::pastaEvento(m_configuracoes), lote + u"-ped-eve.XML"_s, pedido);
    const soap::Resposta r = soap::chamar(c, transp, soap::kEvento, pedido);
    arquivos::salvar(m_configuracoes, arquivos::pastaEvento(m_configuracoes), lote + u"-eve.XML"_s, r.xml);

    TRetEventoNFe &ret = EnvEvento.EventoRetorno;
    EnvEvento.RetornoWS = r.padrao;
    ret.idLote = resposta::texto(r.ret, "idLote");
    ret.tpAmb = inteiro(r.ret, "tpAmb");
    ret.verAplic = resposta::texto(r.ret, "verAplic");
    ret.cOrgao = inteiro(r.ret, "cOrgao");
    ret.cStat = inteiro(r.ret, "cStat");
    ret.xMotivo = resposta::texto(r.ret, "xMotivo");
    // r.ret needs no null test, since chamar raises when the answer's root is not found.
    for (xmlNodePtr e = r.ret->children; e; e = e->next) {
        if (!resposta::eh(e, "retEvento"))
            continue;
        xmlNodePtr inf = resposta::filho(e, "infEvento");
        TRetEventoItem item;
        // ri refers into item, so everything must be set before item is appended below, which
        // stores a copy.
        TRetInfEvento &ri = item.RetInfEvento;
        ri.tpAmb = inteiro(inf, "tpAmb");
        ri.verAplic = resposta::texto(inf, "verAplic");
        ri.cOrgao = inteiro(inf, "cOrgao");
        ri.cStat = inteiro(inf, "cStat");
        ri.xMotivo = resposta::texto(inf, "xMotivo");
        ri.chNFe = resposta::texto(inf, "chNFe").trimmed();
        ri.tpEvento = resposta::texto(inf, "tpEvento").trimmed();
        ri.xEvento = resposta::texto(inf, "xEvento");
        ri.nSeqEvento = inteiro(inf, "nSeqEvento");
        ri.dhRegEvento = dataHora(inf, "dhRegEvento");
        ri.nProt = resposta::texto(inf, "nProt").trimmed();
        // Kept as text because the node belongs to r, which ends with this call, and because the
        // joined file below needs this one event's answer alone.
        ri.XML = resposta::fragmento(e, r.ret);
        ret.retEvento << item;
    }
    // The lot's answer is shown without a receipt time, hence the invalid date, and with the event
    // layout 1.00 instead of the default 4.00.
    visualizar(m_configuracoes, ret.cStat, ret.xMotivo, ret.verAplic, ret.cOrgao, QDateTime(), u"1.00"_s);

    // Files are written before the answer is judged, so an event SEFAZ registered keeps its proof
    // even when another one in the lot makes this call raise.
    for (const TRetEventoItem &item : std::as_const(ret.retEvento)) {
        const TRetInfEvento &ri = item.RetInfEvento;
        // SEFAZ's key and event code name saved files: only as the layout has them.
        if (ri.chNFe.size() != 44 || !rtl::allAsciiDigits(ri.chNFe) || ri.tpEvento.size() != 6
            || !rtl::allAsciiDigits(ri.tpEvento))
            continue;
        // The file is named per event but holds the whole lot's answer: sequence 1 of a key ends
        // in 1-eve.XML right after the 44 digits.
        arquivos::salvar(m_configuracoes, arquivos::pastaSalvar(m_configuracoes),
            ri.chNFe + QString::number(ri.nSeqEvento) + u"-eve.XML"_s, r.xml);
        const bool aceito = cStatEventoRegistrado(ri.cStat);
        if (!aceito || !(m_configuracoes.Geral.Salvar || m_configuracoes.Arquivos.SalvarEvento))
            continue;
        for (int i = 0; i < eventos.Evento.Count(); ++i) {
            const TEventoItem &ev = eventos.Evento[i];
            // The joined file needs the event as sent next to its answer, and key and sequence
            // together tell which sent event this is.
            if (ev.InfEvento.chNFe != ri.chNFe || ev.InfEvento.nSeqEvento != ri.nSeqEvento)
                continue;
            // Six digits of event code, 44 of key and two of sequence, with 1 written as 01, make
            // 52 digits before the suffix.
            const QString nome = ri.tpEvento + ri.chNFe
                + QString::number(ri.nSeqEvento).rightJustified(2, u'0') + u"-procEventoNFe.XML"_s;
            arquivos::gravar(arquivos::pastaEvento(m_configuracoes), nome,
                "<procEventoNFe versao=\"1.00\" " + soap::kAtributoNs + '>' + soap::semDeclaracao(ev.XML)
                    + ri.XML + "</procEventoNFe>");
        }
    }

    // Any code but 128 refuses the lot as a whole, so the events' own codes are not consulted for
    // the error.
    if (ret.cStat != 128)
        throw EACBrNFeException(falhas::recusaDoLote(ret.cStat, ret.xMotivo));
    // An empty list would pass the loop below without a complaint, so it is refused here.
    if (ret.retEvento.isEmpty())
        throw EACBrNFeException(falhas::eventoSemRetorno());
    for (const TRetEventoItem &item : std::as_const(ret.retEvento)) {
        const TRetInfEvento &ri = item.RetInfEvento;
        // The first event that was not registered gives the error; the others can still be read in
        // EventoRetorno.
        if (!cStatEventoRegistrado(ri.cStat))
            throw EACBrNFeException(falhas::motivo(ri.cStat, ri.xMotivo));
    }
    // Accepted means each event sent came back registered: an answer about other
    // keys would file a cancellation SEFAZ never registered.
    for (int i = 0; i < eventos.Evento.Count(); ++i) {
        const TEventoItem &ev = eventos.Evento[i];
        // With sequences 1 and 2 of a key sent and only 1 returned, the search for 2 finds nothing
        // and the call raises with that key.
        const bool devolvido
            = std::any_of(ret.retEvento.cbegin(), ret.retEvento.cend(), [&](const TRetEventoItem &it) {
                  return it.RetInfEvento.chNFe == ev.InfEvento.chNFe.trimmed()
                      && it.RetInfEvento.nSeqEvento == ev.InfEvento.nSeqEvento;
              });
        if (!devolvido)
            throw EACBrNFeException(falhas::eventoSemRetorno(ev.InfEvento.chNFe.trimmed()));
    }
}
