/*
 * Plays the SEFAZ web services for NF-e: it takes SOAP requests over HTTPS and answers them from
 * an in-memory record of notes, lots and invalidated number ranges. handle() runs on the server's
 * thread; it unwraps the message, finds the service by the message's root element, takes the next
 * scripted Step, checks schema and signature, and lets SimLogic build the answer, which envelope()
 * wraps. SimLogic reads and changes the SefazSim's own state and takes no lock, so m_mutex must be
 * held around it. Tests script steps, seed notes and read the recorded requests from their own
 * threads under the same mutex.
 */
#include "testing/sefaz-sim/SefazSim.h"

#include <functional>

#include <QDateTime>
#include <QFile>
#include <QMutexLocker>
#include <QTemporaryFile>

#include "platform/nfe/NFeException.h"
#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"

using namespace Qt::StringLiterals;

namespace sefazsim {

namespace {

const char *const kVerAplic = "SEFAZSIM_4.00";

// Each service: its name in the services table (and WSDL namespace), the root
// of its request and the schema that request must pass.
struct ServiceInfo
{
    Service service;
    const char *name;
    const char *request;
    const char *schema;
};

// infoOf and serviceOfRoot search this table, so a message whose root is not here is answered as
// unknown. A new row also needs its case in handle() and schemaRefusal(), and a place in the list
// of servicesTable().
constexpr ServiceInfo kServices[] = {
    { Service::Autorizacao, "NFeAutorizacao4", "enviNFe", "enviNFe_v4.00.xsd" },
    { Service::RetAutorizacao, "NFeRetAutorizacao4", "consReciNFe", "consReciNFe_v4.00.xsd" },
    { Service::ConsultaProtocolo, "NFeConsultaProtocolo4", "consSitNFe", "consSitNFe_v4.00.xsd" },
    { Service::RecepcaoEvento, "NFeRecepcaoEvento4", "envEvento", "envEventoCancNFe_v1.00.xsd" },
    { Service::Inutilizacao, "NFeInutilizacao4", "inutNFe", "inutNFe_v4.00.xsd" },
    { Service::StatusServico, "NFeStatusServico4", "consStatServ", "consStatServ_v4.00.xsd" },
};

// Null for Service::Unknown, which has no row; serviceName and schemaFileOf turn that into a
// fallback text.
const ServiceInfo *infoOf(Service s)
{
    for (const ServiceInfo &i : kServices)
        if (i.service == s)
            return &i;
    return nullptr;
}

QByteArray wsdlNamespace(Service s)
{
    return "http://www.portalfiscal.inf.br/nfe/wsdl/" + serviceName(s).toLatin1();
}

Service serviceOfRoot(const QString &root)
{
    for (const ServiceInfo &i : kServices)
        if (root == QLatin1String(i.request))
            return i.service;
    return Service::Unknown;
}

QString schemaFileOf(Service s)
{
    const ServiceInfo *i = infoOf(s);
    return i ? QString::fromLatin1(i->schema) : QString();
}

// The time at the fixed offset UTC-3, whatever the machine's zone: 15:00:00 UTC is written as
// 12:00:00-03:00, without milliseconds.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate);
}

// Escapes the value but not the name, so markup passed as the value would come out as text. Nested
// elements are joined by hand for that reason.
QByteArray el(const char *name, const QString &value)
{
    return QByteArray("<") + name + '>' + nfe::escape(value).toUtf8() + "</" + name + '>';
}

// Cuts to 255 characters before el() escapes the text, so the cut cannot fall inside an entity.
QString motivo(const QString &text)
{
    return text.left(255);
}

using Namespace = SefazSim::Options::Namespace;

// The answer with every element of the NF-e namespace under the prefix "ns2",
// declared on the answer unless the envelope declares it.
QByteArray comPrefixo(const QByteArray &answer, bool declarar)
{
    nfe::XmlDocument doc = nfe::XmlDocument::parse(answer);
    xmlNodePtr root = doc.root();
    // Adds the declaration to the root, beside the default one that the answer was built with.
    xmlNsPtr ns2 = xmlNewNs(root, BAD_CAST nfe::kNfeNamespace, BAD_CAST "ns2");
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            // Elements of another namespace, or of none, keep what they have. The moved ones all
            // point to the single ns2 object, so no declaration is repeated further down.
            if (n->ns && xmlStrEqual(n->ns->href, BAD_CAST nfe::kNfeNamespace))
                n->ns = ns2;
            walk(n->children);
        }
    };
    // Must come before the loop below, which frees the default namespace that the elements still
    // point to until they are moved.
    walk(root);
    // Only the prefixed declaration stays on the answer, or none at all.
    for (xmlNsPtr *link = &root->nsDef; *link;) {
        // `link` is the address of the pointer that leads to this entry, so the first declaration
        // is unlinked the same way as a later one.
        xmlNsPtr ns = *link;
        if (ns->prefix && declarar) {
            link = &ns->next;
            continue;
        }
        *link = ns->next;
        ns->next = nullptr;
        // ns2 may be unlinked but not yet freed: the elements still take their prefix from it when
        // the answer is serialised.
        if (ns != ns2)
            xmlFreeNs(ns);
    }
    const QByteArray out = nfe::serialize(doc.doc(), root);
    // Once unlinked, ns2 no longer belongs to the tree and is not released with the document, so
    // it is freed here, after its last use.
    if (!declarar)
        xmlFreeNs(ns2); // declared by the envelope, which the text does not hold
    return out;
}

