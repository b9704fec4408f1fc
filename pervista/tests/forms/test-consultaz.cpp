// The Z report viewer, and through it the entry checks that every query form
// makes before its query.
#include "pervista/ConsultaZ.h"

#include "pervista/tests/forms/FormTeste.h"
#include "posfiles/RelatorioZ.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

using ConsultaZ = ConsultaTeste<TConsulta_Z>;

// Pixels for description, value and quantity, in the order of the headings below.
const QList<int> kLarguras { 300, 95, 195 };
// The leading blank belongs to each heading and takes part in the comparison.
const QStringList kCabecalhos { u" Descrição"_s, u" Valor"_s, u" Qtd./Val"_s };

TEST_F(ConsultaZ, FormAsItOpens)
{
    EXPECT_EQ(form().windowTitle(), u" Consulta Encerramento Z por Data, Caixa"_s);
    EXPECT_FALSE(grade()->isVisible());
    // The grid starts both hidden and disabled; a query that succeeds has to undo both.
    EXPECT_FALSE(grade()->isEnabled());
    EXPECT_EQ(get<TColorButton>("Color_Acesso")->text(), u"Consulta"_s);
    EXPECT_EQ(get<TColorButton>("Color_Acesso")->BackColor(), QColor(189, 215, 213));
    EXPECT_EQ(get<TColorButton>("ColorButton1")->text(), u"Fechar"_s);
    EXPECT_EQ(get<TColorButton>("ColorButton1")->BackColor(), QColor(247, 197, 166));
    // Six characters are room for the typed day, month and year. The form itself later puts the
    // longer 31/12/2099 into the field.
    EXPECT_EQ(vcl::maxLength(get("edtData")), 6);
    EXPECT_EQ(vcl::maxLength(get("edtPDV")), 3);
    EXPECT_TRUE(get("edtData")->text().isEmpty());
    auto *fundo = get<QLabel>("imgFundo");
    // The pointer is used on the next line, so a missing picture ends the test here.
    ASSERT_NE(fundo, nullptr) << "a picture behind the controls";
    EXPECT_FALSE(fundo->pixmap().isNull());

    // "Fechar" ends the form.
    QTest::mouseClick(get<TColorButton>("ColorButton1"), Qt::LeftButton);
    EXPECT_FALSE(form().isVisible());
}

TEST_F(ConsultaZ, EntryChecksComeFirstDateThenTerminal)
{
    // Both empty: the date is asked for first. The form opens in the date
    // field, whose validator refuses an empty date on leaving it.
    ASSERT_EQ(focado(), get("edtData"));
    // Two messages come from one attempt: first the field's validator as the focus leaves it, then
    // the query's own check.
    consulta(QString(), QString());
    EXPECT_EQ(dialogs.texts(), (QStringList { u"Data Inválida"_s, u"Informe a Data, por Gentileza"_s }));
    // value(1) gives a default entry when there are fewer messages, so the test fails on the
    // caption where an index would go out of range.
    EXPECT_EQ(dialogs.shown.value(1).caption, u" Data, Informação necessária"_s);
    EXPECT_EQ(focado(), get("edtData"));

    // With the date filled in, the check gets as far as the terminal. One message is expected, and
    // the focus shows which field it is about.
    consulta(u"120824"_s, QString());
    esperaMensagem(u"Informe Nº do PDV, por Gentileza"_s, u" PDV, Informação necessária"_s);
    EXPECT_EQ(focado(), get("edtPDV"));
    EXPECT_FALSE(grade()->isVisible()) << "a refused query changes nothing";
}

