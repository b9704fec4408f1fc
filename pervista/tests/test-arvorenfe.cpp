// The viewer's logic: which files become documents, and the tree's rules
// that the golden dumps of the form test do not reach.
#include "pervista/ArvoreNFe.h"

#include "platform/nfe/TACBrNFe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace nfe;
using rtl::Currency;

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the global
// namespace beside QString. Inside the unnamed namespace below it would not be picked up, and
// failures would not print the strings as readable text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The macro must expand to a string literal, as it is joined to the rest at compile time. The
// trailing slash lets callers append a bare file name.
QString documentos()
{
    return QStringLiteral(STORE_SOURCE_DIR "/testing/documentos-nfe/");
}

// Direct children only, in tree order, so comparing the list checks both presence and order.
QStringList textos(const NoArvore &no)
{
    QStringList l;
    for (const NoArvore &f : no.filhos)
        l << f.texto;
    return l;
}

// The node reached from `no` through the children named in `caminho`.
const NoArvore *achar(const NoArvore &no, const QStringList &caminho)
{
    // An empty path returns the starting node itself. The result points into the tree, so the tree
    // must outlive it.
    const NoArvore *atual = &no;
    for (const QString &passo : caminho) {
        // The loop below does not stop at a match, so among siblings with the same text the last
        // one is taken.
        const NoArvore *proximo = nullptr;
        for (const NoArvore &f : atual->filhos)
            if (f.texto == passo)
                proximo = &f;
        if (!proximo)
            return nullptr;
        atual = proximo;
    }
    return atual;
}

TEST(ArvoreNFe, ValueForms)
{
    using namespace FormatoArvore;
    // A raw Currency counts ten-thousandths: 105000 is 10.5. The decimal comma is used and
    // trailing zeros are dropped.
    EXPECT_EQ(numero(Currency::fromRaw(105000)), u"10,5"_s);
    EXPECT_EQ(numero(Currency()), u"0"_s);
    EXPECT_EQ(numero(Currency::fromRaw(-2500)), u"-0,25"_s);
    EXPECT_EQ(numero(Currency::fromRaw(99999999999999900)), u"9999999999999,99"_s); // the largest vNF
    EXPECT_EQ(numero(0.1234567891), u"0,1234567891"_s);
    // An unset date shows as day zero of the Delphi calendar, 30/12/1899, and not as blank text.
    EXPECT_EQ(data(QDateTime()), u"30/12/1899"_s);
    EXPECT_EQ(data(QDateTime(QDate(2026, 3, 1), QTime(23, 59))), u"01/03/2026"_s);
    EXPECT_EQ(dataHora(QDateTime()), u"30/12/1899"_s);
    EXPECT_EQ(dataHora(QDateTime(QDate(2026, 3, 1), QTime(0, 0))), u"01/03/2026"_s); // midnight: no time
    EXPECT_EQ(dataHora(QDateTime(QDate(2026, 3, 1), QTime(0, 0, 1))), u"01/03/2026 00:00:01"_s);
    // Three digits is a minimum width, so 1000 keeps all four.
    EXPECT_EQ(nnn(1), u"001"_s);
    EXPECT_EQ(nnn(1000), u"1000"_s);
    // A CEP keeps its leading zero; none at all shows nothing.
    EXPECT_EQ(cep(1001000), u"01001000"_s);
    EXPECT_EQ(cep(22021001), u"22021001"_s);
    EXPECT_EQ(cep(0), QString());
}