// Wraps an answer for the wire. The prefix ns2 is declared in one place, on the envelope for
// PrefixoNoEnvelope or on the answer for PrefixoNaResposta; Padrao leaves the answer as it was
// built. An empty answer is not XML that comPrefixo could parse, so it goes out as it is.
QByteArray envelope(Service s, const QByteArray &answer, Namespace ns)
{
    const bool prefixo = ns != Namespace::Padrao && !answer.isEmpty();
    const QByteArray corpo = prefixo ? comPrefixo(answer, ns == Namespace::PrefixoNaResposta) : answer;
    const QByteArray noEnvelope = ns == Namespace::PrefixoNoEnvelope
        ? " xmlns:ns2=\"" + QByteArray(nfe::kNfeNamespace) + '"'
        : QByteArray();
    return QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>)")
        + R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope" )"
          R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema")"
        + noEnvelope + "><soap:Body><nfeResultMsg xmlns=\"" + wsdlNamespace(s) + "\">" + corpo
        + "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// Gives HTTP status and SOAP fault together. The fault code is soap:Receiver for every status, so
// a client tells the cases apart by the status or the text.
HttpAnswer soapFault(int status, const QByteArray &reason, const QString &text)
{
    HttpAnswer a;
    a.status = status;
    a.reason = reason;
    a.body = QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>)")
        + R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope"><soap:Body><soap:Fault>)"
          "<soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text "
          "xml:lang=\"pt-BR\">"
        + nfe::escape(text).toUtf8() + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
    return a;
}

// Skips text and comments, so an indented envelope is read like a compact one. A null node gives
// null, which lets handle() chain the lookups without a check at each step.
xmlNodePtr firstElementChild(xmlNodePtr node)
{
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

// Looks at direct children only and keeps document order, which is the order of the results in a
// lot's answer.
QList<xmlNodePtr> childrenNamed(xmlNodePtr parent, const char *name)
{
    QList<xmlNodePtr> out;
    for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && nfe::localName(c) == QLatin1String(name))
            out << c;
    return out;
}

} // namespace

QString serviceName(Service s)
{
    const ServiceInfo *i = infoOf(s);
    return i ? QString::fromLatin1(i->name) : u"Desconhecido"_s;
}

// The INI text that points a client at the simulator. The paths match url(), but handle() picks
// the service by the message's root element, so the path is recorded and does not steer the
// answer.
QByteArray servicesTable(quint16 port, const QString &caPem)
{
    QByteArray ini = "[TLS]\r\nArquivoCAs=" + caPem.toUtf8() + "\r\n[SP_Homologacao]\r\n";
    for (Service s : { Service::Autorizacao, Service::RetAutorizacao, Service::ConsultaProtocolo,
             Service::RecepcaoEvento, Service::Inutilizacao, Service::StatusServico })
        ini += serviceName(s).toUtf8() + "=https://127.0.0.1:" + QByteArray::number(port) + "/ws/"
            + serviceName(s).toUtf8() + ".asmx\r\n";
    ini += "QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\r\n"
           "urlChave=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\r\n";
    return ini;
}

// The answers, built while the simulator's lock is held.
struct SimLogic
{
    // Made afresh for a request, so `step` and the signature result below belong to that request
    // alone, while the notes, lots and counter live on in `sim`.
    explicit SimLogic(SefazSim &s)
        : sim(s)
    {
    }
    SefazSim &sim;
    // Empty means that nothing was scripted and the outcome follows from the simulator's state.
    std::optional<Step> step;
    // Starts true because handle() verifies signatures only for authorisations, events and
    // invalidations; the other services never look at it.
    bool signatureOk = true;
    QString signatureError;

    // Both kinds count as a refusal here. They differ in autorizacao() and evento(), which test
    // for RefuseLot first and then answer without looking at a single note or event.
    bool refused() const
    {
        return step && (step->kind == Step::Kind::Refuse || step->kind == Step::Kind::RefuseLot);
    }

    // Also numbers receipts, cancellations and ranges, so these do not collide with a note's
    // protocol. State 35, year 2025 and counter 7 give 35, 25 and 00000000007, that is
    // 352500000000007.
    QString newProtocol()
    {
        ++sim.m_counter;
        // 15 digits: state, year, sequence.
        return u"%1%2%3"_s.arg(sim.m_options.cUF % 100, 2, 10, QChar(u'0'))
            .arg(QDate::currentDate().year() % 100, 2, 10, QChar(u'0'))
            .arg(sim.m_counter, 11, 10, QChar(u'0'));
    }

    // The four fields that open several answers, in the order the schemas ask for. Answers with
    // another field in between, such as nRec or cOrgao, have to spell them out.
    QByteArray head(int cStat, const QString &xMotivo) const
    {
        return el("tpAmb", QString::number(sim.m_options.tpAmb))
            + el("verAplic", QString::fromLatin1(kVerAplic)) + el("cStat", QString::number(cStat))
            + el("xMotivo", motivo(xMotivo));
    }

