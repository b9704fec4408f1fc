/*
 * Checks file access that ignores letter case on a file system that respects it. Each fixture test
 * gets a temporary folder with a few names in mixed case, asks for them in other spellings and
 * compares the result with the real ones. The last test covers plain path text and the program
 * folder, a process-wide value that it sets and then puts back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/rtl/FileNames.h"

using namespace rtl;
using namespace Qt::StringLiterals;

namespace {

// Builds a fresh tree for each test: FIN.Cnf, Day/XML and one log inside Day. m_root ends in a
// slash, so names are simply appended to it.
class FileNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + u'/';
        ASSERT_TRUE(QDir().mkpath(m_root + u"Day/XML"_s));
        touch(u"FIN.Cnf"_s);
        touch(u"Day/Cupons_240105_001.Log"_s);
    }

    void touch(const QString &relative)
    {
        QFile f(m_root + relative);
        // A failed ASSERT here leaves touch() and not the test that called it; the test would go
        // on without the file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
    QString m_root;
};

TEST_F(FileNames, ResolvePathFindsTheRealSpelling)
{
    struct Case
    {
        QString asked;
        QString found;
    };
    // Each part of the path is matched by itself: "DAY/xml/" becomes "Day/XML/", with the final
    // slash kept.
    const Case cases[] = {
        { u"FIN.Cnf"_s, u"FIN.Cnf"_s },
        { u"Fin.Cnf"_s, u"FIN.Cnf"_s },
        { u"fin.cnf"_s, u"FIN.Cnf"_s },
        { u"day/CUPONS_240105_001.LOG"_s, u"Day/Cupons_240105_001.Log"_s },
        { u"DAY/xml"_s, u"Day/XML"_s },
        { u"DAY/xml/"_s, u"Day/XML/"_s },
        // Absent: the name as asked, inside the folder's real spelling.
        { u"Pdv.Cnf"_s, u"Pdv.Cnf"_s },
        { u"DAY/New.Log"_s, u"Day/New.Log"_s },
        { u"nope/x.txt"_s, u"nope/x.txt"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        EXPECT_EQ(resolvePath(m_root + c.asked), m_root + c.found);
    }
    EXPECT_EQ(resolvePath(QString()), QString());
}

// The exact spelling wins over a listing: where two names differ only in case,
// each is found as itself.
TEST_F(FileNames, ExactSpellingIsTriedFirst)
{
    touch(u"Day/NOTA.xml"_s);
    // Needs a file system that tells case apart; elsewhere both calls would open one file and the
    // deletion below would remove it.
    touch(u"Day/nota.xml"_s);
    EXPECT_EQ(resolvePath(m_root + u"Day/NOTA.xml"_s), m_root + u"Day/NOTA.xml"_s);
    EXPECT_EQ(resolvePath(m_root + u"Day/nota.xml"_s), m_root + u"Day/nota.xml"_s);
    EXPECT_TRUE(deleteFile(m_root + u"Day/nota.xml"_s));
    EXPECT_TRUE(QFile::exists(m_root + u"Day/NOTA.xml"_s));
}

TEST_F(FileNames, ResolveNameJoinsFolderAndName)
{
    EXPECT_EQ(resolveName(m_root, u"fin.CNF"_s), m_root + u"FIN.Cnf"_s);
    // m_dir.path() has no final slash, so the join has to add one; with m_root it must not double
    // it.
    EXPECT_EQ(resolveName(m_dir.path(), u"fin.CNF"_s), m_root + u"FIN.Cnf"_s);
    EXPECT_EQ(resolveName(m_dir.path(), u"OpeSup.Cnf"_s), m_root + u"OpeSup.Cnf"_s);
}

TEST_F(FileNames, ExistsAndDeleteIgnoreCase)
{
    EXPECT_TRUE(fileExists(m_root + u"fin.cnf"_s));
    EXPECT_FALSE(fileExists(m_root + u"day"_s)); // a folder is not a file
    EXPECT_TRUE(directoryExists(m_root + u"DAY/Xml"_s));
    EXPECT_FALSE(directoryExists(m_root + u"fin.cnf"_s));
    EXPECT_FALSE(fileExists(m_root + u"absent"_s));

    // A folder is refused, even though the name matches one.
    EXPECT_FALSE(deleteFile(m_root + u"DAY"_s));
    EXPECT_TRUE(deleteFile(m_root + u"Fin.Cnf"_s));
    EXPECT_FALSE(QFile::exists(m_root + u"FIN.Cnf"_s));
    // The file is already gone, and deleting nothing reports false.
    EXPECT_FALSE(deleteFile(m_root + u"Fin.Cnf"_s));
}

TEST_F(FileNames, FileNamesInAFolder)
{
    touch(u".oculto"_s);
    touch(u"Nota \u00c7\u00e3o.XML"_s);
    ASSERT_TRUE(QFile::link(m_root + u"FIN.Cnf"_s, m_root + u"ligado.Cnf"_s));
    ASSERT_TRUE(QFile::link(m_root + u"Day"_s, m_root + u"pasta-ligada"_s));
    // The target "nada" does not exist, which makes this link a broken one.
    ASSERT_TRUE(QFile::link(m_root + u"nada"_s, m_root + u"quebrado"_s));
    QStringList names = fileNamesIn(m_root);
    // Sorted so that the check does not depend on the order of the listing. The sort goes by
    // character code, so "ligado.Cnf" comes after the capitals.
    names.sort();
    EXPECT_EQ(
        names, (QStringList { u".oculto"_s, u"FIN.Cnf"_s, u"Nota \u00c7\u00e3o.XML"_s, u"ligado.Cnf"_s }))
        << "files and links to files; no folder, link to one or broken link";
    EXPECT_TRUE(fileNamesIn(m_root + u"ausente"_s).isEmpty());
}

TEST(FolderValues, SeparatorsAndTheProgramFolder)
{
    EXPECT_EQ(withSeparator(u"C:\\Loja\\Dados"_s), u"C:/Loja/Dados/"_s);
    EXPECT_EQ(withSeparator(u"/srv/loja/"_s), u"/srv/loja/"_s);
    // A final backslash counts as a separator: it is turned into a slash and no second one is
    // added.
    EXPECT_EQ(withSeparator(u"/srv/loja\\"_s), u"/srv/loja/"_s);
    EXPECT_EQ(withSeparator(QString()), QString());
    EXPECT_EQ(toSlashes(u"a\\b\\c"_s), u"a/b/c"_s);

    const QString executable = QCoreApplication::applicationDirPath() + u'/';
    EXPECT_EQ(programFolder(), executable);
    setProgramFolder(u"/tmp/loja"_s);
    EXPECT_EQ(programFolder(), u"/tmp/loja/"_s);
    // An empty folder brings back the default, the folder of the executable; without this the
    // value would leak into other tests.
    setProgramFolder(QString());
    EXPECT_EQ(programFolder(), executable);
}

} // namespace
