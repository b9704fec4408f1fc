#include "gerenciador/tests/SincronizacaoTeste.h"

#include <QUrl>

#include "testing/pki/TestPki.h"

using namespace Qt::Literals::StringLiterals;
using Answer = RestBackendStandIn::Answer;
using rtl::Currency;

namespace {

// The raw value counts ten-thousandths of a unit: cur(170000) is 17, cur(5000) is 0.5 and cur(1)
// is 0.0001.
Currency cur(qint64 raw)
{
    return Currency::fromRaw(raw);
}

// Fixes the two values from which the row keys are built and hands out clients bound to the
// fixture's fields. Tests may change those fields after a client exists, because the client looks
// at them when it is called.
class BackendRestTest : public SincronizacaoTeste
{
protected:
    void SetUp() override
    {
        SincronizacaoTeste::SetUp();
        // Both are set after the base set-up so that it cannot overwrite them. Joined they give
        // the key 11222333000181240105 of the hourly row, and terminal 001 appended to that gives
        // the key of a terminal's row.
        pCnpjVendas = u"11222333000181"_s;
        pData = u"240105"_s;
    }

    // A client that never times out on a busy machine, unless a test says so.
    TBackendRest cliente(const QString &ca = RestBackendStandIn::caFile())
    {
        TBackendRest b(campos, ca);
        // Milliseconds. Only the time-out case lowers it, to 1000.
        b.TimeOut = 30000;
        return b;
    }
};

} // namespace

// Members in the order the backend's procedure takes them, amounts as their
// exact decimals, the key in both headers exactly as configured.
TEST_F(BackendRestTest, TerminalTotalsGoOutMemberByMemberWithTheKeyInBothHeaders)
{
    TBackendRest b = cliente();
    ASSERT_TRUE(b.UpsertVendasPDV(
        u"001"_s, cur(170000), cur(240000), cur(5000), Currency::fromInt(1), Currency::fromInt(2)));
    const QList<RestBackendStandIn::Call> calls = m_backend.calls();
    ASSERT_EQ(calls.size(), 1);
    // ASSERT_EQ on the size comes first because it leaves the test, so this index cannot run past
    // an empty list.
    const RestBackendStandIn::Call &c = calls[0];
    EXPECT_EQ(c.method, "POST");
    EXPECT_EQ(c.path, "/rest/v1/rpc/upsert_vendas_pdv");
    EXPECT_EQ(c.apikey, chaveDeTeste());
    EXPECT_EQ(c.authorization, "Bearer " + chaveDeTeste());
    EXPECT_TRUE(c.contentType.startsWith("application/json")) << c.contentType.toStdString();
    EXPECT_EQ(c.body,
        R"({"p_dados":[{"id_chave":"11222333000181240105001","t_vendas":17,"t_cancelados":24,)"
        R"("t_descontos":0.5,"t_nfi":1,"t_cupons":2}]})");
    EXPECT_TRUE(linhasLog().isEmpty());
}