    // The answer roots, in their schemas' order; `rest` is what follows the
    // common fields (protNFe, infRec, retEvento).
    static QByteArray ns() { return " xmlns=\"http://www.portalfiscal.inf.br/nfe\""; }
    QByteArray cUF() const { return el("cUF", QString::number(sim.m_options.cUF)); }

    QByteArray retEnviNFe(int code, const QString &text, const QByteArray &rest) const
    {
        return "<retEnviNFe versao=\"4.00\"" + ns() + '>' + head(code, text) + cUF()
            + el("dhRecbto", nowText()) + rest + "</retEnviNFe>";
    }

    // nRec stands between verAplic and cStat, so head() cannot be used here.
    QByteArray retConsReciNFe(
        const QString &nRec, int code, const QString &text, const QByteArray &rest) const
    {
        return "<retConsReciNFe versao=\"4.00\"" + ns() + '>'
            + el("tpAmb", QString::number(sim.m_options.tpAmb))
            + el("verAplic", QString::fromLatin1(kVerAplic)) + el("nRec", nRec)
            + el("cStat", QString::number(code)) + el("xMotivo", motivo(text)) + cUF()
            + el("dhRecbto", nowText()) + rest + "</retConsReciNFe>";
    }

    QByteArray retConsSitNFe(const QString &key, int code, const QString &text, const QByteArray &rest) const
    {
        return "<retConsSitNFe versao=\"4.00\"" + ns() + '>' + head(code, text) + cUF()
            + el("dhRecbto", nowText()) + el("chNFe", key) + rest + "</retConsSitNFe>";
    }

    QByteArray retEnvEvento(
        const QString &idLote, int code, const QString &text, const QByteArray &rest) const
    {
        return "<retEnvEvento versao=\"1.00\"" + ns() + '>' + el("idLote", idLote)
            + el("tpAmb", QString::number(sim.m_options.tpAmb))
            + el("verAplic", QString::fromLatin1(kVerAplic))
            + el("cOrgao", QString::number(sim.m_options.cUF)) + el("cStat", QString::number(code))
            + el("xMotivo", motivo(text)) + rest + "</retEnvEvento>";
    }

    // Unlike the other roots this one adds no status of its own: the caller passes the complete
    // content of infInut, and an empty idAttribute when the range was refused.
    QByteArray retInutNFe(const QByteArray &idAttribute, const QByteArray &inf) const
    {
        return "<retInutNFe versao=\"4.00\"" + ns() + "><infInut" + idAttribute + '>' + inf
            + "</infInut></retInutNFe>";
    }

    QByteArray retConsStatServ(int code, const QString &text) const
    {
        return "<retConsStatServ versao=\"4.00\"" + ns() + '>' + head(code, text) + cUF()
            + el("dhRecbto", nowText()) + el("tMed", u"1"_s) + "</retConsStatServ>";
    }

    // The result for one note. Without a protocol both nProt and the Id attribute are left out,
    // which is how a refused note looks; protocol 352500000000007 gives the Id
    // "ID352500000000007".
    QByteArray protNFe(const QString &key, const QString &dhRecbto, const QString &nProt,
        const QString &digVal, int cStat, const QString &xMotivo) const
    {
        QByteArray inf = el("tpAmb", QString::number(sim.m_options.tpAmb))
            + el("verAplic", QString::fromLatin1(kVerAplic)) + el("chNFe", key) + el("dhRecbto", dhRecbto);
        if (!nProt.isEmpty())
            inf += el("nProt", nProt);
        if (!digVal.isEmpty())
            inf += el("digVal", digVal);
        inf += el("cStat", QString::number(cStat)) + el("xMotivo", motivo(xMotivo));
        const QByteArray id = nProt.isEmpty() ? QByteArray() : " Id=\"ID" + nProt.toLatin1() + '"';
        return "<protNFe versao=\"4.00\"><infProt" + id + '>' + inf + "</infProt></protNFe>";
    }

