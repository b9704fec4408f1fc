#pragma once

#include <deque>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/nfe/Configuracoes.h"

class TSSL;

// The fields of a loaded NF-e/NFC-e that the programs read and change. Dates
// carry the offset the document states (dhEmi "...-03:00"); a changed date is
// written back in that same offset.
struct TIde
{
    int cUF = 0;
    QString cNF;
    QString natOp;
    int modelo = 0;
    int serie = 0;
    qint64 nNF = 0;
    QDateTime dEmi;
    QDateTime dSaiEnt;
    QDateTime hSaiEnt;
    int tpNF = 1;
    TpcnTipoEmissao tpEmis = teNormal;
    int cDV = 0;
    TpcnTipoAmbiente tpAmb = taProducao;
    QDateTime dhCont; // invalid = zero (no contingency)
    QString xJust;
};

struct TpagCollectionItem
{
    TpcnFormaPagamento tPag = fpDinheiro;
    QString tPagCodigo; // the code as read (kept for fpOutroCodigo)
    QString vPag;
};

struct TInfNFe
{
    QString ID; // "NFe" + access key
    QString Versao;
};

struct TEmit
{
    QString CNPJCPF;
    QString xNome;
};

struct TTotal
{
    QString vNF; // as written in the document ("12.50")
};

// SEFAZ's protocol of the note, once it has one.
struct TProcNFe
{
    int tpAmb = 0;
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;
};

struct TNFe
{
    TInfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    QList<TpagCollectionItem> pag;
    TTotal Total;
    TProcNFe procNFe;
    QString qrCode;
    QString urlChave;
};

// One document. Loaded bytes are kept as they are: writing an unchanged note
// gives the file back byte for byte, so its digest stays what the terminal
// signed (a file that does not begin with the exact UTF-8 declaration gets it
// in place of its own; the elements stay as they were). Changing a field of NFe makes the next
// XML()/GerarXML()/GravarXML() regenerate it: the fields written back, the key and check digit recomputed,
// infNFeSupl rebuilt, accents removed (RetirarAcentos) and a new signature.
class NotaFiscal
{
public:
    // Signs with the valid store certificate of `ssl`.
    NotaFiscal(const TConfiguracoes &configuracoes, TSSL &ssl)
        : m_configuracoes(&configuracoes)
        , m_ssl(&ssl)
    {
    }

    TNFe NFe;
    bool Processada = false; // SEFAZ holds the note as authorised (set with the protocol)
    QString NomeArq; // the file it was loaded from

    // Throws EACBrNFeException when the bytes are not an NFe or nfeProc.
    void LoadFromString(const QByteArray &xml);

    // True when a field differs from what the document holds.
    bool Alterada() const;

    // Regenerates now when a field changed (otherwise nothing happens).
    void GerarXML();
    // Regenerates and signs even when nothing changed (a document built by a
    // point of sale, or one whose signature must be renewed).
    void Assinar();

    // The <NFe> element as it goes to SEFAZ (regenerated first when changed).
    QByteArray XMLAssinado();
    // The whole file as GravarXML writes it: the NFe, or the nfeProc once a
    // protocol is attached, beginning with the exact UTF-8 declaration.
    QByteArray XML();
    QByteArray XMLOriginal() const { return m_original; }

    // Attaches SEFAZ's protNFe (the element's text); fills procNFe and, for the
    // statuses 100 and 150, Processada. Throws when it is not a protNFe.
    void AnexarProtocolo(const QByteArray &protNFe);
    QByteArray Protocolo() const { return m_protocolo; }

    // Writes XML() to the file (through a temporary file). With no folder and a
    // bare file name, the folder is Arquivos.PathNFe (else PathSalvar). Throws
    // EACBrNFeException when it cannot write.
    bool GravarXML(const QString &nomeArquivo = {}, const QString &pathArquivo = {});

    // Schema check of the NFe against nfe_v4.00.xsd: "" or the refusal's text.
    QString ValidarSchema();

private:
    friend class TNotasFiscais;
    void extract();
    void regenerate();

    const TConfiguracoes *m_configuracoes;
    TSSL *m_ssl;
    QByteArray m_original; // the file's bytes (or the last regenerated output)
    QByteArray m_nfe; // the <NFe> element's text inside m_original
    QByteArray m_protocolo; // <protNFe> text, when there is one
    bool m_protocoloNovo = false; // attached since the bytes were loaded/written
    TNFe m_lido; // the fields as the bytes hold them
};

class TNotasFiscais
{
public:
    TNotasFiscais(const TConfiguracoes &configuracoes, TSSL &ssl)
        : Items(this)
        , m_configuracoes(&configuracoes)
        , m_ssl(&ssl)
    {
    }

    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    NotaFiscal &Add();

    // Adds the document of the file. Throws EACBrNFeException with a clear text
    // when the file cannot be read or is not an NF-e (or nfeProc) of layout 4.00.
    bool LoadFromFile(const QString &path, bool AGerarNFe = false);
    bool LoadFromString(const QByteArray &xml, bool AGerarNFe = false);

    void GerarNFe();
    // Writes the first note (see NotaFiscal::GravarXML).
    bool GravarXML(const QString &path = {});

    struct ItemsProxy
    {
        explicit ItemsProxy(TNotasFiscais *o)
            : owner(o)
        {
        }
        NotaFiscal &operator[](int i) const;
        TNotasFiscais *owner;
    };
    ItemsProxy Items;
    NotaFiscal &operator[](int i) { return Items[i]; }

private:
    const TConfiguracoes *m_configuracoes;
    TSSL *m_ssl;
    std::deque<NotaFiscal> m_items;
};
