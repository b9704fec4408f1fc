#pragma once

#include <QList>
#include <QString>

#include "platform/nfe/DocumentoNFe.h"

class TACBrNFe;

// What the NF-e/NFC-e viewer (TConsulta_NFCe) shows, apart from its widgets:
// the documents of a chosen file and the tree of groups and fields of each.

// One line of the tree with the lines under it.
struct NoArvore
{
    QString texto;
    QList<NoArvore> filhos;
};

// The documents of the file, the TXT layout tried first and the component's
// XML loader then. "" when they were read into `documentos`; otherwise why the
// file was refused, with `documentos` and the component's notes left empty.
QString CarregaDocumentosNFe(
    TACBrNFe &ACBrNFe1, const QString &arquivo, QList<nfe::DocumentoNFe> &documentos);

// The root node of one document: its identification, protocol, references,
// issuer, tax office, recipient, items, totals, transport, billing,
// additional information, export and purchase, line by line.
NoArvore ArvoreDocumentoNFe(const nfe::DocumentoNFe &NFe);

// The subtree of item `i` (0-based) of Det, under the document's root.
void AdicionaItemNFe(NoArvore &raiz, const nfe::GrupoDet &item, int i);

// The value forms of the tree's lines.
namespace FormatoArvore {
// General format with the decimal comma and no trailing zeros (0, 12,5).
QString numero(rtl::Currency valor);
QString numero(double valor);
// dd/mm/yyyy; a date the document leaves out is day zero, 30/12/1899.
QString data(const QDateTime &valor);
// dd/mm/yyyy hh:nn:ss, the time left out at exactly midnight.
QString dataHora(const QDateTime &valor);
// A 1-based position in three digits ("001").
QString nnn(int posicao);
// The eight digits of a CEP ("01001000"); nothing when the document has none.
QString cep(int valor);
} // namespace FormatoArvore