// Written from the stored amount, never through double: 0,1 + 0,2 is 0.3, and
// the largest amount keeps every digit.
TEST_F(BackendRestTest, AmountsAreWrittenAsTheirExactDecimalValue)
{
    // The last cases sit at the edges of a 64-bit integer: 19 digits are more than a double can
    // hold, and the minimum has no positive counterpart, so a conversion that negates it first
    // would overflow. The others fix that trailing zeros are dropped, as -75000 becomes -7.5, and
    // that zero is written without a decimal point.
    const struct
    {
        Currency valor;
        const char *json;
    } cases[] = {
        { cur(1000) + cur(2000), "0.3" },
        { cur(123456), "12.3456" },
        { cur(-75000), "-7.5" },
        { Currency(), "0" },
        { cur(std::numeric_limits<qint64>::max()), "922337203685477.5807" },
        { cur(std::numeric_limits<qint64>::min()), "-922337203685477.5808" },
        { cur(1), "0.0001" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // Without this the calls of earlier cases would still be listed, and both the count and
        // index 0 would refer to the wrong request.
        m_backend.clearCalls();
        gerenciador::Reg_Pagto = { { u"k"_s, u"Dinheiro"_s, 3, c.valor } };
        ASSERT_TRUE(cliente().UpsertFinalizadoras());
        ASSERT_EQ(m_backend.calls().size(), 1);
        EXPECT_EQ(m_backend.calls()[0].body,
            QByteArray(R"({"p_dados":[{"id_chave":"k","descricao":"Dinheiro","qtde":3,"valor":)") + c.json
                + "}]}");
    }
}

TEST_F(BackendRestTest, TextsAreJsonStringsInUtf8)
{
    // The same awkward characters go into the key and the description: a letter outside ASCII,
    // quotes, a backslash, a tab and a control character that has no short escape in JSON.
    gerenciador::Reg_Pagto
        = { { u"1122240105Cart\u00E3o \"A\"\\B"_s, u"Cart\u00E3o \"A\"\\B\t\u0001"_s, 1, cur(10000) } };
    ASSERT_TRUE(cliente().UpsertFinalizadoras());
    const RestBackendStandIn::Call c = m_backend.calls().value(0);
    // The accented letter travels as its two UTF-8 bytes, while quotes, backslash and control
    // characters are escaped. value(0) yields an empty Call when nothing arrived, so a missing
    // request shows up as a failed comparison and not as an index out of range.
    EXPECT_EQ(c.body,
        "{\"p_dados\":[{\"id_chave\":\"1122240105Cart\xC3\xA3o "
        "\\\"A\\\"\\\\B\",\"descricao\":\"Cart\xC3\xA3o "
        "\\\"A\\\"\\\\B\\t\\u0001\",\"qtde\":1,\"valor\":1}]}");
    // Reading the text back through a JSON parser shows that the escapes decode to the original,
    // which the byte comparison alone would not.
    EXPECT_EQ(c.json.object().value(u"p_dados"_s).toArray().at(0).toObject().value(u"descricao"_s).toString(),
        u"Cart\u00E3o \"A\"\\B\t\u0001"_s);
}

TEST_F(BackendRestTest, EmptyPaymentTotalsStillGoOutAndTheBandsAreNineteen)
{
    // No payment rows are filled in, yet a request with an empty array is expected. The
    // per-product totals differ here: with no entries they send no request.
    ASSERT_TRUE(cliente().UpsertFinalizadoras());
    // Index i of vFaixas becomes member v(i+1): index 0 arrives as v1 with 1, and index 18 as v19
    // with 2.5.
    vFaixas[0] = cur(10000);
    vFaixas[18] = cur(25000);
    vFaixas[19] = cur(990000); // the twentieth band is never sent
    ASSERT_TRUE(cliente().UpsertFaixaHoraria());
    const QList<RestBackendStandIn::Call> calls = m_backend.calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].path, "/rest/v1/rpc/upsert_finalizadoras");
    EXPECT_EQ(calls[0].body, R"({"p_dados":[]})");
    EXPECT_EQ(calls[1].path, "/rest/v1/rpc/upsert_faixahoraria");
    EXPECT_EQ(calls[1].body,
        R"({"p_dados":[{"id_chave":"11222333000181240105","v1":1,"v2":0,"v3":0,"v4":0,"v5":0,"v6":0,"v7":0,)"
        R"("v8":0,"v9":0,"v10":0,"v11":0,"v12":0,"v13":0,"v14":0,"v15":0,"v16":0,"v17":0,"v18":0,"v19":2.5}]})");
}

