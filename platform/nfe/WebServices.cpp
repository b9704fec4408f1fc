#include "platform/nfe/WebServices.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslKey>

#include "platform/net/HttpsClient.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/Falhas.h"
#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

using namespace Qt::StringLiterals;

namespace {

// A SEFAZ service: the services table's key, the SOAP operation and the root of
// its answer. The WSDL namespace and the action follow SEFAZ's published
// pattern; a state that differs is set in the services table with the keys
// "<service>_Namespace" and "<service>_Acao".
struct Servico
{
    const char *nome;
    const char *operacao;
    const char *raizResposta;
};

const Servico kAutorizacao { "NFeAutorizacao4", "nfeAutorizacaoLote", "retEnviNFe" };
const Servico kRetAutorizacao { "NFeRetAutorizacao4", "nfeRetAutorizacaoLote", "retConsReciNFe" };
const Servico kConsulta { "NFeConsultaProtocolo4", "nfeConsultaNF", "retConsSitNFe" };
const Servico kEvento { "NFeRecepcaoEvento4", "nfeRecepcaoEvento", "retEnvEvento" };
const Servico kInutilizacao { "NFeInutilizacao4", "nfeInutilizacaoNF", "retInutNFe" };
const Servico kStatus { "NFeStatusServico4", "nfeStatusServicoNF", "retConsStatServ" };

const QByteArray kNs = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// One SEFAZ call at a time: a timer that fires while a call waits must not start
// another one on the same component state.
thread_local bool t_emAndamento = false;

class Exclusivo final
{
public:
    Exclusivo()
    {
        if (t_emAndamento)
            throw EACBrNFeException(nfe::falhas::chamadaEmAndamento());
        t_emAndamento = true;
    }
    ~Exclusivo() { t_emAndamento = false; }
    Exclusivo(const Exclusivo &) = delete;
    Exclusivo &operator=(const Exclusivo &) = delete;
};

// Progress through OnStatusChange; idle again when the call ends, however it ends.
class Progresso final
{
public:
    Progresso(TACBrNFe &c, TStatusACBrNFe s)
        : m_c(c)
    {
        m_c.setStatus(s);
    }
    ~Progresso() { m_c.setStatus(stIdle); }
    Progresso(const Progresso &) = delete;
    Progresso &operator=(const Progresso &) = delete;

private:
    TACBrNFe &m_c;
};

QByteArray semDeclaracao(const QByteArray &xml)
{
    QByteArray x = xml.trimmed();
    if (x.startsWith("<?xml")) {
        const qsizetype end = x.indexOf("?>");
        if (end >= 0)
            x = x.mid(end + 2).trimmed();
    }
    return x;
}

QByteArray comDeclaracao(const QByteArray &xml)
{
    return QByteArray(nfe::kXmlDeclaration) + semDeclaracao(xml);
}

QString pasta(const QString &configurada)
{
    QString p = rtl::toSlashes(configurada.trimmed());
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p.isEmpty() ? rtl::toSlashes(rtl::programFolder()) : p;
}

QString pastaSalvar(const TACBrNFe &c)
{
    return pasta(c.Configuracoes.Arquivos.PathSalvar);
}

QString pastaEvento(const TACBrNFe &c)
{
    return c.Configuracoes.Arquivos.PathEvento.trimmed().isEmpty()
        ? pastaSalvar(c)
        : pasta(c.Configuracoes.Arquivos.PathEvento);
}

QString pastaInu(const TACBrNFe &c)
{
    return c.Configuracoes.Arquivos.PathInu.trimmed().isEmpty() ? pastaSalvar(c)
                                                                : pasta(c.Configuracoes.Arquivos.PathInu);
}

// Keeps an exchanged message in a save folder; the path written, or "" when
// none was. A file that cannot be written does not undo what SEFAZ already did:
// it is reported and the call goes on.
QString gravar(const QString &folder, const QString &name, const QByteArray &xml)
{
    if (!QDir().mkpath(folder)) {
        qWarning("NF-e: cannot create the save folder %s", qPrintable(folder));
        return {};
    }
    QSaveFile f(rtl::resolveName(folder, name));
    if (!f.open(QIODevice::WriteOnly) || f.write(comDeclaracao(xml)) < 0 || !f.commit()) {
        qWarning("NF-e: cannot write %s", qPrintable(f.fileName()));
        return {};
    }
    return f.fileName();
}

QString salvar(const TACBrNFe &c, const QString &folder, const QString &name, const QByteArray &xml)
{
    return c.Configuracoes.Geral.Salvar ? gravar(folder, name, xml) : QString();
}

QString arquivoCAs(const TACBrNFe &c, const QString &configurado)
{
    if (!configurado.trimmed().isEmpty())
        return rtl::toSlashes(configurado.trimmed());
    const QString tabela = c.Servicos().arquivo();
    rtl::IniFile ini(tabela);
    QString v = rtl::toSlashes(ini.ReadString(u"TLS"_s, u"ArquivoCAs"_s, u"ACs-ICP-Brasil.pem"_s));
    if (QDir::isRelativePath(v))
        v = QFileInfo(tabela).absolutePath() + u'/' + v;
    return v;
}

// The transport with the store certificate (raising its own texts when it is
// missing or expired), the CA bundle, the time-out, the TLS version and the proxy.
net::HttpsSettings transporte(TACBrNFe &c, const QString &cas)
{
    const nfe::Certificado &cert = c.SSL.certificadoValido();
    net::HttpsSettings s;
    s.localCertificate = QSslCertificate(cert.der(), QSsl::Der);
    const QByteArray keyPem = cert.chavePem();
    s.privateKey = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (s.privateKey.isNull())
        s.privateKey = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    s.caCertificates = net::loadCaBundle(arquivoCAs(c, cas));
    s.timeoutMs = c.Configuracoes.WebServices.TimeOut;
    s.protocol = c.SSL.protocoloTls();
    s.proxyHost = c.Configuracoes.WebServices.ProxyHost;
    s.proxyPort = c.Configuracoes.WebServices.ProxyPort.trimmed().toUShort();
    s.proxyUser = c.Configuracoes.WebServices.ProxyUser;
    s.proxyPassword = c.Configuracoes.WebServices.ProxyPass;
    return s;
}

int tpAmbDe(const TACBrNFe &c)
{
    return nfe::codigoAmbiente(c.Configuracoes.WebServices.Ambiente);
}

struct Resposta
{
    nfe::XmlDocument doc;
    xmlNodePtr ret = nullptr; // the answer's root element (retEnviNFe...)
    QByteArray xml; // that element serialised alone
};

// The server's fault text, told along with a transport failure.
QString textoFault(xmlNodePtr root)
{
    xmlNodePtr fault = nfe::findDescendant(root, "Fault");
    if (!fault)
        return {};
    xmlNodePtr t = nfe::findDescendant(fault, "Text");
    if (!t)
        t = nfe::findDescendant(fault, "faultstring");
    return nfe::falhas::textoDoServidor(nfe::text(t).trimmed());
}

// One SOAP 1.2 exchange. Every failure to get SEFAZ's answer raises a text the
// roads retry on.
Resposta chamar(TACBrNFe &c, const net::HttpsSettings &transp, const Servico &s, const QByteArray &mensagem)
{
    const nfe::TabelaServicos tabela = c.Servicos();
    const QString uf = c.Configuracoes.WebServices.UF.value();
    const int tpAmb = tpAmbDe(c);
    const QString nome = QString::fromLatin1(s.nome);
    const QString url = tabela.endereco(uf, tpAmb, nome);
    if (url.isEmpty())
        throw EACBrNFeException(
            nfe::falhas::servicoSemEndereco(nome, nfe::TabelaServicos::secao(uf, tpAmb), tabela.arquivo()));
    QString ns = tabela.endereco(uf, tpAmb, nome + u"_Namespace"_s);
    if (ns.isEmpty())
        ns = u"http://www.portalfiscal.inf.br/nfe/wsdl/"_s + nome;
    QString acao = tabela.endereco(uf, tpAmb, nome + u"_Acao"_s);
    if (acao.isEmpty())
        acao = ns + u'/' + QString::fromLatin1(s.operacao);
    // The action goes inside a quoted header parameter: nothing of the table's
    // text may close the quote or start another header.
    acao.remove(u'"').remove(u'\r').remove(u'\n');

    const QByteArray envelope = QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>)")
        + R"(<soap12:Envelope xmlns:soap12="http://www.w3.org/2003/05/soap-envelope"><soap12:Body>)"
          "<nfeDadosMsg xmlns=\""
        + nfe::escape(ns).toUtf8() + "\">" + semDeclaracao(mensagem)
        + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    const QByteArray contentType = "application/soap+xml; charset=utf-8; action=\"" + acao.toUtf8() + '"';