    // The outcome of one NFe of a lot; authorises it when nothing stands against it.
    QByteArray processNote(xmlNodePtr nfeNode)
    {
        xmlNodePtr inf = nfe::firstChild(nfeNode, "infNFe");
        // The Id is "NFe" followed by the 44 digits of the access key, so three characters are
        // dropped.
        const QString key = nfe::attribute(inf, "Id").mid(3);
        const QString digVal = nfe::text(nfe::findDescendant(nfeNode, "DigestValue"));
        const QString now = nowText();
        // The order decides which answer wins: the scripted refusal, then the signature, then what
        // is already recorded. A refused note leaves the state untouched, so the same key can be
        // sent again and authorised.
        if (refused())
            return protNFe(key, now, {}, {}, step->cStat, step->xMotivo);
        if (!signatureOk)
            return protNFe(key, now, {}, {}, 297, u"Rejeicao: Assinatura difere do calculado"_s);
        // The exact key has to be looked up before the comparison of 34 digits below, which it
        // would also match and which would turn a plain duplicate into a 539.
        if (const auto it = sim.m_notes.constFind(key); it != sim.m_notes.cend()) {
            if (it->cancelled)
                return protNFe(key, now, {}, {}, 218,
                    u"Rejeicao: NF-e ja esta cancelada na base de dados da SEFAZ [nProt:%1]"_s.arg(
                        it->cancelProtocol));
            return protNFe(
                key, now, {}, {}, 204, u"Rejeicao: Duplicidade de NF-e [nProt:%1]"_s.arg(it->nProt));
        }
        for (const NoteState &n : std::as_const(sim.m_notes)) {
            // The first 34 digits hold state, year and month, CNPJ, model, series and number; the
            // last ten hold emission type, random code and check digit. A match here is the same
            // note number under a different key.
            if (n.key.left(34) == key.left(34))
                return protNFe(key, now, {}, {}, 539,
                    u"Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [chNFe:%1][nProt:%2]"_s
                        .arg(n.key, n.nProt));
        }
        // The digest and the time are kept because consulta() later returns them in the protocol,
        // where they must equal what was answered now.
        NoteState n;
        n.key = key;
        n.nProt = newProtocol();
        n.digVal = digVal;
        n.dhRecbto = now;
        sim.m_notes.insert(key, n);
        return protNFe(key, now, n.nProt, digVal, 100, u"Autorizado o uso da NF-e"_s);
    }

    QByteArray autorizacao(xmlNodePtr msg, int &cStat, QString &xMotivo)
    {
        // Sets the codes for the request's record along with the answer, so the two agree on every
        // return path.
        auto ret = [&](int code, const QString &text, const QByteArray &rest) -> QByteArray {
            cStat = code;
            xMotivo = text;
            return retEnviNFe(code, text, rest);
        };
        if (step && step->kind == Step::Kind::RefuseLot)
            return ret(step->cStat, step->xMotivo, {});
        const QList<xmlNodePtr> notes = childrenNamed(msg, "NFe");
        const bool async = step && step->kind == Step::Kind::Async;
        // A lot with a single note must ask for a synchronous answer (indSinc 1). A scripted Async
        // step skips this check and gives a receipt whatever the message asked for.
        if (!async && nfe::childText(msg, "indSinc") != u"1" && notes.size() == 1)
            return ret(
                452, u"Rejeicao: Solicitada resposta assincrona para Lote com somente 1 (uma) NFC-e"_s, {});
        QByteArray prots;
        // Runs for an asynchronous lot too: its notes are authorised now, and only the result is
        // held back. consulta() therefore finds them while the receipt still says 105.
        for (xmlNodePtr n : notes)
            prots += processNote(n);
        if (async) {
            const QString nRec = newProtocol();
            // Keeps the finished protNFe texts under the receipt number, together with the number
            // of queries still to be answered as pending.
            sim.m_lots.insert(nRec, SefazSim::Lot { prots, step->pending });
            return ret(103, u"Lote recebido com sucesso"_s,
                "<infRec>" + el("nRec", nRec) + el("tMed", u"1"_s) + "</infRec>");
        }
        // A synchronous lot answers like the receipt query, the note's own code
        // sits in protNFe.
        QByteArray answer = ret(104, u"Lote processado"_s, prots);
        // The record takes the code of a lone note, for example 100 or 204, where the client reads
        // 104 for the lot. The answer is already built and does not change; with several notes the
        // record stays at 104.
        if (notes.size() == 1) {
            XmlProbe probe(prots);
            cStat = probe.cStat;
            xMotivo = probe.xMotivo;
        }
        return answer;
    }

    // cStat and xMotivo of the first protNFe, for the record.
    struct XmlProbe
    {
        // Searches the text for the first occurrence of a tag, which suits XML built by protNFe(),
        // where these tags carry no attributes. A missing tag gives 0 or an empty string, and
        // entities in xMotivo stay escaped.
        explicit XmlProbe(const QByteArray &xml)
        {
            const auto grab = [&](const char *tag) {
                const QByteArray open = QByteArray("<") + tag + '>';
                const qsizetype a = xml.indexOf(open);
                const qsizetype b = xml.indexOf(QByteArray(QByteArray("</") + tag + '>'), a);
                return a < 0 || b < 0 ? QString()
                                      : QString::fromUtf8(xml.mid(a + open.size(), b - a - open.size()));
            };
            cStat = grab("cStat").toInt();
            xMotivo = grab("xMotivo");
        }
        int cStat = 0;
        QString xMotivo;
    };

    QByteArray retAutorizacao(xmlNodePtr msg, int &cStat, QString &xMotivo)
    {
        const QString nRec = nfe::childText(msg, "nRec");
        auto ret = [&](int code, const QString &text, const QByteArray &rest) -> QByteArray {
            cStat = code;
            xMotivo = text;
            return retConsReciNFe(nRec, code, text, rest);
        };
        // A scripted refusal comes before the lookup, so it does not use up one of the lot's
        // pending answers.
        if (refused())
            return ret(step->cStat, step->xMotivo, {});
        auto it = sim.m_lots.find(nRec);
        if (it == sim.m_lots.end())
            return ret(106, u"Rejeicao: Lote nao localizado"_s, {});
        // With pending 2, the first two queries get 105 and the third gets 104 with the notes.
        if (it->pending > 0) {
            --it->pending;
            return ret(105, u"Lote em processamento"_s, {});
        }
        // The lot is not removed, so asking again with the same receipt gives the same result.
        return ret(104, u"Lote processado"_s, it->retBody);
    }

