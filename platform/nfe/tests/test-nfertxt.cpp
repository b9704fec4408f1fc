// The reader of the NF-e TXT layout: the same document as its XML, and the
// refusal of files that only begin as the layout.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/nfe/LeitorXmlNFe.h"
#include "platform/nfe/NFeRTXT.h"
#include "platform/nfe/tests/NfeTestSupport.h"
#include "platform/rtl/Win1252.h"

using namespace nfe;
using namespace nfetest;

namespace {

QByteArray fixture(const char *nome)
{
    return readFile(QStringLiteral(STORE_SOURCE_DIR "/testing/documentos-nfe/") + QLatin1StringView(nome));
}

// LerTxt's answer, the documents it gave and its error ("" when none).
struct Resultado
{
    // False both when LerTxt declines the text and when it throws; erro tells the two apart, being
    // empty in the first case.
    bool lido = false;
    QList<DocumentoNFe> documentos;
    QString erro;
};

// The reader is given the list before it has any text and fills it during LerTxt, so r is declared
// first and outlives it. An EACBrNFeException becomes erro; an exception of any other type leaves
// this function and fails the test.
Resultado ler(const QByteArray &texto)
{
    Resultado r;
    // A marker document: a successful reading must replace it, and a failed one must leave it in
    // place. The tests look for "antes" to see which happened.
    r.documentos.append(DocumentoNFe()); // what the caller held before
    r.documentos[0].infNFe.ID = QStringLiteral("antes");
    TNFeRTXT leitor(r.documentos);
    leitor.CarregarTexto(texto);
    try {
        r.lido = leitor.LerTxt();
    } catch (const EACBrNFeException &e) {
        r.erro = e.message();
    }
    return r;
}

// The XML reader gives the expected values, so a field added to one reader and not to the other
// shows up here, provided the fixtures contain it.
TEST(NFeRTXT, ReadsTheNoteItsXmlHolds)
{
    const DocumentoNFe xml = lerDocumentoNFe(fixture("nfe-completa.xml"));
    const Resultado r = ler(fixture("nfe-completa.txt"));
    ASSERT_TRUE(r.lido) << r.erro.toStdString();
    // Exactly one: the marker that ler put in is gone, not followed by the new note.
    ASSERT_EQ(r.documentos.size(), 1);
    const DocumentoNFe &txt = r.documentos[0];
    // Group by group, so that a difference names its group.
    EXPECT_EQ(txt.infNFe, xml.infNFe);
    EXPECT_EQ(txt.procNFe, xml.procNFe);
    EXPECT_EQ(txt.Ide, xml.Ide);
    EXPECT_EQ(txt.Emit, xml.Emit);
    EXPECT_EQ(txt.Avulsa, xml.Avulsa);
    EXPECT_EQ(txt.Dest, xml.Dest);
    ASSERT_EQ(txt.Det.size(), xml.Det.size());
    for (qsizetype i = 0; i < xml.Det.size(); ++i) {
        // Counts from 1, like the item numbers in the note.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(txt.Det[i].Prod, xml.Det[i].Prod);
        // Checked apart from the whole Imposto on the next line, so that a fault in the ICMS is
        // told from one in the other taxes.
        EXPECT_EQ(txt.Det[i].Imposto.ICMS, xml.Det[i].Imposto.ICMS);
        EXPECT_EQ(txt.Det[i].Imposto, xml.Det[i].Imposto);
        EXPECT_EQ(txt.Det[i].infAdProd, xml.Det[i].infAdProd);
    }
    EXPECT_EQ(txt.Total, xml.Total);
    EXPECT_EQ(txt.Transp, xml.Transp);
    EXPECT_EQ(txt.Cobr, xml.Cobr);
    EXPECT_EQ(txt.InfAdic, xml.InfAdic);
    EXPECT_EQ(txt.exporta, xml.exporta);
    EXPECT_EQ(txt.compra, xml.compra);
    // Catches what the list above does not name, such as a group added to DocumentoNFe later.
    EXPECT_EQ(txt, xml);
}

TEST(NFeRTXT, LineEndsEncodingsAndLaterFieldsDoNotChangeTheNote)
{
    const QByteArray original = fixture("nfe-completa.txt");
    const DocumentoNFe esperado = ler(original).documentos.value(0);
    ASSERT_FALSE(esperado.infNFe.ID.isEmpty());

    QByteArray crlf = original;
    crlf.replace("\n", "\r\n");
    QByteArray ansi = original;
    // Ç and Ã are the single bytes C7 C3 here, a pair that is not valid UTF-8. With no mark at the
    // start of the file, the reader has the bytes alone to tell the encoding by.
    ansi.replace("BRINDE DO SIMPLES", rtl::encodeWin1252(u"BRINDE PROMOÇÃO"));
    // The three bytes of the mark must be dropped before the first record is looked at, or its id
    // would no longer be NOTAFISCAL.
    QByteArray utf8 = "\xEF\xBB\xBF" + original;
    utf8.replace("BRINDE DO SIMPLES", QStringLiteral("BRINDE PROMOÇÃO").toUtf8());
    // A record may have more fields than the reader knows. Fewer is an error, as the file cut
    // after a pipe shows further down.
    QByteArray campoNovo = original;
    campoNovo.replace("X|0|", "X|0|campo de uma revisao futura|");
    // The line break in the pattern ties it to the id at the start of a record, so the same
    // letters inside a field are left alone.
    QByteArray minusculas = original;
    minusculas.replace("\nC02|", "\nc02|");

    for (const auto &[nome, texto] :
        { std::pair { "CR LF", crlf }, { "extra field", campoNovo }, { "lower-case id", minusculas } }) {
        SCOPED_TRACE(nome);
        const Resultado r = ler(texto);
        ASSERT_TRUE(r.lido) << r.erro.toStdString();
        EXPECT_EQ(r.documentos.value(0), esperado);
    }
    // These two change the product's name, so they cannot be compared with the whole expected
    // note; the changed name, in the seventh item, is checked instead.
    for (const auto &[nome, texto] : { std::pair { "Windows-1252", ansi }, { "UTF-8 with BOM", utf8 } }) {
        SCOPED_TRACE(nome);
        const Resultado r = ler(texto);
        ASSERT_TRUE(r.lido) << r.erro.toStdString();
        EXPECT_EQ(r.documentos.value(0).Det.value(6).Prod.xProd, u"BRINDE PROMOÇÃO");
    }
}

TEST(NFeRTXT, EveryNoteOfTheFileBecomesADocument)
{
    QByteArray nota = fixture("nfe-completa.txt");
    // Drops the NOTAFISCAL line with its line break, leaving the bare records. The two notes can
    // then be joined under one header that announces 2; the first must end in a line break, or its
    // last record would run into the next A.
    nota.remove(0, nota.indexOf('\n') + 1);
    QByteArray segunda = nota;
    // Changes the number in record B alone. The key in record A still carries 4321, so the reading
    // does not depend on the two agreeing.
    segunda.replace(
        "B|35|87654321|VENDA DE MERCADORIA|55|1|4321|", "B|35|87654321|VENDA DE MERCADORIA|55|1|4322|");
    const Resultado r = ler("NOTAFISCAL|2|\n" + nota + segunda);
    ASSERT_TRUE(r.lido) << r.erro.toStdString();
    ASSERT_EQ(r.documentos.size(), 2);
    EXPECT_EQ(r.documentos[0].Ide.nNF, 4321);
    EXPECT_EQ(r.documentos[1].Ide.nNF, 4322);
    EXPECT_EQ(r.documentos[1].Det.size(), 7); // items do not run into the next note
    EXPECT_EQ(r.documentos[1].Transp.Vol.size(), 2);
}

TEST(NFeRTXT, TextThatIsNotTheLayoutIsLeftToTheNextReader)
{
    // The bare "NOTAFISCAL" without a pipe is the closest miss: the word alone does not make a
    // file one of this layout.
    for (const QByteArray &texto : { fixture("nfe-completa.xml"), QByteArray(), QByteArray("\n\n  \n"),
             QByteArray("garbage\x01\x02\xFF"), QByteArray("NOTAFISCAL") }) {
        SCOPED_TRACE(texto.left(20).toStdString());
        const Resultado r = ler(texto);
        EXPECT_FALSE(r.lido);
        // False with no error means the text is some other format. Once a file does begin as the
        // layout, a fault raises an error, as in the next test.
        EXPECT_EQ(r.erro, QString());
        EXPECT_EQ(r.documentos.value(0).infNFe.ID, u"antes");
    }
}

TEST(NFeRTXT, RefusesAFileThatBreaksTheLayoutNamingTheLine)
{
    const QByteArray original = fixture("nfe-completa.txt");
    // Works on a copy and fails at once when the pattern is not in the fixture, so a row cannot
    // quietly test the unchanged file.
    auto trocar = [&](const QByteArray &de, const QByteArray &para) {
        QByteArray t = original;
        EXPECT_TRUE(t.contains(de)) << de.toStdString();
        return t.replace(de, para);
    };
    const qsizetype meioDoItem = original.indexOf("I|VEI-001|") + 30;
    // Every record before this point is whole, so the cut can be noticed only by checking at the
    // end that the note has its totals.
    const qsizetype antesDosTotais = original.indexOf("W|\n");
    struct Caso
    {
        const char *nome;
        QByteArray texto;
        const char *erro;
    };
    const Caso casos[] = {
        { "cut inside a record", original.left(meioDoItem), "linha 39: o registro não termina com \"|\"" },
        { "cut after a pipe", original.left(meioDoItem + 1).append('|'), "linha 39: o registro I tem" },
        { "cut between records", original.left(antesDosTotais), "a nota 1 não tem o registro W02" },
        { "record the layout lacks", trocar("ZB|", "ZQ|"), "registro desconhecido \"ZQ\"" },
        { "addition without declaration", trocar("\nI18|", "\nI50|"), "registro I25 fora do seu grupo" },
        { "item record before its item", trocar("H|1|GARANTIA DE 12 MESES|\n", ""),
            "registro I fora do seu grupo" },
        { "item without taxes", trocar("M|95.10|\n", ""), "o item 1 da nota 1 não tem os registros I e M" },
        { "emitter without CNPJ", trocar("C02|11222333000181|\n", ""),
            "não tem o CNPJ nem o CPF do emitente" },
        { "another count of notes", trocar("NOTAFISCAL|1|", "NOTAFISCAL|2|"),
            "anuncia 2 notas e o arquivo traz 1" },
        { "no count", trocar("NOTAFISCAL|1|", "NOTAFISCAL|um|"), "linha 1: a primeira linha" },
        { "layout 3.10", trocar("A|4.00|", "A|3.10|"), "versão do leiaute não suportada: 3.10" },
        { "record before A", trocar("A|4.00|NFe35260311222333000181550010000043211876543210|\n", ""),
            "registro B antes do registro A" },
        { "letter in a number", trocar("H|2||", "H|2x||"), "campo item (linha 38, registro H)" },
        { "decimal comma", trocar("|10.50|DRT-1", "|10,50|DRT-1"), "campo vDAR (linha 12, registro D)" },
        { "CST the layout lacks", trocar("Q04|07|", "Q04|10|"), "campo CST (linha 58, registro Q04)" },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const Resultado r = ler(c.texto);
        EXPECT_FALSE(r.lido);
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.erro))) << r.erro.toStdString();
        EXPECT_EQ(r.documentos.value(0).infNFe.ID, u"antes"); // the caller's documents stay
    }
}

// Loading a missing file raises from CarregarArquivo itself, before LerTxt is called, so it is not
// mistaken for a text of another format.
TEST(NFeRTXT, AFileThatCannotBeReadRaises)
{
    QList<DocumentoNFe> documentos;
    TNFeRTXT leitor(documentos);
    // A new empty directory, so the file named below cannot exist.
    QTemporaryDir dir;
    EXPECT_TRUE(errorOf([&] {
        leitor.CarregarArquivo(dir.path() + QStringLiteral("/nada.txt"));
    }).startsWith(u"Não foi possível ler o arquivo"));
}

} // namespace
