/*
 * Holds a fiscal note as signed XML text beside the fields read from it, and keeps the two in
 * step. Loading stores the text, and extract fills both NFe, which callers edit, and m_lido, the
 * baseline it is compared with. When the two differ in a tracked field, GerarXML has regenerate
 * write the differences into the text, recompute the key and sign again; a note without such edits
 * keeps its bytes. XML, XMLAssinado, GravarXML and ValidarSchema go through that check before they
 * use the text. The collection below passes its configuration and SSL object to each note it
 * creates.
 */
#include "platform/nfe/NotaFiscal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <libxml/tree.h>

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/Falhas.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/RespostaSefaz.h"
#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/SSL.h"
#include "platform/nfe/TabelaServicos.h"
#include "platform/nfe/TextoSefaz.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/rtl/SaveFile.h"
#include "platform/rtl/Strings.h"

using namespace nfe;

namespace {

QByteArray declaration()
{
    return QByteArray(kXmlDeclaration);
}

// The text of element `name` from its first start tag to its last end tag, as
// the file has it; empty when the tags are not found (a prefixed document).
QByteArray sliceElement(const QByteArray &bytes, const QByteArray &name)
{
    const QByteArray open = "<" + name;
    qsizetype start = -1;
    for (qsizetype at = bytes.indexOf(open); at >= 0; at = bytes.indexOf(open, at + 1)) {
        const char next = at + open.size() < bytes.size() ? bytes.at(at + open.size()) : '\0';
        // The tag name must end here: <NFe> and <NFe xmlns=...> match, a longer name that merely
        // begins with the same letters does not.
        if (next == '>' || next == ' ' || next == '\t' || next == '\r' || next == '\n') {
            start = at;
            break;
        }
    }
    const QByteArray close = "</" + name + ">";
    const qsizetype end = bytes.lastIndexOf(close);
    // A missing end tag gives -1, which is below any found start, so this one test covers it too.
    if (start < 0 || end < start)
        return {};
    return bytes.mid(start, end + close.size() - start);
}

// Compares the namespace address, not the prefix; a null node or one without a namespace gives
// false.
bool isNfeNamespace(xmlNodePtr node)
{
    return node && node->ns && xmlStrEqual(node->ns->href, BAD_CAST kNfeNamespace);
}

// Spaces around the number are accepted; empty, non-numeric or overflowing text gives 0, so an
// absent element reads as 0.
int toInt(const QString &s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Keeps the instant and changes only the offset it is shown in: 13:00 at +00:00 with a reference
// at -03:00 becomes 10:00-03:00. Without a valid reference the value keeps its own offset, now as
// a fixed one.
QDateTime withOffsetOf(const QDateTime &value, const QDateTime &reference)
{
    if (!value.isValid())
        return value;
    const int offset = reference.isValid() ? reference.offsetFromUtc() : value.offsetFromUtc();
    return value.toOffsetFromUtc(offset);
}

// Ignores the offset: 10:00-03:00 and 13:00+00:00 are the same. Two invalid values are equal, an
// invalid and a valid one are not.
bool sameInstant(const QDateTime &a, const QDateTime &b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
}

xmlNodePtr newChild(xmlNodePtr parent, const char *name, const QString &value)
{
    // xmlNewDocNode reads entity references in its content, so a bare & or < in the value has to
    // be escaped first. The node comes back unlinked, in its parent's namespace; the caller must
    // put it in its place in the tree.
    xmlChar *encoded = xmlEncodeSpecialChars(parent->doc, BAD_CAST value.toUtf8().constData());
    xmlNodePtr node = xmlNewDocNode(parent->doc, parent->ns, BAD_CAST name, encoded);
    xmlFree(encoded);
    return node;
}

// Accepts null, so an optional element can be passed without a test. Unlinking comes first because
// xmlFreeNode does not detach the node from its parent and siblings.
void removeNode(xmlNodePtr node)
{
    if (node) {
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
}

// Walks the element's whole subtree; attributes are not children in libxml2 and stay as they are.
// Text is written back only where it changed.
void stripAccents(xmlNodePtr node)
{
    for (xmlNodePtr n = node->children; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            const QString original = QString::fromUtf8(reinterpret_cast<const char *>(n->content));
            const QString plain = retirarAcentos(original);
            if (plain != original)
                xmlNodeSetContentLen(n, BAD_CAST plain.toUtf8().constData(), int(plain.toUtf8().size()));
        } else if (n->type == XML_ELEMENT_NODE) {
            stripAccents(n);
        }
    }
}

} // namespace

// ---------------------------------------------------------------- loading

void NotaFiscal::LoadFromString(const QByteArray &xml)
{
    XmlDocument doc = XmlDocument::parse(xml);
    xmlNodePtr root = doc.root();
    const QString rootName = localName(root);
    xmlNodePtr nfeNode = nullptr;
    xmlNodePtr protNode = nullptr;
    if (rootName == u"NFe" && isNfeNamespace(root)) {
        nfeNode = root;
    } else if (rootName == u"nfeProc" && isNfeNamespace(root)) {
        nfeNode = firstChild(root, "NFe");
        protNode = firstChild(root, "protNFe");
    }
    if (!nfeNode)
        throw EACBrNFeException(
            QStringLiteral("O arquivo não é uma NF-e/NFC-e nem um nfeProc (elemento raiz: ") + rootName
            + u')');
    xmlNodePtr infNFe = firstChild(nfeNode, "infNFe");
    if (!infNFe || !firstChild(infNFe, "ide"))
        throw EACBrNFeException(QStringLiteral("NF-e sem o grupo infNFe/ide"));
    if (attribute(infNFe, "versao") != u"4.00")
        throw EACBrNFeException(
            QStringLiteral("Versão do leiaute da NF-e não suportada: ") + attribute(infNFe, "versao"));
    // The programs name files and folders after the key of infNFe.ID: it must be
    // 44 digits before anything reads it (its check digit is SEFAZ's to judge).
    const QString id = attribute(infNFe, "Id");
    // 47 is the "NFe" prefix plus the 44 digits of the key. The message quotes at most 60
    // characters, so a very long Id does not flood it.
    if (!id.startsWith(u"NFe") || id.size() != 47 || !rtl::allAsciiDigits(id.mid(3)))
        throw EACBrNFeException(QStringLiteral("Chave de acesso inválida no Id de infNFe: ") + id.left(60));

    // The element's own text where the file is UTF-8, so its bytes stay as signed.
    const bool utf8 = !doc.doc()->encoding
        || QByteArray(reinterpret_cast<const char *>(doc.doc()->encoding))
                .compare("UTF-8", Qt::CaseInsensitive)
            == 0;
    // An empty slice, as with prefixed tags, falls back to serializing the parsed node; so does a
    // file in another encoding, whose bytes cannot be copied as UTF-8.
    QByteArray nfeText = utf8 ? sliceElement(xml, "NFe") : QByteArray();
    if (nfeText.isEmpty())
        nfeText = serialize(doc.doc(), nfeNode);
    QByteArray protText;
    if (protNode) {
        protText = utf8 ? sliceElement(xml, "protNFe") : QByteArray();
        if (protText.isEmpty())
            protText = serialize(doc.doc(), protNode);
    }

    // The members change only from here, so a document refused by the checks above leaves the
    // note's text as it was.
    m_nfe = nfeText;
    m_protocolo = protText;
    m_protocoloNovo = false;
    // The input is kept whole only when it begins with the standard declaration. Otherwise it is
    // left empty here and rebuilt below as declaration plus NFe, or plus an nfeProc holding NFe
    // and protNFe when there is a protocol.
    m_original = xml.startsWith(declaration()) ? xml : QByteArray();
    extract();
    if (m_original.isEmpty())
        m_original = declaration()
            + (m_protocolo.isEmpty() ? m_nfe
                                     : "<nfeProc versao=\"4.00\" xmlns=\"" + QByteArray(kNfeNamespace) + "\">"
                        + m_nfe + m_protocolo + "</nfeProc>");
}

// Rereads m_nfe and m_protocolo into a fresh TNFe, which then replaces both NFe and m_lido. Edits
// in NFe that were not written into the text are therefore lost here; AnexarProtocolo saves and
// restores them around its call.
void NotaFiscal::extract()
{
    XmlDocument doc = XmlDocument::parse(m_nfe);
    xmlNodePtr nfeNode = doc.root();
    xmlNodePtr infNFe = firstChild(nfeNode, "infNFe");
    xmlNodePtr ide = firstChild(infNFe, "ide");
    TNFe n;
    n.infNFe.ID = attribute(infNFe, "Id");
    n.infNFe.Versao = attribute(infNFe, "versao");
    n.Ide.cUF = toInt(childText(ide, "cUF"));
    n.Ide.cNF = childText(ide, "cNF");
    n.Ide.natOp = childText(ide, "natOp");
    n.Ide.modelo = toInt(childText(ide, "mod"));
    n.Ide.serie = toInt(childText(ide, "serie"));
    n.Ide.nNF = childText(ide, "nNF").toLongLong();
    n.Ide.dEmi = lerDataHoraUTC(childText(ide, "dhEmi"));
    n.Ide.dSaiEnt = lerDataHoraUTC(childText(ide, "dhSaiEnt"));
    // The layout has one dhSaiEnt, so both fields start from the same value; regenerate joins them
    // again, the date from dSaiEnt and the time from hSaiEnt.
    n.Ide.hSaiEnt = n.Ide.dSaiEnt;
    n.Ide.tpNF = toInt(childText(ide, "tpNF"));
    n.Ide.tpEmis = tipoEmissaoDoCodigo(toInt(childText(ide, "tpEmis")));
    n.Ide.cDV = toInt(childText(ide, "cDV"));
    // Every value but 2, an absent element included, is read as production.
    n.Ide.tpAmb = toInt(childText(ide, "tpAmb")) == 2 ? taHomologacao : taProducao;
    n.Ide.dhCont = lerDataHoraUTC(childText(ide, "dhCont"));
    n.Ide.xJust = childText(ide, "xJust");
    xmlNodePtr emitNode = firstChild(infNFe, "emit");
    n.Emit.CNPJCPF = firstChild(emitNode, "CNPJ") ? childText(emitNode, "CNPJ") : childText(emitNode, "CPF");
    n.Emit.xNome = childText(emitNode, "xNome");
    n.Total.vNF = childText(firstChild(firstChild(infNFe, "total"), "ICMSTot"), "vNF");
    for (xmlNodePtr p = firstChild(infNFe, "pag") ? firstChild(infNFe, "pag")->children : nullptr; p;
         p = p->next) {
        // Skips white space and other elements, so the items keep the order of the detPag
        // elements; regenerate pairs them by that position.
        if (p->type != XML_ELEMENT_NODE || !xmlStrEqual(p->name, BAD_CAST "detPag"))
            continue;
        TpagCollectionItem item;
        item.tPagCodigo = childText(p, "tPag");
        item.tPag = formaPagamentoDoCodigo(item.tPagCodigo);
        item.vPag = childText(p, "vPag");
        n.pag.append(item);
    }
    xmlNodePtr supl = firstChild(nfeNode, "infNFeSupl");
    n.qrCode = childText(supl, "qrCode").trimmed();
    n.urlChave = childText(supl, "urlChave").trimmed();

    if (!m_protocolo.isEmpty()) {
        // SEFAZ's protocol, whatever prefix its server gave the namespace.
        XmlDocument prot = XmlDocument::parse(m_protocolo);
        xmlNodePtr inf = resposta::filho(prot.root(), "infProt");
        n.procNFe.tpAmb = toInt(resposta::texto(inf, "tpAmb"));
        n.procNFe.verAplic = resposta::texto(inf, "verAplic");
        n.procNFe.chNFe = resposta::texto(inf, "chNFe");
        n.procNFe.dhRecbto = lerDataHoraUTC(resposta::texto(inf, "dhRecbto"));
        n.procNFe.nProt = resposta::texto(inf, "nProt");
        n.procNFe.digVal = resposta::texto(inf, "digVal");
        n.procNFe.cStat = toInt(resposta::texto(inf, "cStat"));
        n.procNFe.xMotivo = resposta::texto(inf, "xMotivo");
        Processada = cStatAutorizado(n.procNFe.cStat);
    }
    // With both copies equal, Alterada answers false until a caller edits a field.
    NFe = n;
    m_lido = n;
}

// Looks only at the fields regenerate can write back: the dates, tpEmis, tpAmb, the contingency
// pair and each payment's tPag. An edit to another field, such as vNF or vPag, does not count as a
// change. A field added here needs its counterpart in regenerate.
bool NotaFiscal::Alterada() const
{
    const TIde &a = NFe.Ide;
    const TIde &b = m_lido.Ide;
    if (!sameInstant(a.dEmi, b.dEmi) || !sameInstant(a.dSaiEnt, b.dSaiEnt)
        || !sameInstant(a.hSaiEnt, b.hSaiEnt) || a.tpEmis != b.tpEmis || a.tpAmb != b.tpAmb
        || !sameInstant(a.dhCont, b.dhCont) || a.xJust != b.xJust)
        return true;
    if (NFe.pag.size() != m_lido.pag.size())
        return false; // payments are changed in place, never added by the roads
    for (qsizetype i = 0; i < NFe.pag.size(); ++i)
        if (NFe.pag[i].tPag != m_lido.pag[i].tPag)
            return true;
    return false;
}

// ---------------------------------------------------------------- regeneration

void NotaFiscal::regenerate()
{
    // Works on a parsed copy, so an exception on the way leaves the note's text and fields
    // untouched. The order matters: ide first, then the key made from it, then accents, then the
    // signature over infNFe, and last the QR Code, which may need the signature's digest.
    XmlDocument doc = XmlDocument::parse(m_nfe);
    xmlNodePtr root = doc.root();
    xmlNodePtr infNFe = firstChild(root, "infNFe");
    xmlNodePtr ide = firstChild(infNFe, "ide");
    const TIde &want = NFe.Ide;
    const TIde &had = m_lido.Ide;

    // Writes only into an element that exists; an absent one is not created, as it would need its
    // proper place in the sequence of ide.
    auto setChild = [&](const char *name, const QString &value) {
        if (xmlNodePtr node = firstChild(ide, name))
            setText(node, value);
    };
    if (!sameInstant(want.dEmi, had.dEmi)) {
        if (!want.dEmi.isValid())
            throw EACBrNFeException(QStringLiteral("Data de emissão da NF-e inválida"));
        // Written in the offset the note already used. The year and month of this text go into the
        // key, so the offset can decide the month near midnight on its last day.
        setChild("dhEmi", formatarDataHoraUTC(withOffsetOf(want.dEmi, had.dEmi)));
    }
    if ((!sameInstant(want.dSaiEnt, had.dSaiEnt) || !sameInstant(want.hSaiEnt, had.hSaiEnt))
        && want.dSaiEnt.isValid() && firstChild(ide, "dhSaiEnt")) {
        const QDateTime date = withOffsetOf(want.dSaiEnt, had.dSaiEnt.isValid() ? had.dSaiEnt : had.dEmi);
        const QDateTime time = want.hSaiEnt.isValid() ? withOffsetOf(want.hSaiEnt, date) : date;
        // Takes the day from one field and the clock time from the other: the 10th at 08:00 with
        // an hSaiEnt of the 11th at 14:30 gives the 10th at 14:30.
        setChild("dhSaiEnt",
            formatarDataHoraUTC(
                QDateTime(date.date(), time.time(), Qt::OffsetFromUTC, date.offsetFromUtc())));
    }
    if (want.tpEmis != had.tpEmis)
        setChild("tpEmis", QString::number(codigoTipoEmissao(want.tpEmis)));
    if (want.tpAmb != had.tpAmb)
        setChild("tpAmb", QString::number(codigoAmbiente(want.tpAmb)));
    if (!sameInstant(want.dhCont, had.dhCont) || want.xJust != had.xJust) {
        xmlNodePtr dhCont = firstChild(ide, "dhCont");
        xmlNodePtr xJust = firstChild(ide, "xJust");
        // With neither a date nor a reason left the note is out of contingency, and the two
        // elements go together.
        if (!want.dhCont.isValid() && want.xJust.trimmed().isEmpty()) {
            removeNode(dhCont);
            removeNode(xJust);
        } else {
            // The contingency time takes the offset of the emission date.
            const QString when = want.dhCont.isValid()
                ? formatarDataHoraUTC(withOffsetOf(want.dhCont, had.dEmi))
                : QString();
            if (!dhCont) {
                // dhCont and xJust follow verProc in ide.
                xmlNodePtr verProc = firstChild(ide, "verProc");
                dhCont = newChild(ide, "dhCont", when);
                if (verProc)
                    xmlAddNextSibling(verProc, dhCont);
                else
                    xmlAddChild(ide, dhCont);
            } else {
                setText(dhCont, when);
            }
            if (!xJust) {
                xJust = newChild(ide, "xJust", want.xJust);
                xmlAddNextSibling(dhCont, xJust);
            } else {
                setText(xJust, want.xJust);
            }
        }
    }
    if (xmlNodePtr pag = firstChild(infNFe, "pag")) {
        qsizetype i = 0;
        for (xmlNodePtr p = pag->children; p; p = p->next) {
            if (p->type != XML_ELEMENT_NODE || !xmlStrEqual(p->name, BAD_CAST "detPag"))
                continue;
            // Only a payment form that was changed is written. fpOutroCodigo is left out, so the
            // element keeps the code it has.
            if (i < NFe.pag.size() && i < m_lido.pag.size() && NFe.pag[i].tPag != m_lido.pag[i].tPag
                && NFe.pag[i].tPag != fpOutroCodigo)
                if (xmlNodePtr t = firstChild(p, "tPag"))
                    setText(t, codigoFormaPagamento(NFe.pag[i].tPag));
            // Counts every detPag, changed or not, to stay in step with the list extract built.
            ++i;
        }
    }

    // The key follows ide (and the issuer): a change of tpEmis or of the month
    // of dhEmi gives another key.
    const QString dhEmi = childText(ide, "dhEmi");
    xmlNodePtr emitNode = firstChild(infNFe, "emit");
    const QString doc14
        = firstChild(emitNode, "CNPJ") ? childText(emitNode, "CNPJ") : childText(emitNode, "CPF");
    // Read from the document, not from NFe, so the values just written and the untouched ones both
    // count. A dhEmi beginning 2024-05-10 gives year 2024 and month 5.
    const QString key = montarChave(toInt(childText(ide, "cUF")), dhEmi.left(4).toInt(),
        dhEmi.mid(5, 2).toInt(), doc14.trimmed(), toInt(childText(ide, "mod")),
        toInt(childText(ide, "serie")), childText(ide, "nNF").toLongLong(), toInt(childText(ide, "tpEmis")),
        childText(ide, "cNF").trimmed());
    if (key.isEmpty())
        throw EACBrNFeException(
            QStringLiteral("Não foi possível calcular a chave de acesso a partir do grupo ide"));
    // The key's last digit is its check digit, which ide repeats in cDV.
    setChild("cDV", key.right(1));
    xmlSetProp(infNFe, BAD_CAST "Id", BAD_CAST QByteArray("NFe" + key.toLatin1()).constData());

    // Must precede signing: a change to the text of infNFe afterwards would no longer match the
    // digest.
    if (m_configuracoes->Geral.RetirarAcentos)
        stripAccents(infNFe);

    removeNode(firstChild(root, "infNFeSupl"));
    // Asks for the first Signature again each round, because the one just found has been freed.
    for (xmlNodePtr s = firstChild(root, "Signature"); s; s = firstChild(root, "Signature"))
        removeNode(s);

    // From here infNFe must not change. The QR Code group added below stands outside it, so the
    // signature still holds.
    XmlSigner::sign(doc.doc(), infNFe, root, m_ssl->certificadoValido());

    // Only model 65, the NFC-e, carries infNFeSupl; other models stay without the group removed
    // above.
    if (toInt(childText(ide, "mod")) == 65) {
        const TGeralConf &geral = m_configuracoes->Geral;
        QString idCSC = geral.IdCSC.trimmed();
        // Leading zeros are dropped down to one digit: "000001" becomes "1" and "000" becomes "0",
        // so an identifier of zeros does not turn into an empty one.
        while (idCSC.size() > 1 && idCSC.startsWith(u'0'))
            idCSC.remove(0, 1);
        const QString csc = geral.CSC.trimmed();
        if (idCSC.isEmpty() || csc.isEmpty())
            throw EACBrNFeException(
                QStringLiteral("IdCSC e CSC devem ser informados para gerar o QR Code da NFC-e"));
        const int tpAmb = toInt(childText(ide, "tpAmb"));
        const QString uf = siglaUF(toInt(childText(ide, "cUF")));
        const TabelaServicos tabela(m_configuracoes->Arquivos.ArquivoServicos);
        const QString url = tabela.endereco(uf, tpAmb, QStringLiteral("QRCode"));
        const QString urlChave = tabela.endereco(uf, tpAmb, QStringLiteral("urlChave"));
        if (url.isEmpty() || urlChave.isEmpty())
            throw EACBrNFeException(
                QStringLiteral("Endereços do QR Code e da consulta por chave não configurados para ")
                + TabelaServicos::secao(uf, tpAmb) + QStringLiteral(" em ") + tabela.arquivo());
        // The fields are joined by "|": key|2|tpAmb|idCSC in general. With tpEmis 9 the day of
        // emission, vNF and the digest come before idCSC, as in key|2|1|10|25.00|<hex>|1.
        QString params = key + QStringLiteral("|2|") + QString::number(tpAmb);
        if (toInt(childText(ide, "tpEmis")) == 9) {
            const QString vNF
                = childText(firstChild(firstChild(infNFe, "total"), "ICMSTot"), "vNF").trimmed();
            // This is the hex of the characters of the digest's text, not of the bytes that text
            // encodes: "A" becomes 41. It needs the signature, so it cannot be moved above the
            // signing.
            const QString digHex = QString::fromLatin1(digestValue(root).toLatin1().toHex().toUpper());
            params += u'|' + dhEmi.mid(8, 2) + u'|' + vNF + u'|' + digHex;
        }
        params += u'|' + idCSC;
        // The CSC directly follows idCSC, without a "|", and enters only the hash input. The
        // address carries params and the hash, so the secret itself does not appear in the note.
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash((params + csc).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
        xmlNodePtr supl = xmlNewDocNode(doc.doc(), root->ns, BAD_CAST "infNFeSupl", nullptr);
        xmlAddChild(supl, newChild(supl, "qrCode", url + QStringLiteral("?p=") + params + u'|' + hash));
        xmlAddChild(supl, newChild(supl, "urlChave", urlChave));
        // The group goes between infNFe and Signature, the order the layout asks for.
        xmlAddPrevSibling(firstChild(root, "Signature"), supl);
    }

    m_nfe = serialize(doc.doc(), root);
    m_original = declaration()
        + (m_protocolo.isEmpty() ? m_nfe
                                 : "<nfeProc versao=\"4.00\" xmlns=\"" + QByteArray(kNfeNamespace) + "\">"
                    + m_nfe + m_protocolo + "</nfeProc>");
    // m_original was just built with the current protocol, so XML need not build it again.
    m_protocoloNovo = false;
    const bool processada = Processada;
    extract();
    // extract may set Processada from the stored protocol; a note already marked as processed
    // keeps the mark whatever that gives.
    Processada = processada || Processada;
}

// Does nothing without a tracked change, which is what preserves the bytes and the signature of a
// loaded note. After a regeneration the fields equal the text again, so a second call does
// nothing.
void NotaFiscal::GerarXML()
{
    if (Alterada())
        regenerate();
}

// Signs even when nothing changed, unlike GerarXML, and so replaces the signature the note came
// with.
void NotaFiscal::Assinar()
{
    regenerate();
}

// Gives the NFe element alone, without declaration or protocol, after writing pending changes.
QByteArray NotaFiscal::XMLAssinado()
{
    GerarXML();
    return m_nfe;
}

QByteArray NotaFiscal::XML()
{
    GerarXML();
    // A protocol was attached since m_original was built. The wrapper is made here, on demand; a
    // regeneration in the call above has already included the protocol and cleared the flag.
    if (m_protocoloNovo) {
        m_original = declaration() + "<nfeProc versao=\"4.00\" xmlns=\"" + QByteArray(kNfeNamespace) + "\">"
            + m_nfe + m_protocolo + "</nfeProc>";
        m_protocoloNovo = false;
    }
    return m_original;
}

void NotaFiscal::AnexarProtocolo(const QByteArray &protNFe)
{
    const QByteArray text = protNFe.trimmed();
    // A protNFe cut by text from an answer in the default namespace relies on
    // its parent's declaration.
    QByteArray parseable = text;
    if (text.startsWith("<protNFe") && !text.contains("xmlns"))
        parseable = "<protNFe xmlns=\"" + QByteArray(kNfeNamespace) + "\""
            + text.mid(qsizetype(qstrlen("<protNFe")));
    XmlDocument doc = XmlDocument::parse(parseable);
    // Checked before m_protocolo is assigned, so an answer that is not a protNFe with infProt
    // leaves the earlier protocol in place.
    if (!resposta::eh(doc.root(), "protNFe") || !resposta::filho(doc.root(), "infProt"))
        throw EACBrNFeException(QStringLiteral("Protocolo da NF-e inválido: protNFe esperado"));
    m_protocolo = serialize(doc.doc(), doc.root());
    m_protocoloNovo = true;
    // extract overwrites NFe and m_lido, so both are saved; afterwards only procNFe is taken from
    // the new reading.
    const TNFe keep = NFe;
    const TNFe lido = m_lido;
    extract();
    // Attaching a protocol does not undo changes the caller made to the fields.
    const TProcNFe proc = NFe.procNFe;
    NFe = keep;
    NFe.procNFe = proc;
    // The old baseline must come back with the caller's edits. If a caller had changed tpEmis
    // before attaching, Alterada still sees the difference and the next GerarXML writes it.
    m_lido.Ide = lido.Ide;
    m_lido.pag = lido.pag;
}

// Returns true or raises; it does not report failure by returning false. Without a name the file
// is <key>-nfe.xml.
bool NotaFiscal::GravarXML(const QString &nomeArquivo, const QString &pathArquivo)
{
    QString target = nomeArquivo.trimmed();
    if (target.isEmpty()) {
        // The document's own key names the file only when it is a key.
        const QString key = NFe.infNFe.ID.mid(3);
        if (!chaveValida(key))
            throw EACBrNFeException(
                QStringLiteral("Chave de acesso inválida para o nome do arquivo: ") + NFe.infNFe.ID);
        target = key + QStringLiteral("-nfe.xml");
    }
    // A given folder wins and only the file name is kept: "x/a.xml" with "/out" goes to
    // "/out/a.xml". Without one, a name containing "/" is used as it stands, and a bare name goes
    // to PathNFe, else PathSalvar, else the working directory.
    if (!pathArquivo.trimmed().isEmpty()) {
        target = QDir(pathArquivo.trimmed()).filePath(QFileInfo(target).fileName());
    } else if (!target.contains(u'/')) {
        const TArquivosConf &a = m_configuracoes->Arquivos;
        const QString folder = !a.PathNFe.trimmed().isEmpty() ? a.PathNFe.trimmed() : a.PathSalvar.trimmed();
        if (!folder.isEmpty())
            target = QDir(folder).filePath(target);
    }
    const QByteArray bytes = XML();
    // QSaveFile writes to a temporary file that takes the target's place only on commit, so a
    // short write does not leave a truncated XML under the final name.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !rtl::commitSaveFile(f))
        throw EACBrNFeException(QStringLiteral("Não foi possível gravar o XML em ") + target);
    return true;
}

// Validates the text as XMLAssinado gives it, so pending changes are written and signed first,
// which may raise.
QString NotaFiscal::ValidarSchema()
{
    return validarSchema(*m_configuracoes, XMLAssinado(), SchemaValidator::arquivoNFe());
}

// ---------------------------------------------------------------- the collection

NotaFiscal &TNotasFiscais::ItemsProxy::operator[](int i) const
{
    // Covers negative indexes and the empty collection, where even index 0 raises.
    if (i < 0 || i >= int(owner->m_items.size()))
        throw EACBrNFeException(QStringLiteral("Nota fiscal inexistente: índice %1").arg(i));
    return owner->m_items[size_t(i)];
}

// Returns the stored note itself, so what the caller loads or sets through the reference lands in
// the collection.
NotaFiscal &TNotasFiscais::Add()
{
    return m_items.emplace_back(*m_configuracoes, *m_ssl);
}

bool TNotasFiscais::LoadFromString(const QByteArray &xml, bool AGerarNFe)
{
    // Loaded outside the collection first, so a document that is refused adds no item.
    NotaFiscal note(*m_configuracoes, *m_ssl);
    note.LoadFromString(xml);
    m_items.push_back(note);
    if (AGerarNFe)
        m_items.back().GerarXML();
    return true;
}

bool TNotasFiscais::LoadFromFile(const QString &path, bool AGerarNFe)
{
    QFile f(path);
    if (!f.exists())
        throw EACBrNFeException(QStringLiteral("Arquivo não encontrado: ") + path);
    if (!f.open(QIODevice::ReadOnly))
        throw EACBrNFeException(QStringLiteral("Não foi possível ler o arquivo: ") + path);
    // One byte past the parser's limit is enough for its refusal: a huge file,
    // or a device that never ends, is not read into memory whole.
    const QByteArray bytes = f.read(kMaxXmlBytes + 1);
    NotaFiscal note(*m_configuracoes, *m_ssl);
    try {
        note.LoadFromString(bytes);
    } catch (const EACBrNFeException &e) {
        // Adds the path to the message, so that a caller loading several files can tell which one
        // was refused.
        throw EACBrNFeException(e.message() + QStringLiteral(" - Arquivo: ") + path);
    }
    note.NomeArq = path;
    m_items.push_back(note);
    if (AGerarNFe)
        m_items.back().GerarXML();
    return true;
}

// An exception stops the loop: the notes before the failing one are already regenerated, those
// after it are not.
void TNotasFiscais::GerarNFe()
{
    for (NotaFiscal &n : m_items)
        n.GerarXML();
}

bool TNotasFiscais::GravarXML(const QString &path)
{
    // Saves the first note only, with path taken as the file name; an empty collection raises from
    // Items.
    return Items[0].GravarXML(path);
}