    QByteArray consulta(xmlNodePtr msg, int &cStat, QString &xMotivo)
    {
        const QString key = nfe::childText(msg, "chNFe");
        auto ret = [&](int code, const QString &text, const QByteArray &rest) -> QByteArray {
            cStat = code;
            xMotivo = text;
            return retConsSitNFe(key, code, text, rest);
        };
        if (refused())
            return ret(step->cStat, step->xMotivo, {});
        const auto it = sim.m_notes.constFind(key);
        if (it == sim.m_notes.cend())
            return ret(217, u"Rejeicao: NF-e nao consta na base de dados da SEFAZ"_s, {});
        // The authorisation protocol is returned for a cancelled note as well: the outer code
        // becomes 101 while the protNFe inside still says 100.
        const QByteArray prot
            = protNFe(key, it->dhRecbto, it->nProt, it->digVal, 100, u"Autorizado o uso da NF-e"_s);
        if (it->cancelled)
            return ret(101, u"Cancelamento de NF-e homologado"_s, prot);
        return ret(100, u"Autorizado o uso da NF-e"_s, prot);
    }

    QByteArray evento(xmlNodePtr msg, int &cStat, QString &xMotivo)
    {
        const QString idLote = nfe::childText(msg, "idLote");
        // Refuses the lot as a whole, without any retEvento. A Refuse step goes through the loop
        // instead and puts its code on each event.
        if (step && step->kind == Step::Kind::RefuseLot) {
            cStat = step->cStat;
            xMotivo = step->xMotivo;
            return retEnvEvento(idLote, step->cStat, step->xMotivo, {});
        }
        QByteArray rets;
        const QString cOrgao = QString::number(sim.m_options.cUF);
        bool first = true;
        for (xmlNodePtr ev : childrenNamed(msg, "evento")) {
            xmlNodePtr inf = nfe::firstChild(ev, "infEvento");
            const QString key = nfe::childText(inf, "chNFe");
            const QString tpEvento = nfe::childText(inf, "tpEvento");
            const QString nSeq = nfe::childText(inf, "nSeqEvento");
            const QString nProtNota = nfe::childText(nfe::firstChild(inf, "detEvento"), "nProt");
            // Starts as success and is replaced by the first condition that fails. Only the last
            // branch, with nothing against the event, issues a protocol and changes the note, so a
            // second event for the same note in the same lot gets 573.
            int code = 135;
            QString text = u"Evento registrado e vinculado a NF-e"_s;
            QString nProt;
            auto it = sim.m_notes.find(key);
            if (refused()) {
                code = step->cStat;
                text = step->xMotivo;
            } else if (!signatureOk) {
                code = 297;
                // One verification covers the whole message, so a bad signature refuses every
                // event in the lot.
                text = u"Rejeicao: Assinatura difere do calculado"_s;
            } else if (tpEvento != u"110111") {
                // 110111 is the event type for cancellation, the one kind handled here.
                code = 491;
                text = u"Rejeicao: O tpEvento informado invalido"_s;
            } else if (it == sim.m_notes.end()) {
                code = 217;
                text = u"Rejeicao: NF-e nao consta na base de dados da SEFAZ"_s;
            } else if (it->cancelled) {
                code = 573;
                text = u"Rejeicao: Duplicidade de Evento"_s;
            } else if (it->nProt != nProtNota) {
                // The event must quote the protocol the note was authorised with, so a seeded note
                // can be cancelled only by a client that knows its nProt.
                code = 222;
                text = u"Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado"_s;
            } else {
                nProt = newProtocol();
                it->cancelled = true;
                it->cancelProtocol = nProt;
            }
            // The record keeps the result of the first event, while the lot itself is answered
            // with 128 even if its events were refused.
            if (first) {
                cStat = code;
                xMotivo = text;
                first = false;
            }
            QByteArray body = el("tpAmb", QString::number(sim.m_options.tpAmb))
                + el("verAplic", QString::fromLatin1(kVerAplic)) + el("cOrgao", cOrgao)
                + el("cStat", QString::number(code)) + el("xMotivo", motivo(text)) + el("chNFe", key)
                + el("tpEvento", tpEvento) + el("xEvento", u"Cancelamento registrado"_s)
                + el("nSeqEvento", nSeq) + el("dhRegEvento", nowText());
            if (!nProt.isEmpty())
                body += el("nProt", nProt);
            rets += "<retEvento versao=\"1.00\"><infEvento>" + body + "</infEvento></retEvento>";
        }
        return retEnvEvento(idLote, 128, u"Lote de Evento Processado"_s, rets);
    }

