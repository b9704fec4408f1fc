/*
 * Covers reading, appending and replacing ANSI text files line by line. Reading is checked through
 * TextLineReader and readTextLines(), which must split a file the same way, whichever of CR LF, LF
 * or CR ends a line. Writing produces CR LF and must be all or nothing: when the text does not
 * fit, the file is left as it was. Tests compare raw bytes on disk, so encoding and line ends
 * count.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/rtl/TextFile.h"
#include "testing/limites/LimiteTamanhoArquivo.h"

using namespace rtl;
using namespace Qt::StringLiterals;

namespace {

// Gives each test an empty temporary folder and helpers that go around the code under test, so
// files are prepared and inspected with plain QFile.
class TextFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The QFile is closed by the time the caller gets the path, so the bytes can be read at once.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path(name);
    }

    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // readLine() returns false both at the end and on an error, so a loop like this must look at
    // error() afterwards to tell a complete read from a broken one.
    static QStringList readByReader(const QString &file)
    {
        TextLineReader reader;
        EXPECT_TRUE(reader.open(file)) << reader.error().toStdString();
        QStringList lines;
        QString line;
        while (reader.readLine(line))
            lines.append(line);
        EXPECT_TRUE(reader.atEnd());
        EXPECT_TRUE(reader.error().isEmpty());
        return lines;
    }

    QTemporaryDir m_dir;
};

TEST_F(TextFiles, LineEndsAndLastLineWithoutEnd)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList lines;
    };
    // A line end closes a line and does not open another: "a\r\nb\r\n" is two lines, an empty file
    // none, a lone "\r\n" one empty line. In "a\r\r\nb" the first CR ends "a" and the CR LF ends
    // an empty line. Byte 80 is the euro sign in the Windows ANSI page.
    const Case cases[] = {
        { "crlf", "a\r\nb\r\n", { u"a"_s, u"b"_s } },
        { "lf", "a\nb\n", { u"a"_s, u"b"_s } },
        { "lone cr", "a\rb\r", { u"a"_s, u"b"_s } },
        { "mixed", "a\r\nb\nc\rd", { u"a"_s, u"b"_s, u"c"_s, u"d"_s } },
        { "last line without end", "a\r\nlast", { u"a"_s, u"last"_s } },
        { "empty file", "", {} },
        { "only a line end", "\r\n", { u""_s } },
        { "empty lines", "\r\n\r\nx\r\n\r\n", { u""_s, u""_s, u"x"_s, u""_s } },
        { "cr cr lf is an empty line between", "a\r\r\nb", { u"a"_s, u""_s, u"b"_s } },
        { "lf cr is two ends", "a\n\rb", { u"a"_s, u""_s, u"b"_s } },
        { "accents", "Jo\xE3o \x80 5,00\r\n", { u"João € 5,00"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(readByReader(file), c.lines);
        const TextReadResult r = readTextLines(file);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.lines, c.lines);
    }
}

// The reader works in large blocks: lines, and a CR LF, that straddle a block
// boundary must come out whole.
TEST_F(TextFiles, LinesAcrossBlockBoundaries)
{
    const qsizetype block = 1 << 20;
    // With blocks of 1 << 20 bytes, the first length puts CR as the last byte of one block and LF
    // as the first of the next. The second puts CR first in the new block, and the third lets the
    // text itself run over by one byte.
    for (const qsizetype crAt : { block - 1, block, block + 1 }) {
        SCOPED_TRACE(crAt);
        QByteArray bytes(crAt, 'x');
        bytes += "\r\nnext\r\n";
        bytes += QByteArray(3 * block, '\xE9'); // a line longer than a block, without an end
        const QString file = write(u"big"_s, bytes);
        const QStringList lines = readByReader(file);
        // Four lines here would mean that a split CR LF was counted as two ends. Fatal, because
        // the checks below index the list.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0].size(), crAt);
        EXPECT_EQ(lines[1], u"next"_s);
        EXPECT_EQ(lines[2], QString(3 * block, u'é'));
    }
}

// The reader looks for a line end in growing windows: a line of any length,
// ended by any of the three ends, next to a line with another end, comes out
// whole wherever its end falls against a window.
TEST_F(TextFiles, EveryLineEndAtEveryLengthNextToAnother)
{
    // 255 to 257 and 767 to 769 lie around 256 and 768 (256 + 512); the last two are far longer.
    // No length is 0, since an empty line between a CR and an LF would join them into one end and
    // upset the expected list.
    const qsizetype lengths[] = { 1, 255, 256, 257, 767, 768, 769, 5000, 70000 };
    const char *const ends[] = { "\r", "\n", "\r\n" };
    for (const char *first : ends) {
        for (const char *second : ends) {
            SCOPED_TRACE(QByteArray(first).toHex().toStdString() + " then "
                + QByteArray(second).toHex().toStdString());
            QByteArray bytes;
            QStringList expected;
            for (const qsizetype n : lengths) {
                // Each pass adds two lines of n characters with different letters, so lines that
                // were joined or swapped cannot compare equal.
                bytes += QByteArray(n, 'a') + first + QByteArray(n, 'b') + second;
                expected << QString(n, u'a') << QString(n, u'b');
            }
            EXPECT_EQ(readByReader(write(u"ends"_s, bytes)), expected);
        }
    }
}

// The undecoded lines: the same split, each byte of the file as it stands.
TEST_F(TextFiles, LineBytesAreTheFileBytesWithoutLineEnds)
{
    const QString file = write(u"bytes"_s, "Jo\xE3o \x80\r\n\r\nb\nc\rlast");
    TextLineReader reader;
    ASSERT_TRUE(reader.open(file));
    QList<QByteArray> lines;
    QByteArrayView line;
    while (reader.readLineBytes(line))
        lines.append(line.toByteArray());
    // E3 and 80 come out undecoded, and the empty line is kept.
    EXPECT_EQ(lines, (QList<QByteArray> { "Jo\xE3o \x80", "", "b", "c", "last" }));
    EXPECT_TRUE(reader.error().isEmpty());
}

TEST_F(TextFiles, MissingFileIsAnError)
{
    const TextReadResult r = readTextLines(path(u"absent.txt"_s));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(r.lines.isEmpty());

    TextLineReader reader;
    EXPECT_FALSE(reader.open(path(u"absent.txt"_s)));
    EXPECT_FALSE(reader.error().isEmpty());
    QString line;
    // A reader that failed to open can still be asked for a line; it answers false, so the usual
    // loop simply does not run.
    EXPECT_FALSE(reader.readLine(line));
}

TEST_F(TextFiles, NameIsResolvedWithoutRegardToCase)
{
    write(u"FIN.Cnf"_s, "x\r\n");
    // Written as FIN.Cnf and asked for as Fin.Cnf: the reading function resolves the name itself.
    const TextReadResult r = readTextLines(path(u"Fin.Cnf"_s));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.lines, QStringList { u"x"_s });
}

TEST_F(TextFiles, AppendCreatesTheFileAndAddsCrLf)
{
    const QString file = path(u"Log.Log"_s);
    EXPECT_TRUE(appendTextLine(file, u"primeira ação"_s));
    EXPECT_TRUE(appendTextLine(file, u""_s));
    EXPECT_TRUE(appendTextLine(file, u"€"_s));
    // The empty text adds a bare CR LF, and the euro sign takes one byte, 80.
    EXPECT_EQ(contents(file), QByteArray("primeira a\xE7\xE3o\r\n\r\n\x80\r\n"));

    // An existing file in another case gets the line, no second file appears.
    EXPECT_TRUE(appendTextLine(path(u"LOG.LOG"_s), u"x"_s));
    // A count of one shows that LOG.LOG went into Log.Log instead of starting a file beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(contents(file).endsWith("\r\nx\r\n"));

    QString error;
    // Appending creates a missing file but not the folders on the way to it.
    EXPECT_FALSE(appendTextLine(path(u"no/such/folder/x.log"_s), u"x"_s, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TextFiles, AnAppendThatDoesNotFitLeavesNoPieceOfTheLine)
{
    // As on a full disk: the file may not grow past 100 bytes.
    const QString file = write(u"log.txt"_s, "old\r\n");
    const QString novo = path(u"new.txt"_s);
    QString error;
    {
        // The limit is tied to the life of this object, so the block ends it before the checks
        // below. ativo() is asserted first, because without a limit in force both appends would
        // succeed.
        LimiteTamanhoArquivo limite(100);
        ASSERT_TRUE(limite.ativo());
        // 5 bytes are there and the line needs 202 with its CR LF, so the write can start but not
        // finish; what got in has to be cut off again.
        EXPECT_FALSE(appendTextLine(file, QString(200, u'a'), &error));
        EXPECT_FALSE(appendTextLine(novo, QString(200, u'a')));
    }
    EXPECT_FALSE(error.isEmpty());
    // The old length is back, with no run of "a" after it.
    EXPECT_EQ(contents(file), QByteArray("old\r\n"));
    EXPECT_FALSE(QFile::exists(novo)) << "a file the append made goes again";
}

TEST_F(TextFiles, WriteReplacesTheWholeFile)
{
    const QString file = write(u"out.txt"_s, "old content that is longer\r\n");
    EXPECT_TRUE(writeTextLines(file, { u"ação"_s, u""_s, u"fim"_s }));
    EXPECT_EQ(contents(file), QByteArray("a\xE7\xE3o\r\n\r\nfim\r\n"));
    // An empty list gives an empty file and not one empty line.
    EXPECT_TRUE(writeTextLines(file, {}));
    EXPECT_EQ(contents(file), QByteArray());
    // No temporary file is left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(TextFiles, AWriteThatDoesNotFitKeepsTheOldFile)
{
    // As on a full disk: the new text stops at 100 bytes.
    const QString file = write(u"out.txt"_s, "old\r\n");
    QString error;
    {
        LimiteTamanhoArquivo limite(100);
        ASSERT_TRUE(limite.ativo());
        // Each line takes 62 bytes with its CR LF, so the first fits and the second passes 100.
        // The failure comes in the middle of the text, when part of it has already been accepted.
        EXPECT_FALSE(writeTextLines(file, { QString(60, u'a'), QString(60, u'b') }, &error));
    }
    EXPECT_FALSE(error.isEmpty());
    // The old text survives because the new one replaces it only after being written in full; the
    // unfinished copy must be gone too, hence the count that includes hidden files.
    EXPECT_EQ(contents(file), QByteArray("old\r\n"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(TextFiles, WriteSetsThePermissionsGiven)
{
    const QString file = path(u"secret.ini"_s);
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(writeTextLines(file, { u"a"_s }, nullptr, owner));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    EXPECT_EQ(QFileInfo(file).permissions() & others, QFile::Permissions());
    // Without this line, a file stripped of all permissions would pass the check above.
    EXPECT_TRUE(QFileInfo(file).permissions() & QFile::ReadOwner);
    // A later write without permissions keeps those of the file it replaces.
    ASSERT_TRUE(writeTextLines(file, { u"b"_s }));
    // Replacing a file could give it default permissions and open a private one to others, so the
    // old ones have to be carried over.
    EXPECT_EQ(QFileInfo(file).permissions() & others, QFile::Permissions());
}

TEST_F(TextFiles, WriteIntoAMissingFolderFails)
{
    QString error;
    // The failure is reported by the result and the text; the missing folders are not created.
    EXPECT_FALSE(writeTextLines(path(u"no/such/x.txt"_s), { u"a"_s }, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
