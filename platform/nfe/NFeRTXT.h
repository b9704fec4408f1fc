#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/nfe/DocumentoNFe.h"

// The reader of the NF-e TXT layout 4.00 of the free NF-e emitter: a first
// line "NOTAFISCAL|<notes>|", then per note the records A, B, C ... Z, one a
// line, fields separated and ended by "|" (platform/nfe/LAYOUT-TXT.md has the
// records it reads). Every note of the file becomes one document.
class TNFeRTXT final
{
public:
    explicit TNFeRTXT(QList<nfe::DocumentoNFe> &documentos)
        : m_documentos(documentos)
    {
    }

    // Takes the file's bytes, only its first ones when they do not begin as
    // the layout; raises EACBrNFeException when it cannot be read.
    void CarregarArquivo(const QString &arquivo);
    void CarregarTexto(const QByteArray &conteudo) { m_conteudo = conteudo; }

    // False, the documents untouched, when the text does not begin as the
    // layout (an XML, say). True when its notes replaced the documents.
    // Raises EACBrNFeException, the documents untouched, when the text begins
    // as the layout and breaks it: a line without its closing "|", a record
    // with fewer fields than the layout's, an unknown record, one out of its
    // group, a note without the groups every note has, another count of
    // notes than the first line's, or a field that is not of its type; the
    // text names the line.
    bool LerTxt();

private:
    QList<nfe::DocumentoNFe> &m_documentos;
    QByteArray m_conteudo;
};
