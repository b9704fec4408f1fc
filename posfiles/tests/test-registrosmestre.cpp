/*
 * Checks how fixed-width master records are rewritten in place and how tables are published to the
 * terminals, comparing whole files byte for byte and whole folder listings. Registros gives the
 * path of the table that Regrava_Item and Cancela_Item change; both must refuse a write that does
 * not fit its record exactly. Publicacao adds a fixed clock and recorded dialogs for
 * Grava_Solicitacao, which takes the terminal list from the write folder and leaves one dated
 * request per terminal in the read folder, with a copy of the table for operators and payment
 * types but not for permissions.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>

#include "platform/rtl/DateTime.h"
#include "posfiles/RegistrosMestre.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/dialogs/RecordingDialogs.h"

using namespace Qt::Literals::StringLiterals;
using namespace RegistrosMestre;

namespace {

// All three are 35 characters long, 37 bytes with CR LF, so record n starts at byte (n - 1) * 37:
// 0, 37 and 74. A sample of another length would turn the files built from them into irregular
// ones.
const QByteArray kDinheiro = "001Dinheiro            01TN00000001";
const QByteArray kCheque = "002Cheque              02NN00000002";
const QByteArray kVale = "010Vale Refeicao       11NN00000010";

// Every record gets its CR LF, the last one too; a case that needs an unfinished last line appends
// it by hand.
QByteArray linhas(const QList<QByteArray> &registros)
{
    QByteArray bytes;
    for (const QByteArray &r : registros)
        bytes += r + "\r\n";
    return bytes;
}

class Registros : public ServidorTemporario
{
protected:
    QString fin() const { return gravacao() + u"FIN.Cnf"_s; }
};

} // namespace

// --- Rewriting in place ---

TEST_F(Registros, RegravaItemChangesOnlyItsRecord)
{
    // Each new record has the 35 characters of the one it replaces. The accented one fits only
    // because é is the single byte E9 in the file; as UTF-8 it would take two and push the record
    // into its line end. A last line without CR LF must not gain one.
    struct Caso
    {
        const char *nome;
        QByteArray antes;
        int registro;
        QString novo;
        QByteArray depois;
    } casos[] = {
        { "first of two", linhas({ kDinheiro, kCheque }), 1, u"001Especie             01TN00000001"_s,
            linhas({ "001Especie             01TN00000001", kCheque }) },
        { "middle, accented", linhas({ kDinheiro, kCheque, kVale }), 2,
            u"002Crédito Loja        05NN00000000"_s,
            linhas({ kDinheiro,
                "002Cr\xE9"
                "dito Loja        05NN00000000",
                kVale }) },
        { "last without line end", linhas({ kDinheiro, kCheque }) + kVale, 3,
            u"010Vale Presente       12NN00000010"_s,
            linhas({ kDinheiro, kCheque }) + "010Vale Presente       12NN00000010" },
    };
    for (const Caso &c : casos) {
        grava(fin(), c.antes);
        EXPECT_EQ(Regrava_Item(fin(), c.novo, c.registro), u"OK"_s) << c.nome;
        EXPECT_EQ(le(fin()), c.depois) << c.nome;
    }
}

TEST_F(Registros, CancelaItemFlagsOnlyCharacterThirtyFive)
{
    grava(fin(), linhas({ kDinheiro, kCheque, "003Cartao              03NE00000003" }));
    // Found whatever the case of the name asked for.
    EXPECT_EQ(Cancela_Item(gravacao() + u"Fin.Cnf"_s, 3), u"OK"_s);
    // Character 35 is the last of the record, so the final digit of 00000003 gives way to the N
    // and the length stays the same.
    EXPECT_EQ(le(fin()), linhas({ kDinheiro, kCheque, "003Cartao              03NE0000000N" }));
    // A record between two others: its neighbours keep every byte.
    EXPECT_EQ(Cancela_Item(fin(), 2), u"OK"_s);
    // The flag of record 2 is byte 71 counted from 0, which is 37 + 34. The N set in record 3 by
    // the call before must survive.
    EXPECT_EQ(le(fin()),
        linhas({ kDinheiro, "002Cheque              02NN0000000N", "003Cartao              03NE0000000N" }));
}

TEST_F(Registros, RefusesAWriteThatWouldSpillIntoANeighbour)
{
    const QString irregular = u"ERR.Arquivo com Linhas Irregulares "_s + fin();
    const QString tamanho = u"ERR.Registro de Tamanho Diferente "_s + fin();
    const QString inexistente = u"ERR.Registro Inexistente "_s + fin();
    const QString certo = QString::fromLatin1(kVale);
    // Length alone does not catch every row: the record holding a line end and the line with a
    // lone CR still have 35 characters. With LF only, record 2 starts at byte 36 instead of 37, so
    // a write at the usual place would land one byte late. The irregular line also blocks a write
    // to record 1, which lies before it.
    struct Caso
    {
        const char *nome;
        QByteArray arquivo;
        bool cancela; // Cancela_Item instead of Regrava_Item
        int registro;
        // Left empty in the cancel rows, where it is not used.
        QString novo;
        QString esperado;
    } casos[] = {
        { "record one short", linhas({ kDinheiro, kCheque }), false, 1, certo.chopped(1), tamanho },
        { "record one long", linhas({ kDinheiro, kCheque }), false, 1, certo + u"X"_s, tamanho },
        { "record holding a line end", linhas({ kDinheiro, kCheque }), false, 1, certo.chopped(2) + u"\r\n"_s,
            tamanho },
        { "lines ended by LF only", kDinheiro + "\n" + kCheque + "\n", false, 2, certo, irregular },
        { "one line ended by LF only", kDinheiro + "\r\n" + kCheque + "\n" + kVale + "\r\n", false, 1, certo,
            irregular },
        { "lines of different lengths", linhas({ kDinheiro, kCheque + "  ", kVale }), false, 1, certo,
            irregular },
        { "a lone CR inside a line", linhas({ kDinheiro, kCheque.left(10) + "\r" + kCheque.mid(11) }), false,
            1, certo, irregular },
        { "record zero", linhas({ kDinheiro, kCheque }), false, 0, certo, inexistente },
        { "record past the end", linhas({ kDinheiro, kCheque }), false, 3, certo, inexistente },
        { "empty file", QByteArray(), false, 1, certo, inexistente },
        { "cancel on LF-only lines", kDinheiro + "\n" + kCheque + "\n", true, 2, {}, irregular },
        { "cancel past the end", linhas({ kDinheiro, kCheque }), true, 3, {}, inexistente },
        { "cancel on records shorter than 35", linhas({ "001Dinheiro", "002Cheque  " }), true, 1, {},
            tamanho },
    };
    for (const Caso &c : casos) {
        grava(fin(), c.arquivo);
        const QString r
            = c.cancela ? Cancela_Item(fin(), c.registro) : Regrava_Item(fin(), c.novo, c.registro);
        EXPECT_EQ(r, c.esperado) << c.nome;
        // A refusal leaves the file exactly as it was, so the checks have to be finished before
        // the first byte is written.
        EXPECT_EQ(le(fin()), c.arquivo) << c.nome;
    }

    const QString ausente = gravacao() + u"OpeSup.Cnf"_s;
    // A missing file gives the bare ERR, without a path. The attempt must not create it either,
    // which opening a QFile for reading and writing would do.
    EXPECT_EQ(Regrava_Item(ausente, certo, 1), u"ERR"_s);
    EXPECT_EQ(Cancela_Item(ausente, 1), u"ERR"_s);
    EXPECT_FALSE(QFile::exists(ausente));
}

TEST_F(Registros, AnUnreadableFileIsReportedAndNotWritten)
{
    ilegivel(fin());
    const QString certo = QString::fromLatin1(kVale);
    // The text differs from the bare ERR of a missing file but begins with the same three letters,
    // so a caller testing for that prefix catches both.
    EXPECT_EQ(Regrava_Item(fin(), certo, 1), u"ERRO de Acesso."_s + fin());
    EXPECT_EQ(Cancela_Item(fin(), 1), u"ERRO de Acesso."_s + fin());
}

// --- Publishing ---

class Publicacao : public Registros
{
protected:
    void SetUp() override
    {
        Registros::SetUp();
        // Requests carry the time to the second, so pedido() can only match them exactly while the
        // clock stands still.
        rtl::Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9)));
    }
    void TearDown() override
    {
        // The fixed time is set through a static call and would outlive this fixture, so it is
        // undone here for the tests that follow.
        rtl::Clock::reset();
        Registros::TearDown();
    }

    static QByteArray pedido(const char *terminal)
    {
        return QByteArray("15/12/2026-14:05:09-") + terminal + "\r\n";
    }

    // GoogleTest builds a new fixture for each test, so the dialogs counted are those of one test
    // only.
    RecordingDialogs m_dialogos;
};

TEST_F(Publicacao, CopiesTheTableAndWritesOneRequestPerTerminal)
{
    struct Caso
    {
        Cadastro cadastro;
        QString tabela; // in Gravacao
        QString copiaVelha; // the old copy in Leitura, under the spelling the terminals left
        QString prefixo;
    } casos[] = {
        { Cadastro::Operadores, u"OpeSup.Cnf"_s, u"OpeSup.Cnf"_s, u"OPE-Caixa."_s },
        { Cadastro::Finalizadoras, u"FIN.Cnf"_s, u"Fin.Cnf"_s, u"FIN-Caixa."_s },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(qPrintable(c.prefixo));
        // Both cases share one read folder; files left by the operators would show up in the exact
        // listing expected for the payment types.
        for (const QString &n : nomes(leitura()))
            ASSERT_TRUE(QFile::remove(leitura() + n));
        grava(gravacao() + u"PDV.Cnf"_s, "001\r\n002\r\n003\r\n");
        // The literal is split after \xE9 because the d that follows is a hexadecimal digit and
        // would be read as part of the escape.
        const QByteArray tabela = linhas({ kDinheiro, kCheque,
            "003Cr\xE9"
            "dito             03NE00000003" });
        grava(gravacao() + c.tabela, tabela);
        grava(leitura() + c.copiaVelha, "velha\r\n");
        // An old request is replaced, not added to; one of another spelling too.
        grava(leitura() + c.prefixo + u"002"_s, "01/01/2026-00:00:00-002\r\n");
        grava(leitura() + c.prefixo.toLower() + u"003"_s, "01/01/2026-00:00:00-003\r\n");

        EXPECT_EQ(Grava_Solicitacao(c.cadastro), u"OK"_s);

        QStringList esperados { c.copiaVelha, c.prefixo + u"001"_s, c.prefixo + u"002"_s,
            c.prefixo + u"003"_s };
        // Upper case sorts before lower, so the requests come before the table copy that is listed
        // first above: OPE-Caixa.001 precedes OpeSup.Cnf.
        esperados.sort();
        EXPECT_EQ(nomes(leitura()), esperados); // no temporary copy left behind
        // The copy takes the spelling already in the read folder: Fin.Cnf keeps its name although
        // the source is FIN.Cnf, and no second file appears beside it.
        EXPECT_EQ(le(leitura() + c.copiaVelha), tabela);
        EXPECT_EQ(le(leitura() + c.prefixo + u"001"_s), pedido("001"));
        EXPECT_EQ(le(leitura() + c.prefixo + u"002"_s), pedido("002"));
        EXPECT_EQ(le(leitura() + c.prefixo + u"003"_s), pedido("003"));
    }
    EXPECT_TRUE(m_dialogos.shown.isEmpty());
}

TEST_F(Publicacao, PermissionsWriteOnlyTheRequests)
{
    grava(gravacao() + u"PDV.Cnf"_s, "001\r\n002\r\n003\r\n");
    grava(gravacao() + u"Conf_PDV.Cnf"_s, "XYZ\r\n");
    EXPECT_EQ(Grava_Solicitacao(Cadastro::Permissoes), u"OK"_s);
    // Conf_PDV.Cnf exists in the write folder and still does not appear here.
    EXPECT_EQ(nomes(leitura()), (QStringList { u"ACE-Caixa.001"_s, u"ACE-Caixa.002"_s, u"ACE-Caixa.003"_s }));
    EXPECT_EQ(le(leitura() + u"ACE-Caixa.003"_s), pedido("003"));
}

TEST_F(Publicacao, OnlyAThreeDigitNumberNamesATerminal)
{
    // With a folder of that name in Leitura, "/../../x" would put a request
    // outside the read folder.
    ASSERT_TRUE(QDir(leitura()).mkdir(u"OPE-Caixa."_s));
    // Wrong length rules out 01 and 0012, and the other characters rule out abc and the two paths.
    // The blanks around 004 are trimmed before the check, so that line counts.
    grava(gravacao() + u"PDV.Cnf"_s, "01\r\nabc\r\n../x\r\n/../../x\r\n0012\r\n 004 \r\n\r\n001\r\n004\r\n");
    grava(gravacao() + u"OpeSup.Cnf"_s, "OPE\r\n");

    EXPECT_EQ(Grava_Solicitacao(Cadastro::Operadores), u"OK"_s);
    // Clearing the old requests leaves the folder alone, although its name begins with the same
    // prefix.
    EXPECT_EQ(nomes(leitura()),
        (QStringList { u"OPE-Caixa."_s, u"OPE-Caixa.001"_s, u"OPE-Caixa.004"_s, u"OpeSup.Cnf"_s }));
    EXPECT_TRUE(nomes(leitura() + u"OPE-Caixa."_s).isEmpty());
    // Joined to the prefix, the fourth line would resolve from the read folder through
    // OPE-Caixa./../../x to x in this root folder.
    EXPECT_EQ(nomes(raiz()), (QStringList { u"gravacao"_s, u"leitura"_s }));
    // Listed twice, requested once.
    EXPECT_EQ(le(leitura() + u"OPE-Caixa.004"_s), pedido("004"));
}

TEST_F(Publicacao, AFailedCopyKeepsTheOldTable)
{
    // The table is missing from Gravacao, so the copy fails.
    grava(gravacao() + u"PDV.Cnf"_s, "001\r\n002\r\n");
    grava(leitura() + u"OpeSup.Cnf"_s, "velha ope\r\n");
    grava(leitura() + u"FIN.Cnf"_s, "velha fin\r\n");
    grava(leitura() + u"OPE-Caixa.001"_s, "01/01/2026-00:00:00-001\r\n");

    // Operators: the old requests are gone and no new one points to a table
    // that did not arrive.
    EXPECT_TRUE(Grava_Solicitacao(Cadastro::Operadores).startsWith(u"ERR"_s));
    // The request for 001 is gone although the copy failed, while both old tables stay, the one of
    // the other register included.
    EXPECT_EQ(nomes(leitura()), (QStringList { u"FIN.Cnf"_s, u"OpeSup.Cnf"_s }));
    EXPECT_EQ(le(leitura() + u"OpeSup.Cnf"_s), "velha ope\r\n");

    // Payment types the same: no request announces a table that did not arrive.
    grava(leitura() + u"FIN-Caixa.002"_s, "01/01/2026-00:00:00-002\r\n");
    EXPECT_TRUE(Grava_Solicitacao(Cadastro::Finalizadoras).startsWith(u"ERR"_s));
    EXPECT_EQ(nomes(leitura()), (QStringList { u"FIN.Cnf"_s, u"OpeSup.Cnf"_s }));
    EXPECT_EQ(le(leitura() + u"FIN.Cnf"_s), "velha fin\r\n");

    // One dialog per failed call, in the order of the calls, in addition to the ERR text returned.
    ASSERT_EQ(m_dialogos.shown.size(), 2);
    EXPECT_EQ(m_dialogos.shown[0].kind, RecordingDialogs::Shown::Information);
    EXPECT_EQ(m_dialogos.shown[0].text, u"ATENÇÃO: Erro na Geração de Tabela Operadores p/ Leitura"_s);
    EXPECT_EQ(m_dialogos.shown[0].caption, u"CUIDADO: Não consegui mover Arquivo de Operadores"_s);
    EXPECT_EQ(m_dialogos.shown[1].text, u"ATENÇÃO: Erro na Geração de Tabela Finalizadoras p/ Leitura"_s);
    EXPECT_EQ(m_dialogos.shown[1].caption, u"CUIDADO: Não consegui mover Arquivo de Finalizadoras"_s);
}

TEST_F(Publicacao, WithoutATerminalList)
{
    grava(gravacao() + u"OpeSup.Cnf"_s, "OPE\r\n");
    grava(gravacao() + u"FIN.Cnf"_s, linhas({ kDinheiro }));
    grava(leitura() + u"OPE-Caixa.001"_s, "01/01/2026-00:00:00-001\r\n");

    // Operators and permissions publish nothing at all.
    EXPECT_EQ(Grava_Solicitacao(Cadastro::Operadores), u"OK"_s);
    EXPECT_EQ(Grava_Solicitacao(Cadastro::Permissoes), u"OK"_s);
    // OK does not mean that a table was published: OpeSup.Cnf was there to copy and did not
    // arrive, and even the old request is left untouched.
    EXPECT_EQ(nomes(leitura()), QStringList { u"OPE-Caixa.001"_s });

    // Payment types copy the table and have no terminal to tell.
    EXPECT_EQ(Grava_Solicitacao(Cadastro::Finalizadoras), u"OK"_s);
    EXPECT_EQ(nomes(leitura()), (QStringList { u"FIN.Cnf"_s, u"OPE-Caixa.001"_s }));
    EXPECT_EQ(le(leitura() + u"FIN.Cnf"_s), linhas({ kDinheiro }));
    EXPECT_TRUE(m_dialogos.shown.isEmpty());
}

TEST_F(Publicacao, WithoutAReadFolderNothingIsWrittenAnywhere)
{
    grava(gravacao() + u"PDV.Cnf"_s, "001\r\n");
    grava(gravacao() + u"FIN.Cnf"_s, linhas({ kDinheiro }));
    // Blanks only count as no folder at all.
    ini().Leitura = u"  "_s;
    // With an empty folder name the paths would become relative and the files would land in the
    // working directory, so its listing is compared before and after.
    const QStringList antes = nomes(QDir::currentPath());

    EXPECT_EQ(Grava_Solicitacao(Cadastro::Finalizadoras), u"ERR.Pasta não Configurada"_s);
    EXPECT_EQ(Grava_Solicitacao(Cadastro::Permissoes), u"ERR.Pasta não Configurada"_s);
    EXPECT_EQ(nomes(QDir::currentPath()), antes);
    EXPECT_EQ(nomes(raiz()), (QStringList { u"gravacao"_s, u"leitura"_s }));
    EXPECT_TRUE(nomes(leitura()).isEmpty());
    // Only the payment types, which have a table to copy, bring up a dialog; permissions report
    // the same error through the return value alone.
    EXPECT_EQ(
        m_dialogos.texts(), QStringList { u"ATENÇÃO: Erro na Geração de Tabela Finalizadoras p/ Leitura"_s });
}