    const net::HttpsResponse r = net::HttpsClient(transp).post(QUrl(url), envelope, contentType);
    if (!r.ok) {
        QString texto = nfe::falhas::transporte(r);
        if (!r.body.isEmpty()) {
            try {
                const QString fault = textoFault(nfe::XmlDocument::parse(r.body).root());
                if (!fault.isEmpty())
                    texto += u": "_s + fault;
            } catch (const EACBrNFeException &) {
            }
        }
        throw EACBrNFeException(texto);
    }

    Resposta out;
    try {
        out.doc = nfe::XmlDocument::parse(r.body);
    } catch (const EACBrNFeException &e) {
        throw EACBrNFeException(nfe::falhas::respostaInvalida(nome, e.message()));
    }
    out.ret = nfe::findDescendant(out.doc.root(), s.raizResposta);
    if (!out.ret) {
        throw EACBrNFeException(
            nfe::falhas::respostaSem(nome, QString::fromLatin1(s.raizResposta), textoFault(out.doc.root())));
    }
    out.xml = nfe::serialize(out.doc.doc(), out.ret);
    return out;
}

int inteiro(xmlNodePtr parent, const char *name)
{
    return nfe::childText(parent, name).trimmed().toInt();
}

QDateTime dataHora(xmlNodePtr parent, const char *name)
{
    return nfe::lerDataHoraUTC(nfe::childText(parent, name));
}

