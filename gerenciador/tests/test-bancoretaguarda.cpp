/*
 * Checks how TBancoRetaguarda uploads the terminals' ticket file to PostgreSQL, using a real
 * throwaway cluster and real files in a temporary folder. Parametriza copies the settings reached
 * through ClObjetoIni into the gerenciador globals, ParametrizaServidor puts those on the
 * connection, and GravaComandas then sends the lines in batches joined with '|'. The tests compare
 * the batches the cluster recorded with the lines written, and look at what is left on disk: the
 * ticket file, the work file and the log. The settings pointer, clock, ping program and program
 * folder are process-wide, so SetUp sets them and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/ObjetoIni.h"
#include "gerenciador/BancoRetaguarda.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"
#include "platform/win/Ping.h"
#include "testing/pgcluster/PgCluster.h"

// Readable failures: the text rather than its bytes.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The text logged when the server does not answer the ping.
const QString kSemResposta = QStringLiteral("Erro ao Tentar Conexão com Banco de Dados");

// One log line reduced to the parts that are compared; tag keeps its padding blanks.
struct TagLine
{
    QString tag;
    QString texto;
};

// Uploads against the throwaway cluster. Every test marks its ticket lines with
// a text of its own and looks only at the calls that carry it, so tests may run
// side by side on the one cluster.
class BancoRetaguardaTest : public ::testing::Test
{
protected:
    // Also called from inside a test to return to a reachable server, so it must work on a fixture
    // already in use. The temporary folder and the files in it stay as they are; the settings, the
    // uploader and the marker are replaced.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_info = PgCluster::connectionInfo();
        ASSERT_TRUE(m_info.ok) << m_info.error.toStdString();
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("prog"))));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("leitura"))));
        rtl::setProgramFolder(m_dir.filePath(QStringLiteral("prog")));
        // The day sent with each batch comes from this clock: 5 January 2024 becomes 240105.
        rtl::Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 0)));
        win::setPingProgram(QStringLiteral("/bin/true")); // the server answers

        m_ini = std::make_unique<TObjetoIni>();
        m_ini->BancoEndereco = m_info.host;
        m_ini->BancoNome = m_info.database;
        m_ini->BancoUsuario = m_info.user;
        m_ini->BancoSenha = m_info.password;
        m_ini->BancoPorta = QString::number(m_info.port);
        // The final slash is needed because ticket() appends the file name directly.
        m_ini->Leitura = m_dir.filePath(QStringLiteral("leitura")) + u'/';
        // A plain pointer to an object that m_ini owns. It has to be in place before Parametriza,
        // which takes the settings from there.
        ClObjetoIni = m_ini.get();

        // The identifier is written as hexadecimal digits only, so the marker holds no ';' or '|'
        // that could upset the splitting of fields and lines.
        m_marca = QStringLiteral("T") + QUuid::createUuid().toString(QUuid::Id128);
        m_banco = std::make_unique<TBancoRetaguarda>();
        // As the tray form does at start.
        ASSERT_TRUE(m_banco->Parametriza());
        ASSERT_TRUE(m_banco->ParametrizaServidor());
    }

    // The uploader goes first, while the settings it may refer to still exist. The global pointer
    // is cleared because m_ini is freed with the fixture.
    void TearDown() override
    {
        m_banco.reset();
        ClObjetoIni = nullptr;
        win::setPingProgram({});
        rtl::Clock::reset();
        rtl::setProgramFolder({});
    }

    QString ticket() const { return m_ini->Leitura + QStringLiteral("comandaprod.txt"); }

    // Builds n distinct lines, numbered with five digits: with tipo L, number 7 is
    // marker;L;00007;MESA 12;COCA-COLA 350ML;1;5,50. The marker in each line makes every batch
    // findable, and the number exposes a lost, repeated or moved line.
    QStringList linhas(int n, const QString &tipo = QStringLiteral("L")) const
    {
        QStringList result;
        result.reserve(n);
        for (int i = 0; i < n; ++i)
            result << QStringLiteral("%1;%2;%3;MESA 12;COCA-COLA 350ML;1;5,50")
                          .arg(m_marca, tipo)
                          .arg(i, 5, 10, QChar(u'0'));
        return result;
    }

    // A failed ASSERT leaves only this helper: the calling test is marked as failed but runs on.
    void escreve(const QString &path, const QStringList &conteudo)
    {
        QString error;
        ASSERT_TRUE(rtl::writeTextLines(path, conteudo, &error)) << error.toStdString();
    }

    QStringList lidas(const QString &path) const { return rtl::readTextLines(path).lines; }

    // Every line that reached the function, in the order it arrived.
    QStringList recebidas() const
    {
        QStringList result;
        // An empty line survives the split as an empty entry, so it can be compared too. A line
        // that itself contained '|' would come back as two.
        for (const ComprodCall &c : PgCluster::calls(m_marca))
            result += c.cTripa.split(u'|');
        return result;
    }

    // The log has fixed columns: nine characters of tag from position 24, the text from position
    // 83. A change of the log's layout has to be followed here.
    QList<TagLine> logTags() const
    {
        QList<TagLine> result;
        for (const QString &l : lidas(rtl::programFolder() + QStringLiteral("Log_Gerenciador.Log")))
            result.append({ l.mid(24, 9), l.mid(83) });
        return result;
    }

    QTemporaryDir m_dir;
    PgClusterInfo m_info;
    std::unique_ptr<TObjetoIni> m_ini;
    // Declared after m_ini, so it is destroyed before the settings object.
    std::unique_ptr<TBancoRetaguarda> m_banco;
    QString m_marca;
};

TEST_F(BancoRetaguardaTest, SendsTheFileInCallsOfAtMostAThousandLinesWithTheDayAndRemovesIt)
{
    struct Case
    {
        int linhas;
        QList<int> chamadas;
    };
    // The sizes surround the limit: 1000 lines must not cause an empty second call, and 1001 leave
    // a call with a single line.
    const QList<Case> cases = {
        { 2500, { 1000, 1000, 500 } },
        { 999, { 999 } },
        { 1000, { 1000 } },
        { 1001, { 1000, 1 } },
        { 1, { 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.linhas);
        // Recorded calls stay on the cluster, so a fresh marker keeps each case from seeing the
        // batches of the one before.
        m_marca = QStringLiteral("T") + QUuid::createUuid().toString(QUuid::Id128);
        const QStringList conteudo = linhas(c.linhas);
        escreve(ticket(), conteudo);

        EXPECT_TRUE(m_banco->GravaComandas(ticket()));

        const QList<ComprodCall> calls = PgCluster::calls(m_marca);
        QList<int> tamanhos;
        for (const ComprodCall &call : calls) {
            // Lines are counted from the separators: 999 bars mean 1000 lines.
            tamanhos << int(call.cTripa.count(u'|') + 1);
            EXPECT_EQ(call.cData, u"240105");
        }
        EXPECT_EQ(tamanhos, c.chamadas);
        EXPECT_EQ(recebidas(), conteudo);
        EXPECT_FALSE(rtl::fileExists(ticket()));
        EXPECT_FALSE(rtl::fileExists(TBancoRetaguarda::NomeTrabalho(ticket())));
        EXPECT_FALSE(m_banco->FDConnection1.isOpen());
    }
}

TEST_F(BancoRetaguardaTest, EveryTwoLinesAreSeparatedAndEachLineArrivesUnchanged)
{
    // The marker has to stand somewhere in each batch, or its call could not be found. An empty
    // first line is the hard case for the separator, because a join that adds it only once some
    // text has been collected would drop it. The last case mixes quotes, SQL text and placeholder
    // signs, which must arrive as plain data.
    const QList<QStringList> cases = {
        { QStringLiteral("A"), QStringLiteral("B"), m_marca }, // a one-character first line
        { QString(), QStringLiteral("X"), m_marca }, // an empty first line
        { m_marca + QStringLiteral(";O'Brien;\"duas\"; x'; DROP TABLE comprod_calls; -- fim"),
            m_marca + QStringLiteral(";$$;\\;%;_;:cTripa;?;ação ç é ü €") },
    };
    for (const QStringList &conteudo : cases) {
        SCOPED_TRACE(conteudo.join(u'/').toStdString());
        // The marker is the same for all cases here, so the earlier calls are counted and exactly
        // one more is expected.
        const qsizetype antes = PgCluster::calls(m_marca).size();
        escreve(ticket(), conteudo);
        ASSERT_TRUE(m_banco->GravaComandas(ticket()));
        const QList<ComprodCall> calls = PgCluster::calls(m_marca);
        ASSERT_EQ(calls.size(), antes + 1);
        EXPECT_EQ(calls.last().cTripa, conteudo.join(u'|'));
    }
}

TEST_F(BancoRetaguardaTest, NoFileNothingHappens)
{
    win::setPingProgram(m_dir.filePath(QStringLiteral("no-ping"))); // a ping would fail and be logged
    // True means that nothing is left to send, not that something was sent.
    EXPECT_TRUE(m_banco->GravaComandas(ticket()));
    EXPECT_TRUE(QDir(m_ini->Leitura).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(rtl::programFolder() + QStringLiteral("Log_Gerenciador.Log")));
    EXPECT_FALSE(m_banco->FDConnection1.isOpen());
}

TEST_F(BancoRetaguardaTest, AnEmptyFileIsRemovedWithoutACall)
{
    // A day of its own: a call with no line in it would carry no marker.
    rtl::Clock::setFixed(QDateTime(QDate(2031, 7, 19), QTime(9, 30, 0)));
    escreve(ticket(), {});
    EXPECT_TRUE(m_banco->GravaComandas(ticket()));
    // Looks at every call of that day, 19 July 2031, without a marker; no other test may therefore
    // use this day.
    EXPECT_TRUE(PgCluster::callsOfDay(QStringLiteral("310719")).isEmpty());
    EXPECT_FALSE(rtl::fileExists(ticket()));
    EXPECT_TRUE(QDir(m_ini->Leitura).entryList(QDir::Files).isEmpty());
}

TEST_F(BancoRetaguardaTest, TheServerIsPingedSixTimesWithSixteenBytesByParametrizaAndAgainBeforeTheUpload)
{
    const QString registro = m_dir.filePath(QStringLiteral("pings.txt"));
    const QString script = m_dir.filePath(QStringLiteral("ping.sh"));
    {
        // The inner block closes the file before it is run: the text must be written out, and
        // Linux refuses to execute a file still open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$*\" >>'%1'\n").arg(registro).toUtf8());
    }
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    win::setPingProgram(script);
    const QStringList conteudo = linhas(3);
    escreve(ticket(), conteudo);

    EXPECT_TRUE(m_banco->GravaComandas(ticket()));

    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList pings = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The pings of SetUp went to another program, so these twelve are two rounds of six, both made
    // within the one GravaComandas call.
    EXPECT_EQ(pings.size(), 12);
    for (const QString &p : pings) {
        // The blank after 16 keeps a size such as 160 from matching.
        EXPECT_TRUE(p.contains(u"-s 16 ")) << p.toStdString();
        EXPECT_TRUE(p.endsWith(u" " + m_info.host)) << p.toStdString();
    }
    EXPECT_EQ(recebidas(), conteudo);
}

TEST_F(BancoRetaguardaTest, TheTicketFileIsFoundWhateverTheCaseOfItsName)
{
    // On a case-sensitive file system this is a different name from the one ticket() gives, so the
    // uploader has to search the folder for it.
    const QString nome = m_ini->Leitura + QStringLiteral("ComandaProd.TXT");
    QStringList conteudo = linhas(1500);
    const QString recusa = m_marca + QStringLiteral("-RECUSA");
    conteudo[1200] += recusa;
    // The refusal applies to the whole cluster. The marker inside the text limits it to this
    // test's batches.
    ASSERT_TRUE(PgCluster::refuseBatchesContaining(recusa));
    escreve(nome, conteudo);

    EXPECT_FALSE(m_banco->GravaComandas(ticket()));
    EXPECT_EQ(QDir(m_ini->Leitura).entryList(QDir::Files), QStringList { QStringLiteral("ComandaProd.TXT") });
    EXPECT_EQ(lidas(nome), conteudo.mid(1000));

    ASSERT_TRUE(PgCluster::acceptBatchesContaining(recusa));
    EXPECT_TRUE(m_banco->GravaComandas(ticket()));
    EXPECT_EQ(recebidas(), conteudo);
    EXPECT_TRUE(QDir(m_ini->Leitura).entryList(QDir::Files).isEmpty());
}

TEST_F(BancoRetaguardaTest, AServerThatCannotBeReachedGetsNothingAndTheFileStays)
{
    // change breaks one thing about the connection; tag and texto describe the last log line that
    // must follow.
    struct Case
    {
        const char *what;
        std::function<void(TObjetoIni &)> change;
        QString tag;
        QString texto; // the start of the logged text
    };
    // The three cases fail at successive stages: the ping, the connection to the port, and the
    // login. With an empty texto any beginning matches, so for the closed port only the tag, the
    // length and the presence of some text are checked.
    const QList<Case> cases = {
        { "no answer to the ping", [](TObjetoIni &) { win::setPingProgram(QStringLiteral("/bin/false")); },
            QStringLiteral("Par Serv "), kSemResposta },
        { "nobody listening",
            [](TObjetoIni &ini) { ini.BancoPorta = QString::number(PgCluster::closedPort()); },
            QStringLiteral("Con,timeo"), QString() },
        { "wrong password", [](TObjetoIni &ini) { ini.BancoSenha = QStringLiteral("senha-errada"); },
            QStringLiteral("Conec Err"), QStringLiteral("FATAL: password authentication failed for user") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(rtl::programFolder() + QStringLiteral("Log_Gerenciador.Log"));
        c.change(*m_ini);
        // The results are ignored on purpose, since a broken setting may already fail here. What
        // counts is the upload that follows.
        m_banco->Parametriza();
        m_banco->ParametrizaServidor();
        const QStringList conteudo = linhas(1200);
        escreve(ticket(), conteudo);

        EXPECT_FALSE(m_banco->GravaComandas(ticket()));

        EXPECT_TRUE(PgCluster::calls(m_marca).isEmpty());
        // All 1200 lines must be back in their order, under the ticket name and not in the work
        // file, so that the next attempt finds them.
        EXPECT_EQ(lidas(ticket()), conteudo);
        EXPECT_FALSE(rtl::fileExists(TBancoRetaguarda::NomeTrabalho(ticket())));
        const QList<TagLine> tags = logTags();
        ASSERT_FALSE(tags.isEmpty());
        EXPECT_EQ(tags.last().tag, c.tag);
        EXPECT_FALSE(tags.last().texto.isEmpty());
        EXPECT_TRUE(tags.last().texto.startsWith(c.texto)) << tags.last().texto.toStdString();
        EXPECT_LE(tags.last().texto.size(), 60);
        // Neither the right password nor the wrong one may show up in any line, the server's own
        // error text included.
        for (const TagLine &t : tags) {
            EXPECT_FALSE(t.texto.contains(m_info.password));
            EXPECT_FALSE(t.texto.contains(m_ini->BancoSenha));
        }
        SetUp(); // back to a reachable server, with a fresh marker
    }
}

TEST_F(BancoRetaguardaTest, ARefusedCallKeepsTheUnsentLinesAndNoLineIsSentTwice)
{
    QStringList conteudo = linhas(2500);
    const QString recusa = m_marca + QStringLiteral("-RECUSA");
    conteudo[1500] += recusa; // in the second call
    ASSERT_TRUE(PgCluster::refuseBatchesContaining(recusa));
    escreve(ticket(), conteudo);

    EXPECT_FALSE(m_banco->GravaComandas(ticket()));
    EXPECT_EQ(recebidas(), conteudo.mid(0, 1000));
    // The unsent rest includes the lines after the refused batch: 1500 of the 2500 remain.
    EXPECT_EQ(lidas(ticket()), conteudo.mid(1000));
    EXPECT_FALSE(rtl::fileExists(TBancoRetaguarda::NomeTrabalho(ticket())));
    EXPECT_FALSE(m_banco->FDConnection1.isOpen());

    // Refused again at the next tick: still nothing lost, nothing repeated.
    EXPECT_FALSE(m_banco->GravaComandas(ticket()));
    EXPECT_EQ(recebidas(), conteudo.mid(0, 1000));
    EXPECT_EQ(lidas(ticket()), conteudo.mid(1000));

    ASSERT_TRUE(PgCluster::acceptBatchesContaining(recusa));
    EXPECT_TRUE(m_banco->GravaComandas(ticket()));
    EXPECT_EQ(recebidas(), conteudo);
    // One call from the first attempt and two from the last, of 1000 and 500 lines. Refused
    // batches are not among the recorded calls.
    EXPECT_EQ(PgCluster::calls(m_marca).size(), 3);
    EXPECT_FALSE(rtl::fileExists(ticket()));
}

TEST_F(BancoRetaguardaTest, AWorkFileLeftByAnInterruptedUploadGoesOutWithTheNewLines)
{
    // The terminals' new file may end in the middle of its last line: the old
    // lines must not be glued to it.
    for (const bool semQuebraFinal : { false, true }) {
        SCOPED_TRACE(semQuebraFinal ? "new file without a final line end" : "new file with a final line end");
        m_marca = QStringLiteral("T") + QUuid::createUuid().toString(QUuid::Id128);
        const QStringList antigas = linhas(1500, QStringLiteral("OLD"));
        const QStringList novas = linhas(700, QStringLiteral("NEW"));
        // Written by hand to stand for an upload that was cut off after the ticket file had been
        // set aside.
        escreve(TBancoRetaguarda::NomeTrabalho(ticket()), antigas);
        escreve(ticket(), novas);
        if (semQuebraFinal) {
            // Takes away the two bytes of the last line end while keeping the line's text
            // complete.
            ASSERT_TRUE(QFile::resize(ticket(), QFileInfo(ticket()).size() - 2));
        }

        EXPECT_TRUE(m_banco->GravaComandas(ticket()));

        QStringList esperadas = novas + antigas;
        QStringList chegaram = recebidas();
        // Either file may go first, so both sides are sorted. What matters is that all 2200 lines
        // arrive once and whole.
        std::sort(esperadas.begin(), esperadas.end());
        std::sort(chegaram.begin(), chegaram.end());
        EXPECT_EQ(chegaram, esperadas);
        EXPECT_TRUE(QDir(m_ini->Leitura).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(BancoRetaguardaTest, LinesATerminalAppendsDuringTheUploadAreNeitherLostNorSentTwice)
{
    const QStringList iniciais = linhas(3000);
    escreve(ticket(), iniciais);

    // A terminal appending one line at a time, as the POS program does.
    std::atomic<bool> parar = false;
    std::atomic<int> escritas = 0;
    // Path and prefix are built before the thread starts, so it does not touch the fixture while
    // the uploads run.
    const QString caminho = ticket();
    const QString prefixo = m_marca + QStringLiteral(";TERM;");
    // The number advances only after a successful append; after a failed one the same number is
    // tried again. The written lines are thus 0 to escritas - 1 without gaps.
    std::thread terminal([&] {
        while (!parar) {
            const QString linha = prefixo + QString::number(escritas.load());
            if (rtl::appendTextLine(caminho, linha))
                ++escritas;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    // Results are not looked at, because the terminal may interfere with any of these uploads. No
    // ASSERT may stand before the join: leaving the test with a running std::thread ends the whole
    // program.
    for (int tick = 0; tick < 4; ++tick)
        m_banco->GravaComandas(ticket());
    parar = true;
    // Joined before the last upload, so that it finds the finished file and can be expected to
    // empty it.
    terminal.join();
    EXPECT_TRUE(m_banco->GravaComandas(ticket()));

    const QStringList chegaram = recebidas();
    QStringList esperadas = iniciais;
    for (int i = 0; i < escritas; ++i)
        esperadas << prefixo + QString::number(i);
    // Without at least one appended line the test would prove nothing about the race.
    ASSERT_GT(escritas.load(), 0);
    // The lines present at the start must come first and in order; the appended ones are compared
    // as a sorted set.
    EXPECT_EQ(chegaram.mid(0, iniciais.size()), iniciais);
    QStringList ordenadas = chegaram;
    std::sort(ordenadas.begin(), ordenadas.end());
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(ordenadas, esperadas);
    EXPECT_FALSE(rtl::fileExists(ticket()));
}

TEST_F(BancoRetaguardaTest, ParametrizaCopiesTheSettingsAndLogsWhatFails)
{
    // A port that is not a number must make the call fail and be named in the log.
    m_ini->BancoPorta = QStringLiteral("54x2");
    EXPECT_FALSE(m_banco->Parametriza());
    ASSERT_FALSE(logTags().isEmpty());
    EXPECT_EQ(logTags().last().tag, u"Par Serv ");
    EXPECT_TRUE(logTags().last().texto.contains(u"54x2")) << logTags().last().texto.toStdString();

    m_ini->BancoPorta = QStringLiteral(" 6543 ");
    m_ini->BancoNome = QStringLiteral("Outra");
    EXPECT_TRUE(m_banco->Parametriza());
    EXPECT_EQ(gerenciador::pPorta, 6543);
    EXPECT_EQ(gerenciador::pDatabaseNome, u"Outra");
    EXPECT_EQ(gerenciador::pDatabaseSenha, m_info.password);
    // Still the single line from the bad port: the successful call, with blanks around its number,
    // adds none.
    EXPECT_EQ(logTags().size(), 1);
}

TEST_F(BancoRetaguardaTest, ParametrizaServidorNeedsAnAddressOfMoreThanTwoCharacters)
{
    // Opened first, to show that the refused call closes a connection already in use.
    ASSERT_TRUE(m_banco->Conecta());
    // Four characters as written but two once trimmed, so the address is too short.
    gerenciador::pDatabaseEndereco = QStringLiteral(" ab ");
    gerenciador::pDatabaseNome = QStringLiteral("Outra");
    EXPECT_FALSE(m_banco->ParametrizaServidor());
    EXPECT_FALSE(m_banco->FDConnection1.isOpen());
    // The refused call leaves host and database as they were, although the globals already hold
    // other values.
    EXPECT_EQ(m_banco->FDConnection1.hostName(), m_info.host);
    EXPECT_EQ(m_banco->FDConnection1.databaseName(), m_info.database);

    // Three characters are enough. No real host is needed, because the ping program set in SetUp
    // reports success for any name.
    gerenciador::pDatabaseEndereco = QStringLiteral("abc");
    EXPECT_TRUE(m_banco->ParametrizaServidor());
    EXPECT_EQ(m_banco->FDConnection1.hostName(), u"abc");
    EXPECT_EQ(m_banco->FDConnection1.databaseName(), u"Outra");
}

TEST_F(BancoRetaguardaTest, ConectaOnAnOpenConnectionAndDesconecta)
{
    ASSERT_TRUE(m_banco->Conecta());
    const QString nome = m_banco->FDConnection1.connectionName();
    // Connecting twice and disconnecting twice both count as success and write nothing to the log.
    EXPECT_TRUE(m_banco->Conecta());
    EXPECT_TRUE(m_banco->FDConnection1.isOpen());
    EXPECT_TRUE(m_banco->Desconecta());
    EXPECT_FALSE(m_banco->FDConnection1.isOpen());
    EXPECT_TRUE(m_banco->Desconecta());
    EXPECT_FALSE(QFile::exists(rtl::programFolder() + QStringLiteral("Log_Gerenciador.Log")));
    TBancoRetaguarda outro;
    // Qt keeps SQL connections in a registry by name, so two uploaders sharing a name would
    // disturb each other's connection.
    EXPECT_NE(outro.FDConnection1.connectionName(), nome);
}

} // namespace
