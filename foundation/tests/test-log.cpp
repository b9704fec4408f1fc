/*
 * Checks the event log from both ends: the exact bytes GravaLog and GravaTag append, and the day's
 * lines and columns that LinhasDoLog and ColunasDoLog read back. The log has no separators, so
 * each value is found by its position alone, and a shift of one character in the writer would
 * break the reader. Each test works in its own temporary program folder under a fixed clock, which
 * makes file names and time stamps predictable. The folder and the clock are global settings, so
 * the fixture sets them before a test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/FuncLog.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"

using namespace TFuncGerais;

namespace {

// Access key: state 35, 2401, CNPJ 12345678000190, model 65, series 001,
// number 000001234, emission type 1, code 00001234, check digit 3.
const QString kChave = QStringLiteral("35240112345678000190650010000012341000012343");

// Gives each test an empty program folder and a clock standing at 05/01/2024 09:05:07, the stamp
// the expected lines begin with.
class EventLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The folder is passed with its closing slash, which QTemporaryDir::path() does not
        // supply.
        rtl::setProgramFolder(m_dir.path() + QLatin1Char('/'));
        rtl::Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 5, 7)));
    }

    // Both settings outlive the fixture object. Without the reset, later tests in the same process
    // would see a stopped clock and a folder already deleted.
    void TearDown() override
    {
        rtl::Clock::reset();
        rtl::setProgramFolder({});
    }

    // Must match the name the writer uses; the tests compare against this path or create obstacles
    // at it.
    QString logPath() const { return m_dir.filePath(QStringLiteral("Log_Gerenciador.Log")); }

    // The file's bytes split at CR LF; a lone CR or LF would show up inside a line.
    QList<QByteArray> lines() const
    {
        // A file that cannot be opened gives an empty list, so the size assertions in the tests
        // report a missing log.
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Drops the last line end, otherwise the split would return an extra empty line after it.
        bytes.chop(2);
        QList<QByteArray> out;
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = bytes.indexOf("\r\n", start);
            if (end < 0) {
                out.append(bytes.mid(start));
                return out;
            }
            out.append(bytes.mid(start, end - start));
            start = end + 2;
        }
    }

    // Removes the folder with its contents when the fixture is destroyed; googletest builds a new
    // fixture for each test, so no log carries over.
    QTemporaryDir m_dir;
};

// The four arguments of one GravaLog call and the bytes expected for them.
struct NoteCase
{
    const char *name;
    QString xData;
    QString xChave;
    QString xStatus;
    QString xDescricao;
    QByteArray line; // Windows-1252 bytes, without the line end
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// NoteCase. Failures then show the case's name instead of a dump of the object.
void PrintTo(const NoteCase &c, std::ostream *os)
{
    *os << c.name;
}

class NoteLines : public EventLog, public ::testing::WithParamInterface<NoteCase>
{
};

// Exactly one line must be written, so a line end let through from a value would also fail the
// size check.
TEST_P(NoteLines, ColumnsOfTheNoteLine)
{
    const NoteCase &c = GetParam();
    ASSERT_EQ(GravaLog(c.xData, c.xChave, c.xStatus, c.xDescricao), QStringLiteral("OK"));
    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.first(), c.line);
}

// The widths are date 10, time 8, day 6, number 9, series 3, status 3 and key 44, then the
// description. Series and number are cut from the key, at characters 23 to 25 and 26 to 34. The
// 27-character key therefore still gives series "001" but only "00" as number. In the last case CR
// LF becomes two blanks and a lone CR or LF one.
INSTANTIATE_TEST_SUITE_P(GravaLog, NoteLines,
    ::testing::Values(NoteCase { "authorised", QStringLiteral("240105"), kChave, QStringLiteral("100"),
                          QStringLiteral("Autorizado o uso da NF-e"),
                          "05/01/2024"
                          "09:05:07"
                          "240105"
                          "000001234"
                          "001"
                          "100"
                          "35240112345678000190650010000012341000012343"
                          "Autorizado o uso da NF-e" },
        NoteCase { "highestNumberAndSeries", QStringLiteral("231231"),
            QStringLiteral("35231212345678000190659999999999991000000019"), QStringLiteral("539"),
            QStringLiteral("Rejeição: Duplicidade"),
            "05/01/2024"
            "09:05:07"
            "231231"
            "999999999"
            "999"
            "539"
            "35231212345678000190659999999999991000000019"
            "Rejei\xE7\xE3o: Duplicidade" },
        NoteCase { "unreadableDay", QStringLiteral("888888"), kChave, QStringLiteral("888"),
            QStringLiteral("Data não encontrada"),
            "05/01/2024"
            "09:05:07"
            "888888"
            "000001234"
            "001"
            "888"
            "35240112345678000190650010000012341000012343"
            "Data n\xE3o encontrada" },
        NoteCase { "gerenciadorError", QStringLiteral("240105"), kChave, QStringLiteral("ERR"), QString(),
            "05/01/2024"
            "09:05:07"
            "240105"
            "000001234"
            "001"
            "ERR"
            "35240112345678000190650010000012341000012343" },
        // Values are joined as given: a short key shifts what follows, nothing is padded.
        NoteCase { "shortKeyIsNotPadded", QStringLiteral("240105"),
            QStringLiteral("352401123456780001906500100"), QStringLiteral("800"), QStringLiteral("x"),
            "05/01/2024"
            "09:05:07"
            "240105"
            "00"
            "001"
            "800"
            "352401123456780001906500100"
            "x" },
        NoteCase { "lineEndsInsideValuesBecomeBlanks", QStringLiteral("240105"), kChave,
            QStringLiteral("100"), QStringLiteral("falha\r\n05/01/202409:05:07240105forjada\rfim\nok"),
            "05/01/2024"
            "09:05:07"
            "240105"
            "000001234"
            "001"
            "100"
            "35240112345678000190650010000012341000012343"
            "falha  05/01/202409:05:07240105forjada fim ok" }),
    [](const auto &info) { return std::string(info.param.name); });

// Date 10, time 8, blanks 6, tag 9 and blanks 50 make 83 characters. The fifty blanks take the
// place of series, status and key (3 + 3 + 44), so messages of tag lines and note lines start in
// the same column.
TEST_F(EventLog, TagLineHasSixBlanksTheTagFiftyBlanksAndTheMessageAtCharacter84)
{
    // The status "999" is passed but must not appear in a tag line.
    ASSERT_EQ(GravaLog(QString(), QStringLiteral("Ups Prod "), QStringLiteral("999"),
                  QStringLiteral("Produtos enviados")),
        QStringLiteral("OK"));
    ASSERT_EQ(
        GravaLog(QString(), QStringLiteral("Início Ge"), QString(), QStringLiteral("Gerenciador iniciado")),
        QStringLiteral("OK"));
    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 2);
    const QByteArray fifty(50, ' ');
    EXPECT_EQ(written.at(0), "05/01/202409:05:07      Ups Prod " + fifty + "Produtos enviados");
    // The literal is split after \xED because the following "c" is a hex digit and would be read
    // as part of the escape.
    EXPECT_EQ(written.at(1),
        "05/01/202409:05:07      In\xED"
        "cio Ge"
            + fifty + "Gerenciador iniciado");
    // The index counts from zero, hence 83 for character 84. It also proves the one-byte encoding:
    // "í" in UTF-8 would take two bytes and move the message to 84.
    EXPECT_EQ(written.at(1).indexOf("Gerenciador"), 83);
}

// Tags shorter than nine characters are filled, longer ones cut: the message
// keeps its column.
TEST_F(EventLog, TagLinesOfTheStepsHaveTheirTagInNineCharacters)
{
    // Seven characters gain two blanks here; the ten of the next tag lose their last one, a blank.
    ASSERT_EQ(GravaTag(QStringLiteral("ABC Fim"), QStringLiteral("a")), QStringLiteral("OK"));
    ASSERT_EQ(GravaTag(QStringLiteral("Prd Ini 1 "), QStringLiteral("b")), QStringLiteral("OK"));
    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.at(0), "05/01/202409:05:07      ABC Fim  " + QByteArray(50, ' ') + "a");
    EXPECT_EQ(written.at(1), "05/01/202409:05:07      Prd Ini 1" + QByteArray(50, ' ') + "b");
}

TEST_F(EventLog, FirstCallCreatesTheFileLaterCallsAppend)
{
    ASSERT_FALSE(QFile::exists(logPath()));
    ASSERT_EQ(GravaLog(QStringLiteral("240105"), kChave, QStringLiteral("100"), QStringLiteral("um")), "OK");
    // 61 seconds change both the minute and the second, from 09:05:07 to 09:06:08, so the second
    // line shows that the clock is read again for each call.
    rtl::Clock::advance(61 * 1000);
    ASSERT_EQ(GravaLog(QString(), QStringLiteral("ABC Fim  "), QString(), QStringLiteral("dois")), "OK");
    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written.at(0).startsWith("05/01/202409:05:07240105"));
    EXPECT_TRUE(written.at(0).endsWith("um"));
    EXPECT_TRUE(written.at(1).startsWith("05/01/202409:06:08      ABC Fim  "));
}

TEST_F(EventLog, AppendsToTheLogWhateverTheCaseOfItsName)
{
    // Differs from logPath() only in case. On a case-sensitive file system a plain open would
    // create a second log beside it, which the folder listing below would reveal.
    const QString other = m_dir.filePath(QStringLiteral("LOG_GERENCIADOR.LOG"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("linha antiga\r\n");
    file.close();

    ASSERT_EQ(GravaLog(QString(), QStringLiteral("LeCupons "), QString(), QStringLiteral("novo")), "OK");
    EXPECT_EQ(
        QDir(m_dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("LOG_GERENCIADOR.LOG") });
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
        "linha antiga\r\n05/01/202409:05:07      LeCupons " + QByteArray(50, ' ') + "novo\r\n");
}

TEST_F(EventLog, AFileThatCannotBeWrittenGivesTheAccessErrorText)
{
    // A folder under the log's name makes the open fail for any user, whereas file permissions
    // would not stop an administrator account.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Log_Gerenciador.Log")));
    EXPECT_EQ(GravaLog(QStringLiteral("240105"), kChave, QStringLiteral("100"), QStringLiteral("perdida")),
        QStringLiteral("Erro de Acesso. Gravar em LOG"));

    // Second way to fail: the program folder does not exist, and the writer is expected to report
    // that rather than create it.
    rtl::setProgramFolder(m_dir.filePath(QStringLiteral("sem/pasta/")));
    EXPECT_EQ(GravaLog(QString(), QStringLiteral("Conec Err"), QString(), QStringLiteral("perdida")),
        QStringLiteral("Erro de Acesso. Gravar em LOG"));
}

} // namespace

// What the viewer shows: the lines written on one day, in file order, cut into
// time, note number or tag, terminal, status and message.
TEST_F(EventLog, ViewerTakesOneDaysLinesInFileOrderAndCutsTheirColumns)
{
    // Moves the stopped clock to a given day and hour of December 2024, always at 15 minutes and
    // 30 seconds.
    const auto at = [](int day, int hour) {
        rtl::Clock::setFixed(QDateTime(QDate(2024, 12, day), QTime(hour, 15, 30)));
    };
    at(5, 9);
    GravaLog(
        QStringLiteral("241205"), kChave, QStringLiteral("539"), QStringLiteral("Rejeição: Duplicidade"));
    GravaLog(QString(), QStringLiteral("Prd Ini 1"), QString(), QStringLiteral("Produtos enviados"));
    at(6, 8);
    // Written on the 6th with the 5th's date in its message: the day must be matched against the
    // line's own stamp, not searched for anywhere in the line.
    GravaLog(QString(), QStringLiteral("Ven PDV  "), QString(), QStringLiteral("05/12/2024 reenviado"));
    at(5, 23);
    GravaLog(QStringLiteral("241205"), kChave, QStringLiteral("100"), QStringLiteral("Autorizado"));
    QFile file(logPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Bypasses the writer to add a line that ends before its columns do.
    file.write("05/12/2024curta\r\n");
    file.close();

    const TLinhasLog dia = LinhasDoLog(ArquivoLog(), QStringLiteral("05/12/2024"), 10, 1);
    EXPECT_TRUE(dia.completa);
    // Stops the test here on a wrong count, because the loop below indexes four lines.
    ASSERT_EQ(dia.linhas.size(), 4);

    struct Esperado
    {
        const char *hora, *cupom, *pdv, *status, *mensagem;
    };
    // A tag line has blanks where the terminal and status would be, so those columns come back as
    // three blanks. The short line has nothing there, so they come back empty, and the text it has
    // lands in the time column.
    const Esperado esperado[] = {
        { "09:15:30", "000001234", "001", "539", "Rejeição: Duplicidade" },
        { "09:15:30", "Prd Ini 1", "   ", "   ", "Produtos enviados" },
        { "23:15:30", "000001234", "001", "100", "Autorizado" },
        { "curta", "", "", "", "" },
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TColunasLog c = ColunasDoLog(dia.linhas[i]);
        EXPECT_EQ(c.Hora, QString::fromUtf8(esperado[i].hora));
        EXPECT_EQ(c.Cupom, QString::fromUtf8(esperado[i].cupom));
        EXPECT_EQ(c.Pdv, QString::fromUtf8(esperado[i].pdv));
        EXPECT_EQ(c.Status, QString::fromUtf8(esperado[i].status));
        EXPECT_EQ(c.Mensagem, QString::fromUtf8(esperado[i].mensagem));
    }

    // The 6th has just its own line, and a day without entries gives an empty list.
    EXPECT_EQ(LinhasDoLog(ArquivoLog(), QStringLiteral("06/12/2024"), 10, 1).linhas.size(), 1);
    EXPECT_TRUE(LinhasDoLog(ArquivoLog(), QStringLiteral("07/12/2024"), 10, 1).linhas.isEmpty());

    // A missing log is a day without lines, not a failure.
    const TLinhasLog semArquivo
        = LinhasDoLog(m_dir.filePath(QStringLiteral("outro.Log")), QStringLiteral("05/12/2024"), 10, 1);
    EXPECT_TRUE(semArquivo.completa);
    EXPECT_TRUE(semArquivo.linhas.isEmpty());
}