TEST(ArvoreNFe, ADocumentWithoutOptionalDataShowsItsZeros)
{
    DocumentoNFe d;
    d.infNFe.ID = u"NFe1"_s;
    const NoArvore raiz = ArvoreDocumentoNFe(d);
    EXPECT_EQ(raiz.texto, u"NFe1"_s);
    // With no items in Det, Total follows Dest directly. The other groups appear even though
    // nothing was filled in.
    EXPECT_EQ(textos(raiz),
        QStringList({ u"ID= NFe1"_s, u"procNFe"_s, u"Ide"_s, u"Emit"_s, u"Dest"_s, u"Total"_s, u"Transp"_s,
            u"Cobr"_s, u"InfAdic"_s }));
    EXPECT_EQ(textos(*achar(raiz, { u"procNFe"_s })),
        QStringList({ u"tpAmb= 1"_s, u"verAplic= "_s, u"chNFe= "_s, u"dhRecbto= 30/12/1899"_s, u"nProt= "_s,
            u"digVal= "_s, u"cStat= 0"_s, u"xMotivo= "_s }));
    EXPECT_EQ(textos(*achar(raiz, { u"Total"_s })), QStringList({ u"ICMSTot"_s, u"retTrib"_s }));
    EXPECT_TRUE(textos(*achar(raiz, { u"Ide"_s })).contains(u"dEmi= 30/12/1899"_s));
}

TEST(ArvoreNFe, ItemRules)
{
    DocumentoNFe d;
    GrupoDet servico;
    servico.Prod.nItem = 7; // the group is named by position, not by nItem
    // A service indicator turns the tax branch over to ISSQN: ICMS and ICMSUFDest, which the
    // second item shows by default, both disappear for this one.
    servico.Imposto.ISSQN.indISS = TpcnIndicadorISS::Isencao;
    servico.Imposto.ICMS.vICMS = Currency::fromInt(5); // ICMS values do not bring ICMS back
    servico.Imposto.IPI.vIPI = Currency::fromInt(5); // without a base IPI stays hidden
    servico.Imposto.PIS.CST = TpcnCSTPis::pis07;
    servico.Imposto.COFINS.CST = TpcnCSTCofins::cof49; // a CST without lines of its own
    servico.Imposto.COFINS.vCOFINS = Currency::fromInt(1);
    d.Det.append(servico);

    GrupoDet declarado;
    // The blank number in the middle tests where the walk over the import declarations ends. The
    // third is filled in, yet must not be shown.
    for (const QString &n : { u"DI-1"_s, QString(), u"DI-3"_s }) {
        GrupoDI di;
        di.nDi = n;
        declarado.Prod.DI.append(di);
    }
    d.Det.append(declarado);

    GrupoDet combustivel;
    combustivel.Prod.comb.cProdANP = 210203001;
    combustivel.Prod.comb.ICMSInter.vBCICMSSTDest = Currency::fromInt(10);
    // Raw 18000 is 1.8, shown further down as 1,8.
    combustivel.Prod.comb.ICMSInter.vICMSSTDest = Currency::fromRaw(18000);
    combustivel.Prod.comb.ICMSCons.vBCICMSSTCons = Currency::fromInt(20);
    combustivel.Prod.comb.ICMSCons.UFcons = u"MG"_s;
    d.Det.append(combustivel);

    const NoArvore raiz = ArvoreDocumentoNFe(d);
    // Indexes 0 to 3 are the ID line, procNFe, Ide and Emit, so the slice starts at Dest, takes
    // the three items, and leaves Total at index 8.
    EXPECT_EQ(textos(raiz).mid(4, 4),
        QStringList({ u"Dest"_s, u"Produto001"_s, u"Produto002"_s, u"Produto003"_s }));
    EXPECT_EQ(textos(raiz).at(8), u"Total"_s); // items between Dest and Total

    const NoArvore &p1 = *achar(raiz, { u"Produto001"_s });
    EXPECT_EQ(p1.filhos.first().texto, u"nItem=7"_s);
    EXPECT_EQ(textos(*achar(p1, { u"Imposto"_s })), QStringList({ u"ISSQN"_s, u"PIS"_s, u"COFINS"_s }));
    EXPECT_EQ(textos(*achar(p1, { u"Imposto"_s, u"PIS"_s })), QStringList({ u"CST=07"_s }));
    // COFINS has a value of 1, but CST 49 has no detail lines, so the value is not shown.
    EXPECT_EQ(textos(*achar(p1, { u"Imposto"_s, u"COFINS"_s })), QStringList({ u"CST=49"_s }));

    const NoArvore &p2 = *achar(raiz, { u"Produto002"_s });
    EXPECT_NE(achar(p2, { u"DI001"_s }), nullptr);
    EXPECT_EQ(achar(p2, { u"DI002"_s }), nullptr);
    EXPECT_EQ(achar(p2, { u"DI003"_s }), nullptr); // the walk stopped at the empty one
    EXPECT_EQ(textos(*achar(p2, { u"Imposto"_s })),
        QStringList({ u"ICMS"_s, u"ICMSUFDest"_s, u"PIS"_s, u"COFINS"_s }));
    // An item with neither code set shows both lines, each empty.
    EXPECT_EQ(
        textos(*achar(p2, { u"Imposto"_s, u"ICMS"_s })).mid(0, 2), QStringList({ u"CST="_s, u"CSOSN="_s }));

    const NoArvore *comb = achar(raiz, { u"Produto003"_s, u"Combustivel"_s });
    ASSERT_NE(comb, nullptr);
    // The first four lines of the group are skipped. The suffix 003 of the subgroups is the
    // position of the item, the same number as in Produto003.
    EXPECT_EQ(textos(*comb).mid(4),
        QStringList({ u"CIDE003"_s, u"ICMSComb003"_s, u"ICMSInter003"_s, u"ICMSCons003"_s }));
    EXPECT_EQ(textos(*achar(*comb, { u"ICMSInter003"_s })),
        QStringList({ u"vBCICMSSTDest=10"_s, u"vICMSSTDest=1,8"_s }));
    // The amount was never set and still gets its line, with a zero.
    EXPECT_EQ(textos(*achar(*comb, { u"ICMSCons003"_s })),
        QStringList({ u"vBCICMSSTCons=20"_s, u"vICMSSTCons=0"_s, u"UFCons=MG"_s }));
}

