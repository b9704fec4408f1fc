/*
 * Pins down how IniFile reads, edits and saves a configuration file that people also edit by hand.
 * Tests load bytes from disk, change values in memory with the Write methods and DeleteKey, then
 * compare the saved bytes. The rules under test are that lookups ignore case, that lines not
 * written to stay byte for byte in an ANSI file, and that a failed save leaves the disk alone.
 * modified() follows the state between load and save.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/rtl/IniFile.h"

using namespace rtl;
using namespace Qt::StringLiterals;

namespace {

// A configuration file as a technician leaves it: a comment, blanks around
// values, an empty value, a key no program knows, blank lines, an accent.
const QByteArray kFile = "; configura\xE7\xE3o da loja\r\n"
                         "[CONFIG]\r\n"
                         "VERSAOINI=01.00.001\r\n"
                         "  Token = a=b== \r\n"
                         "\r\n"
                         "[ServidorLocal]\r\n"
                         "Leitura =  C:\\Loja\\Ler\\  \r\n"
                         "; o caminho de grava\xE7\xE3o fica vazio\r\n"
                         "Gravacao=\r\n"
                         "Extra=mantido\r\n"
                         "\r\n"
                         "[NFCe]\r\n"
                         "TimeOut=3500\r\n"
                         "Tentativas=tr\xEAs\r\n"
                         "Ativo=1\r\n"
                         "Emit_Razao=Padaria S\xE3o Jo\xE3o\r\n";

// Gives each test its own copy of kFile on disk, with m_path as the exact spelling of its name.
class Ini : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(u"Config_Corvane.Ini"_s);
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Comparing the count catches a short write. The QFile closes at the end of SetUp, which
        // flushes the bytes before a test opens the file.
        ASSERT_EQ(f.write(kFile), kFile.size());
    }

    // Returns the raw bytes, so that encoding and line ends are compared too, which reading back
    // through IniFile would hide.
    QByteArray onDisk() const
    {
        QFile f(m_path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(Ini, ReadsWithoutRegardToCaseAndTrimsValues)
{
    const IniFile ini(m_path);
    EXPECT_TRUE(ini.loaded());
    struct Case
    {
        QString section;
        QString key;
        QString value;
    };
    // The default "padrao" appears nowhere in the file, so a result equal to it proves that
    // nothing was found, while the empty Gravacao must give "" instead.
    const Case cases[] = {
        { u"SERVIDORLOCAL"_s, u"LEITURA"_s, u"C:\\Loja\\Ler\\"_s },
        { u"servidorlocal"_s, u"leitura"_s, u"C:\\Loja\\Ler\\"_s },
        { u"ServidorLocal"_s, u"Gravacao"_s, u""_s }, // present and empty: ""
        { u"ServidorLocal"_s, u"Ausente"_s, u"padrao"_s }, // missing key: the default
        { u"NaoExiste"_s, u"Leitura"_s, u"padrao"_s }, // missing section: the default
        { u"CONFIG"_s, u"Leitura"_s, u"padrao"_s }, // a key of another section
        { u"nfce"_s, u"EMIT_RAZAO"_s, u"Padaria São João"_s },
        { u"CONFIG"_s, u"token"_s, u"a=b=="_s }, // the first "=" ends the key
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.section + u"/" + c.key).toStdString());
        EXPECT_EQ(ini.ReadString(c.section, c.key, u"padrao"_s), c.value);
    }
    EXPECT_EQ(ini.ReadInteger(u"NFCe"_s, u"TimeOut"_s, 0), 3500);
    // The value is "três", so the default 7 comes back and no error is raised.
    EXPECT_EQ(ini.ReadInteger(u"NFCe"_s, u"Tentativas"_s, 7), 7); // not a number
    EXPECT_EQ(ini.ReadInteger(u"NFCe"_s, u"Intervalo"_s, 2500), 2500);
    EXPECT_TRUE(ini.ReadBool(u"NFCe"_s, u"Ativo"_s, false));
    EXPECT_TRUE(ini.ReadBool(u"NFCe"_s, u"Ausente"_s, true));
    EXPECT_TRUE(ini.SectionExists(u"nfce"_s));
    EXPECT_FALSE(ini.SectionExists(u"EMAIL"_s));
    EXPECT_TRUE(ini.ValueExists(u"SERVIDORLOCAL"_s, u"gravacao"_s));
    // VERSAOINI does exist, but in [CONFIG]; a key is looked up in the section asked for and no
    // other.
    EXPECT_FALSE(ini.ValueExists(u"SERVIDORLOCAL"_s, u"VERSAOINI"_s));
    // Keys come in file order and in the file's own spelling, whatever the case of the request.
    // The comment line between them is skipped and the key without a value is included.
    EXPECT_EQ(ini.ReadSection(u"servidorlocal"_s), (QStringList { u"Leitura"_s, u"Gravacao"_s, u"Extra"_s }));
    EXPECT_TRUE(ini.ReadSection(u"EMAIL"_s).isEmpty());
    // Reads that fell back to a default have not added anything to be saved.
    EXPECT_FALSE(ini.modified());
}

TEST_F(Ini, WritesInPlaceKeepEverythingElse)
{
    IniFile ini(m_path);
    // The line keeps the key's spelling from the file, "Leitura", but loses the blanks around the
    // old value: it is saved as "Leitura=D:\Dados\".
    ini.WriteString(u"SERVIDORLOCAL"_s, u"leitura"_s, u"D:\\Dados\\"_s); // replaced where it stands
    // Goes after Extra and before the blank line that closes the section, so the gap between
    // sections stays where it was.
    ini.WriteString(u"servidorlocal"_s, u"Novo"_s, u"ação"_s); // end of its section
    ini.WriteInteger(u"NFCe"_s, u"TimeOut"_s, 5000);
    ini.WriteBool(u"NFCe"_s, u"Ativo"_s, false);
    ini.WriteString(u"EMAIL"_s, u"Email_SMTP"_s, u"smtp.loja"_s); // new section at the end
    // "email" finds the [EMAIL] section just created, so no second header is written.
    ini.WriteString(u"email"_s, u"Email_PORTA"_s, u""_s);
    ini.DeleteKey(u"config"_s, u"versaoini"_s);
    // Deleting a key that is not there changes nothing and needs no check by the caller.
    ini.DeleteKey(u"config"_s, u"absent"_s);
    EXPECT_TRUE(ini.modified());
    EXPECT_EQ(ini.ReadString(u"ServidorLocal"_s, u"Leitura"_s, {}), u"D:\\Dados\\"_s);
    EXPECT_EQ(ini.ReadString(u"EMAIL"_s, u"Email_PORTA"_s, u"x"_s), u""_s);

    QString error;
    ASSERT_TRUE(ini.save(&error)) << error.toStdString();
    EXPECT_FALSE(ini.modified());
    // Compared whole, so a change to an untouched line shows up: Token keeps its odd blanks, the
    // comments stay, and no blank line is put before the new [EMAIL]. Text is written in ANSI,
    // "ação" as a, E7, E3, o.
    EXPECT_EQ(onDisk(),
        QByteArray("; configura\xE7\xE3o da loja\r\n"
                   "[CONFIG]\r\n"
                   "  Token = a=b== \r\n"
                   "\r\n"
                   "[ServidorLocal]\r\n"
                   "Leitura=D:\\Dados\\\r\n"
                   "; o caminho de grava\xE7\xE3o fica vazio\r\n"
                   "Gravacao=\r\n"
                   "Extra=mantido\r\n"
                   "Novo=a\xE7\xE3o\r\n"
                   "\r\n"
                   "[NFCe]\r\n"
                   "TimeOut=5000\r\n"
                   "Tentativas=tr\xEAs\r\n"
                   "Ativo=0\r\n"
                   "Emit_Razao=Padaria S\xE3o Jo\xE3o\r\n"
                   "[EMAIL]\r\n"
                   "Email_SMTP=smtp.loja\r\n"
                   "Email_PORTA=\r\n"));
    // What was saved reads back.
    const IniFile again(m_path);
    EXPECT_EQ(again.ReadString(u"SERVIDORLOCAL"_s, u"NOVO"_s, {}), u"ação"_s);
    EXPECT_EQ(again.ReadInteger(u"NFCE"_s, u"TIMEOUT"_s, 0), 5000);
}

TEST_F(Ini, SaveIsWholeAndOwnerOnly)
{
    // Starts with a file that others can read, so the check below fails if save() merely carries
    // the old permissions over.
    ASSERT_TRUE(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    IniFile ini(m_path);
    ini.WriteString(u"SERVIDOR"_s, u"BancoSenha"_s, u"segredo"_s);
    ASSERT_TRUE(ini.save(nullptr, QFile::ReadOwner | QFile::WriteOwner));
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    // The mask picks the group and other bits; none of them may remain once the owner-only
    // permissions are given.
    EXPECT_EQ(QFileInfo(m_path).permissions() & others, QFile::Permissions());
    // The temporary file went by rename: the folder holds only the configuration file.
    EXPECT_EQ(
        QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"Config_Corvane.Ini"_s });
    // SERVIDOR is a new section, so it is added after the old text, which must still be there in
    // full.
    EXPECT_TRUE(onDisk().startsWith(kFile));
}

TEST_F(Ini, FileNameInAnotherCaseIsTheSameFile)
{
    IniFile ini(m_dir.filePath(u"CONFIG_CORVANE.INI"_s));
    EXPECT_TRUE(ini.loaded());
    // The object reports the name found on disk, not the one asked for. Saving under the asked
    // name would leave two files that differ in case.
    EXPECT_EQ(ini.fileName(), m_path);
    ini.WriteString(u"NFCe"_s, u"CSC"_s, u"abc"_s);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1);
    // NFCe is the last section of kFile and has no blank line after it, so its new key ends the
    // file.
    EXPECT_TRUE(onDisk().endsWith("CSC=abc\r\n"));
}

// A text editor may save the file in UTF-8 with a byte-order mark first.
TEST(IniByteOrderMark, TheFirstSectionIsReadAndTheTextAfterTheMarkIsUtf8)
{
    // The mark does not settle the encoding. In the second case E3 is followed by "o", which is
    // not valid UTF-8, so the text has to be read as ANSI to give the same name.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString razao; // EMITENTE/Emit_Razao as read
    } cases[] = {
        { "UTF-8 text",
            "\xEF\xBB\xBF[SERVIDORLOCAL]\r\nLeitura=C:\\Loja\\\r\n[EMITENTE]\r\nEmit_Razao=Padaria "
            "S\xC3\xA3o Jo\xC3\xA3o\r\n",
            u"Padaria São João"_s },
        { "ANSI text after the mark",
            "\xEF\xBB\xBF[SERVIDORLOCAL]\r\nLeitura=C:\\Loja\\\r\n[EMITENTE]\r\nEmit_Razao=Padaria S\xE3o "
            "Jo\xE3o\r\n",
            u"Padaria São João"_s },
        { "blanks before the header",
            "\xEF\xBB\xBF  [SERVIDORLOCAL]\nLeitura = C:\\Loja\\ \n[EMITENTE]\nEmit_Razao=x\n", u"x"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(u"Config_Corvane.Ini"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        // Closed here so that the bytes are on disk before IniFile reads them, and so that the
        // same object can be opened again after the save.
        f.close();
        IniFile ini(path);
        // If the mark were taken as part of the first line, "[SERVIDORLOCAL]" would not be seen as
        // a header and "perdida" would come back.
        EXPECT_EQ(ini.ReadString(u"SERVIDORLOCAL"_s, u"Leitura"_s, u"perdida"_s), u"C:\\Loja\\"_s);
        EXPECT_EQ(ini.ReadString(u"EMITENTE"_s, u"Emit_Razao"_s, {}), c.razao);
        EXPECT_EQ(ini.ReadSection(u"SERVIDORLOCAL"_s), QStringList { u"Leitura"_s });

        // Saved back as the programs write it: ANSI, no mark, the section in place.
        ini.WriteString(u"SERVIDORLOCAL"_s, u"Gravacao"_s, u"D:\\"_s);
        ASSERT_TRUE(ini.save());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        EXPECT_FALSE(saved.startsWith("\xEF")) << saved.toStdString();
        // The third file has bare LF ends, so this also shows that saving writes CR LF throughout.
        EXPECT_TRUE(saved.contains("[SERVIDORLOCAL]\r\n")) << saved.toStdString();
        EXPECT_TRUE(saved.contains("Gravacao=D:\\\r\n[EMITENTE]")) << saved.toStdString();
        EXPECT_EQ(IniFile(path).ReadString(u"EMITENTE"_s, u"Emit_Razao"_s, {}), c.razao);
    }
}

// A line break inside a value would make the rest of it a line of its own: a
// key of its own ("x\nCSC=..."), or a section.
TEST_F(Ini, AValueWithALineBreakIsRefusedAndNothingIsWritten)
{
    // CR LF, LF alone, CR alone, a value that is nothing but a break, and one that would slip in a
    // whole section with its own key.
    const QString values[] = { u"a\r\nb"_s, u"a\nb"_s, u"a\rb"_s, u"\n"_s, u"x\r\n[NFCe]\r\nCSC=trocado"_s };
    for (const QString &value : values) {
        // Shown in hex because the breaks themselves would not be visible in the trace.
        SCOPED_TRACE(QByteArray(value.toUtf8()).toHex().toStdString());
        IniFile ini(m_path);
        EXPECT_TRUE(ini.WriteString(u"NFCe"_s, u"TimeOut"_s, u"4000"_s));
        EXPECT_FALSE(ini.WriteString(u"SERVIDOR"_s, u"BancoSenha"_s, value));
        // A good write after the refused one is accepted but does not clear the refusal: save()
        // still fails, and neither good value reaches the file.
        EXPECT_TRUE(ini.WriteString(u"NFCe"_s, u"Tentativas"_s, u"5"_s));
        EXPECT_FALSE(ini.ValueExists(u"SERVIDOR"_s, u"BancoSenha"_s));
        QString error;
        EXPECT_FALSE(ini.save(&error));
        // The message names the file, the section and the key but not the value, which here
        // belongs to a password key.
        EXPECT_EQ(
            error, m_path + u": o valor de [SERVIDOR]BancoSenha tem quebra de linha; nada foi gravado"_s);
        EXPECT_EQ(onDisk(), kFile);
    }
}

TEST(IniMissing, MissingFileGivesDefaultsAndIsCreatedOnSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Config_Corvane.Ini"_s);
    IniFile ini(path);
    EXPECT_FALSE(ini.loaded());
    // A missing file acts like an empty one: each read gives its default.
    EXPECT_EQ(ini.ReadString(u"SERVIDOR"_s, u"BancoPorta"_s, u"5432"_s), u"5432"_s);
    EXPECT_FALSE(QFile::exists(path)); // reading creates nothing

    ini.WriteString(u"CONFIG"_s, u"VERSAOINI"_s, u"01.00.001"_s);
    ini.WriteString(u"SERVIDORLOCAL"_s, u"Leitura"_s, u"X"_s);
    ASSERT_TRUE(ini.save());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Sections appear in the order they were first written, with no blank line between them.
    EXPECT_EQ(f.readAll(), QByteArray("[CONFIG]\r\nVERSAOINI=01.00.001\r\n[SERVIDORLOCAL]\r\nLeitura=X\r\n"));
}

TEST(IniMissing, SaveIntoAMissingFolderFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "gone" is never created, and save() does not make it.
    IniFile ini(dir.filePath(u"gone/Config_Corvane.Ini"_s));
    ini.WriteString(u"A"_s, u"b"_s, u"c"_s);
    QString error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_FALSE(error.isEmpty());
    // The change still counts as unsaved, so the caller can tell that it has not reached the disk.
    EXPECT_TRUE(ini.modified());
}

} // namespace
