/*
 * Runs the file helpers of TFuncGerais, the date text and Ping against real files and programs and
 * compares what they return or leave on disk. The Files fixture gives each test a temporary folder
 * of its own, seeded with write and inspected with read; the result texts of the copy functions
 * are the constants at the top. Pendentes builds on it and installs its own settings object in the
 * global ClObjetoIni. The current folder, the program folder, the ping program and ClObjetoIni
 * belong to the whole process, so a test that changes one puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/FuncArquivos.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/FileNames.h"
#include "platform/win/Ping.h"
#include "testing/limites/LimiteTamanhoArquivo.h"

using namespace TFuncGerais;

namespace {

// These texts are compared in full, so a change of one letter or accent in the library fails the
// copy tests. Each failure text starts with "ERR", which the full-disk test relies on to accept
// either form's message.
const QString kOk = QStringLiteral("OK");
const QString kPastaOrigem = QStringLiteral("ERR.Pasta Origem Não Existe");
const QString kPastaDestino = QStringLiteral("ERR.Pasta Destino Não Existe");
const QString kArquivo = QStringLiteral("ERR.Arquivo Não Existe");
const QString kAcesso = QStringLiteral("ERRO de Acesso.");
const QString kTamanho = QStringLiteral("ERRO Tamanho Arquivos");

class Files : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on with paths
    // built on an empty folder name.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Plain concatenation: a trailing slash or an odd upper or lower case in the argument reaches
    // the function under test as it was written.
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    // Makes the parent folders first, so a test can name "origem/doc.xml" without preparing
    // "origem". WriteOnly truncates, so a second write replaces the content. The ASSERT macros
    // need a void function and return from this helper, not from the test that called it.
    void write(const QString &relative, const QByteArray &bytes)
    {
        const QString full = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        // The destructor closes the file when the helper returns, which flushes the buffer; the
        // function under test then sees the whole content.
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The text "<missing>" keeps a file that cannot be opened apart from an empty one, so a
    // comparison with an empty QByteArray also proves that the file is there.
    QByteArray read(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every byte value, and more than one read buffer's worth.
    static QByteArray binary()
    {
        QByteArray bytes;
        // 7 is odd, so i * 7 passes through all 256 byte values in 256 steps, and i / 256 shifts
        // each run by one more. Byte 0 is 0 while byte 256 is (1792 + 1) & 0xFF = 1, so
        // neighbouring runs differ and a repeated or skipped run shows in the comparison.
        for (int i = 0; i < 300000; ++i)
            bytes.append(char((i * 7 + i / 256) & 0xFF));
        return bytes;
    }

    QTemporaryDir m_dir;
};

// --- ChecaCriaSub ---

TEST_F(Files, ChecaCriaSubCreatesEveryMissingLevelOnce)
{
    // Three levels are missing below the temporary folder. True means that folders were made; the
    // same call again answers false although nothing went wrong.
    const QString deep = path(QStringLiteral("Gravacao/240105/ContingenciaErro/"));
    EXPECT_TRUE(ChecaCriaSub(deep, QStringLiteral("2")));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_FALSE(ChecaCriaSub(deep, QStringLiteral("2"))); // already there
    // The existing folders are found whatever the case of the name asked for.
    EXPECT_FALSE(ChecaCriaSub(path(QStringLiteral("GRAVACAO/240105/")), QStringLiteral("2")));
    // On a file system that tells case apart, a second tree would be a folder of its own, so its
    // absence shows that the existing one was used.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("GRAVACAO"))));
}

TEST_F(Files, ChecaCriaSubTypeOneIsUnderTheProgramFolder)
{
    // Type "1" takes a name relative to the program folder, type "2" a full path. The folder is
    // reset straight after the call, and the check in between is an EXPECT, so the reset is
    // reached even when it fails.
    rtl::setProgramFolder(m_dir.path() + QLatin1Char('/'));
    EXPECT_TRUE(ChecaCriaSub(QStringLiteral("XML/Cancelados/"), QStringLiteral("1")));
    rtl::setProgramFolder({});
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("XML/Cancelados"))).isDir());
}

TEST_F(Files, ChecaCriaSubGivesFalseWhenTheFolderCannotBeMade)
{
    // A plain file stands where a parent folder is needed, so "sub" cannot be made below it. The
    // result is the same false as for a folder that already exists: a caller who must know the
    // difference has to look at the disk.
    write(QStringLiteral("arquivo"), "x");
    EXPECT_FALSE(ChecaCriaSub(path(QStringLiteral("arquivo/sub/")), QStringLiteral("2")));
    EXPECT_FALSE(ChecaCriaSub(QString(), QStringLiteral("2")));
}

// --- lerArquivoBin, Gerenciador's form ---

TEST_F(Files, CopiesEveryByteAndReplacesALongerDestination)
{
    const QByteArray bytes = binary();
    write(QStringLiteral("origem/doc.xml"), bytes);
    // The old destination is 5000 bytes longer than the origin, so a copy that overwrote it
    // without cutting the rest would leave a tail of "z".
    write(QStringLiteral("destino/doc.xml"), QByteArray(bytes.size() + 5000, 'z'));
    EXPECT_EQ(lerArquivoBin(path(QStringLiteral("origem/doc.xml")), path(QStringLiteral("destino/doc.xml")),
                  Programa::Gerenciador),
        kOk);
    EXPECT_EQ(read(QStringLiteral("destino/doc.xml")), bytes);
    EXPECT_EQ(read(QStringLiteral("origem/doc.xml")), bytes);
}

TEST_F(Files, CreatesAMissingDestinationFolderAndCopiesAnEmptyFile)
{
    // With 0 bytes there is nothing to transfer, yet the destination folders and the file itself
    // must still appear and the result must be OK.
    write(QStringLiteral("origem/vazio.xml"), QByteArray());
    EXPECT_EQ(lerArquivoBin(path(QStringLiteral("origem/vazio.xml")),
                  path(QStringLiteral("novo/sub/vazio.xml")), Programa::Gerenciador),
        kOk);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("novo/sub/vazio.xml"))).isFile());
    EXPECT_EQ(read(QStringLiteral("novo/sub/vazio.xml")), QByteArray());
}

TEST_F(Files, FindsTheOriginWhateverTheCaseOfItsName)
{
    // Both the folder and the file differ in case from the name asked for, so the search has to
    // cover each part of the path and not just the last.
    write(QStringLiteral("Origem/Doc.XML"), "abc");
    EXPECT_EQ(lerArquivoBin(path(QStringLiteral("origem/DOC.xml")), path(QStringLiteral("destino/doc.xml")),
                  Programa::Gerenciador),
        kOk);
    EXPECT_EQ(read(QStringLiteral("destino/doc.xml")), "abc");
}

// One row of the failure table: the two paths for the copy and the text it must return.
struct FailureCase
{
    const char *name;
    const char *origem; // relative to the test folder
    const char *destino;
    QString result;
};

// googletest finds this through the namespace of FailureCase, so the two must stay together.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class CopyFailures : public Files, public ::testing::WithParamInterface<FailureCase>
{
};

// Fixture: origem/doc.xml (3 bytes), origem/vazio.xml (empty), a plain file
// "bloqueio" where a folder would have to be, and a folder "destino/pasta.xml"
// where the copy would go.
TEST_P(CopyFailures, ResultTextAndTheOriginKept)
{
    const FailureCase &c = GetParam();
    // Each row is a test with a temporary folder of its own, so the whole layout is built again
    // and rows cannot influence one another.
    write(QStringLiteral("origem/doc.xml"), "abc");
    write(QStringLiteral("origem/vazio.xml"), QByteArray());
    write(QStringLiteral("bloqueio"), "x");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("destino/pasta.xml"))));

    EXPECT_EQ(lerArquivoBin(path(QString::fromLatin1(c.origem)), path(QString::fromLatin1(c.destino)),
                  Programa::Gerenciador),
        c.result);
    // This matters most for the rows where both names mean the same file: opening it for writing
    // would empty the origin before it was read.
    EXPECT_EQ(read(QStringLiteral("origem/doc.xml")), "abc");
}

// The rows fix which result wins when several checks fail. In "semPasta/falta.xml" folder and file
// are both missing and the file text comes back; with a missing file and an impossible destination
// it is again the file text. An empty origin has 0 bytes, so no size mismatch is reported and the
// access text remains.
INSTANTIATE_TEST_SUITE_P(LerArquivoBin, CopyFailures,
    ::testing::Values(FailureCase { "missingFile", "origem/falta.xml", "destino/falta.xml", kArquivo },
        FailureCase {
            "missingFolderAndFileLaterCheckWins", "semPasta/falta.xml", "destino/falta.xml", kArquivo },
        FailureCase {
            "destinationFolderCannotBeMade", "origem/doc.xml", "bloqueio/sub/doc.xml", kPastaDestino },
        FailureCase {
            "missingFileWinsOverDestination", "origem/falta.xml", "bloqueio/sub/doc.xml", kArquivo },
        // The copy fails after the origin was measured: a non-empty origin ends as a size mismatch.
        FailureCase { "destinationIsAFolder", "origem/doc.xml", "destino/pasta.xml", kTamanho },
        FailureCase { "destinationIsAFolderEmptyOrigin", "origem/vazio.xml", "destino/pasta.xml", kAcesso },
        FailureCase { "sameFile", "origem/doc.xml", "origem/doc.xml", kTamanho },
        FailureCase { "sameFileOtherCase", "origem/doc.xml", "ORIGEM/DOC.XML", kTamanho }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Files, AFailedCopyLeavesAnOlderDestinationAsItWas)
{
    write(QStringLiteral("origem/doc.xml"), "novo");
    write(QStringLiteral("destino/doc.xml"), "antigo");
    // Writing and then removing the file leaves its folder behind, so the folder checks pass and
    // the missing file alone causes the failure.
    QFile::remove(path(QStringLiteral("origem/doc.xml")));
    EXPECT_EQ(lerArquivoBin(path(QStringLiteral("origem/doc.xml")), path(QStringLiteral("destino/doc.xml")),
                  Programa::Gerenciador),
        kArquivo);
    EXPECT_EQ(read(QStringLiteral("destino/doc.xml")), "antigo");
}

TEST_F(Files, ACopyThatDoesNotFitLeavesTheDestinationAsItWas)
{
    // As on a full disk: the copy stops at 1000 bytes, in both forms.
    write(QStringLiteral("origem/OpeSup.Cnf"), QByteArray(3000, 'n'));
    write(QStringLiteral("destino/OpeSup.Cnf"), "antigo");
    // Both forms run against the same old destination, so the second round also depends on the
    // first having left "antigo" in place.
    for (Programa programa : { Programa::Pervista, Programa::Gerenciador }) {
        QString result;
        {
            // The limit object lives in an inner block and ends before the checks; result is
            // declared outside so that it outlives the block.
            LimiteTamanhoArquivo limite(1000);
            ASSERT_TRUE(limite.ativo());
            result = lerArquivoBin(path(QStringLiteral("origem/OpeSup.Cnf")),
                path(QStringLiteral("destino/OpeSup.Cnf")), programa);
        }
        EXPECT_TRUE(result.startsWith(QLatin1String("ERR"))) << qPrintable(result);
        EXPECT_EQ(read(QStringLiteral("destino/OpeSup.Cnf")), "antigo");
        // Hidden files are listed too, so a partial copy left under a temporary name would raise
        // the count to 2.
        EXPECT_EQ(QDir(path(QStringLiteral("destino"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST_F(Files, AnOriginWithoutFolderPartFailsTheFolderCheck)
{
    write(QStringLiteral("doc.xml"), "abc");
    const QString previous = QDir::currentPath();
    // The bare name "doc.xml" does exist in this current folder, so the origin text comes from the
    // absent folder part and not from an absent file. The previous folder is restored before the
    // checks.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const QString result = lerArquivoBin(
        QStringLiteral("doc.xml"), path(QStringLiteral("destino/doc.xml")), Programa::Gerenciador);
    QDir::setCurrent(previous);
    EXPECT_EQ(result, kPastaOrigem);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("destino/doc.xml"))));
}

TEST_F(Files, AResolvedDestinationIsTakenAsSpelt)
{
    // The caller has read the folder: the existing spelling is replaced, and a
    // name it knows to be new is written as given.
    write(QStringLiteral("origem/doc.xml"), "abc");
    write(QStringLiteral("destino/Doc.XML"), "antigo");
    EXPECT_EQ(lerArquivoBinResolvido(
                  path(QStringLiteral("origem/doc.xml")), path(QStringLiteral("destino/Doc.XML"))),
        kOk);
    EXPECT_EQ(read(QStringLiteral("destino/Doc.XML")), "abc");
    EXPECT_EQ(lerArquivoBinResolvido(
                  path(QStringLiteral("origem/doc.xml")), path(QStringLiteral("destino/novo.xml"))),
        kOk);
    // Two entries, sorted by name, prove that "Doc.XML" was overwritten and not joined by a second
    // spelling.
    EXPECT_EQ(QDir(path(QStringLiteral("destino"))).entryList(QDir::Files),
        (QStringList { QStringLiteral("Doc.XML"), QStringLiteral("novo.xml") }));
    // The checks and results are those of the Gerenciador form.
    EXPECT_EQ(lerArquivoBinResolvido(
                  path(QStringLiteral("origem/falta.xml")), path(QStringLiteral("destino/x.xml"))),
        kArquivo);
    EXPECT_EQ(lerArquivoBinResolvido(
                  path(QStringLiteral("origem/doc.xml")), path(QStringLiteral("origem/doc.xml"))),
        kTamanho);
}

// --- lerArquivoBin, Pervista's form ---

TEST_F(Files, PervistaChecksOnlyTheFileAndComparesNoSizes)
{
    // The folder "destino/pasta.Log" bears the name of a wanted copy, so the last call below finds
    // its destination occupied by a folder.
    write(QStringLiteral("origem/Caixa.Arq"), "linha\r\n");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("destino/pasta.Log"))));

    EXPECT_EQ(lerArquivoBin(path(QStringLiteral("origem/Caixa.Arq")),
                  path(QStringLiteral("origem/Caixa.Log")), Programa::Pervista),
        kOk);
    EXPECT_EQ(read(QStringLiteral("origem/Caixa.Log")), "linha\r\n");
    EXPECT_EQ(lerArquivoBin(path(QStringLiteral("origem/Falta.Arq")),
                  path(QStringLiteral("origem/Falta.Log")), Programa::Pervista),
        kArquivo);
    // No folder is created: the copy itself fails.
    EXPECT_EQ(lerArquivoBin(path(QStringLiteral("origem/Caixa.Arq")), path(QStringLiteral("novo/Caixa.Log")),
                  Programa::Pervista),
        kAcesso);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("novo"))));
    // Where Gerenciador's form reports a size mismatch, this one reports the failed copy.
    EXPECT_EQ(lerArquivoBin(path(QStringLiteral("origem/Caixa.Arq")),
                  path(QStringLiteral("destino/pasta.Log")), Programa::Pervista),
        kAcesso);
}

// --- Calcula_Tamanho, ContaRegistros ---

TEST_F(Files, CalculaTamanhoIsTheByteCountOrZero)
{
    // 1025 is one more than 1024, so a size rounded to kilobytes or counted in blocks would not
    // match. A missing file and a folder both give 0, so 0 alone does not prove that a file is
    // empty.
    write(QStringLiteral("a.xml"), QByteArray(1025, 'a'));
    EXPECT_EQ(Calcula_Tamanho(path(QStringLiteral("a.xml"))), 1025);
    EXPECT_EQ(Calcula_Tamanho(path(QStringLiteral("A.XML"))), 1025);
    EXPECT_EQ(Calcula_Tamanho(path(QStringLiteral("falta.xml"))), 0);
    EXPECT_EQ(Calcula_Tamanho(m_dir.path()), 0);
}

TEST_F(Files, ContaRegistrosCountsLinesWithOrWithoutTheLastLineEnd)
{
    // A last line without a line end still counts, so "um\r\ndois" gives 2, and an empty line
    // counts as well, so "\r\n" gives 1. The byte E3 is not valid UTF-8 in that place; the count
    // must not depend on decoding the text.
    const struct
    {
        QByteArray bytes;
        int lines;
    } cases[] = {
        { "", 0 },
        { "um\r\ndois\r\n", 2 },
        { "um\r\ndois", 2 },
        { "um\r\n\r\ntres\r\n", 3 },
        { "\r\n", 1 },
        { "s\xE3o\r\nfim", 2 },
    };
    for (const auto &c : cases) {
        write(QStringLiteral("PDV.Cnf"), c.bytes);
        EXPECT_EQ(ContaRegistros(path(QStringLiteral("pdv.cnf"))), c.lines) << c.bytes.toStdString();
    }
    EXPECT_EQ(ContaRegistros(path(QStringLiteral("falta.Cnf"))), 0);
    EXPECT_EQ(ContaRegistros(m_dir.path()), 0);
}

// --- ProcessaPendentes ---

class Pendentes : public Files
{
protected:
    // Hides the base SetUp, so it calls it first: the paths need a valid temporary folder.
    void SetUp() override
    {
        Files::SetUp();
        m_previous = ClObjetoIni;
        ClObjetoIni = &m_ini;
        m_ini.Gravacao = path(QStringLiteral("Gravacao/"));
        ASSERT_TRUE(QDir().mkpath(m_ini.Gravacao));
    }

    // TearDown runs before the fixture is destroyed, so the global never points to a dead m_ini.
    void TearDown() override { ClObjetoIni = m_previous; }

    TObjetoIni m_ini;
    TObjetoIni *m_previous = nullptr;
};

TEST_F(Pendentes, ParksACopyAndReplacesAnOlderOne)
{
    const QString doc = path(
        QStringLiteral("Gravacao/Contingencia/35240112345678000190650010000012341000012345-001-nfe.xml"));
    // The first version has 26 characters and the second 7, so a tail of the older copy would show
    // in the final comparison.
    write(QStringLiteral("Gravacao/Contingencia/35240112345678000190650010000012341000012345-001-nfe.xml"),
        "primeira versao mais longa");
    ProcessaPendentes(doc);
    write(QStringLiteral("Gravacao/Contingencia/35240112345678000190650010000012341000012345-001-nfe.xml"),
        "segunda");
    ProcessaPendentes(doc);

    const QDir parked(path(QStringLiteral("Gravacao/Nao_Aprovados")));
    EXPECT_EQ(parked.entryList(QDir::Files),
        QStringList { QStringLiteral("35240112345678000190650010000012341000012345-001-nfe.xml") });
    EXPECT_EQ(read(QStringLiteral(
                  "Gravacao/Nao_Aprovados/35240112345678000190650010000012341000012345-001-nfe.xml")),
        "segunda");
    EXPECT_TRUE(QFileInfo::exists(doc)); // the caller decides about the source
}

TEST_F(Pendentes, AMissingDocumentParksNothing)
{
    ProcessaPendentes(path(QStringLiteral("Gravacao/Contingencia/falta.xml")));
    // The list is empty both when the folder was never made and when it holds no file, so either
    // behaviour is accepted.
    EXPECT_TRUE(QDir(path(QStringLiteral("Gravacao/Nao_Aprovados"))).entryList(QDir::Files).isEmpty());
}

TEST_F(Pendentes, NothingIsParkedWithoutAWriteFolder)
{
    write(QStringLiteral("doc.xml"), "abc");
    m_ini.Gravacao.clear();
    const QString previous = QDir::currentPath();
    // With Gravacao empty, "Nao_Aprovados" on its own would be a name relative to the current
    // folder. Moving there puts such a stray folder where the last check looks for it.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    ProcessaPendentes(path(QStringLiteral("doc.xml")));
    QDir::setCurrent(previous);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Nao_Aprovados"))));
}

// --- Dat_Car, Ping ---

TEST(DatCar, YearMonthDay)
{
    // Two digits each for year, month and day, with leading zeros: 2024-01-05 gives "240105" and
    // the year 2000 gives "00". An invalid date gives an empty text.
    EXPECT_EQ(Dat_Car(QDate(2024, 1, 5)), QStringLiteral("240105"));
    EXPECT_EQ(Dat_Car(QDate(1999, 12, 31)), QStringLiteral("991231"));
    EXPECT_EQ(Dat_Car(QDate(2000, 2, 29)), QStringLiteral("000229"));
    EXPECT_EQ(Dat_Car(QDate()), QString());
}

TEST(FuncGeraisPing, AnswersThroughThePingProgram)
{
    // /bin/true ends with status 0 whatever its arguments are, so a false answer from the calls
    // that follow must come from Ping itself: from the 0 as second argument, or from the address
    // with an option added to it. /bin/false then shows that a failing status also gives false.
    win::setPingProgram(QStringLiteral("/bin/true"));
    EXPECT_TRUE(Ping(QStringLiteral("127.0.0.1"), 6, 16));
    EXPECT_FALSE(Ping(QStringLiteral("127.0.0.1"), 0, 16));
    EXPECT_FALSE(Ping(QStringLiteral("127.0.0.1 -f"), 6, 16));
    win::setPingProgram(QStringLiteral("/bin/false"));
    EXPECT_FALSE(Ping(QStringLiteral("127.0.0.1"), 6, 16));
    win::setPingProgram({});
}

} // namespace
