#include "gerenciador/tests/SincronizacaoTeste.h"

#include "gerenciador/BancoRetaguarda.h"
#include "gerenciador/MotorGerenciador.h"
#include "gerenciador/ProdutosEstoque.h"
#include "platform/win/Ping.h"
#include "testing/pgcluster/PgCluster.h"

using namespace Qt::Literals::StringLiterals;
using Answer = RestBackendStandIn::Answer;

namespace {

// The push against a database of its own on the test cluster: the count and the
// pages read whole tables, so no other test may write them meanwhile.
class ProdutosEstoqueTest : public SincronizacaoTeste
{
protected:
    void SetUp() override
    {
        SincronizacaoTeste::SetUp();
        const PgClusterInfo info = PgCluster::connectionInfo();
        ASSERT_TRUE(info.ok) << info.error.toStdString();
        QString erro;
        m_banco = PgCluster::createDatabase(u"produtos"_s, &erro);
        ASSERT_FALSE(m_banco.isEmpty()) << erro.toStdString();
        win::setPingProgram(u"/bin/true"_s); // the server answers
        m_ini->BancoEndereco = info.host;
        m_ini->BancoNome = m_banco;
        m_ini->BancoUsuario = info.user;
        m_ini->BancoSenha = info.password;
        m_ini->BancoPorta = QString::number(info.port);
        m_retaguarda = std::make_unique<TBancoRetaguarda>();
        ASSERT_TRUE(m_retaguarda->Parametriza());
        m_cliente.TimeOut = 30000; // a busy machine never times the calls out
        sql(u"INSERT INTO Lojas (\"id_Loja\", cnpj, nome) VALUES (1, '11222333000181', 'Loja 1')"_s);
    }

    void TearDown() override
    {
        m_retaguarda.reset();
        if (!m_banco.isEmpty())
            PgCluster::dropDatabase(m_banco);
        win::setPingProgram({});
        SincronizacaoTeste::TearDown();
    }

    void sql(const QString &comando, const QList<QVariant> &valores = {})
    {
        QString erro;
        ASSERT_TRUE(PgCluster::execIn(m_banco, comando, valores, nullptr, &erro)) << erro.toStdString();
    }

    // n products of store 1 keyed prefixo + n (five digits) + "ABCDEFGHI", with
    // the given minimum and stock.
    void produtos(const QString &prefixo, int de, int ate, const QString &minimo, const QString &qtest)
    {
        sql(u"INSERT INTO Produtos (id_prod, descricao, venda, custimpo, custunit) "
            u"SELECT 7890000000000 + n, 'PRODUTO ' || n, 8.99, 0.0001, 4.5 FROM generate_series(%1, %2) n "
            u"ON CONFLICT DO NOTHING"_s.arg(de)
                .arg(ate));
        sql(u"INSERT INTO ProdExt (id_prodext, id_produto, id_loja, ativo, minimo, qtest, media_dia, "
            u"ult_venda, "
            u"ult_compra, abc) SELECT ? || lpad(n::text, 5, '0') || 'ABCDEFGHI', 7890000000000 + n, 1, 1, "
            u"%3, %4, "
            u"1.25, DATE '2024-01-04', NULL, 'A' FROM generate_series(%1, %2) n"_s.arg(de)
                .arg(ate)
                .arg(minimo, qtest),
            { prefixo });
    }

    // The id_chave of every row sent, call by call.
    QList<QStringList> chavesEnviadas() const
    {
        QList<QStringList> out;
        for (const RestBackendStandIn::Call &c : m_backend.calls(QByteArrayLiteral("upsert_produto_erp"))) {
            QStringList chaves;
            for (const QJsonValue &v : c.json.object().value(u"p_dados"_s).toArray())
                chaves.append(v.toObject().value(u"id_chave"_s).toString());
            out.append(chaves);
        }
        return out;
    }

    static QStringList chaves(const QString &prefixo, int de, int ate)
    {
        QStringList out;
        for (int n = de; n <= ate; ++n)
            out.append(u"11222333000181"_s
                + QString(prefixo + u"%1ABCDEFGHI"_s.arg(n, 5, 10, QChar(u'0'))).left(10));
        return out;
    }

    QString m_banco;
    std::unique_ptr<TBancoRetaguarda> m_retaguarda;
    TBackendRest m_cliente { campos, RestBackendStandIn::caFile() };
};

} // namespace

