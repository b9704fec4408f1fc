#pragma once

// Reading SEFAZ's answers whatever way the server writes the NF-e namespace:
// as the default namespace of the answer (the published layouts) or under a
// prefix declared on the answer or on any element above it (<ns2:protNFe>).

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

namespace nfe::resposta {

// True when `node` is an element of the NF-e namespace named `nome`.
bool eh(xmlNodePtr node, const char *nome);
// The first child, or the element itself or its first descendant (depth
// first), of the NF-e namespace named `nome`; nullptr when none.
xmlNodePtr filho(xmlNodePtr parent, const char *nome);
xmlNodePtr descendente(xmlNodePtr from, const char *nome);
// The text of that child ("" when there is none).
QString texto(xmlNodePtr parent, const char *nome);

// The element cut from SEFAZ's answer element `resposta` (itself, or one
// inside it) as a document of its own: the namespaces in scope where it stood
// in the answer (the default one included, or its absence) and those it uses
// are declared on the element itself, so the text parses alone and a
// signature inside it keeps the namespaces it was made with, wherever the
// text is put. What only the SOAP envelope around the answer declares stays out.
QByteArray fragmento(xmlNodePtr node, xmlNodePtr resposta);

// The same element with the NF-e namespace as its default namespace,
// unprefixed, as the published layouts write it: the form in which the roads
// cut answers by text ("<protNFe", "<digVal>").
QByteArray textoPadrao(xmlNodePtr node, xmlNodePtr resposta);

} // namespace nfe::resposta