// With Visualizar on, the component shows its own summary of SEFAZ's answer.
void visualizar(const TACBrNFe &c, int cStat, const QString &xMotivo, const QString &verAplic, int cUF,
    const QDateTime &dhRecbto, const QString &versao = u"4.00"_s)
{
    if (!c.Configuracoes.WebServices.Visualizar)
        return;
    const QString ambiente
        = c.Configuracoes.WebServices.Ambiente == taProducao ? u"Produção"_s : u"Homologação"_s;
    const QString texto = u"Versão Layout: "_s + versao + u"\nAmbiente: "_s + ambiente
        + u"\nVersão Aplicativo: "_s + verAplic + u"\nStatus Código: "_s + QString::number(cStat)
        + u"\nStatus Descrição: "_s + xMotivo + u"\nUF: "_s + nfe::siglaUF(cUF) + u"\nRecebimento: "_s
        + (dhRecbto.isValid() ? rtl::DateTimeToStr(dhRecbto) : QString());
    rtl::dialogs().information(texto, u"Resposta da SEFAZ"_s);
}

QString chaveDe(const NotaFiscal &n)
{
    return n.NFe.infNFe.ID.mid(3);
}

// Attaches every authorising protNFe of a processed lot to its note; fills the
// send's code and reason from the first note's protocol (`encontrada` tells
// whether there was one). True when the first note was authorised. A protocol
// of another key says nothing of the note: taking it would file the note as
// authorised without its protocol.
bool anexarProtocolos(TACBrNFe &c, xmlNodePtr ret, xmlDocPtr doc, TNFeRecepcao &env, bool &encontrada)
{
    encontrada = false;
    bool primeiraAutorizada = false;
    const QString primeiraChave = c.NotasFiscais.Count() > 0 ? chaveDe(c.NotasFiscais.Items[0]) : QString();
    for (xmlNodePtr p = ret ? ret->children : nullptr; p; p = p->next) {
        if (p->type != XML_ELEMENT_NODE || nfe::localName(p) != u"protNFe")
            continue;
        xmlNodePtr inf = nfe::firstChild(p, "infProt");
        const QString chave = nfe::childText(inf, "chNFe").trimmed();
        const int cStat = inteiro(inf, "cStat");
        const bool autorizada = nfe::cStatAutorizado(cStat);
        if (!encontrada && chave == primeiraChave) {
            env.cStat = cStat;
            env.xMotivo = nfe::childText(inf, "xMotivo");
            primeiraAutorizada = autorizada;
            encontrada = true;
        }
        if (!autorizada)
            continue;
        for (int i = 0; i < c.NotasFiscais.Count(); ++i) {
            NotaFiscal &n = c.NotasFiscais.Items[i];
            if (chaveDe(n) == chave)
                n.AnexarProtocolo(nfe::serialize(doc, p));
        }
    }
    return primeiraAutorizada;
}

