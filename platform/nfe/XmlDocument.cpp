#include "platform/nfe/XmlDocument.h"

#include <cstring>
#include <initializer_list>
#include <mutex>

#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlIO.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include "platform/nfe/Certificado.h"
#include "platform/nfe/NFeException.h"

namespace nfe {

namespace {

thread_local XmlErrorLines *t_errorLines = nullptr;

constexpr qsizetype kMaxLines = 5;

void libxmlError(void *userData, xmlErrorPtr error)
{
    if (!userData || !error || !error->message)
        return;
    static_cast<XmlErrorLines *>(userData)->add(QString::fromUtf8(error->message).simplified());
}

// xmlsec reports through one callback for the whole process; a thread with no
// collector keeps the library's own output.
void xmlsecError(const char *file, int line, const char *func, const char *errorObject,
    const char *errorSubject, int reason, const char *msg)
{
    XmlErrorLines *lines = t_errorLines;
    if (!lines) {
        xmlSecErrorsDefaultCallback(file, line, func, errorObject, errorSubject, reason, msg);
        return;
    }
    QString text;
    for (xmlSecSize i = 0; xmlSecErrorsGetMsg(i); ++i)
        if (xmlSecErrorsGetCode(i) == reason) {
            text = QString::fromUtf8(xmlSecErrorsGetMsg(i));
            break;
        }
    if (errorSubject && *errorSubject)
        text = QString::fromUtf8(errorSubject) + QStringLiteral(": ") + text;
    // A certificate's names come from the document: the programs would read
    // words in them as a time-out or a missing certificate.
    static const QRegularExpression names(QStringLiteral(R"((subject|issuer)=[^;]*;?)"));
    const QString detail = QString::fromUtf8(msg ? msg : "").remove(names).simplified();
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    lines->add(QStringLiteral("xmlsec: ") + text.simplified());
}

const QString kDoctypeRefused = QStringLiteral("XML recusado: declaração DOCTYPE ou ENTITY não é permitida");

// The document's characters as libxml2 will first see them: one or two bytes
// each, by the byte-order mark or the first "<?" (XML's own detection rules).
// Only what is ASCII matters to the scan below.
class Units
{
public:
    // False for an encoding that the scan cannot read (UCS-4, EBCDIC).
    bool detect(const QByteArray &bytes)
    {
        m_p = reinterpret_cast<const unsigned char *>(bytes.constData());
        const qsizetype n = bytes.size();
        auto starts = [&](std::initializer_list<unsigned char> prefix) {
            if (n < qsizetype(prefix.size()))
                return false;
            qsizetype i = 0;
            for (unsigned char b : prefix)
                if (m_p[i++] != b)
                    return false;
            return true;
        };
        if (starts({ 0x00, 0x00 }) || starts({ 0xFF, 0xFE, 0x00, 0x00 }) || starts({ 0x3C, 0x00, 0x00 })
            || starts({ 0x00, 0x3C, 0x00, 0x00 }) || starts({ 0x4C, 0x6F, 0xA7, 0x94 }))
            return false;
        qsizetype skip = 0;
        if (starts({ 0xEF, 0xBB, 0xBF })) {
            skip = 3;
        } else if (starts({ 0xFE, 0xFF }) || starts({ 0x00, 0x3C, 0x00, 0x3F })) {
            m_width = 2;
            m_bigEndian = true;
            skip = m_p[0] == 0xFE ? 2 : 0;
        } else if (starts({ 0xFF, 0xFE }) || starts({ 0x3C, 0x00, 0x3F, 0x00 })) {
            m_width = 2;
            skip = m_p[0] == 0xFF ? 2 : 0;
        }
        m_p += skip;
        m_count = (n - skip) / m_width;
        return true;
    }