// Only "success": true counts; every other answer is one line with the
// procedure's tag, and the call says false.
TEST_F(BackendRestTest, EachAnswerKindAndItsLogLine)
{
    struct Case
    {
        const char *nome;
        Answer resposta;
        bool sucesso;
        QString linha; // the message of the one line; none when sucesso
        bool prefixo = false; // the message begins so (the rest is Qt's detail)
        int timeOut = 30000;
        int chamadas = 1; // 0: some (Qt sends again on a connection closed before any answer)
    };
    // The rules behind the rows: success must be the JSON value true, so the text "true" fails; a
    // missing message still gives a line, with empty text; a message that is not a text is logged
    // as compact JSON. Any status but 200 fails whatever the body says, so a 201 carrying success
    // true is logged with its whole body.
    const Case cases[] = {
        { "array with a success object", Answer::success(), true, {} },
        { "success object", Answer::successObject(), true, {} },
        { "success false with a message", Answer::refused("Loja sem cadastro"), false,
            u"Loja sem cadastro"_s },
        { "empty object", { 200, "{}" }, false, QString() },
        { "success false without message", { 200, R"([{"success":false}])" }, false, QString() },
        { "success as a text", { 200, R"({"success":"true","message":"texto"})" }, false, u"texto"_s },
        { "message not a text", { 200, R"({"success":false,"message":{"code":7}})" }, false,
            u"{\"code\":7}"_s },
        { "http error", Answer::httpError(500, "erro interno do banco"), false, u"erro interno do banco"_s },
        { "http error without content", Answer::httpError(404, {}), false, u"HTTP 404 sem conteúdo"_s },
        { "status other than 200", { 201, R"({"success":true})" }, false, u"{\"success\":true}"_s },
        { "empty body", Answer::empty(), false, u"HTTP 200 sem conteúdo"_s },
        { "empty array", { 200, "[]" }, false, u"Resposta inesperada do backend: []"_s },
        { "array without an object", { 200, "[true]" }, false, u"Resposta inesperada do backend: [true]"_s },
        { "not json", { 200, "ok" }, false, u"Resposta inesperada do backend: ok"_s },
        { "answer past the time-out", Answer::delayed(5000), false,
            u"TimeOut: o backend 127.0.0.1 não respondeu em 1000 ms"_s, false, 1000 },
        { "dropped connection", Answer::dropped(), false, u"Conexão encerrada pelo backend 127.0.0.1"_s, true,
            30000, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        // Each case expects exactly one line, so the log of the previous case has to go first.
        QFile::remove(TFuncGerais::ArquivoLog());
        m_backend.clearCalls();
        m_backend.answerAll(c.resposta);
        TBackendRest b = cliente();
        // The case's own limit replaces the long default: an answer held back 5000 ms meets a
        // limit of 1000 ms and must fail.
        b.TimeOut = c.timeOut;
        EXPECT_EQ(b.UpsertFaixaHoraria(), c.sucesso);
        if (c.chamadas > 0) {
            EXPECT_EQ(m_backend.calls().size(), c.chamadas);
        } else {
            EXPECT_FALSE(m_backend.calls().isEmpty());
        }
        const QList<LinhaTag> log = linhasLog();
        // A success must leave the log untouched, and the checks below would index a line that
        // does not exist.
        if (c.sucesso) {
            EXPECT_TRUE(log.isEmpty());
            continue;
        }
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].tag, u"Usert Fx "_s);
        if (c.prefixo) {
            EXPECT_TRUE(log[0].texto.startsWith(c.linha)) << log[0].texto.toStdString();
        } else {
            EXPECT_EQ(log[0].texto, c.linha);
        }
    }
    EXPECT_FALSE(bytesLog().contains(chaveDeTeste()));
}

