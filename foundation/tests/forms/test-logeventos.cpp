// The event-log viewer, driven offscreen by object name over a log with note
// and tag lines of several days.
#include "foundation/LogEventos.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/ColorButton.h"
#include "foundation/FuncLog.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"
#include "testing/dialogs/RecordingDialogs.h"

using namespace Qt::StringLiterals;

// Kept in the global namespace beside QString, because GoogleTest looks a printer up by the type
// of its argument and would miss one in the unnamed namespace.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Series 001, note 000001234.
const QString kChave = u"35241212345678000190650010000012341000012343"_s;

// Each test gets its own temporary program folder, a log written under a fixed clock and a viewer
// already open on the last of the fixed days. Messages go to the recorder, so no modal box can
// stop a test.
class LogEventos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Must come before the first line is written, since the log is placed in the program
        // folder.
        rtl::setProgramFolder(m_dir.path());
        // 5 December 2024: a rejected note, a tag line and an authorised note;
        // the 6th: one tag line; the viewer opens on the 7th.
        escreveEm(5, 9, u"241205"_s, kChave, u"539"_s, u"Rejeição: Duplicidade de NF-e"_s);
        // A tag line has neither date nor key; its tag of nine characters is passed as the status
        // and later appears in the column that holds the nine-digit number of a note.
        escreveEm(5, 10, QString(), u"Prd Ini 1"_s, QString(), u"Produtos enviados"_s);
        escreveEm(
            5, 11, u"241205"_s, kChave, u"100"_s, u"Nota em Contingência foi Transmitida com Sucesso"_s);
        escreveEm(6, 8, QString(), u"Início Ge"_s, QString(), u"Gerenciador iniciado"_s);
        // Every escreveEm moves the clock, so it is set once more here, before the form is built,
        // for the viewer to open on a day without lines.
        rtl::Clock::setFixed(QDateTime(QDate(2024, 12, 7), QTime(8, 0)));
        m_form = std::make_unique<TLog_Eventos>(nullptr);
        m_form->show();
        m_form->activateWindow();
        (void)QTest::qWaitForWindowActive(m_form.get());
    }

    void TearDown() override
    {
        // The form goes first, while the clock, the folder and the recorder are all still in
        // place. Left to the destructors, it would outlive m_dialogos, which is declared after it
        // and so destroyed before it.
        m_form.reset();
        rtl::Clock::reset();
        rtl::setProgramFolder({});
    }

    static void escreveEm(int dia, int hora, const QString &xData, const QString &xChave,
        const QString &xStatus, const QString &xDescricao)
    {
        // The log line takes its time from this clock, so an hour of 9 shows up in the grid as
        // 09:30:15.
        rtl::Clock::setFixed(QDateTime(QDate(2024, 12, dia), QTime(hora, 30, 15)));
        ASSERT_EQ(TFuncGerais::GravaLog(xData, xChave, xStatus, xDescricao), u"OK"_s);
    }

    vcl::Edit *data() const { return m_form->findChild<vcl::Edit *>(u"edtData"_s); }
    vcl::StringGrid *grade() const { return m_form->findChild<vcl::StringGrid *>(u"StringFlash"_s); }

    // Types the six digits as the user does and consults with the mouse; the
    // date field's exit turns them into the date.
    void consulta(const QString &digitos)
    {
        // The focus has to be in the date field first, because it is the loss of focus on the
        // mouse press that turns 051224 into 05/12/2024 before the button's click handler reads
        // it.
        data()->setFocus();
        data()->clear();
        QTest::keyClicks(data(), digitos);
        QTest::mouseClick(m_form->findChild<QAbstractButton *>(u"Color_Acesso"_s), Qt::LeftButton);
    }

    QStringList linha(int row) const
    {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << grade()->cell(c, row);
        return cells;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TLog_Eventos> m_form;
    RecordingDialogs m_dialogos;
};

} // namespace

