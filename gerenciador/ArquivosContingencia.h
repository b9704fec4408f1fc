#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The file routines of the transmission road and its stages: reading a
// document's day, the verified move, and the tidying of a day folder. Paths use
// "/"; folders may be given with or without their final "/"; names are matched
// without regard to case. None raises.

// A day folder's files of one note, read once, so that the many lookups the
// road makes for one document cost one pass over the folder even when it holds
// tens of thousands of files. Every version of a note, its twin's included,
// begins with the same 34 characters of the key; only names beginning with
// `prefixo` are kept, and any other name is looked up in the folder itself.
// The road's own copies and deletions keep it up to date; what a terminal
// writes meanwhile is seen at the next listing.
class TPastaArquivos final
{
public:
    struct Entrada
    {
        QString nome;
        qint64 tamanho = 0;
    };

    // Lists the folder (a folder that does not exist holds nothing). An empty
    // prefixo keeps every name.
    explicit TPastaArquivos(const QString &pasta, const QString &prefixo = {});

    QString pasta() const { return m_pasta; } // ends with "/"
    QString prefixo() const { return m_prefixo; }
    bool existe() const { return m_existe; }
    // The listing broke off (the entries read until then are kept).
    bool erroListagem() const { return m_erro; }

    // The file of this name, in any case.
    bool tem(const QString &nome) const;
    // Its path with the spelling it has, or pasta + nome when there is none.
    QString caminho(const QString &nome) const;
    // Deletes it when it is there; true when a file was removed.
    bool apaga(const QString &nome);
    // After a write: the file is there under this name (or under the spelling it already had).
    void registra(const QString &nome);
    // Creates the folder when missing (ChecaCriaSub).
    void garante();

    // The kept files whose names begin with `inicio` (in any case; it must
    // begin with the prefix), in listing order, with their sizes.
    QList<Entrada> comecandoCom(const QString &inicio) const;

private:
    void lista();
    bool guardado(const QString &nome) const;

    QString m_pasta;
    QString m_prefixo;
    bool m_existe = false;
    bool m_erro = false;
    QList<QString> m_ordem; // real names in listing order (removed ones left empty)
    QHash<QString, qsizetype> m_indice; // case-folded name -> position in m_ordem
};

namespace Contingencia {

// The document's day "yymmdd" from the first "<dhEmi>" of its text ("yyyy-mm-dd"
// -> characters 3-4, 6-7, 9-10); "ERR" when the file cannot be read, holds no
// "<dhEmi>", or what comes out is not six digits (it becomes a folder name).
QString Retorna_Data(const QString &lArquivo);

// Verified move: copies lOrigem to lDestino (through a temporary name), compares
// the sizes and deletes the origin only when they match. "OK!" when there was
// nothing to do (origin and destination the same file), the copy's "OK", or a
// text beginning with "ERR" (the origin is then still in place). A destination
// folder lPastaDestino that does not exist is a failed move, not a success.
QString Transmite_Arquivos(const QString &lOrigem, const QString &lDestino, const QString &lPastaDestino);

// Removes cNome + "CT.XML" from the folder when cNome + "OK.XML" is there too
// (cNome: a name stem).
void TestaDestinoOK(TPastaArquivos &pasta, const QString &cNome);
void TestaDestinoOK(const QString &cPastaDestino, const QString &cNome);

// Tidies the folder for the note of key xChave and for its twin key, with
// characters 45-48 of sName (separator and terminal) after each: deletes the
// key's "-CT.Xml" and reports "SIM" when a "-OK.Xml" of either is there, else
// "NAO". A key that is not 44 digits touches nothing ("NAO").
QString MontaChaveNova(const QString &xChave, TPastaArquivos &pasta, const QString &sName);
QString MontaChaveNova(const QString &xChave, const QString &cPastaDestino, const QString &sName);

// What the document's day folder `pasta` already holds of the note whose key
// begins with lArquivo (its first 34 characters: every version of the note,
// whatever its emission type), before the document lOrigem (file name
// lXmlOrigem, lTamanho bytes) of status lTipo ("OK" or "CT") is filed or sent:
// "FAZ" (send it), "NAO" (it is settled) or "ERR" (the day folder could not be
// read, or a copy failed). Deletes older contingency copies and, once the note
// is authorised there, the document itself. A day folder that does not exist
// yet holds nothing.
QString TestaDestinoN(TPastaArquivos &pasta, const QString &lArquivo, const QString &lOrigem,
    const QString &lTipo, const QString &lXmlOrigem, qint64 lTamanho);

} // namespace Contingencia
