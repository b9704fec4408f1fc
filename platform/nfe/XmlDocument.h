#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

namespace nfe {

// Namespace of every SEFAZ message.
inline constexpr const char *kNfeNamespace = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char *kDsigNamespace = "http://www.w3.org/2000/09/xmldsig#";
// The one declaration every file the component writes begins with.
inline constexpr const char *kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// libxml2 and xmlsec, initialised once for the process in the order xmlsec
// requires; the external entity loader never reaches the network.
void initXmlLibraries();

// An owned libxml2 document parsed from outside input: no network, no DTD, no
// entity expansion, and any DOCTYPE refused before the parser sees it.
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
    // well-formed document or carry a DOCTYPE or entity declaration.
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