TEST_F(LogEventos, OpensOnTodayWithTheGridHidden)
{
    EXPECT_EQ(m_form->windowTitle(), u" Consulta Log de Eventos do Gerenciador"_s);
    EXPECT_EQ(m_form->size(), QSize(939, 541));
    EXPECT_EQ(m_form->findChild<QLabel *>(u"lbl1"_s)->text(),
        u"Data do Evento (Informe Somente Números: ddmmaa)"_s);
    // Ten characters in a field limited to 6: the limit restrains typing, not text the form sets
    // itself.
    EXPECT_EQ(data()->text(), u"07/12/2024"_s);
    EXPECT_EQ(data()->typingLimit(), 6);
    EXPECT_TRUE(data()->numbersOnly());
    const struct
    {
        const char *nome;
        const char *texto;
        QColor fundo;
    } botoes[] = {
        { "Color_Acesso", "Consulta", QColor(189, 215, 213) },
        { "ColorButton1", "Fechar", QColor(247, 197, 166) },
    };
    for (const auto &b : botoes) {
        SCOPED_TRACE(b.nome);
        auto *button = m_form->findChild<TColorButton *>(QLatin1String(b.nome));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.texto));
        EXPECT_EQ(button->BackColor(), b.fundo);
        EXPECT_EQ(button->ForeColor(), QColor(73, 118, 114));
        EXPECT_EQ(button->HoverColor(), QColor(252, 251, 194));
    }
    EXPECT_FALSE(grade()->isVisible());
    EXPECT_FALSE(grade()->isEnabled());
    EXPECT_EQ(grade()->defaultRowHeight(), 30);

    // Letters do not reach the date field.
    data()->setFocus();
    data()->clear();
    QTest::keyClicks(data(), u"0a5b"_s);
    EXPECT_EQ(data()->text(), u"05"_s);

    QTest::mouseClick(m_form->findChild<QAbstractButton *>(u"ColorButton1"_s), Qt::LeftButton);
    EXPECT_FALSE(m_form->isVisible());
}

TEST_F(LogEventos, ADayWithLinesFillsOneRowEachBetweenTheHeaderAndAnEmptyRow)
{
    consulta(u"051224"_s);
    EXPECT_EQ(data()->text(), u"05/12/2024"_s);
    EXPECT_TRUE(m_dialogos.shown.isEmpty()) << m_dialogos.texts().join(u" | "_s).toStdString();
    ASSERT_TRUE(grade()->isVisible());
    EXPECT_TRUE(grade()->isEnabled());
    // Three lines of the day plus the header and the empty row at the end.
    EXPECT_EQ(grade()->rowCount(), 5);
    EXPECT_EQ(grade()->colCount(), 5);
    EXPECT_EQ(grade()->fixedRows(), 1);
    EXPECT_EQ(grade()->height(), 406);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grade()->colWidth(c), (QList<int> { 75, 80, 60, 60, 625 })[c]) << c;
    EXPECT_EQ(
        linha(0), (QStringList { u" Hora"_s, u" Nº Cupom"_s, u" Nº PDV"_s, u" Status"_s, u" Mensagem"_s }));
    // Number and series are cut out of the 44-digit key: digits 23 to 25 give 001 and digits 26 to
    // 34 give 000001234.
    EXPECT_EQ(linha(1),
        (QStringList {
            u"09:30:15"_s, u"000001234"_s, u"001"_s, u"539"_s, u"Rejeição: Duplicidade de NF-e"_s }));
    // The columns a tag line has no value for hold three blanks, not an empty string, unlike the
    // cells of the last row.
    EXPECT_EQ(linha(2),
        (QStringList { u"10:30:15"_s, u"Prd Ini 1"_s, u"   "_s, u"   "_s, u"Produtos enviados"_s }));
    EXPECT_EQ(linha(3),
        (QStringList { u"11:30:15"_s, u"000001234"_s, u"001"_s, u"100"_s,
            u"Nota em Contingência foi Transmitida com Sucesso"_s }));
    EXPECT_EQ(linha(4), QStringList(5, QString()));
    // The grid scrolls with Up and Down only; Right leaves it.
    grade()->setFocus();
    QTest::keyClick(grade(), Qt::Key_Right);
    EXPECT_NE(QApplication::focusWidget(), grade());

    // A day of fewer lines leaves nothing of the longer one in its empty row.
    consulta(u"061224"_s);
    EXPECT_EQ(grade()->rowCount(), 3);
    EXPECT_EQ(linha(1),
        (QStringList { u"08:30:15"_s, u"Início Ge"_s, u"   "_s, u"   "_s, u"Gerenciador iniciado"_s }));
    // This row held the 10:30:15 line of the day before, so the fill has to clear the row it
    // leaves empty.
    EXPECT_EQ(linha(2), QStringList(5, QString()));
}