// Each procedure logs with its own tag.
TEST_F(BackendRestTest, EveryProcedureHasItsPathAndTag)
{
    // The refusal is what makes the tags visible, since a successful upload writes no line.
    m_backend.answerAll(Answer::refused("recusado"));
    gerenciador::Reg_Abc = { { u"k"_s, u"7891000100103 "_s, u"ARROZ"_s, Currency::fromInt(1), cur(50000) } };
    gerenciador::Reg_Prod = { TReg_Prod {} };
    TBackendRest b = cliente();
    EXPECT_FALSE(b.UpsertVendasPDV(u"001"_s, {}, {}, {}, {}, {}));
    EXPECT_FALSE(b.UpsertFinalizadoras());
    EXPECT_FALSE(b.UpsertFaixaHoraria());
    EXPECT_FALSE(b.UpsertVendasAbc());
    EXPECT_FALSE(b.UpsertProdutoErp());
    QList<QByteArray> caminhos;
    for (const RestBackendStandIn::Call &c : m_backend.calls())
        caminhos.append(c.path);
    EXPECT_EQ(caminhos,
        (QList<QByteArray> { "/rest/v1/rpc/upsert_vendas_pdv", "/rest/v1/rpc/upsert_finalizadoras",
            "/rest/v1/rpc/upsert_faixahoraria", "/rest/v1/rpc/upsert_abc",
            "/rest/v1/rpc/upsert_produto_erp" }));
    // Tags are nine characters wide and padded with blanks, so the trailing blanks here belong to
    // the expected value. The lines must also come in the order of the calls above.
    EXPECT_EQ(linhasLog(),
        (QList<LinhaTag> { { u"Ven PDV  "_s, u"recusado"_s }, { u"Ups Md Pg"_s, u"recusado"_s },
            { u"Usert Fx "_s, u"recusado"_s }, { u"Upser ABC"_s, u"recusado"_s },
            { u"Ups Prod "_s, u"recusado"_s } }));
}

TEST_F(BackendRestTest, ProductRowsGoOutMemberByMember)
{
    // Each member gets a value of its own kind: a product number too large for 32 bits, a negative
    // stock, the smallest amount, and a null text for ult_compra, which must go out as "" and not
    // as null. The body's order is not the order of assignment, as id_chave comes last, and
    // id_prodext is set but does not appear in it.
    TReg_Prod p;
    p.id_chave = u"112223330001810000000001"_s;
    p.ativo = 1;
    p.id_produto = 7891000100103LL;
    p.descricao = u"FEIJÃO"_s;
    p.id_loja = 3;
    p.minimo = Currency::fromInt(10);
    p.media_dia = cur(12500);
    p.venda = cur(89900);
    p.custimpo = cur(1);
    p.qtest = Currency::fromInt(-1);
    p.ult_venda = u"04/01/2024"_s;
    p.ult_compra = QString();
    p.abc = u"A"_s;
    p.custunit = cur(45000);
    p.id_prodext = u"000000000100001"_s;
    gerenciador::Reg_Prod = { p };
    ASSERT_TRUE(cliente().UpsertProdutoErp());
    EXPECT_EQ(m_backend.calls().value(0).body,
        "{\"p_dados\":[{\"ativo\":1,\"id_produto\":7891000100103,\"descricao\":\"FEIJ\xC3\x83O\",\"id_loja\":"
        "3,"
        "\"minimo\":10,\"media_dia\":1.25,\"venda\":8.99,\"custimpo\":0.0001,\"qtest\":-1,"
        "\"ult_venda\":\"04/01/2024\",\"ult_compra\":\"\",\"abc\":\"A\",\"custunit\":4.5,"
        "\"id_chave\":\"112223330001810000000001\"}]}");
}