// Status query by key; the answer fills `con`. Raises when the exchange fails
// or SEFAZ did not serve the query (the fields still hold its answer).
void consultarChave(TACBrNFe &c, const net::HttpsSettings &transp, TNFeConsulta &con, const QString &chave)
{
    const QString key = chave.trimmed();
    con.NFeChave = key;
    con.cStat = 0;
    con.XMotivo.clear();
    con.Protocolo.clear();
    con.dhRecbto = {};
    con.digVal.clear();
    con.RetornoWS.clear();
    con.protNFe.clear();
    if (key.size() != 44 || !rtl::allAsciiDigits(key))
        throw EACBrNFeException(u"Chave de acesso inválida: \"%1\""_s.arg(key));

    const QByteArray msg = "<consSitNFe " + kNs + " versao=\"4.00\"><tpAmb>" + QByteArray::number(tpAmbDe(c))
        + "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + key.toLatin1() + "</chNFe></consSitNFe>";
    salvar(c, pastaSalvar(c), key + u"-ped-sit.XML"_s, msg);
    const Resposta r = chamar(c, transp, kConsulta, msg);
    salvar(c, pastaSalvar(c), key + u"-sit.XML"_s, r.xml);

    con.cStat = inteiro(r.ret, "cStat");
    con.XMotivo = nfe::childText(r.ret, "xMotivo");
    con.RetornoWS = QString::fromUtf8(r.xml);
    if (xmlNodePtr prot = nfe::firstChild(r.ret, "protNFe")) {
        xmlNodePtr inf = nfe::firstChild(prot, "infProt");
        con.protNFe = nfe::serialize(r.doc.doc(), prot);
        con.Protocolo = nfe::childText(inf, "nProt").trimmed();
        con.digVal = nfe::childText(inf, "digVal").trimmed();
        con.dhRecbto = dataHora(inf, "dhRecbto");
    }
    visualizar(c, con.cStat, con.XMotivo, nfe::childText(r.ret, "verAplic"), inteiro(r.ret, "cUF"),
        dataHora(r.ret, "dhRecbto"));
    // An unserved query says nothing of the note: the cancellation road would
    // otherwise file its event as without protocol, for good.
    if (nfe::cStatNaoAtendido(con.cStat))
        throw EACBrNFeException(nfe::falhas::naoAtendido(con.cStat, con.XMotivo));
}

// SEFAZ's answers to a status query that say what it holds of the key; any
// other code (consumption limit, service stopped, wrong state...) says nothing
// about the note.
bool respostaDefinitiva(int cStat)
{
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
Resposta consultarRecibo(
    TACBrNFe &c, const net::HttpsSettings &transp, TNFeRetRecepcao &ret, const QString &recibo)
{
    c.setStatus(stNFeRetRecepcao);
    ret.Recibo = recibo;
    const TWebServicesConf &ws = c.Configuracoes.WebServices;
    net::waitWithoutInput(ws.AguardarConsultaRet);
    const int tentativas = std::max(1, ws.Tentativas);
    const QByteArray msg = "<consReciNFe " + kNs + " versao=\"4.00\"><tpAmb>" + QByteArray::number(tpAmbDe(c))
        + "</tpAmb><nRec>" + recibo.toLatin1() + "</nRec></consReciNFe>";
    for (int t = 1; t <= tentativas; ++t) {
        if (t > 1)
            net::waitWithoutInput(ws.IntervaloTentativas);
        salvar(c, pastaSalvar(c), recibo + u"-ped-rec.XML"_s, msg);
        Resposta r = chamar(c, transp, kRetAutorizacao, msg);
        salvar(c, pastaSalvar(c), recibo + u"-pro-rec.XML"_s, r.xml);
        ret.cStat = inteiro(r.ret, "cStat");
        ret.xMotivo = nfe::childText(r.ret, "xMotivo");
        ret.RetornoWS = r.xml;
        if (ret.cStat != 105)
            return r;
    }
    throw EACBrNFeException(nfe::falhas::loteEmProcessamento(recibo, tentativas));
}

TACBrNFe &dono(TACBrNFe *owner)
{
    if (!owner)
        throw EACBrNFeException(u"Web services sem componente NF-e"_s);
    return *owner;
}

} // namespace

