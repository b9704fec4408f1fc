#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace nfe {

// Namespace of every SEFAZ message.
inline constexpr const char *kNfeNamespace = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char *kDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
// The one declaration every file the component writes begins with.
inline constexpr const char *kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// The largest document or SEFAZ answer the component parses: ten times what
// SEFAZ takes in one lot message (500 KB), far above the largest real NFC-e.
inline constexpr qsizetype kMaxXmlBytes = 5 * 1024 * 1024;
// No element of the NF-e layouts carries more than a few attributes; namespace
// declarations count here too. libxml2 takes minutes over one with 200,000.
inline constexpr int kMaxXmlAttributes = 32;

// libxml2 and xmlsec, initialised once for the process in the order xmlsec
// requires; the external entity loader never reaches the network.
void initXmlLibraries();

// While one lives, the error lines that libxml2 and xmlsec would print on
// standard error are kept for the failure text instead (this thread only;
// the innermost one of nested collectors gets them).
class XmlErrorLines final
{
public:
    XmlErrorLines();
    ~XmlErrorLines();
    XmlErrorLines(const XmlErrorLines &) = delete;
    XmlErrorLines &operator=(const XmlErrorLines &) = delete;

    QStringList lines() const { return m_lines; }
    // " (" + the lines joined by "; " + ")", or nothing when there are none: for
    // the end of a text.
    QString suffix() const;
    void add(const QString &line);

private:
    QStringList m_lines;
    XmlErrorLines *m_outer = nullptr;
    void *m_savedContext = nullptr;
    xmlStructuredErrorFunc m_savedHandler = nullptr;
};

// An owned libxml2 document parsed from outside input: no network, no DTD, no
// entity expansion, any DOCTYPE refused before the parser sees it, and the
// size and attribute limits above checked before parsing.
class XmlDocument final
{
public:
    XmlDocument() = default;
    ~XmlDocument();
    XmlDocument(XmlDocument &&other) noexcept;
    XmlDocument &operator=(XmlDocument &&other) noexcept;
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // Throws EACBrNFeException with a readable text when the bytes are not a
    // well-formed document, carry a DOCTYPE or entity declaration, pass a limit
    // above, or are in an encoding other than UTF-8, UTF-16 or ISO-8859.
    static XmlDocument parse(const QByteArray &bytes);

    xmlDocPtr doc() const { return m_doc; }
    xmlNodePtr root() const;
    bool isNull() const { return m_doc == nullptr; }

private:
    explicit XmlDocument(xmlDocPtr doc)
        : m_doc(doc)
    {
    }
    xmlDocPtr m_doc = nullptr;
};

// Element helpers by local name (namespace not compared: SEFAZ documents use one).
xmlNodePtr firstChild(xmlNodePtr parent, const char *name);
xmlNodePtr findDescendant(xmlNodePtr from, const char *name); // depth-first, from included
QString localName(xmlNodePtr node);
QString text(xmlNodePtr node);
QString childText(xmlNodePtr parent, const char *name);
void setText(xmlNodePtr node, const QString &value);
QString attribute(xmlNodePtr node, const char *name);

// The element serialised as it stands in the tree: no indentation, no declaration.
QByteArray serialize(xmlDocPtr doc, xmlNodePtr node);

// Text with XML's five special characters escaped, for documents built as text.
QString escape(const QString &value);

} // namespace nfe
