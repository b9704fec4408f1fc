#include "platform/nfe/RespostaSefaz.h"

#include <memory>

#include "platform/nfe/XmlDocument.h"

namespace nfe::resposta {

namespace {

struct DocDeleter
{
    void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

bool doNfe(xmlNodePtr node)
{
    return node && node->ns && xmlStrEqual(node->ns->href, BAD_CAST kNfeNamespace);
}

bool declarado(xmlNodePtr node, const xmlChar *prefixo)
{
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        if (xmlStrEqual(ns->prefix, prefixo))
            return true;
    return false;
}

// `node` copied into a document of its own, the namespaces in scope where it
// stood inside `resposta` declared on the copy.
Doc copia(xmlNodePtr node, xmlNodePtr resposta)
{
    Doc doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNodePtr raiz = xmlDocCopyNode(node, doc.get(), 1);
    xmlDocSetRootElement(doc.get(), raiz);
    // The copy already declares what it uses; the rest of what was in scope
    // follows, the nearest declaration of each prefix first.
    bool padrao = false;
    for (xmlNodePtr a = node; a && a->type == XML_ELEMENT_NODE; a = a == resposta ? nullptr : a->parent)
        for (xmlNsPtr ns = a->nsDef; ns; ns = ns->next) {
            padrao = padrao || !ns->prefix;
            if (!declarado(raiz, ns->prefix))
                xmlNewNs(raiz, ns->href, ns->prefix);
        }
    // No default namespace where it stood: none where it goes either.
    if (!padrao && !declarado(raiz, nullptr))
        xmlNewNs(raiz, BAD_CAST "", nullptr);
    return doc;
}

void paraOPadrao(xmlNodePtr node, xmlNsPtr padrao)
{
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (doNfe(n))
            n->ns = padrao;
        paraOPadrao(n->children, padrao);
    }
}

bool usado(xmlNodePtr node, xmlNsPtr ns)
{
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (n->ns == ns)
            return true;
        for (xmlAttrPtr a = n->properties; a; a = a->next)
            if (a->ns == ns)
                return true;
        if (usado(n->children, ns))
            return true;
    }
    return false;
}

// Drops the prefixed declarations of the NF-e namespace that nothing uses any more.
void semPrefixosSoltos(xmlNodePtr raiz, xmlNodePtr node)
{
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        xmlNsPtr *link = &n->nsDef;
        while (xmlNsPtr ns = *link) {
            if (ns->prefix && xmlStrEqual(ns->href, BAD_CAST kNfeNamespace) && !usado(raiz, ns)) {
                *link = ns->next;
                ns->next = nullptr;
                xmlFreeNs(ns);
            } else {
                link = &ns->next;
            }
        }
        semPrefixosSoltos(raiz, n->children);
    }
}

} // namespace

bool eh(xmlNodePtr node, const char *nome)
{
    return node && node->type == XML_ELEMENT_NODE && doNfe(node) && xmlStrEqual(node->name, BAD_CAST nome);
}

xmlNodePtr filho(xmlNodePtr parent, const char *nome)
{
    for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next)
        if (eh(n, nome))
            return n;
    return nullptr;
}

xmlNodePtr descendente(xmlNodePtr from, const char *nome)
{
    if (!from)
        return nullptr;
    if (eh(from, nome))
        return from;
    for (xmlNodePtr n = from->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            if (xmlNodePtr achado = descendente(n, nome))
                return achado;
    return nullptr;
}

QString texto(xmlNodePtr parent, const char *nome)
{
    return text(filho(parent, nome));
}

QByteArray fragmento(xmlNodePtr node, xmlNodePtr resposta)
{
    if (!node)
        return {};
    const Doc doc = copia(node, resposta);
    return serialize(doc.get(), xmlDocGetRootElement(doc.get()));
}

QByteArray textoPadrao(xmlNodePtr node, xmlNodePtr resposta)
{
    if (!node)
        return {};
    const Doc doc = copia(node, resposta);
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    // The default namespace of the root becomes the NF-e one. Another default
    // that an element still uses keeps it under a prefix of its own; one that
    // nothing uses (or the "no default" mark) goes.
    xmlNsPtr padrao = nullptr;
    for (xmlNsPtr *link = &raiz->nsDef; *link;) {
        xmlNsPtr ns = *link;
        if (ns->prefix || xmlStrEqual(ns->href, BAD_CAST kNfeNamespace)) {
            if (!ns->prefix)
                padrao = ns;
            link = &ns->next;
        } else if (usado(raiz, ns)) {
            for (int i = 0;; ++i) {
                const QByteArray prefixo = "p" + QByteArray::number(i);
                if (!xmlSearchNs(doc.get(), raiz, BAD_CAST prefixo.constData())) {
                    ns->prefix = xmlStrdup(BAD_CAST prefixo.constData());
                    break;
                }
            }
            link = &ns->next;
        } else {
            *link = ns->next;
            ns->next = nullptr;
            xmlFreeNs(ns);
        }
    }
    if (!padrao)
        padrao = xmlNewNs(raiz, BAD_CAST kNfeNamespace, nullptr);
    paraOPadrao(raiz, padrao);
    semPrefixosSoltos(raiz, raiz);
    return serialize(doc.get(), raiz);
}

} // namespace nfe::resposta