// ---------------------------------------------------------------- TWebServices

void TWebServices::setOwner(TACBrNFe *owner)
{
    m_owner = owner;
    Consulta.m_owner = owner;
    StatusServico.m_owner = owner;
}

bool TNFeConsulta::Executar()
{
    Exclusivo exclusivo;
    TACBrNFe &c = dono(m_owner);
    Progresso progresso(c, stNFeConsulta);
    const net::HttpsSettings transp = transporte(c, c.WebServices.ArquivoCAs);
    consultarChave(c, transp, *this, NFeChave);
    return true;
}

bool TNFeStatusServico::Executar()
{
    Exclusivo exclusivo;
    TACBrNFe &c = dono(m_owner);
    Progresso progresso(c, stNFeStatusServico);
    *this = TNFeStatusServico();
    m_owner = &c;
    const net::HttpsSettings transp = transporte(c, c.WebServices.ArquivoCAs);
    const QByteArray msg = "<consStatServ " + kNs + " versao=\"4.00\"><tpAmb>"
        + QByteArray::number(tpAmbDe(c)) + "</tpAmb><cUF>"
        + QByteArray::number(nfe::codigoUF(c.Configuracoes.WebServices.UF.value()))
        + "</cUF><xServ>STATUS</xServ></consStatServ>";
    // Kept as they were written, before the exchange can fail, so that the
    // parameters form removes its test's files and no others.
    const QString hora = rtl::FormatDateTime(u"yyyymmddhhnnss"_s, rtl::Now());
    const auto guarda = [this](const QString &path) {
        if (!path.isEmpty())
            ArquivosSalvos << path;
    };
    guarda(salvar(c, pastaSalvar(c), hora + u"-ped-sta.xml"_s, msg));
    const Resposta r = chamar(c, transp, kStatus, msg);
    guarda(salvar(c, pastaSalvar(c), hora + u"-sta.xml"_s, r.xml));
    cStat = inteiro(r.ret, "cStat");
    xMotivo = nfe::childText(r.ret, "xMotivo");
    verAplic = nfe::childText(r.ret, "verAplic");
    cUF = inteiro(r.ret, "cUF");
    tpAmb = inteiro(r.ret, "tpAmb");
    dhRecbto = dataHora(r.ret, "dhRecbto");
    TMed = inteiro(r.ret, "tMed");
    xObs = nfe::childText(r.ret, "xObs");
    RetornoWS = r.xml;
    visualizar(c, cStat, xMotivo, verAplic, cUF, dhRecbto);
    return true;
}