// Every load in a test shares one component and one list, so whatever an earlier load left behind
// is visible to the checks after the next. The temporary folder goes away with the fixture.
class Carga : public ::testing::Test
{
protected:
    QString grava(const QString &nome, const QByteArray &conteudo)
    {
        QFile f(dir.filePath(nome));
        // EXPECT is needed here because ASSERT can be used only in functions returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        // The file is flushed and closed when f goes out of scope, so the caller can hand the
        // returned path straight to the loader.
        return f.fileName();
    }

    static QByteArray le(const QString &caminho)
    {
        QFile f(caminho);
        // A file that cannot be opened reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TACBrNFe componente;
    QList<DocumentoNFe> docs;
};

TEST_F(Carga, TheTxtLayoutFirstThenTheXmlLoader)
{
    // An empty string means success; anything else is the reason for the refusal.
    EXPECT_EQ(CarregaDocumentosNFe(componente, documentos() + u"nfe-completa.txt"_s, docs), QString());
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(componente.NotasFiscais.Count(), 0); // a TXT never reaches the loader
    // A copy is kept because the next load replaces the contents of docs.
    const DocumentoNFe txt = docs[0];

    EXPECT_EQ(CarregaDocumentosNFe(componente, documentos() + u"nfe-completa.xml"_s, docs), QString());
    // Still one document: a load replaces the list and does not add to it.
    ASSERT_EQ(docs.size(), 1);
    EXPECT_EQ(componente.NotasFiscais.Count(), 1);
    // Both samples describe the same invoice, so the two readers must agree on every field that
    // the comparison covers.
    EXPECT_EQ(docs[0], txt);
}

// The machine's clock rule for one test, the one it had restored after.
class Fuso
{
public:
    explicit Fuso(const char *regra)
        : m_tinha(qEnvironmentVariableIsSet("TZ"))
        , m_antes(qgetenv("TZ"))
    {
        // The constructor saves the old value before this line changes it. tzset() then makes the
        // C library take up the new rule.
        qputenv("TZ", regra);
        tzset();
    }
    ~Fuso()
    {
        if (m_tinha)
            qputenv("TZ", m_antes);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    // qgetenv() returns an empty array both for an unset variable and for an empty one, so this
    // flag decides between restoring and removing it.
    bool m_tinha;
    QByteArray m_antes;
};

TEST_F(Carga, ADateOnTheDayTheClockSkipsMidnightIsThatDate)
{
    // Brazil's summer time began at 00:00 on a Sunday: that day had no
    // midnight on the local clock, and a date is no clock time.
    const Fuso verao("BRT3BRST,M11.1.0/0,M2.3.0/0");
    for (const char *arquivo : { "nfe-completa.xml", "nfe-completa.txt" }) {
        SCOPED_TRACE(arquivo);
        QByteArray conteudo = le(documentos() + QLatin1StringView(arquivo));
        // Without this check a changed sample would make the replacement do nothing, and the test
        // would pass without touching the special day.
        ASSERT_TRUE(conteudo.contains("2026-05-10"));
        // The rule starts summer time on the first Sunday of November at 00:00, and 1 November
        // 2026 is a Sunday. That day's local clock jumps from 00:00 to 01:00.
        conteudo.replace("2026-05-10", "2026-11-01");
        ASSERT_EQ(
            CarregaDocumentosNFe(componente, grava(QLatin1StringView(arquivo), conteudo), docs), QString());
        ASSERT_EQ(docs.size(), 1);
        const NoArvore raiz = ArvoreDocumentoNFe(docs[0]);
        const NoArvore *duplicata = achar(raiz, { u"Cobr"_s, u"Duplicata002"_s });
        ASSERT_NE(duplicata, nullptr);
        // A due date built from local midnight could slip to 31/10 or gain a time of 01:00; the
        // plain date must come through from both layouts.
        EXPECT_EQ(
            textos(*duplicata), QStringList({ u"nDup=002"_s, u"dVenc=01/11/2026"_s, u"vDup=41301,99"_s }));
    }
}

TEST_F(Carga, EachRefusalForItsOwnReasonLeavingNothingLoaded)
{
    const QByteArray xml = le(documentos() + u"nfe-completa.xml"_s);
    const QByteArray txt = le(documentos() + u"nfe-completa.txt"_s);
    // The altered cases start from a complete sample, so a single change accounts for the refusal.
    QByteArray doctype = xml;
    doctype.insert(doctype.indexOf("<NFe"), "<!DOCTYPE NFe>");
    QByteArray versao = xml;
    versao.replace("versao=\"4.00\"", "versao=\"3.10\"");
    struct Caso
    {
        const char *nome;
        QByteArray conteudo;
        // A fragment of the expected message, not the whole text.
        const char *motivo;
    };
    const Caso casos[] = {
        { "event", "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"/>",
            "procEventoNFe" },
        { "invalidation", "<ProcInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"/>",
            "ProcInutNFe" },
        { "garbage", "\x01\x02 nada", "XML inválido" },
        { "empty", "", "vazio" },
        { "TXT cut", txt.left(txt.size() - 20), "Arquivo TXT da NF-e inválido na linha" },
        { "DOCTYPE", doctype, "DOCTYPE" },
        { "layout 3.10", versao, "Versão do leiaute" },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Something loaded before, to see that a refusal leaves nothing behind.
        ASSERT_EQ(CarregaDocumentosNFe(componente, documentos() + u"nfe-completa.xml"_s, docs), QString());
        // Each case is saved under an .xml name, the cut TXT included. Its refusal still names a
        // TXT line, so the layout is recognised from the contents and not from the extension.
        const QString motivo = CarregaDocumentosNFe(componente, grava(u"arquivo.xml"_s, c.conteudo), docs);
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.motivo))) << motivo.toStdString();
        EXPECT_TRUE(docs.isEmpty());
        // The component keeps its own list apart from docs, and a refusal has to empty both.
        EXPECT_EQ(componente.NotasFiscais.Count(), 0);
    }
    // For a missing file any reason will do; the wording is left open.
    EXPECT_FALSE(CarregaDocumentosNFe(componente, dir.filePath(u"nao-existe.xml"_s), docs).isEmpty());
    // A device that never ends stands for a file of any size: it is refused
    // by the XML loader's limit, not read whole by the TXT reader first.
    EXPECT_TRUE(CarregaDocumentosNFe(componente, u"/dev/zero"_s, docs).contains(u"limite de 5 MB"_s));
    EXPECT_TRUE(docs.isEmpty());
}

} // namespace