// 501 rows a request (the entry 500 further on is included), each entry
// offered once whatever the backend answers.
TEST_F(BackendRestTest, PerProductTotalsGoOutInChunksOf501)
{
    // entradas is the number of rows to send, chamadas the expected number of rows in each
    // request, in order.
    struct Case
    {
        int entradas;
        QList<int> chamadas;
    };
    // The counts lie on both sides of a chunk's edge: 1002 fills two requests exactly and must not
    // produce an empty third, while 1003 leaves one row over.
    const Case cases[] = {
        { 1002, { 501, 501 } },
        { 1003, { 501, 501, 1 } },
        { 501, { 501 } },
        { 502, { 501, 1 } },
        { 0, {} },
    };
    // The refused round expects the same chunks as the accepted one: a refusal neither stops the
    // remaining chunks nor causes a resend.
    for (const bool aceita : { true, false }) {
        m_backend.answerAll(aceita ? Answer::success() : Answer::refused("fora do ar"));
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.entradas << (aceita ? " accepted" : " refused"));
            m_backend.clearCalls();
            gerenciador::Reg_Abc.clear();
            for (int i = 0; i < c.entradas; ++i)
                gerenciador::Reg_Abc.append({ u"k%1"_s.arg(i), u"%1"_s.arg(i, 14, 10, QChar(u'0')), u"P"_s,
                    Currency::fromInt(1), Currency::fromInt(i) });
            // A leftover value that matches none of the cases, so the count must be set afresh,
            // even to 0 when there are no entries.
            publicAbcTransmitidos = 77;
            cliente().PreparaTransmissaoABC();
            QList<int> tamanhos;
            QStringList chaves;
            for (const RestBackendStandIn::Call &call : m_backend.calls(QByteArrayLiteral("upsert_abc"))) {
                const QList<QByteArray> linhas = linhasDe(call);
                tamanhos.append(int(linhas.size()));
                for (const QByteArray &l : linhas)
                    chaves.append(QJsonDocument::fromJson(l).object().value(u"id_chave"_s).toString());
            }
            EXPECT_EQ(tamanhos, c.chamadas);
            // Counts the rows offered, not those accepted, so it reaches the full number in the
            // refused round too.
            EXPECT_EQ(publicAbcTransmitidos, c.entradas);
            QStringList esperadas;
            for (int i = 0; i < c.entradas; ++i)
                esperadas.append(u"k%1"_s.arg(i));
            // Comparing the keys in order shows that no row is skipped or repeated where one chunk
            // ends and the next begins, for instance between k500 and k501.
            EXPECT_EQ(chaves, esperadas);
        }
    }
}

// The key travels in a header: it goes only to an https server whose
// certificate chains to the trusted roots, and nowhere else.
TEST_F(BackendRestTest, AddressThatIsNotHttpsIsRefusedBeforeAnyConnection)
{
    const QUrl base(m_backend.baseUrl());
    const QString hostPorta = base.host() + u':' + QString::number(base.port());
    for (const QString &url : QStringList { u"http://"_s + hostPorta, u"HTTP://"_s + hostPorta, hostPorta,
             u"ftp://"_s + hostPorta, u"https://"_s, u"https:///rest"_s }) {
        SCOPED_TRACE(url.toStdString());
        QFile::remove(TFuncGerais::ArquivoLog());
        pURL_API = url;
        EXPECT_FALSE(cliente().UpsertFaixaHoraria());
        const QList<LinhaTag> log = linhasLog();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].tag, u"Usert Fx "_s);
        EXPECT_TRUE(log[0].texto.startsWith(u"Endereço do backend recusado (precisa ser https://)"_s))
            << log[0].texto.toStdString();
    }
    // Calls are not cleared inside the loop, so this one check covers all the addresses.
    EXPECT_TRUE(m_backend.calls().isEmpty());
    EXPECT_FALSE(bytesLog().contains(chaveDeTeste()));
}

TEST_F(BackendRestTest, ServerCertificateIsVerified)
{
    const struct
    {
        const char *nome;
        QString ca;
        QString linha;
    } cases[] = {
        { "system bundle", QString(), u"Falha na conexão segura (TLS) com o backend 127.0.0.1"_s },
        { "another CA", TestPki::shared().otherCaCertPem,
            u"Falha na conexão segura (TLS) com o backend 127.0.0.1"_s },
        { "missing CA file", m_dir.filePath(u"nao-existe.pem"_s),
            u"Arquivo de certificados do backend (SERVIDORWEB, CA_API) ilegível ou vazio: "_s
                + m_dir.filePath(u"nao-existe.pem"_s) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        QFile::remove(TFuncGerais::ArquivoLog());
        EXPECT_FALSE(cliente(c.ca).UpsertFaixaHoraria());
        const QList<LinhaTag> log = linhasLog();
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log[0].texto.startsWith(c.linha)) << log[0].texto.toStdString();
    }
    EXPECT_TRUE(m_backend.calls().isEmpty()) << "no request reached the server";
}