void TWebServices::Inutiliza(const QString &CNPJ, const QString &AJustificativa, int Ano, int Modelo,
    int Serie, int NumeroInicial, int NumeroFinal)
{
    Exclusivo exclusivo;
    TACBrNFe &c = dono(m_owner);
    Progresso progresso(c, stNFeInutilizacao);
    Inutilizacao = TNFeInutilizacao();
    const net::HttpsSettings transp = transporte(c, ArquivoCAs);
    const QByteArray pedido
        = c.GerarInutilizacao(CNPJ, AJustificativa, Ano, Modelo, Serie, NumeroInicial, NumeroFinal);
    c.ValidarOuLevantar(pedido, nfe::SchemaValidator::arquivoInutilizacao());
    const QString id = c.InutNFe.ID;
    const QString base = id.startsWith(u"ID"_s) ? id.mid(2) : id;
    salvar(c, pastaInu(c), base + u"-ped-inu.xml"_s, pedido);
    const Resposta r = chamar(c, transp, kInutilizacao, pedido);
    salvar(c, pastaInu(c), base + u"-inu.xml"_s, r.xml);

    xmlNodePtr inf = nfe::firstChild(r.ret, "infInut");
    if (!inf)
        inf = r.ret;
    Inutilizacao.ID = id;
    Inutilizacao.cStat = inteiro(inf, "cStat");
    Inutilizacao.xMotivo = nfe::childText(inf, "xMotivo");
    Inutilizacao.dhRecbto = dataHora(inf, "dhRecbto");
    Inutilizacao.Protocolo = nfe::childText(inf, "nProt").trimmed();
    Inutilizacao.verAplic = nfe::childText(inf, "verAplic");
    Inutilizacao.cUF = inteiro(inf, "cUF");
    Inutilizacao.tpAmb = inteiro(inf, "tpAmb");
    Inutilizacao.RetornoWS = r.xml;
    visualizar(c, Inutilizacao.cStat, Inutilizacao.xMotivo, Inutilizacao.verAplic, Inutilizacao.cUF,
        Inutilizacao.dhRecbto);

    if (Inutilizacao.cStat != 102)
        throw EACBrNFeException(nfe::falhas::motivo(Inutilizacao.cStat, Inutilizacao.xMotivo));
    // SEFAZ's schema names this root with a capital P, unlike its other "proc" files.
    if (c.Configuracoes.Geral.Salvar || c.Configuracoes.Arquivos.Salvar)
        gravar(pastaInu(c), base + u"-procInutNFe.xml"_s,
            "<ProcInutNFe versao=\"4.00\" " + kNs + '>' + semDeclaracao(pedido) + r.xml + "</ProcInutNFe>");
}

// ---------------------------------------------------------------- TACBrNFe's sends

bool TACBrNFe::Enviar(const QString &ALote, bool /*Imprimir*/, bool Sincrono, bool /*Zipado*/)
{
    Exclusivo exclusivo;
    WebServices.Enviar = TNFeRecepcao();
    WebServices.Retorno = TNFeRetRecepcao();
    Progresso progresso(*this, stNFeRecepcao);

    const QString lote = ALote.trimmed();
    if (lote.size() > 15 || !rtl::allAsciiDigits(lote))
        throw EACBrNFeException(u"Número do lote inválido: \"%1\""_s.arg(ALote));
    if (NotasFiscais.Count() == 0)
        throw EACBrNFeException(u"Nenhuma NF-e carregada para enviar"_s);
    if (NotasFiscais.Count() > 50)
        throw EACBrNFeException(
            u"Um lote aceita no máximo 50 NF-e (%1 carregadas)"_s.arg(NotasFiscais.Count()));

    const net::HttpsSettings transp = transporte(*this, WebServices.ArquivoCAs);
    QByteArray notas;
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        NotaFiscal &n = NotasFiscais.Items[i];
        const QByteArray nfeXml = n.XMLAssinado();
        const QString erro = n.ValidarSchema();
        if (!erro.isEmpty())
            throw EACBrNFeException(erro);
        notas += semDeclaracao(nfeXml);
    }
    const QByteArray enviNFe = "<enviNFe " + kNs + " versao=\"4.00\"><idLote>" + lote.toLatin1()
        + "</idLote><indSinc>" + (Sincrono ? "1" : "0") + "</indSinc>" + notas + "</enviNFe>";
    salvar(*this, pastaSalvar(*this), lote + u"-env-lot.XML"_s, enviNFe);
    const Resposta r = chamar(*this, transp, kAutorizacao, enviNFe);
    salvar(*this, pastaSalvar(*this), lote + u"-pro-lot.XML"_s, r.xml);

    TNFeRecepcao &env = WebServices.Enviar;
    env.cStat = inteiro(r.ret, "cStat");
    env.xMotivo = nfe::childText(r.ret, "xMotivo");
    env.verAplic = nfe::childText(r.ret, "verAplic");
    env.cUF = inteiro(r.ret, "cUF");
    env.dhRecbto = dataHora(r.ret, "dhRecbto");
    env.RetornoWS = r.xml;
    visualizar(*this, env.cStat, env.xMotivo, env.verAplic, env.cUF, env.dhRecbto);

    bool autorizada = false;
    bool comProtocolo = false;
    if (env.cStat == 103) {
        env.Recibo = nfe::childText(nfe::firstChild(r.ret, "infRec"), "nRec").trimmed();
        // The receipt names saved files and goes into the next message: digits only.
        if (env.Recibo.size() > 15 || !rtl::allAsciiDigits(env.Recibo))
            throw EACBrNFeException(nfe::falhas::reciboInvalido());
        const Resposta rr = consultarRecibo(*this, transp, WebServices.Retorno, env.Recibo);
        env.cStat = WebServices.Retorno.cStat;
        env.xMotivo = WebServices.Retorno.xMotivo;
        autorizada = anexarProtocolos(*this, rr.ret, rr.doc.doc(), env, comProtocolo);
    } else {
        autorizada = anexarProtocolos(*this, r.ret, r.doc.doc(), env, comProtocolo);
    }
    if (autorizada)
        return true;
    if (comProtocolo)
        throw EACBrNFeException(nfe::falhas::recusaDaNota(env.cStat, env.xMotivo));
    if (env.cStat == 104)
        throw EACBrNFeException(nfe::falhas::loteSemProtocolo());
    throw EACBrNFeException(nfe::falhas::recusaDoLote(env.cStat, env.xMotivo));
}