// Keyset pages of 500 by id_prodext: 500, 500 and 200, the third after the
// 1,000th key; rows that need no restocking are left out.
TEST_F(ProdutosEstoqueTest, TwelveHundredProductsGoOutInThreePages)
{
    produtos(u"P"_s, 1, 1200, u"5"_s, u"0"_s);
    produtos(u"S"_s, 1, 50, u"5"_s, u"6"_s); // above the minimum
    TProdutosEstoque push(campos, *m_retaguarda, m_cliente);
    push.PreparaTransmissaoProdutos();

    EXPECT_EQ(publicSeraoTransmitidos, 1200);
    EXPECT_EQ(publicQuantosTransmitidos, 1200);
    const QList<QStringList> enviadas = chavesEnviadas();
    ASSERT_EQ(enviadas.size(), 3);
    EXPECT_EQ(enviadas[0], chaves(u"P"_s, 1, 500));
    EXPECT_EQ(enviadas[1], chaves(u"P"_s, 501, 1000));
    EXPECT_EQ(enviadas[2], chaves(u"P"_s, 1001, 1200));
    EXPECT_EQ(pIdChave, u"P01200ABCDEFGHI"_s);
    EXPECT_TRUE(linhasLog().isEmpty());
    EXPECT_FALSE(m_retaguarda->FDConnection1.isOpen());

    // Every member as the database holds it, in the procedure's order.
    const QByteArray corpo = m_backend.calls().value(0).body;
    EXPECT_TRUE(corpo.startsWith(
        R"({"p_dados":[{"ativo":1,"id_produto":7890000000001,"descricao":"PRODUTO 1","id_loja":1,"minimo":5,)"
        R"("media_dia":1.25,"venda":8.99,"custimpo":0.0001,"qtest":0,"ult_venda":"04/01/2024","ult_compra":"",)"
        R"("abc":"A","custunit":4.5,"id_chave":"11222333000181P00001ABCD"},{"ativo":1,)"))
        << corpo.left(400).toStdString();
}

TEST_F(ProdutosEstoqueTest, NothingToRestockReadsNoPage)
{
    produtos(u"S"_s, 1, 10, u"5"_s, u"6"_s);
    TProdutosEstoque(campos, *m_retaguarda, m_cliente).PreparaTransmissaoProdutos();
    EXPECT_EQ(publicSeraoTransmitidos, 0);
    EXPECT_TRUE(m_backend.calls().isEmpty());
    EXPECT_TRUE(linhasLog().isEmpty());
}

// At or below a minimum that is not zero, or below zero.
TEST_F(ProdutosEstoqueTest, WhichProductsNeedRestocking)
{
    produtos(u"A"_s, 1, 1, u"0"_s, u"0"_s); // no minimum
    produtos(u"B"_s, 2, 2, u"0"_s, u"-1"_s); // negative stock
    produtos(u"C"_s, 3, 3, u"5"_s, u"5"_s); // at the minimum
    produtos(u"D"_s, 4, 4, u"5"_s, u"5.0001"_s); // above it
    produtos(u"E"_s, 5, 5, u"-2"_s, u"-3"_s);
    TProdutosEstoque(campos, *m_retaguarda, m_cliente).PreparaTransmissaoProdutos();
    EXPECT_EQ(publicSeraoTransmitidos, 3);
    EXPECT_EQ(chavesEnviadas(),
        (QList<QStringList> { chaves(u"B"_s, 2, 2) + chaves(u"C"_s, 3, 3) + chaves(u"E"_s, 5, 5) }));
    const QJsonArray linhas = m_backend.calls().value(0).json.object().value(u"p_dados"_s).toArray();
    EXPECT_EQ(
        QJsonDocument(linhas.at(0).toObject()).toJson(QJsonDocument::Compact).contains(R"("qtest":-1,)"),
        true);
}

// The CNPJ and the first ten characters of the key: two keys that differ only
// after that give one id_chave, as the backend's rows have it.
TEST_F(ProdutosEstoqueTest, IdChaveIsTheCnpjAndTenCharactersOfTheKey)
{
    produtos(u"K"_s, 1, 2, u"5"_s, u"0"_s);
    sql(u"UPDATE ProdExt SET id_prodext = 'K00001ABCDEFGH' || id_produto % 10"_s);
    TProdutosEstoque(campos, *m_retaguarda, m_cliente).PreparaTransmissaoProdutos();
    const QStringList enviadas = chavesEnviadas().value(0);
    ASSERT_EQ(enviadas.size(), 2);
    EXPECT_EQ(enviadas[0], u"11222333000181K00001ABCD"_s);
    EXPECT_EQ(enviadas[0].size(), 24);
    EXPECT_EQ(enviadas[1], enviadas[0]);
}