    QByteArray inutilizacao(xmlNodePtr msg, int &cStat, QString &xMotivo)
    {
        xmlNodePtr inf = nfe::firstChild(msg, "infInut");
        InvalidatedRange r;
        r.cnpj = nfe::childText(inf, "CNPJ");
        r.ano = nfe::childText(inf, "ano");
        r.mod = nfe::childText(inf, "mod");
        // Compared as numbers, so "001" and "1" are the same series. Text that is no number
        // becomes 0.
        r.serie = nfe::childText(inf, "serie").toInt();
        r.first = nfe::childText(inf, "nNFIni").toInt();
        r.last = nfe::childText(inf, "nNFFin").toInt();
        int code = 102;
        QString text = u"Inutilizacao de numero homologado"_s;
        if (refused()) {
            code = step->cStat;
            text = step->xMotivo;
        } else if (!signatureOk) {
            code = 297;
            text = u"Rejeicao: Assinatura difere do calculado"_s;
        } else if (r.first > r.last) {
            code = 224;
            text = u"Rejeicao: Faixa de inicio maior que a de fim"_s;
        } else {
            for (const InvalidatedRange &o : std::as_const(sim.m_ranges)) {
                // Two ranges overlap when each starts no later than the other ends. With 10 to 20
                // on record, 20 to 30 is refused because both hold 20, while 21 to 30 passes since
                // 21 is greater than 20.
                if (o.cnpj == r.cnpj && o.ano == r.ano && o.mod == r.mod && o.serie == r.serie
                    && r.first <= o.last && o.first <= r.last) {
                    code = 206;
                    text = u"Rejeicao: NF-e ja esta inutilizada na Base de dados da SEFAZ"_s;
                    break;
                }
            }
        }
        cStat = code;
        xMotivo = text;
        QByteArray body = head(code, text) + cUF();
        QByteArray id;
        // Only an accepted range gets a protocol, is remembered for later overlap checks and has
        // its numbers echoed. A refusal carries just the status fields, the state and the time.
        if (code == 102) {
            r.nProt = newProtocol();
            sim.m_ranges << r;
            body += el("ano", r.ano) + el("CNPJ", r.cnpj) + el("mod", r.mod)
                + el("serie", QString::number(r.serie)) + el("nNFIni", QString::number(r.first))
                + el("nNFFin", QString::number(r.last));
            id = " Id=\"ID" + r.nProt.toLatin1() + '"';
        }
        // Time and protocol close the element, after the echoed numbers, so they are added in this
        // separate step.
        body += el("dhRecbto", nowText());
        if (code == 102)
            body += el("nProt", r.nProt);
        return retInutNFe(id, body);
    }

    // Depends on the script alone: no message content is read and no state changes.
    QByteArray status(int &cStat, QString &xMotivo)
    {
        int code = 107;
        QString text = u"Servico em Operacao"_s;
        if (refused()) {
            code = step->cStat;
            text = step->xMotivo;
        }
        cStat = code;
        xMotivo = text;
        return retConsStatServ(code, text);
    }

    // A lot-level refusal of a message whose schema failed.
    QByteArray schemaRefusal(Service s, xmlNodePtr msg, const QString &detail, int &cStat, QString &xMotivo)
    {
        // 225 is the schema failure of an authorisation lot, 215 that of the other messages. The
        // detail is cut to 150 characters, so even the longer text comes to 197 and keeps its
        // closing bracket under the limit of 255.
        const int code = s == Service::Autorizacao ? 225 : 215;
        const QString text = (s == Service::Autorizacao ? u"Rejeicao: Falha no Schema XML do lote de NFe"_s
                                                        : u"Rejeicao: Falha no schema XML"_s)
            + u" ("_s + detail.left(150) + u')';
        cStat = code;
        xMotivo = text;
        // The refusal uses the root element the client expects from that service. Identifiers are
        // read from a message that just failed its schema, so they may come back empty.
        switch (s) {
        case Service::Autorizacao:
            return retEnviNFe(code, text, {});
        case Service::RetAutorizacao:
            return retConsReciNFe(nfe::childText(msg, "nRec"), code, text, {});
        case Service::ConsultaProtocolo:
            return retConsSitNFe(nfe::childText(msg, "chNFe"), code, text, {});
        case Service::RecepcaoEvento:
            return retEnvEvento(nfe::childText(msg, "idLote"), code, text, {});
        case Service::Inutilizacao:
            return retInutNFe({}, head(code, text) + cUF() + el("dhRecbto", nowText()));
        case Service::StatusServico:
        case Service::Unknown:
            break;
        }
        return retConsStatServ(code, text);
    }
};

SefazSim::SefazSim(const Options &options)
    : m_options(options)
{
}

SefazSim::~SefazSim()
{
    // The server's handler holds `this`, so its thread is stopped before the members it uses are
    // destroyed.
    stop();
}