bool TACBrNFe::Consultar(const QString &AChave, bool /*AExtrairEventos*/)
{
    Exclusivo exclusivo;
    Progresso progresso(*this, stNFeConsulta);
    QString chave = AChave.trimmed();
    if (chave.isEmpty()) {
        if (NotasFiscais.Count() == 0)
            throw EACBrNFeException(u"Nenhuma NF-e carregada para consultar"_s);
        chave = chaveDe(NotasFiscais.Items[0]);
    }
    const net::HttpsSettings transp = transporte(*this, WebServices.ArquivoCAs);
    TNFeConsulta &con = WebServices.Consulta;
    consultarChave(*this, transp, con, chave);

    NotaFiscal *nota = nullptr;
    for (int i = 0; i < NotasFiscais.Count() && !nota; ++i)
        if (chaveDe(NotasFiscais.Items[i]) == chave)
            nota = &NotasFiscais.Items[i];

    if (!con.protNFe.isEmpty()) {
        const nfe::XmlDocument prot = nfe::XmlDocument::parse(con.protNFe);
        const int cStatProt = inteiro(nfe::firstChild(prot.root(), "infProt"), "cStat");
        if (nota && nfe::cStatAutorizado(cStatProt)) {
            const QString local = nfe::digestValue(nfe::XmlDocument::parse(nota->XMLAssinado()).root());
            if (!con.digVal.isEmpty() && local != con.digVal)
                throw EACBrNFeException(nfe::falhas::digestDifere(chave, local, con.digVal));
            nota->AnexarProtocolo(con.protNFe);
        }
        return true;
    }
    if (!respostaDefinitiva(con.cStat))
        throw EACBrNFeException(nfe::falhas::motivo(con.cStat, con.XMotivo));
    return true;
}

