/*
 * Checks the database module against a live PostgreSQL server, and the error-text and
 * text-replacement helpers without one. For the live tests the fixture copies the server's details
 * into global variables, ParametrizaServidor moves those into the module's connection, and Conecta
 * opens it, reporting by its result and by Publico_Mensagem. That order matters, since changing a
 * global has no effect on the connection until ParametrizaServidor runs. Because the globals
 * outlive a test, the fixture fills them before each one and clears them afterwards.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include <QSqlError>
#include <QSqlQuery>

#include "foundation/Data_Modulo1.h"
#include "testing/pgcluster/PgCluster.h"

// Readable failures: the text rather than its bytes.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class DataModulo1Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the cluster is not available the assertion leaves SetUp before the module is created.
        // The test body is then skipped but TearDown still runs, so its delete relies on the null
        // pointer left by the previous TearDown.
        m_info = PgCluster::connectionInfo();
        ASSERT_TRUE(m_info.ok) << m_info.error.toStdString();
        DataModulo1 = new TDataModulo1;
        Publico_Mensagem.clear();
        useCluster();
    }

    void TearDown() override
    {
        delete DataModulo1;
        DataModulo1 = nullptr;
        pDatabaseNome.clear();
        pDatabaseEndereco.clear();
        pDatabaseUsuario.clear();
        pDatabaseSenha.clear();
        pPorta = 0;
        Publico_Mensagem.clear();
    }

    // Touches only the globals. Besides SetUp, the failure cases call it to undo the previous
    // case's change.
    void useCluster()
    {
        pDatabaseNome = m_info.database;
        pDatabaseEndereco = m_info.host;
        pDatabaseUsuario = m_info.user;
        pDatabaseSenha = m_info.password;
        pPorta = m_info.port;
    }

    // Tests compare with this copy because they overwrite the globals themselves.
    PgClusterInfo m_info;
};

TEST_F(DataModulo1Test, StartsClosedWithTheDesignValuesAndNoPassword)
{
    // The globals already hold the cluster's values here, yet the connection still shows its
    // design values.
    const QSqlDatabase &c = DataModulo1->FDConnection1;
    EXPECT_EQ(c.driverName(), u"QPSQL");
    EXPECT_TRUE(c.isValid()) << "the QPSQL driver is missing (libqt6sql6-psql)";
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(c.databaseName(), u"Retaguarda");
    EXPECT_EQ(c.userName(), u"usu_simples");
    EXPECT_EQ(c.port(), 5432);
    EXPECT_TRUE(c.hostName().isEmpty());
    EXPECT_TRUE(c.password().isEmpty());

    // Two modules never share one connection.
    TDataModulo1 other;
    // Qt identifies connections by name, and adding one under a name in use replaces the earlier
    // connection.
    EXPECT_NE(other.FDConnection1.connectionName(), c.connectionName());
}

TEST_F(DataModulo1Test, ParametrizaServidorAppliesTheVariablesOnlyForAnAddressOfThreeOrMore)
{
    ASSERT_TRUE(DataModulo1->ParametrizaServidor());
    EXPECT_EQ(DataModulo1->FDConnection1.hostName(), m_info.host);
    EXPECT_EQ(DataModulo1->FDConnection1.port(), m_info.port);
    EXPECT_EQ(DataModulo1->FDConnection1.databaseName(), m_info.database);
    EXPECT_EQ(DataModulo1->FDConnection1.userName(), m_info.user);
    ASSERT_TRUE(DataModulo1->Conecta());

    // Two characters between blanks: refused, the connection closed and its
    // settings as they were, so that a later Conecta reaches the same server.
    pDatabaseEndereco = QStringLiteral("  ab  ");
    // The address is six characters long with its blanks, so the refusal shows that the length is
    // counted after trimming. The new database name must not slip through when the address is
    // refused.
    pDatabaseNome = QStringLiteral("Outra");
    pPorta = 1;
    EXPECT_FALSE(DataModulo1->ParametrizaServidor());
    EXPECT_FALSE(DataModulo1->FDConnection1.isOpen());
    EXPECT_EQ(DataModulo1->FDConnection1.hostName(), m_info.host);
    EXPECT_EQ(DataModulo1->FDConnection1.databaseName(), m_info.database);
    // Succeeds although the globals now name another database and port 1, because Conecta uses the
    // settings held by the connection.
    EXPECT_TRUE(DataModulo1->Conecta());

    // Three characters is the shortest address accepted. The name and port left over from the
    // refused call are now applied too, and true means only that the settings were taken: the
    // connection is left closed.
    pDatabaseEndereco = QStringLiteral("abc");
    EXPECT_TRUE(DataModulo1->ParametrizaServidor());
    EXPECT_FALSE(DataModulo1->FDConnection1.isOpen());
    EXPECT_EQ(DataModulo1->FDConnection1.hostName(), u"abc");
    EXPECT_EQ(DataModulo1->FDConnection1.databaseName(), u"Outra");
    EXPECT_EQ(DataModulo1->FDConnection1.port(), 1);
}

TEST_F(DataModulo1Test, ConectaOpensOnceAndDesconectaCloses)
{
    ASSERT_TRUE(DataModulo1->ParametrizaServidor());
    ASSERT_TRUE(DataModulo1->Conecta()) << DataModulo1->FDConnection1.lastError().text().toStdString();
    EXPECT_TRUE(Publico_Mensagem.isEmpty());
    {
        // The inner block destroys the query before the connection is closed further down. Asking
        // the server for the database name proves which database was reached.
        QSqlQuery query(DataModulo1->FDConnection1);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT current_database()")));
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), m_info.database);
    }

    // An open connection: true at once, and the last failure forgotten.
    Publico_Mensagem = QStringLiteral("Erro Conexão, Time Out");
    EXPECT_TRUE(DataModulo1->Conecta());
    EXPECT_TRUE(Publico_Mensagem.isEmpty());
    EXPECT_TRUE(DataModulo1->FDConnection1.isOpen());

    EXPECT_TRUE(DataModulo1->Desconecta());
    EXPECT_FALSE(DataModulo1->FDConnection1.isOpen());
    EXPECT_TRUE(DataModulo1->Desconecta()); // already closed
}

TEST_F(DataModulo1Test, ConectaAndDesconectaWorkOnTheGlobalInstance)
{
    ASSERT_TRUE(DataModulo1->ParametrizaServidor());
    // This second module never receives settings of its own. Calls made through it open and close
    // the connection of DataModulo1, while its own stays closed.
    TDataModulo1 other;
    EXPECT_TRUE(other.Conecta());
    EXPECT_TRUE(DataModulo1->FDConnection1.isOpen());
    EXPECT_FALSE(other.FDConnection1.isOpen());
    EXPECT_TRUE(other.Desconecta());
    EXPECT_FALSE(DataModulo1->FDConnection1.isOpen());
}

TEST_F(DataModulo1Test, ConectaTellsARefusedPasswordFromOtherFailures)
{
    struct Case
    {
        const char *what;
        // Run after the globals are reset, so each case departs from a working setup in one value
        // only. The closed port is likewise asked for only when its case runs.
        std::function<void()> change;
        QString mensagem;
    };
    const QString autenticacao = QStringLiteral("Erro de Autenticação no Banco");
    const QString outra = QStringLiteral("Erro Conexão, Time Out");
    // PostgreSQL answers an unknown user as it does a wrong password, so both expect the
    // authentication message. A missing database and a port without a listener expect the general
    // one.
    const QList<Case> cases = {
        { "wrong password", [] { pDatabaseSenha = QStringLiteral("not-the-password"); }, autenticacao },
        { "empty password", [] { pDatabaseSenha.clear(); }, autenticacao },
        { "unknown user", [] { pDatabaseUsuario = QStringLiteral("ninguem"); }, autenticacao },
        { "no such database", [] { pDatabaseNome = QStringLiteral("NaoExiste"); }, outra },
        { "nobody listening", [] { pPorta = PgCluster::closedPort(); }, outra },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useCluster();
        c.change();
        ASSERT_TRUE(DataModulo1->ParametrizaServidor());
        EXPECT_FALSE(DataModulo1->Conecta());
        EXPECT_EQ(Publico_Mensagem, c.mensagem);
        EXPECT_FALSE(DataModulo1->FDConnection1.isOpen());
        // The connection still holds its last error after the failed attempt. The text made from
        // it must say something without revealing the real password, which has to be non-empty
        // here because every string contains the empty one.
        const QString texto = TFuncGerais::MensagemErroBanco(DataModulo1->FDConnection1.lastError());
        EXPECT_FALSE(texto.isEmpty());
        EXPECT_FALSE(texto.contains(m_info.password));
    }
}

TEST_F(DataModulo1Test, AuthenticationIsRecognisedByCodeWhereTheTextIsNotEnglish)
{
    // The fourth argument is the server's SQLSTATE, and 28P01 means an invalid password. Both
    // errors in this test have the same type and driver text, so only the code separates them
    // reliably.
    const QSqlError portugues(QStringLiteral("Unable to connect"),
        QStringLiteral("autenticação do tipo senha falhou para o usuário \"usu_simples\""),
        QSqlError::ConnectionError, QStringLiteral("28P01"));
    EXPECT_TRUE(TFuncGerais::ErroAutenticacaoBanco(portugues));
    const QSqlError outro(QStringLiteral("Unable to connect"),
        QStringLiteral("banco de dados \"x\" não existe"), QSqlError::ConnectionError,
        QStringLiteral("3D000"));
    EXPECT_FALSE(TFuncGerais::ErroAutenticacaoBanco(outro));
}

TEST_F(DataModulo1Test, MensagemErroBancoKeepsTheServerWordsOnOneLine)
{
    // No code is given here. The expected result loses the driver text, everything before
    // "FATAL:", the second blank after it and the final line break.
    const QSqlError erro(QStringLiteral("QPSQL: Unable to connect"),
        QStringLiteral(
            "connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication "
            "failed for user \"usu_simples\"\n"),
        QSqlError::ConnectionError);
    EXPECT_EQ(TFuncGerais::MensagemErroBanco(erro),
        u"FATAL: password authentication failed for user \"usu_simples\"");
}

TEST(TrocaCaracter, ReplacesEveryOccurrenceAndTakesABlankTextAsZero)
{
    struct Case
    {
        QString s, oldText, newText, expected;
    };
    // A blank text becomes "0" before the replacement: replacing "0" by "10" gives "10", with the
    // new zero not replaced again, while replacing "," leaves "0". Matching is case-sensitive, an
    // empty search text changes nothing, and an empty replacement deletes.
    const QList<Case> cases = {
        { QString(), QStringLiteral("0"), QStringLiteral("X"), QStringLiteral("X") },
        { QStringLiteral("   "), QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("10") },
        { QStringLiteral("   "), QStringLiteral(","), QStringLiteral("."), QStringLiteral("0") },
        { QStringLiteral("1.234,56"), QStringLiteral(","), QStringLiteral("."), QStringLiteral("1.234.56") },
        { QStringLiteral("aAaA"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("bAbA") },
        { QStringLiteral("x--y--"), QStringLiteral("--"), QString(), QStringLiteral("xy") },
        { QStringLiteral("abc"), QString(), QStringLiteral("Z"), QStringLiteral("abc") },
    };
    // A plain local module is enough, as the replacement needs neither the fixture nor an open
    // connection.
    TDataModulo1 modulo;
    for (const Case &c : cases)
        EXPECT_EQ(modulo.TrocaCaracter(c.s, c.oldText, c.newText), c.expected)
            << c.s.toStdString() << " / " << c.oldText.toStdString();
}

} // namespace