bool SefazSim::start(quint16 port, QString *error)
{
    stop();
    // A file that cannot be opened reads as empty, which leaves the certificate or key null and is
    // reported below.
    auto readAll = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TlsServerSettings tls;
    tls.certificate = QSslCertificate(readAll(m_options.serverCertPem), QSsl::Pem);
    // QSslKey has to be told the algorithm, so the file is tried as RSA first and then as an
    // elliptic curve key.
    tls.privateKey = QSslKey(readAll(m_options.serverKeyPem), QSsl::Rsa, QSsl::Pem);
    if (tls.privateKey.isNull())
        tls.privateKey = QSslKey(readAll(m_options.serverKeyPem), QSsl::Ec, QSsl::Pem);
    tls.clientCas = QSslCertificate::fromData(readAll(m_options.clientCaPem), QSsl::Pem);
    tls.requireClientCertificate = m_options.requireClientCertificate;
    if (tls.certificate.isNull() || tls.privateKey.isNull()) {
        if (error)
            *error = u"server certificate or key cannot be read"_s;
        return false;
    }
    // Done before the server exists, so that no request is parsed on its thread ahead of the
    // initialisation.
    nfe::initXmlLibraries();
    m_server = std::make_unique<HttpsTestServer>(tls, [this](const HttpRequest &r) { return handle(r); });
    if (!m_server->start(port, error)) {
        // With the server gone, port() returns 0 again after a failed start.
        m_server.reset();
        return false;
    }
    return true;
}

// Takes no lock, because a handler still running needs m_mutex to finish and this waits for it.
// Script, notes and records are kept, so a restarted simulator goes on with them.
void SefazSim::stop()
{
    if (m_server)
        m_server->stop();
    m_server.reset();
}

quint16 SefazSim::port() const
{
    return m_server ? m_server->port() : 0;
}

QString SefazSim::baseUrl() const
{
    return u"https://127.0.0.1:%1"_s.arg(port());
}

QString SefazSim::url(Service s) const
{
    return baseUrl() + u"/ws/"_s + serviceName(s) + u".asmx"_s;
}

// Steps queue up per service and each is used by one request, in the order pushed. When the queue
// is empty the service answers from its state again.
void SefazSim::push(Service s, const Step &step)
{
    QMutexLocker lock(&m_mutex);
    m_script[s].append(step);
}

void SefazSim::clearScript()
{
    QMutexLocker lock(&m_mutex);
    m_script.clear();
}

void SefazSim::seedAuthorised(const QString &key, const QString &digVal, const QString &nProt)
{
    // Held through the insert below, as newProtocol() changes the shared counter and relies on the
    // caller's lock.
    QMutexLocker lock(&m_mutex);
    NoteState n;
    n.key = key;
    n.digVal = digVal;
    n.dhRecbto = nowText();
    if (nProt.isEmpty()) {
        SimLogic logic(*this);
        n.nProt = logic.newProtocol();
    } else {
        n.nProt = nProt;
    }
    // Replaces an entry with the same key, so seeding a cancelled note again makes it authorised.
    m_notes.insert(key, n);
}

void SefazSim::seedCancelled(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_notes.find(key);
    if (it == m_notes.end()) {
        // seedAuthorised() locks the same mutex and would wait for this very call. The iterator is
        // looked up again afterwards because the old one marks the end from before the insertion.
        lock.unlock();
        seedAuthorised(key, u"c2VlZGVkIGRpZ2VzdCB2YWx1ZSE="_s);
        lock.relock();
        it = m_notes.find(key);
    }
    SimLogic logic(*this);
    it->cancelled = true;
    it->cancelProtocol = logic.newProtocol();
}

std::optional<NoteState> SefazSim::note(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_notes.constFind(key);
    if (it == m_notes.cend())
        return std::nullopt;
    // Returned as a copy, so the test can read it while the server's thread goes on changing the
    // original.
    return *it;
}

QList<InvalidatedRange> SefazSim::invalidated() const
{
    QMutexLocker lock(&m_mutex);
    return m_ranges;
}

QList<Record> SefazSim::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

QList<Record> SefazSim::requests(Service s) const
{
    QMutexLocker lock(&m_mutex);
    QList<Record> out;
    for (const Record &r : m_records)
        if (r.service == s)
            out << r;
    return out;
}

int SefazSim::handshakeFailures() const
{
    // The count lives in the server object, so it reads 0 once stop() has been called; a test must
    // ask before that.
    return m_server ? m_server->handshakeFailures() : 0;
}