bool TACBrNFe::EnviarEvento(int idLote)
{
    Exclusivo exclusivo;
    WebServices.EnvEvento = TNFeEnvEvento();
    Progresso progresso(*this, stNFeEvento);
    const net::HttpsSettings transp = transporte(*this, WebServices.ArquivoCAs);
    const QByteArray pedido = EventoNFe.GerarXML(idLote);
    ValidarOuLevantar(pedido, nfe::SchemaValidator::arquivoEnvEventoCancelamento());
    const QString lote = QString::number(idLote);
    salvar(*this, pastaEvento(*this), lote + u"-ped-eve.XML"_s, pedido);
    const Resposta r = chamar(*this, transp, kEvento, pedido);
    salvar(*this, pastaEvento(*this), lote + u"-eve.XML"_s, r.xml);

    TRetEventoNFe &ret = WebServices.EnvEvento.EventoRetorno;
    WebServices.EnvEvento.RetornoWS = r.xml;
    ret.idLote = nfe::childText(r.ret, "idLote");
    ret.tpAmb = inteiro(r.ret, "tpAmb");
    ret.verAplic = nfe::childText(r.ret, "verAplic");
    ret.cOrgao = inteiro(r.ret, "cOrgao");
    ret.cStat = inteiro(r.ret, "cStat");
    ret.xMotivo = nfe::childText(r.ret, "xMotivo");
    for (xmlNodePtr e = r.ret->children; e; e = e->next) {
        if (e->type != XML_ELEMENT_NODE || nfe::localName(e) != u"retEvento")
            continue;
        xmlNodePtr inf = nfe::firstChild(e, "infEvento");
        TRetEventoItem item;
        TRetInfEvento &ri = item.RetInfEvento;
        ri.tpAmb = inteiro(inf, "tpAmb");
        ri.verAplic = nfe::childText(inf, "verAplic");
        ri.cOrgao = inteiro(inf, "cOrgao");
        ri.cStat = inteiro(inf, "cStat");
        ri.xMotivo = nfe::childText(inf, "xMotivo");
        ri.chNFe = nfe::childText(inf, "chNFe").trimmed();
        ri.tpEvento = nfe::childText(inf, "tpEvento").trimmed();
        ri.xEvento = nfe::childText(inf, "xEvento");
        ri.nSeqEvento = inteiro(inf, "nSeqEvento");
        ri.dhRegEvento = dataHora(inf, "dhRegEvento");
        ri.nProt = nfe::childText(inf, "nProt").trimmed();
        ri.XML = nfe::serialize(r.doc.doc(), e);
        ret.retEvento << item;
    }
    visualizar(*this, ret.cStat, ret.xMotivo, ret.verAplic, ret.cOrgao, QDateTime(), u"1.00"_s);

    for (const TRetEventoItem &item : std::as_const(ret.retEvento)) {
        const TRetInfEvento &ri = item.RetInfEvento;
        // SEFAZ's key and event code name saved files: only as the layout has them.
        if (ri.chNFe.size() != 44 || !rtl::allAsciiDigits(ri.chNFe) || ri.tpEvento.size() != 6
            || !rtl::allAsciiDigits(ri.tpEvento))
            continue;
        salvar(*this, pastaSalvar(*this), ri.chNFe + QString::number(ri.nSeqEvento) + u"-eve.XML"_s, r.xml);
        const bool aceito = nfe::cStatEventoRegistrado(ri.cStat);
        if (!aceito || !(Configuracoes.Geral.Salvar || Configuracoes.Arquivos.SalvarEvento))
            continue;
        for (int i = 0; i < EventoNFe.Evento.Count(); ++i) {
            const TEventoItem &ev = EventoNFe.Evento[i];
            if (ev.InfEvento.chNFe != ri.chNFe || ev.InfEvento.nSeqEvento != ri.nSeqEvento)
                continue;
            const QString nome = ri.tpEvento + ri.chNFe
                + QString::number(ri.nSeqEvento).rightJustified(2, u'0') + u"-procEventoNFe.XML"_s;
            gravar(pastaEvento(*this), nome,
                "<procEventoNFe versao=\"1.00\" " + kNs + '>' + semDeclaracao(ev.XML) + ri.XML
                    + "</procEventoNFe>");
        }
    }

    if (ret.cStat != 128)
        throw EACBrNFeException(nfe::falhas::recusaDoLote(ret.cStat, ret.xMotivo));
    if (ret.retEvento.isEmpty())
        throw EACBrNFeException(nfe::falhas::eventoSemRetorno());
    for (const TRetEventoItem &item : std::as_const(ret.retEvento)) {
        const TRetInfEvento &ri = item.RetInfEvento;
        if (!nfe::cStatEventoRegistrado(ri.cStat))
            throw EACBrNFeException(nfe::falhas::motivo(ri.cStat, ri.xMotivo));
    }
    // Accepted means each event sent came back registered: an answer about other
    // keys would file a cancellation SEFAZ never registered.
    for (int i = 0; i < EventoNFe.Evento.Count(); ++i) {
        const TEventoItem &ev = EventoNFe.Evento[i];
        const bool devolvido
            = std::any_of(ret.retEvento.cbegin(), ret.retEvento.cend(), [&](const TRetEventoItem &it) {
                  return it.RetInfEvento.chNFe == ev.InfEvento.chNFe.trimmed()
                      && it.RetInfEvento.nSeqEvento == ev.InfEvento.nSeqEvento;
              });
        if (!devolvido)
            throw EACBrNFeException(nfe::falhas::eventoSemRetorno(ev.InfEvento.chNFe.trimmed()));
    }
    return true;
}