TEST_F(LogEventos, AnEmptyDateOrADayWithoutLinesIsToldAndTheGridStaysAsItWas)
{
    data()->clear();
    QTest::mouseClick(m_form->findChild<QAbstractButton *>(u"Color_Acesso"_s), Qt::LeftButton);
    // Leaving the empty field already says the date is invalid.
    ASSERT_FALSE(m_dialogos.shown.isEmpty());
    // Only the last message is looked at, because the field's own validator speaks first as the
    // focus leaves it and the button's handler follows.
    EXPECT_EQ(m_dialogos.shown.last().text, u"Informe a Data, por Gentileza"_s);
    EXPECT_EQ(m_dialogos.shown.last().caption, u" Data, Informação necessária"_s);
    // The focus is back in the field although the click had moved it to the button, so the user
    // can type at once.
    EXPECT_EQ(QApplication::focusWidget(), data());

    m_dialogos.clear();
    consulta(u"071224"_s);
    ASSERT_EQ(m_dialogos.shown.size(), 1);
    EXPECT_EQ(m_dialogos.shown[0].text, u"Não Achei Log de Eventos na Data"_s);
    EXPECT_EQ(m_dialogos.shown[0].caption, u" Data, Log de Eventos Gerenciador"_s);
    EXPECT_FALSE(grade()->isVisible()) << "hidden on the first consultation";
    EXPECT_EQ(QApplication::focusWidget(), data());

    consulta(u"051224"_s);
    // A successful consultation first, so that the next failing one has a filled grid to leave
    // untouched.
    ASSERT_EQ(grade()->rowCount(), 5);
    m_dialogos.clear();
    consulta(u"071224"_s);
    EXPECT_EQ(m_dialogos.texts(), QStringList { u"Não Achei Log de Eventos na Data"_s });
    EXPECT_TRUE(grade()->isVisible());
    EXPECT_EQ(grade()->rowCount(), 5);
    EXPECT_EQ(grade()->cell(4, 1), u"Rejeição: Duplicidade de NF-e"_s);

    // Without the log file at all it is the same day without lines.
    QFile::remove(TFuncGerais::ArquivoLog());
    m_dialogos.clear();
    // This day had three lines a moment ago, so the message can only come from the missing file.
    consulta(u"051224"_s);
    EXPECT_EQ(m_dialogos.texts(), QStringList { u"Não Achei Log de Eventos na Data"_s });
}

// Gerenciador may write a line of the day between the count and the fill: it
// gets a row of its own and the last row stays empty.
TEST_F(LogEventos, ALineWrittenAfterTheCountGetsARowOfItsOwn)
{
    consulta(u"051224"_s);
    ASSERT_EQ(grade()->rowCount(), 5);
    escreveEm(5, 12, QString(), u"Ven PDV  "_s, QString(), u"Vendas enviadas"_s);
    // Calls the fill directly, without the count that a consultation makes first, on a grid still
    // sized for three lines, just as if the fourth had been written between the two steps.
    m_form->TransfereReg_Tipo(TFuncGerais::ArquivoLog(), u"05/12/2024"_s, 10, 1);
    // The grid has to grow during the fill: header, four lines and the empty row. With the old
    // five rows the new line would take the place of the empty one.
    EXPECT_EQ(grade()->rowCount(), 6);
    EXPECT_EQ(
        linha(4), (QStringList { u"12:30:15"_s, u"Ven PDV  "_s, u"   "_s, u"   "_s, u"Vendas enviadas"_s }));
    EXPECT_EQ(linha(5), QStringList(5, QString()));
}
