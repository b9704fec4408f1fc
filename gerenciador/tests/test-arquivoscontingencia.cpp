/*
 * Exercises the rules that decide what becomes of a contingency document: reading its day, moving
 * it, and settling it against versions of the same note already in the day folder. Each test
 * builds real files under the fixture's temporary store, calls one routine, then compares both its
 * answer and the names left on disk, because a right answer with a wrong deletion would lose a
 * document. The two keys of one note share their first 34 characters, and that prefix is how a
 * note and its twin are found together. TPastaArquivos, the folder index handed to the decision,
 * is tested last by itself.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "gerenciador/ArquivosContingencia.h"
#include "gerenciador/tests/LojaTeste.h"

using namespace Qt::Literals::StringLiterals;
using namespace Contingencia;

namespace {

// One note issued in contingency (9) and its twin issued normally (1).
const QString kChave9 = u"35260111222333000181650010000001239123456782"_s;
// The twin differs from kChave9 at character 35, 9 against 1, and in the closing check digit, 2
// against 7. The 34 characters before that end in the note number 000000123, so left(34) covers
// both keys.
const QString kChave1 = u"35260111222333000181650010000001231123456787"_s;
// Its number ends in 124 instead of 123, a difference at character 34. That is the last one inside
// the shared prefix, so a comparison even one character shorter would take this note for a version
// of the other.
const QString kOutraNota = u"35260111222333000181650010000001249123456780"_s;
// A stem is the 44-character key plus "_001-", the terminal. What follows it, such as CT.XML or
// OK.Xml, tells the state of the file.
const QString kStem9 = kChave9 + u"_001-"_s;
const QString kStem1 = kChave1 + u"_001-"_s;

class ArquivosContingencia : public LojaTeste
{
protected:
    // A constant day, not the fixture's clock, so the folder name does not depend on when the
    // tests run.
    QString dia() const { return pastaDia(u"260115"_s); }
    QString doc(const QString &nome = kStem9 + u"CT.XML"_s) const { return contingencia() + nome; }
    // Builds a new folder index on every call, so files written or removed directly by a test
    // beforehand are seen. tamanho must be the byte size of the document in the contingency
    // folder: 9 for "documento", 12 for "documento ok".
    QString decide(const QString &tipo, const QString &nome, qint64 tamanho)
    {
        TPastaArquivos pasta(dia());
        return TestaDestinoN(pasta, kChave9.left(34), contingencia() + nome, tipo, nome, tamanho);
    }
};

} // namespace

TEST_F(ArquivosContingencia, DayOfADocument)
{
    // The day is the last two digits of the year, then month and day: 2026-01-15 gives 260115. In
    // "20 6-01-15" the year part would be a space and a 6, which has the right length but is not
    // two digits.
    const struct
    {
        const char *texto;
        const char *dia;
    } casos[] = {
        { "<ide><dhEmi>2026-01-15T10:00:00-03:00</dhEmi></ide>", "260115" },
        { "<dhEmi>2026-01-\r\n15T10:00:00-03:00</dhEmi>", "260115" }, // lines are joined
        { "<dhEmi>2026-01-15T1</dhEmi><dhEmi>2025-12-31</dhEmi>", "260115" }, // the first one
        { "<dhSaiEnt>2026-01-15</dhSaiEnt>", "ERR" },
        { "<dhEmi>2026-1</dhEmi>", "ERR" },
        // What comes out becomes a folder name: only six digits do.
        { "<dhEmi>..-..-../x</dhEmi>", "ERR" },
        { "<dhEmi>2026-0a-15</dhEmi>", "ERR" },
        { "<dhEmi>20 6-01-15</dhEmi>", "ERR" },
    };
    for (const auto &c : casos) {
        grava(doc(), c.texto);
        EXPECT_EQ(Retorna_Data(doc()), QString::fromLatin1(c.dia)) << c.texto;
    }
    EXPECT_EQ(Retorna_Data(contingencia() + u"ausente.xml"_s), u"ERR"_s);
    // The link opens, but reading /proc/self/mem from its start fails, which gives a read error
    // that does not depend on file permissions and so also works when the tests run as root.
    ASSERT_TRUE(QFile::link(u"/proc/self/mem"_s, contingencia() + u"ilegivel.xml"_s));
    EXPECT_EQ(Retorna_Data(contingencia() + u"ilegivel.xml"_s), u"ERR"_s);
    // The name is matched without regard to case.
    grava(doc(), "<dhEmi>2026-01-15</dhEmi>");
    // toLower() changes the whole path, so the folder Contingencia/ has to be found in another
    // case as well as the file.
    EXPECT_EQ(Retorna_Data(doc().toLower()), u"260115"_s);
}

TEST_F(ArquivosContingencia, VerifiedMove)
{
    grava(doc(), "documento");
    QDir().mkpath(dia());
    grava(dia() + kStem9 + u"CT.XML"_s, "versao antiga");
    // An older file at the destination is replaced, and the origin goes only with the new content
    // in place. A plain move answers "OK"; the move onto itself below answers "OK!", so callers
    // can tell them apart.
    EXPECT_EQ(Transmite_Arquivos(doc(), dia() + kStem9 + u"CT.XML"_s, dia()), u"OK"_s);
    EXPECT_FALSE(QFile::exists(doc()));
    EXPECT_EQ(le(dia() + kStem9 + u"CT.XML"_s), "documento");

    // Onto itself, under another spelling: nothing happens, nothing is lost.
    EXPECT_EQ(
        Transmite_Arquivos(dia() + kStem9 + u"CT.XML"_s, dia() + kStem9 + u"ct.xml"_s, dia()), u"OK!"_s);
    EXPECT_EQ(le(dia() + kStem9 + u"CT.XML"_s), "documento");

    // A folder that is not there fails the move: the document stays where it was.
    grava(doc(), "outro");
    const QString r = Transmite_Arquivos(doc(), raiz() + u"naoexiste/x.xml"_s, raiz() + u"naoexiste"_s);
    EXPECT_TRUE(r.startsWith(u"ERR"_s)) << qPrintable(r);
    EXPECT_EQ(le(doc()), "outro");

    // A copy that fails leaves the origin and the old destination.
    ASSERT_TRUE(QFile::link(u"/proc/self/mem"_s, contingencia() + u"ilegivel.xml"_s));
    EXPECT_TRUE(Transmite_Arquivos(contingencia() + u"ilegivel.xml"_s, dia() + kStem9 + u"CT.XML"_s, dia())
                    .startsWith(u"ERR"_s));
    // isSymLink() looks at the link itself; exists() would follow it to its target and could not
    // show that the origin was left alone.
    EXPECT_TRUE(QFileInfo(contingencia() + u"ilegivel.xml"_s).isSymLink());
    EXPECT_EQ(le(dia() + kStem9 + u"CT.XML"_s), "documento");
}

TEST_F(ArquivosContingencia, TwinKeyTidying)
{
    QDir().mkpath(dia());
    const QString nome = kStem9 + u"CT.XML"_s;
    struct Caso
    {
        const char *descricao;
        QStringList antes;
        QString resultado;
        QStringList depois;
    };
    // SIM or NAO tells whether an authorised version of either key exists, not whether something
    // was deleted: in "nothing authorised" the twin's CT copy is removed and the answer is still
    // NAO.
    const Caso casos[] = {
        { "own contingency copy goes, twin authorised", { kStem9 + u"CT.XML"_s, kStem1 + u"OK.Xml"_s },
            u"SIM"_s, { kStem1 + u"OK.Xml"_s } },
        { "twin's contingency copy goes too", { kStem9 + u"OK.Xml"_s, kStem1 + u"CT.Xml"_s }, u"SIM"_s,
            { kStem9 + u"OK.Xml"_s } },
        { "nothing authorised", { kStem1 + u"CT.Xml"_s }, u"NAO"_s, {} },
        { "another note is not touched", { kOutraNota + u"_001-CT.Xml"_s }, u"NAO"_s,
            { kOutraNota + u"_001-CT.Xml"_s } },
        { "another terminal's copy is another file", { kChave9 + u"_002-CT.Xml"_s }, u"NAO"_s,
            { kChave9 + u"_002-CT.Xml"_s } },
    };
    for (const Caso &c : casos) {
        // Starts each case from an empty folder, since leftovers such as an OK file would turn a
        // later NAO into SIM.
        QDir(dia()).removeRecursively();
        QDir().mkpath(dia());
        for (const QString &f : c.antes)
            grava(dia() + f, "x");
        EXPECT_EQ(MontaChaveNova(kChave9, dia(), nome), c.resultado) << c.descricao;
        QStringList esperado = c.depois;
        esperado.sort();
        EXPECT_EQ(nomes(dia()), esperado) << c.descricao;
    }
    // What is not a key names no file: nothing is looked up or deleted.
    grava(dia() + u"x_001-CT.Xml"_s, "x");
    EXPECT_EQ(MontaChaveNova(u"x"_s, dia(), u"x_001-CT.XML"_s), u"NAO"_s);
    EXPECT_TRUE(QFile::exists(dia() + u"x_001-CT.Xml"_s));
}

TEST_F(ArquivosContingencia, SupersededContingencyCopy)
{
    QDir().mkpath(dia());
    grava(dia() + kStem9 + u"CT.XML"_s, "ct");
    // With only the CT copy present this must delete nothing, as it is the sole version of the
    // note in the folder. The second call, after the OK file appears, may remove it.
    TestaDestinoOK(dia(), kStem9);
    EXPECT_TRUE(QFile::exists(dia() + kStem9 + u"CT.XML"_s)); // no authorised version yet
    grava(dia() + kStem9 + u"OK.Xml"_s, "ok");
    TestaDestinoOK(dia(), kStem9);
    EXPECT_EQ(nomes(dia()), QStringList { kStem9 + u"OK.Xml"_s });
}

TEST_F(ArquivosContingencia, ContingencyDocumentAgainstTheDayFolder)
{
    const QString nome = kStem9 + u"CT.XML"_s;
    struct Caso
    {
        const char *descricao;
        QList<std::pair<QString, QByteArray>> noDia;
        QString decisao;
        // Goes with the decision: FAZ leaves the document in the contingency folder to be sent,
        // NAO comes with its removal because the note is already authorised.
        bool documentoFica;
        QStringList depois;
    };
    // Between two authorised copies size decides: "com protocolo" has 13 bytes and "curta" 5, so
    // the twin's file stays. In the cancellation case "can" has 3 bytes against 18, so counting it
    // as a copy of the note would delete the cancellation.
    const Caso casos[] = {
        { "nothing filed: send it", {}, u"FAZ"_s, true, {} },
        { "an older contingency copy goes", { { kStem1 + u"CT.XML"_s, "velho" } }, u"FAZ"_s, true, {} },
        { "authorised already: not sent", { { kStem1 + u"OK.Xml"_s, "autorizada" } }, u"NAO"_s, false,
            { kStem1 + u"OK.Xml"_s } },
        { "the larger of two authorised copies stays",
            { { kStem9 + u"OK.Xml"_s, "curta" }, { kStem1 + u"OK.Xml"_s, "com protocolo" } }, u"NAO"_s, false,
            { kStem1 + u"OK.Xml"_s } },
        // An accepted cancellation holds "OK" too but is no copy of the note.
        { "an accepted cancellation stays",
            { { kStem9 + u"OK.Xml"_s, "autorizada e longa" }, { kStem9 + u"OK-CAN-OK.XML"_s, "can" } },
            u"NAO"_s, false, { kStem9 + u"OK-CAN-OK.XML"_s, kStem9 + u"OK.Xml"_s } },
        { "a pending cancellation is not a contingency copy", { { kStem9 + u"CT-CAN-CT.XML"_s, "can" } },
            u"FAZ"_s, true, { kStem9 + u"CT-CAN-CT.XML"_s } },
        { "another note is not a version", { { kOutraNota + u"_001-OK.Xml"_s, "outra" } }, u"FAZ"_s, true,
            { kOutraNota + u"_001-OK.Xml"_s } },
    };
    for (const Caso &c : casos) {
        // The folder is not created again here; grava makes it when a case has files. The first
        // case therefore runs without any day folder.
        QDir(dia()).removeRecursively();
        for (const auto &[f, bytes] : c.noDia)
            grava(dia() + f, bytes);
        grava(doc(nome), "documento");
        EXPECT_EQ(decide(u"CT"_s, nome, 9), c.decisao) << c.descricao;
        EXPECT_EQ(QFile::exists(doc(nome)), c.documentoFica) << c.descricao;
        QStringList esperado = c.depois;
        esperado.sort();
        EXPECT_EQ(nomes(dia()), esperado) << c.descricao;
    }
    // A day folder that does not exist yet holds nothing: it is not created for a look.
    QDir(dia()).removeRecursively();
    EXPECT_EQ(decide(u"CT"_s, nome, 9), u"FAZ"_s);
    EXPECT_FALSE(QFileInfo::exists(dia()));
}

TEST_F(ArquivosContingencia, CancellationIsToldByTheNameNotByTheFolders)
{
    // The store's share may well sit below a folder whose name holds "CAN".
    ini().Gravacao = raiz() + u"CANAIS/gravacao/"_s;
    // decide() is tied to the usual day folder, so this test calls TestaDestinoN itself. If the
    // full path were searched for "CAN", the old CT copy would pass for a cancellation and stay,
    // and the empty listing expected at the end would fail.
    const QString pasta = ini().Gravacao + u"260115/"_s;
    grava(pasta + kStem1 + u"CT.XML"_s, "velho");
    grava(contingencia() + kStem9 + u"CT.XML"_s, "documento");
    TPastaArquivos dia(pasta);
    EXPECT_EQ(TestaDestinoN(dia, kChave9.left(34), contingencia() + kStem9 + u"CT.XML"_s, u"CT"_s,
                  kStem9 + u"CT.XML"_s, 9),
        u"FAZ"_s);
    EXPECT_EQ(nomes(pasta), QStringList());
}

TEST_F(ArquivosContingencia, AuthorisedDocumentIsFiled)
{
    const QString nome = kStem9 + u"OK.XML"_s;
    struct Caso
    {
        const char *descricao;
        QList<std::pair<QString, QByteArray>> noDia;
        QString decisao;
        QStringList depois;
        QByteArray conteudoFinal; // of the first file left in the day folder
    };
    // ERR here does not mean a lost document: each case also expects it gone from the contingency
    // folder and a version of it in the day folder. In the last case the copies have 2 and 19
    // bytes and the document 12, so it replaces only the first.
    const Caso casos[] = {
        { "into a new day folder", {}, u"NAO"_s, { nome }, "documento ok" },
        // Once the document is filed the next entry's copy fails, which ends the look.
        { "its contingency copy goes", { { kStem9 + u"CT.XML"_s, "ct" } }, u"ERR"_s, { nome },
            "documento ok" },
        { "already filed: the document goes", { { kStem9 + u"OK.Xml"_s, "ja" } }, u"ERR"_s,
            { kStem9 + u"OK.Xml"_s }, "ja" },
        // Whichever the listing gives first, the smaller copy ends up replaced and nothing is lost.
        { "a smaller of two authorised copies is replaced",
            { { kStem9 + u"OK.Xml"_s, "ok" }, { kStem1 + u"OK.Xml"_s, "documento ok e mais" } }, u"ERR"_s,
            { kStem9 + u"OK.Xml"_s, kStem1 + u"OK.Xml"_s }, "documento ok" },
    };
    for (const Caso &c : casos) {
        QDir(dia()).removeRecursively();
        for (const auto &[f, bytes] : c.noDia)
            grava(dia() + f, bytes);
        grava(doc(nome), "documento ok");
        EXPECT_EQ(decide(u"OK"_s, nome, 12), c.decisao) << c.descricao;
        EXPECT_FALSE(QFile::exists(doc(nome))) << c.descricao;
        QStringList esperado = c.depois;
        esperado.sort();
        EXPECT_EQ(nomes(dia()), esperado) << c.descricao;
        // first() is the first name as the case lists it, because only the copy in esperado was
        // sorted. In the last case that is the file of the key with 9, although sorting puts the
        // twin first. caminho() turns the name into the spelling on disk.
        EXPECT_EQ(le(TPastaArquivos(dia()).caminho(c.depois.first())), c.conteudoFinal) << c.descricao;
    }
}

TEST_F(ArquivosContingencia, FolderIndexFindsNamesInAnyCase)
{
    QDir().mkpath(dia());
    grava(dia() + kStem9 + u"OK.XML"_s, "ok");
    TPastaArquivos pasta(dia());
    EXPECT_TRUE(pasta.tem(kStem9 + u"OK.Xml"_s));
    // A name that is found comes back as spelt on disk, so it can be opened on a case-sensitive
    // file system. One that is not found comes back as given, ready to be created.
    EXPECT_EQ(pasta.caminho(kStem9 + u"ok.xml"_s), dia() + kStem9 + u"OK.XML"_s);
    EXPECT_EQ(pasta.caminho(u"novo.xml"_s), dia() + u"novo.xml"_s);
    EXPECT_TRUE(pasta.apaga(kStem9 + u"Ok.Xml"_s));
    EXPECT_FALSE(pasta.tem(kStem9 + u"OK.XML"_s));
    EXPECT_FALSE(QFile::exists(dia() + kStem9 + u"OK.XML"_s));
    EXPECT_FALSE(pasta.apaga(kStem9 + u"OK.XML"_s));

    // Kept to one note's names, it still answers for any other name, from the folder itself.
    grava(dia() + kStem9 + u"CT.XML"_s, "ct");
    grava(dia() + kStem1 + u"OK.Xml"_s, "ok gemea");
    grava(dia() + kOutraNota + u"_001-OK.XML"_s, "outra");
    TPastaArquivos daNota(dia(), kChave9.left(34));
    EXPECT_EQ(daNota.comecandoCom(kChave9.left(34)).size(), 2); // the note and its twin
    EXPECT_TRUE(daNota.tem(kStem1 + u"ok.xml"_s));
    EXPECT_TRUE(daNota.tem(kOutraNota + u"_001-ok.xml"_s));
    EXPECT_EQ(daNota.caminho(kOutraNota + u"_001-ok.xml"_s), dia() + kOutraNota + u"_001-OK.XML"_s);
    EXPECT_TRUE(daNota.apaga(kOutraNota + u"_001-OK.Xml"_s));
    EXPECT_FALSE(QFile::exists(dia() + kOutraNota + u"_001-OK.XML"_s));
    daNota.registra(kOutraNota + u"_001-CT.Xml"_s); // not kept: asked of the folder
    EXPECT_FALSE(daNota.tem(kOutraNota + u"_001-CT.Xml"_s));

    // A missing folder counts as empty, not as a listing error, so callers can tell "nothing filed
    // yet" from "could not look". garante() creates it, and the same object then reports it as
    // existing.
    TPastaArquivos ausente(raiz() + u"naoexiste"_s);
    EXPECT_FALSE(ausente.existe());
    EXPECT_FALSE(ausente.erroListagem());
    ausente.garante();
    EXPECT_TRUE(ausente.existe());
    EXPECT_TRUE(QFileInfo(raiz() + u"naoexiste"_s).isDir());
}