    int width() const { return m_width; }
    qsizetype count() const { return m_count; }
    char32_t at(qsizetype i) const
    {
        if (m_width == 1)
            return m_p[i];
        const unsigned char a = m_p[2 * i], b = m_p[2 * i + 1];
        return m_bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    }
    bool startsWith(qsizetype i, const char *ascii) const
    {
        for (; *ascii; ++ascii, ++i)
            if (i >= m_count || at(i) != char32_t(*ascii))
                return false;
        return true;
    }
    // Index just past the next `ascii` from i, or count() when there is none.
    qsizetype skipPast(qsizetype i, const char *ascii) const
    {
        for (; i < m_count; ++i)
            if (startsWith(i, ascii))
                return i + qsizetype(std::strlen(ascii));
        return m_count;
    }

private:
    const unsigned char *m_p = nullptr;
    qsizetype m_count = 0;
    int m_width = 1;
    bool m_bigEndian = false;
};

bool isXmlBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding named by the XML declaration, empty when it names none.
QString declaredEncoding(const Units &u)
{
    if (!u.startsWith(0, "<?xml") || u.count() < 6 || !isXmlBlank(u.at(5)))
        return {};
    const qsizetype end = u.skipPast(0, "?>");
    for (qsizetype i = 5; i < end; ++i) {
        if (!u.startsWith(i, "encoding"))
            continue;
        qsizetype j = i + 8;
        while (j < end && isXmlBlank(u.at(j)))
            ++j;
        if (j >= end || u.at(j) != '=')
            return {};
        ++j;
        while (j < end && isXmlBlank(u.at(j)))
            ++j;
        if (j >= end || (u.at(j) != '"' && u.at(j) != '\''))
            return {};
        const char32_t quote = u.at(j++);
        QString name;
        for (; j < end && u.at(j) != quote && name.size() < 40; ++j)
            name += u.at(j) < 0x80 ? QChar(char16_t(u.at(j))) : QChar(u'?');
        return name;
    }
    return {};
}

// The scan below reads only ASCII markup, which these encodings keep as it is
// (in one byte, or in one UTF-16 unit). NF-e documents are UTF-8.
bool encodingReadable(const Units &u)
{
    const QString name = declaredEncoding(u);
    if (name.isEmpty())
        return true;
    static const QRegularExpression oneByte(
        QStringLiteral(R"(^(UTF-?8|(US-)?ASCII|ISO[-_]?8859-\d{1,2}|LATIN-?1|WINDOWS-125\d|CP125\d)$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression twoBytes(
        QStringLiteral(R"(^UTF-?16([LB]E)?$)"), QRegularExpression::CaseInsensitiveOption);
    return (u.width() == 1 ? oneByte : twoBytes).match(name).hasMatch();
}

// Before libxml2 sees the document (whose time grows with the square of an
// element's attributes): its encoding, DOCTYPE in any encoding, and the number
// of attributes of every start tag. An empty text when the scan finds nothing
// to refuse; anything malformed is left for the parser to refuse.
QString scanMarkup(const QByteArray &bytes)
{
    Units u;
    if (!u.detect(bytes) || !encodingReadable(u))
        return QStringLiteral("XML recusado: codificação não aceita (somente UTF-8, UTF-16 ou ISO-8859)");
    const qsizetype n = u.count();
    qsizetype i = 0;
    while (i < n) {
        if (u.at(i) != '<') {
            ++i;
        } else if (u.startsWith(i, "<!--")) {
            i = u.skipPast(i + 4, "-->");
        } else if (u.startsWith(i, "<![CDATA[")) {
            i = u.skipPast(i + 9, "]]>");
        } else if (u.startsWith(i, "<!")) {
            return kDoctypeRefused;
        } else if (u.startsWith(i, "<?")) {
            i = u.skipPast(i + 2, "?>");
        } else {
            int attributes = 0;
            char32_t quote = 0;
            for (++i; i < n; ++i) {
                const char32_t c = u.at(i);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    if (++attributes > kMaxXmlAttributes)
                        return QStringLiteral("XML recusado: elemento com mais de %1 atributos")
                            .arg(kMaxXmlAttributes);
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
        }
    }
    return {};
}

} // namespace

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
        xmlSecErrorsSetCallback(xmlsecError);
    });
}

XmlErrorLines::XmlErrorLines()
    : m_outer(t_errorLines)
    , m_savedContext(xmlStructuredErrorContext)
    , m_savedHandler(xmlStructuredError)
{
    t_errorLines = this;
    xmlSetStructuredErrorFunc(this, libxmlError);
}

XmlErrorLines::~XmlErrorLines()
{
    t_errorLines = m_outer;
    xmlSetStructuredErrorFunc(m_savedContext, m_savedHandler);
}

QString XmlErrorLines::suffix() const
{
    return m_lines.isEmpty() ? QString() : QStringLiteral(" (") + m_lines.join(QStringLiteral("; ")) + u')';
}

void XmlErrorLines::add(const QString &line)
{
    // A flood of lines says no more than the first few.
    if (m_lines.size() < kMaxLines && !line.isEmpty() && !m_lines.contains(line))
        m_lines.append(line);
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
    if (bytes.size() > kMaxXmlBytes)
        throw EACBrNFeException(
            QStringLiteral("XML recusado: documento maior que o limite de %1 MB (%2 bytes)")
                .arg(kMaxXmlBytes / (1024 * 1024))
                .arg(kMaxXmlBytes));
    if (bytes.trimmed().isEmpty())
        throw EACBrNFeException(QStringLiteral("Arquivo XML vazio"));
    // A DOCTYPE is the door to external entities and entity bombs; no SEFAZ
    // document has one, so the scan refuses it, in every encoding it accepts,
    // before the parser runs.
    if (const QString refusal = scanMarkup(bytes); !refusal.isEmpty())
        throw EACBrNFeException(refusal);
    XmlErrorLines lines;
    xmlResetLastError();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "documento.xml", nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        const xmlError *err = xmlGetLastError();
        const QString summary = err && err->message ? QString::fromUtf8(err->message).simplified()
                                                    : QStringLiteral("documento ilegível");
        QString detail = summary;
        if (err)
            detail += QStringLiteral(" (linha %1)").arg(err->line);
        // The last error is the parser's summary; what led to it (the input's
        // encoding errors, which libxml2 would print) follows it.
        QStringList causes = lines.lines();
        causes.removeAll(summary);
        if (!causes.isEmpty())
            detail += QStringLiteral(": ") + causes.join(QStringLiteral("; "));
        throw EACBrNFeException(QStringLiteral("XML inválido: ") + detail);
    }
    if (doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        throw EACBrNFeException(kDoctypeRefused);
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