HttpAnswer SefazSim::handle(const HttpRequest &req)
{
    Record rec;
    rec.path = req.path;
    rec.contentType = req.headers.value("content-type");
    rec.body = req.body;
    rec.clientCertificate = !req.peerCertificate.isNull();

    HttpAnswer answer;
    QMutexLocker lock(&m_mutex);
    // The common way out: stores the record, then releases the mutex before the callback, which
    // may thus call push() or requests() without blocking itself. Nothing may touch shared state
    // after it, so it is used only in return statements.
    const auto finish = [&](const HttpAnswer &a) {
        m_records << rec;
        const Record copy = rec;
        const auto callback = m_options.onRequest;
        lock.unlock();
        if (callback)
            callback(copy);
        return a;
    };

    if (req.method != "POST")
        return finish(soapFault(405, "Method Not Allowed", u"Somente POST"_s));
    if (!rec.contentType.toLower().startsWith("application/soap+xml"))
        return finish(
            soapFault(415, "Unsupported Media Type", u"Content-Type deve ser application/soap+xml"_s));

    nfe::XmlDocument doc;
    xmlNodePtr msg = nullptr;
    try {
        doc = nfe::XmlDocument::parse(req.body);
        xmlNodePtr body = nfe::firstChild(doc.root(), "Body");
        xmlNodePtr first = firstElementChild(body);
        // The message may be wrapped in nfeDadosMsg or stand directly in the Body; both forms lead
        // to the same node.
        msg = first && nfe::localName(first) == u"nfeDadosMsg" ? firstElementChild(first) : first;
    } catch (const EACBrNFeException &e) {
        return finish(soapFault(500, "Internal Server Error", u"XML mal formado: "_s + e.message()));
    }
    if (!msg || nfe::localName(doc.root()) != u"Envelope")
        return finish(soapFault(500, "Internal Server Error", u"Envelope SOAP sem mensagem"_s));
    rec.service = serviceOfRoot(nfe::localName(msg));
    rec.message = nfe::serialize(doc.doc(), msg);
    // The checks up to here come before the script is read, so a malformed or unknown request does
    // not use up a step.
    if (rec.service == Service::Unknown)
        return finish(
            soapFault(500, "Internal Server Error", u"Mensagem desconhecida: "_s + nfe::localName(msg)));

    SimLogic logic(*this);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The same bytes sent again within two seconds of a scripted drop are dropped too, without
    // taking another step. An automatic resend after 1500 ms meets this; one after 2000 ms is
    // handled normally.
    if (!m_droppedBody.isEmpty() && req.body == m_droppedBody && now < m_droppedUntil) {
        answer.drop = true;
        return finish(answer);
    }
    if (auto it = m_script.find(rec.service); it != m_script.end() && !it->isEmpty())
        logic.step = it->takeFirst();

    if (logic.step) {
        switch (logic.step->kind) {
        case Step::Kind::Drop:
            // Returns before any processing, so a dropped request is recorded but authorises or
            // cancels nothing.
            m_droppedBody = req.body;
            m_droppedUntil = now + 2000;
            answer.drop = true;
            return finish(answer);
        case Step::Kind::HttpError:
            return finish(soapFault(logic.step->httpStatus, "Service Unavailable",
                logic.step->xMotivo.isEmpty() ? u"Erro simulado"_s : logic.step->xMotivo));
        case Step::Kind::Delay:
            // Only the answer waits: the request is processed now, and its effect on the notes is
            // visible before the client hears of it.
            answer.delayMs = logic.step->delayMs;
            break;
        case Step::Kind::Refuse:
        case Step::Kind::RefuseLot:
        case Step::Kind::Async:
            // These kinds are acted on in SimLogic, which reads them from `step`.
            break;
        }
    }

    const QByteArray message = QByteArray(nfe::kXmlDeclaration) + rec.message;
    QByteArray ret;
    const QString schemaFile = schemaFileOf(rec.service);
    // An empty schemaFolder switches validation off. When validation fails, neither the signature
    // check nor the service's own logic runs.
    const QString schemaError = m_options.schemaFolder.isEmpty()
        ? QString()
        : nfe::SchemaValidator(m_options.schemaFolder).validar(message, schemaFile);
    if (!schemaError.isEmpty()) {
        ret = logic.schemaRefusal(rec.service, msg, schemaError, rec.cStat, rec.xMotivo);
    } else {
        if (rec.service == Service::Autorizacao || rec.service == Service::RecepcaoEvento
            || rec.service == Service::Inutilizacao) {
            // SEFAZ holds the intermediate CAs of ICP-Brasil; here they are the
            // ones the store presented in the handshake, which chained to the root.
            QTemporaryFile intermediarias;
            // The root is accepted in any case; if the intermediates cannot be written to the
            // file, the list stays at the root alone.
            QStringList confiaveis { m_options.clientCaPem };
            QByteArray pem;
            for (const QSslCertificate &c : req.peerChain)
                if (c != req.peerCertificate)
                    pem += c.toPem();
            // verify() receives a file name, so the bytes must be flushed first, and the temporary
            // file has to outlive the call because it is deleted with its object.
            if (!pem.isEmpty() && intermediarias.open() && intermediarias.write(pem) == pem.size()
                && intermediarias.flush())
                confiaveis << intermediarias.fileName();
            const nfe::XmlSigner::Verification v = nfe::XmlSigner::verify(message, confiaveis);
            // A message without any signature counts as badly signed, so it is refused with 297
            // instead of passing for lack of something to check.
            logic.signatureOk = v.ok && v.signatures > 0;
            logic.signatureError = v.error;
        }
        switch (rec.service) {
        case Service::Autorizacao:
            ret = logic.autorizacao(msg, rec.cStat, rec.xMotivo);
            break;
        case Service::RetAutorizacao:
            ret = logic.retAutorizacao(msg, rec.cStat, rec.xMotivo);
            break;
        case Service::ConsultaProtocolo:
            ret = logic.consulta(msg, rec.cStat, rec.xMotivo);
            break;
        case Service::RecepcaoEvento:
            ret = logic.evento(msg, rec.cStat, rec.xMotivo);
            break;
        case Service::Inutilizacao:
            ret = logic.inutilizacao(msg, rec.cStat, rec.xMotivo);
            break;
        case Service::StatusServico:
            ret = logic.status(rec.cStat, rec.xMotivo);
            break;
        case Service::Unknown:
            break;
        }
    }
    answer.body = envelope(rec.service, ret, m_options.namespaceDasRespostas);
    return finish(answer);
}

} // namespace sefazsim