TEST_F(ConsultaZ, TypedDateAndTerminalSelectTheDayFolderAndTheFile)
{
    // 311299 is the last day of 2099; terminal 5 is 005.
    grava(dia(u"991231"_s) + u"z-991231-005.LOG"_s, "TOTAL VENDAS          1.234,56      10\r\n");
    // The day is typed as day, month, year but looked up as 991231, and the 5 is filled up to 005
    // both in the field and in the file name.
    consulta(u"311299"_s, u"5"_s);
    EXPECT_EQ(get("edtData")->text(), u"31/12/2099"_s);
    EXPECT_EQ(get("edtPDV")->text(), u"005"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();
    EXPECT_EQ(grade()->cell(0, 1), u"TOTAL VENDAS          "_s) << "found whatever the case of its name";
}

TEST_F(ConsultaZ, ShowsEachLineInThreeSlicesThroughAPrivateWorkCopy)
{
    const QString pasta = dia(u"240812"_s);
    // A work copy that another user's query left in the shared folder.
    grava(pasta + u"Arq-Trb.Log"_s, "OUTRO PDV\r\n");
    // Four lines for four cases: one with a quantity, one that ends exactly at column 36, an empty
    // one, and one longer than the slices reach. \xe7 and \xe3 are Latin-1 bytes and have to come
    // out as the letters of "Totalização".
    grava(pasta + u"Z-240812-001.Log"_s,
        "VENDA BRUTA                 1.500,00  12\r\n" // 40 characters
        "CANCELAMENTOS                  25,00\r\n" // 36 characters
        "\r\n"
        "Totaliza\xe7\xe3o Geral     0000000150000000000000999\r\n");
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();

    EXPECT_TRUE(grade()->isVisible());
    EXPECT_TRUE(grade()->isEnabled());
    EXPECT_EQ(grade()->height(), 406);
    // The fixed row holds the headings; the report starts in row 1.
    EXPECT_EQ(grade()->fixedRows(), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grade()->colWidth(c), kLarguras[c]);
    // The slices are columns 1-22, 23-36 and 36-46. In the first line the 0 that ends 1.500,00 is
    // column 36, so the quantity reads "0  12". The last line has 47 characters: its final 9 lies
    // past column 46 and is dropped, which leaves 00000000099. The empty line keeps a row of its
    // own.
    EXPECT_EQ(linhas(),
        (QList<QStringList> { kCabecalhos, { u"VENDA BRUTA           "_s, u"      1.500,00"_s, u"0  12"_s },
            { u"CANCELAMENTOS         "_s, u"         25,00"_s, u"0"_s }, { QString(), QString(), QString() },
            { u"Totalização Geral     "_s, u"00000001500000"_s, u"00000000099"_s } }))
        << "slices as they stand, column 36 in both the value and the quantity";

    EXPECT_EQ(nomes(pasta), (QStringList { u"Arq-Trb.Log"_s, u"Z-240812-001.Log"_s }))
        << "the report is untouched and nothing is left in the shared folder";
    // The other user's work copy has to keep its content; finding its name in the folder would not
    // show that it had been overwritten.
    EXPECT_EQ(le(pasta + u"Arq-Trb.Log"_s), "OUTRO PDV\r\n");
    EXPECT_TRUE(form().wArquivoTrabalho.isEmpty()) << "the work copy is gone after the query";
    // This is the "Fechar" button, so after a successful query the form can be closed from the
    // keyboard.
    EXPECT_EQ(focado(), get<TColorButton>("ColorButton1"));
}

TEST_F(ConsultaZ, EmptyReportMissingReportAndACopyThatFails)
{
    const QString pasta = dia(u"240812"_s);
    // The file exists with no bytes in it. This counts as a report without lines, not as a missing
    // one.
    grava(pasta + u"Z-240812-001.Log"_s, "");
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(grade()->rowCount(), 2) << "the header and one empty row";
    EXPECT_EQ(linhas().value(1), (QStringList { QString(), QString(), QString() }));

    // No report: there is no ".Arq" stand-in for a Z report.
    grava(pasta + u"Z-240812-002.Arq"_s, "X\r\n");
    consulta(u"120824"_s, u"002"_s);
    esperaMensagem(u"Não Encontramos Z (Encerramento) do PDV na Data"_s, u" Localização Arquivo "_s);
    EXPECT_EQ(focado(), get("edtPDV"));

    // A report that cannot be copied is told, not shown as the stale copy
    // another query left behind nor as an empty report.
    grava(pasta + u"Arq-Trb.Log"_s, "OUTRO PDV\r\n");
    // The file is found by name but cannot be read, so this query gets past the search and fails
    // at the copy.
    ilegivel(pasta + u"Z-240812-003.Log"_s);
    // The grid was left with one empty row, which could not be told from a cleared one. The marker
    // makes any rewriting visible.
    grade()->setCell(0, 1, u"anterior"_s);
    consulta(u"120824"_s, u"003"_s);
    ASSERT_EQ(dialogs.shown.size(), 1);
    // Just the beginning is compared, since an error detail follows "(ERR".
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(
        u"Não Consegui Copiar o Z (Encerramento) do PDV para Leitura (ERR"_s))
        << dialogs.shown[0].text.toStdString();
    EXPECT_EQ(dialogs.shown[0].caption, u" Acesso ao Arquivo "_s);
    EXPECT_EQ(grade()->cell(0, 1), u"anterior"_s) << "the grid keeps what it showed";
    EXPECT_EQ(focado(), get("edtPDV"));
}

TEST_F(ConsultaZ, AnEmptyReportShowsNothingOfTheTerminalQueriedBefore)
{
    const QString pasta = dia(u"240812"_s);
    grava(pasta + u"Z-240812-001.Log"_s, "VENDA BRUTA                 1.500,00  12\r\n");
    consulta(u"120824"_s, u"001"_s);
    // Makes sure that there is an earlier row to get rid of; otherwise the comparison at the end
    // would prove nothing.
    ASSERT_EQ(grade()->cell(0, 1), u"VENDA BRUTA           "_s);

    grava(pasta + u"Z-240812-002.Log"_s, "");
    consulta(u"120824"_s, u"002"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The whole grid is compared, so a row left over from terminal 001 would show as well as a
    // leftover cell.
    EXPECT_EQ(linhas(), (QList<QStringList> { kCabecalhos, { QString(), QString(), QString() } }));
}

TEST_F(ConsultaZ, ReadingTheReport)
{
    const QString pasta = dia(u"240812"_s);
    EXPECT_EQ(RelatorioZ::Nome(u"240812"_s, u"001"_s), u"Z-240812-001.Log"_s);
    // Three outcomes are told apart by the returned text: empty for a file that is not there,
    // "OK!" after reading, "ERR" for one that exists but cannot be read.
    EXPECT_EQ(form().Joga_Grade(pasta + u"nao-existe.Log"_s), QString());
    grava(pasta + u"z.Log"_s, "A\r\nB");
    EXPECT_EQ(form().Joga_Grade(pasta + u"z.Log"_s), u"OK!"_s);
    // Row 0 is the heading and row 1 the "A", so "B" belongs in row 2.
    EXPECT_EQ(grade()->cell(0, 2), u"B"_s) << "a last line without its line end";
    ilegivel(pasta + u"ilegivel.Log"_s);
    EXPECT_EQ(form().Joga_Grade(pasta + u"ilegivel.Log"_s), u"ERR"_s);
}

} // namespace