// The cursor goes to the server as a value of its own: a key with quotes and
// SQL in it pages like any other.
TEST_F(ProdutosEstoqueTest, AKeyWithQuotesIsJustAKey)
{
    produtos(u"Q'x'--"_s, 1, 501, u"5"_s, u"0"_s);
    TProdutosEstoque(campos, *m_retaguarda, m_cliente).PreparaTransmissaoProdutos();
    const QList<QStringList> enviadas = chavesEnviadas();
    ASSERT_EQ(enviadas.size(), 2);
    EXPECT_EQ(enviadas[0].size(), 500);
    EXPECT_EQ(enviadas[1], chaves(u"Q'x'--"_s, 501, 501));
    EXPECT_TRUE(linhasLog().isEmpty());
}

TEST_F(ProdutosEstoqueTest, APageTheBackendRefusesEndsThePush)
{
    produtos(u"P"_s, 1, 1200, u"5"_s, u"0"_s);
    m_backend.answerAll(Answer::refused("sem espaço"));
    TProdutosEstoque(campos, *m_retaguarda, m_cliente).PreparaTransmissaoProdutos();
    EXPECT_EQ(chavesEnviadas().size(), 1);
    EXPECT_EQ(publicQuantosTransmitidos, 500);
    EXPECT_EQ(linhasLog(), (QList<LinhaTag> { { u"Ups Prod "_s, u"sem espaço"_s } }));
}

TEST_F(ProdutosEstoqueTest, ADatabaseErrorIsOneLineAndEndsThePush)
{
    produtos(u"P"_s, 1, 10, u"5"_s, u"0"_s);
    sql(u"DROP TABLE Produtos"_s);
    TProdutosEstoque(campos, *m_retaguarda, m_cliente).PreparaTransmissaoProdutos();
    EXPECT_EQ(publicSeraoTransmitidos, 10);
    EXPECT_TRUE(m_backend.calls().isEmpty());
    const QList<LinhaTag> log = linhasLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].tag, u"Sql Prod "_s);
    EXPECT_TRUE(log[0].texto.contains(u"produtos"_s)) << log[0].texto.toStdString();
    EXPECT_FALSE(log[0].texto.contains(m_ini->BancoSenha));
}

TEST_F(ProdutosEstoqueTest, AServerThatDoesNotAnswerIsNotQueried)
{
    produtos(u"P"_s, 1, 10, u"5"_s, u"0"_s);
    win::setPingProgram(u"/bin/false"_s);
    TProdutosEstoque(campos, *m_retaguarda, m_cliente).PreparaTransmissaoProdutos();
    EXPECT_EQ(publicSeraoTransmitidos, 0);
    EXPECT_TRUE(m_backend.calls().isEmpty());
    EXPECT_TRUE(linhasLog().isEmpty());
}

// A page with no rows while rows were still expected (they went meanwhile).
TEST_F(ProdutosEstoqueTest, AnEmptyPageEndsThePushWithItsLine)
{
    produtos(u"P"_s, 1, 3, u"5"_s, u"0"_s);
    TProdutosEstoque push(campos, *m_retaguarda, m_cliente);
    publicQuantosTransmitidos = 3;
    pIdChave = u"P99999ABCDEFGHI"_s;
    EXPECT_FALSE(push.BuscaSql(u"Prd"_s));
    EXPECT_TRUE(gerenciador::Reg_Prod.isEmpty());
    EXPECT_TRUE(pIdChave.isEmpty());
    EXPECT_TRUE(m_backend.calls().isEmpty());
    EXPECT_EQ(linhasLog(), (QList<LinhaTag> { { u"SQL Negat"_s, u"pIdChave vazio, EOF"_s } }));
}

// The cycle's ten o'clock window pushes them, and its closing line shows the count.
TEST_F(ProdutosEstoqueTest, TheTenOClockWindowPushesTheProducts)
{
    produtos(u"P"_s, 1, 3, u"5"_s, u"0"_s);
    m_ini->URL_API = m_backend.baseUrl();
    m_ini->Chave_API = QString::fromLatin1(chaveDeTeste());
    m_ini->CA_API = RestBackendStandIn::caFile();
    TMotorGerenciador motor;
    motor.Pausa = [](int) {};
    Etapa::ParametrizaBackend(motor);
    ASSERT_TRUE(motor.Banco.Parametriza());
    motor.TimerSincronize();
    motor.TimerSincronize(); // 10:15: sales and the first product push
    EXPECT_EQ(chavesEnviadas(), (QList<QStringList> { chaves(u"P"_s, 1, 3) }));
    EXPECT_EQ(motor.publicQuantosSelectProd, 1);
    QStringList tags;
    for (const LinhaTag &l : linhasLog())
        tags << l.tag + u'|' + l.texto.section(u' ', 2);
    EXPECT_EQ(tags,
        (QStringList { u"ABC Inic |Trans.Início"_s, u"ABC Fim  |Trans.Final"_s, u"Prd Ini 1|Transf.0"_s,
            u"Prd Fim 1|Transf.3"_s }));
}
