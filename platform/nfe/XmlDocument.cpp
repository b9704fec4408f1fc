#include "platform/nfe/XmlDocument.h"

#include <mutex>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlIO.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include "platform/nfe/Certificado.h"
#include "platform/nfe/NFeException.h"

namespace nfe {

void initXmlLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        carregarProvedoresOpenSsl();
        xmlInitParser();
        // Schemas include their neighbours from disk; nothing may come from the network.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0
            || xmlSecCryptoInit() < 0)
            throw EACBrNFeException(
                QStringLiteral("Falha ao iniciar a biblioteca de assinatura XML (xmlsec)"));
        // SEFAZ wants the signature on one line. A line size of 0 trips an assertion.
        xmlSecBase64SetDefaultLineSize(100000);
        xmlSecSetDefaultLineFeed(BAD_CAST "");
    });
}

XmlDocument::~XmlDocument()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

XmlDocument::XmlDocument(XmlDocument &&other) noexcept
    : m_doc(other.m_doc)
{
    other.m_doc = nullptr;
}

XmlDocument &XmlDocument::operator=(XmlDocument &&other) noexcept
{
    if (this != &other) {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = other.m_doc;
        other.m_doc = nullptr;
    }
    return *this;
}

XmlDocument XmlDocument::parse(const QByteArray &bytes)
{
    initXmlLibraries();
    if (bytes.trimmed().isEmpty())
        throw EACBrNFeException(QStringLiteral("Arquivo XML vazio"));
    // A DOCTYPE is the door to external entities and entity bombs; no SEFAZ
    // document has one, so it is refused before the parser runs.
    if (bytes.contains("<!DOCTYPE") || bytes.contains("<!ENTITY"))
        throw EACBrNFeException(QStringLiteral("XML recusado: declaração DOCTYPE ou ENTITY não é permitida"));
    xmlResetLastError();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "documento.xml", nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError *err = xmlGetLastError();
        QString detail = err && err->message ? QString::fromUtf8(err->message).trimmed()
                                             : QStringLiteral("documento ilegível");
        if (err)
            detail += QStringLiteral(" (linha %1)").arg(err->line);
        throw EACBrNFeException(QStringLiteral("XML inválido: ") + detail);
    }
    if (doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        throw EACBrNFeException(QStringLiteral("XML recusado: declaração DOCTYPE ou ENTITY não é permitida"));
    }
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        throw EACBrNFeException(QStringLiteral("XML inválido: sem elemento raiz"));
    }
    return XmlDocument(doc);
}

xmlNodePtr XmlDocument::root() const
{
    return m_doc ? xmlDocGetRootElement(m_doc) : nullptr;
}

xmlNodePtr firstChild(xmlNodePtr parent, const char *name)
{
    if (!parent)
        return nullptr;
    for (xmlNodePtr n = parent->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name))
            return n;
    return nullptr;
}

xmlNodePtr findDescendant(xmlNodePtr from, const char *name)
{
    if (!from)
        return nullptr;
    if (from->type == XML_ELEMENT_NODE && xmlStrEqual(from->name, BAD_CAST name))
        return from;
    for (xmlNodePtr n = from->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            if (xmlNodePtr found = findDescendant(n, name))
                return found;
    return nullptr;
}

QString localName(xmlNodePtr node)
{
    return node ? QString::fromUtf8(reinterpret_cast<const char *>(node->name)) : QString();
}

QString text(xmlNodePtr node)
{
    if (!node)
        return {};
    xmlChar *content = xmlNodeGetContent(node);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return result;
}

QString childText(xmlNodePtr parent, const char *name)
{
    return text(firstChild(parent, name));
}

void setText(xmlNodePtr node, const QString &value)
{
    // xmlNodeSetContent parses entity references; the encoded form is what we want stored.
    xmlChar *encoded = xmlEncodeSpecialChars(node->doc, BAD_CAST value.toUtf8().constData());
    xmlNodeSetContent(node, encoded);
    xmlFree(encoded);
}

QString attribute(xmlNodePtr node, const char *name)
{
    if (!node)
        return {};
    xmlChar *v = xmlGetProp(node, BAD_CAST name);
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(v));
    xmlFree(v);
    return result;
}

QByteArray serialize(xmlDocPtr doc, xmlNodePtr node)
{
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, doc, node, 0, 0);
    QByteArray result(reinterpret_cast<const char *>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    return result;
}

QString escape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace nfe