TEST_F(BackendRestTest, WrongKeyIsLoggedWithoutTheKey)
{
    // The blanks around the key show that it is trimmed before it is put in the header.
    ASupabaseKey = u" outra-chave-qualquer "_s;
    EXPECT_FALSE(cliente().UpsertFaixaHoraria());
    const RestBackendStandIn::Call c = m_backend.calls().value(0);
    EXPECT_FALSE(c.authorized);
    EXPECT_EQ(c.apikey, "outra-chave-qualquer") << "sent trimmed";
    // For an HTTP error the whole body is logged, not just its message member.
    EXPECT_EQ(linhasLog(),
        (QList<LinhaTag> { { u"Usert Fx "_s, u"{\"message\":\"Invalid API key\",\"hint\":\"apikey\"}"_s } }));
}

// Whatever the backend or a proxy in its place says, the key never reaches the
// log; a long answer is cut.
TEST_F(BackendRestTest, AnAnswerEchoingTheKeyIsLoggedWithoutIt)
{
    // Queued answers are used up one per call: the first upload gets the refusal containing the
    // key, the second the long error page.
    m_backend.answerNext(Answer::refused("chave " + chaveDeTeste() + " recusada"));
    m_backend.answerNext(Answer::httpError(502, QByteArray(5000, 'x')));
    EXPECT_FALSE(cliente().UpsertFaixaHoraria());
    EXPECT_FALSE(cliente().UpsertFaixaHoraria());
    const QList<LinhaTag> log = linhasLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].texto, u"chave *** recusada"_s);
    // The 5000 characters are cut to the first 1000, and " ..." marks the cut.
    EXPECT_EQ(log[1].texto, QString(1000, u'x') + u" ..."_s);
    EXPECT_FALSE(bytesLog().contains(chaveDeTeste()));
}

TEST_F(BackendRestTest, BaseAddressMayCarryAPathPrefix)
{
    // Surrounding blanks and the final slash must both go: keeping the slash would give
    // "/api/v2//rest".
    pURL_API = u"  "_s + m_backend.baseUrl() + u"/api/v2/  "_s;
    EXPECT_TRUE(cliente().UpsertFaixaHoraria());
    EXPECT_EQ(m_backend.calls().value(0).path, "/api/v2/rest/v1/rpc/upsert_faixahoraria");
}

// Without an address nothing goes out, and the log says so once a day.
TEST_F(BackendRestTest, WithoutAnAddressOneLineADay)
{
    // An address of blanks only counts as none.
    pURL_API = u"   "_s;
    TBackendRest b = cliente();
    EXPECT_FALSE(b.Configurado());
    EXPECT_FALSE(b.Configurado());
    // The second call above falls on the same day and adds no line. Moving the clock to the next
    // day makes the third call log again, hence two lines for three calls.
    rtl::Clock::setFixed(QDateTime(QDate(2024, 1, 6), QTime(7, 0, 0)));
    EXPECT_FALSE(b.Configurado());
    const LinhaTag linha { u"Sem API  "_s,
        u"Endereço do backend não configurado (SERVIDORWEB, URL_API): vendas e produtos não são enviados"_s };
    EXPECT_EQ(linhasLog(), (QList<LinhaTag> { linha, linha }));
    // The same client object picks up the new address, so it does not have to be rebuilt when the
    // setting changes.
    pURL_API = m_backend.baseUrl();
    EXPECT_TRUE(b.Configurado());
}
