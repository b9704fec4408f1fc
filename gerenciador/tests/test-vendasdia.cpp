#include "gerenciador/tests/SincronizacaoTeste.h"

#include "gerenciador/VendasDia.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::Literals::StringLiterals;
using diapdv::cabecalhoCupom;
using diapdv::itemCupom;
using diapdv::pagamentoCupom;
using diapdv::pagamentoCupom2;
using rtl::Currency;

namespace {

const QByteArray kArroz = "7891000100103 ";
const QByteArray kFeijao = "7891000200200 ";
const QByteArray kOleo = "7891000300300 ";
const QByteArray kPao = "7891000400400 ";

// Terminal 001: a sale with a discount, paid in cash with change; a cancelled
// coupon; a sale whose cancelled item carries a discount.
const QList<QByteArray> kTerminal1 = {
    cabecalhoCupom({ .numero = "000000101", .hora = "09", .total = "17,00" }),
    itemCupom({ .sequencia = "0001",
        .ean = kArroz,
        .descricao = "ARROZ 5KG",
        .quantidade = "2,000",
        .valor = "10,00" }),
    itemCupom({ .sequencia = "0002", .ean = kFeijao, .descricao = "FEIJAO 1KG", .valor = "7,50" }),
    itemCupom(
        { .sequencia = "0003", .tipo = 'D', .ean = kFeijao, .descricao = "FEIJAO 1KG", .valor = "0,50" }),
    pagamentoCupom("Dinheiro", "20,00"),
    pagamentoCupom2("Troco", "3,00"),
    cabecalhoCupom({ .numero = "000000102", .hora = "10", .situacao = "CAN", .total = "12,00" }),
    itemCupom({ .sequencia = "0001", .tipo = 'C', .ean = kOleo, .descricao = "OLEO", .valor = "12,00" }),
    pagamentoCupom("Dinheiro", "0,00"),
    cabecalhoCupom({ .numero = "000000103", .hora = "10", .status = "CT", .total = "5,00" }),
    itemCupom({ .sequencia = "0001", .ean = kArroz, .descricao = "ARROZ 5KG", .valor = "5,00" }),
    itemCupom(
        { .sequencia = "0002", .tipo = 'C', .ean = kFeijao, .descricao = "FEIJAO 1KG", .valor = "7,50" }),
    itemCupom(
        { .sequencia = "0003", .tipo = 'D', .ean = kFeijao, .descricao = "FEIJAO 1KG", .valor = "0,50" }),
    pagamentoCupom("Cartao", "5,00"),
};

// Terminal 002: an NFI coupon just after midnight, a sale at 23:00.
const QList<QByteArray> kTerminal2 = {
    cabecalhoCupom({ .numero = "000000007", .hora = "00", .serie = "802", .total = "4,99" }),
    itemCupom({ .ean = kArroz, .descricao = "ARROZ OUTRO NOME", .quantidade = "0,500", .valor = "4,99" }),
    pagamentoCupom("Dinheiro", "4,99"),
    cabecalhoCupom({ .numero = "000000008", .hora = "23", .serie = "002", .total = "1,01" }),
    itemCupom({ .ean = kPao, .descricao = "P\xC3O", .quantidade = "1", .valor = "1,01" }),
    pagamentoCupom2("Troco", "0,00"),
    pagamentoCupom("Pix", "1,01"),
};

class VendasDiaTest : public SincronizacaoTeste
{
protected:
    void SetUp() override
    {
        SincronizacaoTeste::SetUp();
        m_cliente.TimeOut = 30000; // a busy machine never times the calls out
    }

    QString pastaDia() const { return gravacao() + u"240105/"_s; }

    void grava(const QString &nome, const QList<QByteArray> &linhas)
    {
        ASSERT_TRUE(QDir().mkpath(pastaDia()));
        ASSERT_TRUE(diapdv::grava(pastaDia() + nome, linhas));
    }

    QList<QByteArray> corpos(const char *procedimento) const
    {
        QList<QByteArray> out;
        for (const RestBackendStandIn::Call &c : m_backend.calls(procedimento))
            out.append(c.body);
        return out;
    }

    TBackendRest m_cliente { campos, RestBackendStandIn::caFile() };
    TVendasDia m_vendas { campos, m_cliente };
};

} // namespace

// The whole day of two terminals as the backend receives it, body for body.
TEST_F(VendasDiaTest, ADayOfTwoTerminalsGoesOutBodyForBody)
{
    grava(u"Cupons_240105_001.Log"_s, kTerminal1);
    // The terminal's copy beside its file is not a terminal of its own.
    grava(u"Cupons_240105_001.Arq"_s, { cabecalhoCupom({ .total = "100,00" }) });
    grava(u"Cupons_240105_002.Log"_s, kTerminal2);

    EXPECT_TRUE(m_vendas.LoopCupons());
    m_cliente.UpsertFaixaHoraria();
    m_cliente.PreparaTransmissaoABC();

    EXPECT_EQ(pData, u"240105"_s);
    EXPECT_EQ(pCnpjVendas, u"11222333000181"_s);
    EXPECT_EQ(corpos("upsert_vendas_pdv"),
        (QList<QByteArray> {
            R"({"p_dados":[{"id_chave":"11222333000181240105001","t_vendas":22,"t_cancelados":31.5,)"
            R"("t_descontos":0.5,"t_nfi":0,"t_cupons":2}]})",
            R"({"p_dados":[{"id_chave":"11222333000181240105002","t_vendas":6,"t_cancelados":0,)"
            R"("t_descontos":0,"t_nfi":1,"t_cupons":2}]})" }));
    EXPECT_EQ(corpos("upsert_finalizadoras"),
        (QList<QByteArray> {
            R"({"p_dados":[{"id_chave":"11222333000181240105Dinheiro","descricao":"Dinheiro","qtde":2,"valor":24.99},)"
            R"({"id_chave":"11222333000181240105Troco","descricao":"Troco","qtde":2,"valor":3},)"
            R"({"id_chave":"11222333000181240105Cartao","descricao":"Cartao","qtde":1,"valor":5},)"
            R"({"id_chave":"11222333000181240105Pix","descricao":"Pix","qtde":1,"valor":1.01}]})" }));
    // The discount leaves the band of its coupon's hour; a cancelled coupon is in no band.
    EXPECT_EQ(corpos("upsert_faixahoraria"),
        (QList<QByteArray> {
            R"({"p_dados":[{"id_chave":"11222333000181240105","v1":4.99,"v2":0,"v3":0,"v4":0,"v5":16.5,"v6":5,)"
            R"("v7":0,"v8":0,"v9":0,"v10":0,"v11":0,"v12":0,"v13":0,"v14":0,"v15":0,"v16":0,"v17":0,"v18":0,)"
            R"("v19":1.01}]})" }));
    // One entry per code across the terminals, with the description first seen;
    // a discount counts its quantity and takes off its value; a cancelled item
    // is no sale.
    EXPECT_EQ(corpos("upsert_abc"),
        (QList<QByteArray> {
            R"({"p_dados":[{"id_chave":"112223330001812401057891000100103 ","ean":"7891000100103 ",)"
            R"("descricao":"ARROZ 5KG","qtde":3.5,"valor":19.99},)"
            R"({"id_chave":"112223330001812401057891000200200 ","ean":"7891000200200 ",)"
            R"("descricao":"FEIJAO 1KG","qtde":2,"valor":7},)"
            "{\"id_chave\":\"112223330001812401057891000400400 \",\"ean\":\"7891000400400 \","
            "\"descricao\":\"P\xC3\x83O\",\"qtde\":1,\"valor\":1.01}]}" }));
    EXPECT_TRUE(linhasLog().isEmpty());
    // Sent in the order of the day's synchronisation.
    QList<QByteArray> ordem;
    for (const RestBackendStandIn::Call &c : m_backend.calls())
        ordem.append(c.procedure);
    EXPECT_EQ(ordem,
        (QList<QByteArray> { "upsert_vendas_pdv", "upsert_vendas_pdv", "upsert_finalizadoras",
            "upsert_faixahoraria", "upsert_abc" }));
}

TEST_F(VendasDiaTest, HourBands)
{
    const struct
    {
        QString hora;
        int faixa; // -1: none
    } cases[] = {
        { u"00"_s, 0 },
        { u"05"_s, 0 },
        { u"24"_s, 0 },
        { u"06"_s, 1 },
        { u"12"_s, 7 },
        { u"23"_s, 18 },
        { u"25"_s, -1 },
        { u"6 "_s, -1 },
        { u" 6"_s, -1 },
        { u"ab"_s, -1 },
        { u"1"_s, -1 },
        { QString(), -1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hora.toStdString());
        vFaixas = {};
        m_vendas.GravaFaixa(c.hora, Currency::fromInt(3));
        std::array<Currency, 20> esperado {};
        if (c.faixa >= 0)
            esperado[c.faixa] = Currency::fromInt(3);
        EXPECT_EQ(vFaixas, esperado);
    }
}

TEST_F(VendasDiaTest, PaymentLinesOfZero)
{
    grava(u"Cupons_240105_001.Log"_s,
        { cabecalhoCupom({ .total = "15,00" }), pagamentoCupom("Dinheiro", "10,00"),
            pagamentoCupom("Dinheiro", "5,00"), pagamentoCupom("Dinheiro", "0,00"),
            pagamentoCupom2("Troco", "0,00"), pagamentoCupom("  Pix  ", "0") });
    m_vendas.LoopCupons();
    ASSERT_EQ(gerenciador::Reg_Pagto.size(), 2);
    EXPECT_EQ(gerenciador::Reg_Pagto[0].Descricao, u"Dinheiro"_s);
    EXPECT_EQ(gerenciador::Reg_Pagto[0].Qtde, 2);
    EXPECT_EQ(gerenciador::Reg_Pagto[0].Valor, Currency::fromInt(15));
    EXPECT_EQ(gerenciador::Reg_Pagto[1].Descricao, u"Troco"_s);
    EXPECT_EQ(gerenciador::Reg_Pagto[1].Qtde, 1);
    EXPECT_EQ(gerenciador::Reg_Pagto[1].Valor, Currency());
}

TEST_F(VendasDiaTest, WithoutADayFolderTheEmptyPaymentTotalsStillGoOut)
{
    EXPECT_TRUE(m_vendas.LoopCupons());
    QList<QByteArray> procedimentos;
    for (const RestBackendStandIn::Call &c : m_backend.calls())
        procedimentos.append(c.procedure + ' ' + c.body);
    EXPECT_EQ(procedimentos, (QList<QByteArray> { R"(upsert_finalizadoras {"p_dados":[]})" }));
}

// A run starts the day again: what the last run gathered is not added twice.
TEST_F(VendasDiaTest, EveryRunTotalsTheWholeDayAgain)
{
    grava(u"Cupons_240105_001.Log"_s, kTerminal1);
    m_vendas.LoopCupons();
    m_backend.clearCalls();
    m_vendas.LoopCupons();
    EXPECT_EQ(corpos("upsert_vendas_pdv").value(0),
        R"({"p_dados":[{"id_chave":"11222333000181240105001","t_vendas":22,"t_cancelados":31.5,)"
        R"("t_descontos":0.5,"t_nfi":0,"t_cupons":2}]})");
    ASSERT_EQ(gerenciador::Reg_Abc.size(), 2);
    EXPECT_EQ(gerenciador::Reg_Abc[0].Qtde, Currency::fromInt(3));
}

// A field that does not convert ends the pass: that file's terminal totals and
// the files after it are not sent, the payment totals gathered so far are.
TEST_F(VendasDiaTest, AFieldThatDoesNotConvertEndsThePass)
{
    grava(u"Cupons_240105_001.Log"_s,
        { cabecalhoCupom({ .total = "5,00" }), pagamentoCupom("Dinheiro", "5,00"),
            cabecalhoCupom({ .total = "1,2,3" }), pagamentoCupom("Cartao", "9,00") });
    grava(u"Cupons_240105_002.Log"_s, kTerminal2);
    EXPECT_FALSE(m_vendas.LoopCupons());
    EXPECT_TRUE(corpos("upsert_vendas_pdv").isEmpty());
    EXPECT_EQ(corpos("upsert_finalizadoras"),
        (QList<QByteArray> {
            R"({"p_dados":[{"id_chave":"11222333000181240105Dinheiro","descricao":"Dinheiro","qtde":1,"valor":5}]})" }));
    EXPECT_EQ(linhasLog(),
        (QList<LinhaTag> { { u"LeCupons "_s, u"'1,2,3' is not a valid floating point value"_s } }));
}

// A file that cannot be read is one line and adds nothing; the files before
// and after it count as they would without it.
TEST_F(VendasDiaTest, AFileThatCannotBeReadIsSkipped)
{
    grava(u"Cupons_240105_001.Log"_s, kTerminal1);
    grava(u"Cupons_240105_003.Log"_s, kTerminal2);
    m_vendas.LoopCupons();
    const QList<TReg_Abc> semFalha = gerenciador::Reg_Abc;
    const QList<TReg_Pagto> pagtoSemFalha = gerenciador::Reg_Pagto;
    const std::array<Currency, 20> faixasSemFalha = vFaixas;
    m_backend.clearCalls();
    vFaixas = {};

    ASSERT_TRUE(QFile::link(u"/proc/self/mem"_s, pastaDia() + u"Cupons_240105_002.Log"_s));
    EXPECT_TRUE(m_vendas.LoopCupons());
    const QList<LinhaTag> log = linhasLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].tag, u"LeCupons "_s);
    EXPECT_TRUE(log[0].texto.contains(u"Cupons_240105_002.Log"_s)) << log[0].texto.toStdString();
    ASSERT_EQ(corpos("upsert_vendas_pdv").size(), 2);
    EXPECT_TRUE(corpos("upsert_vendas_pdv")[1].contains("240105002")) << "the third file's terminal";
    // The third file finds the products the first one made.
    ASSERT_EQ(gerenciador::Reg_Abc.size(), semFalha.size());
    for (qsizetype i = 0; i < semFalha.size(); ++i) {
        SCOPED_TRACE(semFalha[i].Ean.toStdString());
        EXPECT_EQ(gerenciador::Reg_Abc[i].Ean, semFalha[i].Ean);
        EXPECT_EQ(gerenciador::Reg_Abc[i].Qtde, semFalha[i].Qtde);
        EXPECT_EQ(gerenciador::Reg_Abc[i].Valor, semFalha[i].Valor);
    }
    ASSERT_EQ(gerenciador::Reg_Pagto.size(), pagtoSemFalha.size());
    for (qsizetype i = 0; i < pagtoSemFalha.size(); ++i) {
        EXPECT_EQ(gerenciador::Reg_Pagto[i].Qtde, pagtoSemFalha[i].Qtde);
        EXPECT_EQ(gerenciador::Reg_Pagto[i].Valor, pagtoSemFalha[i].Valor);
    }
    EXPECT_EQ(vFaixas, faixasSemFalha);
}

TEST_F(VendasDiaTest, AFileWithoutHeadersGoesOutWithAnEmptyTerminal)
{
    grava(u"Cupons_240105_001.Log"_s, { itemCupom({ .ean = kArroz, .valor = "2,00" }) });
    pCnpjVendas = u"99888777000166"_s; // kept from an earlier run
    m_vendas.LoopCupons();
    EXPECT_EQ(corpos("upsert_vendas_pdv"),
        (QList<QByteArray> {
            R"({"p_dados":[{"id_chave":"99888777000166240105","t_vendas":0,"t_cancelados":0,)"
            R"("t_descontos":0,"t_nfi":0,"t_cupons":0}]})" }));
    EXPECT_EQ(gerenciador::Reg_Abc.value(0).id_chave, u"998887770001662401057891000100103 "_s);
}

// A line that begins with "ERR" ends the file; what came before still counts.
TEST_F(VendasDiaTest, ALineBeginningWithErrEndsTheFile)
{
    grava(u"Cupons_240105_001.Log"_s,
        { cabecalhoCupom({ .total = "5,00" }), "ERRO de leitura", cabecalhoCupom({ .total = "9,00" }) });
    m_vendas.LoopCupons();
    EXPECT_EQ(corpos("upsert_vendas_pdv"),
        (QList<QByteArray> {
            R"({"p_dados":[{"id_chave":"11222333000181240105001","t_vendas":5,"t_cancelados":0,)"
            R"("t_descontos":0,"t_nfi":0,"t_cupons":1}]})" }));
}

TEST_F(VendasDiaTest, CodesAreComparedWholeAndDescriptionsTrimmed)
{
    pCnpjVendas = u"1"_s;
    pData = u"2"_s;
    m_vendas.Busca_Reg_Abc(u"7891000100103 "_s, u"  ARROZ  "_s, Currency::fromInt(1), Currency::fromInt(2));
    m_vendas.Busca_Reg_Abc(u"7891000100103"_s, u"OUTRO"_s, Currency::fromInt(1), Currency::fromInt(2));
    m_vendas.Busca_Reg_Abc(u"7891000100103 "_s, u"OUTRO"_s, Currency::fromInt(4), Currency::fromInt(5));
    ASSERT_EQ(gerenciador::Reg_Abc.size(), 2);
    EXPECT_EQ(gerenciador::Reg_Abc[0].id_chave, u"127891000100103 "_s);
    EXPECT_EQ(gerenciador::Reg_Abc[0].Descricao, u"ARROZ"_s);
    EXPECT_EQ(gerenciador::Reg_Abc[0].Qtde, Currency::fromInt(5));
    EXPECT_EQ(gerenciador::Reg_Abc[0].Valor, Currency::fromInt(7));
    EXPECT_EQ(gerenciador::Reg_Abc[1].Ean, u"7891000100103"_s);
}

// Codes of every length up to and past the longest a coupon file holds, each
// beside the codes of its length that differ from it in one character only:
// every one is an entry of its own, and found again.
TEST_F(VendasDiaTest, CodesDifferingInOneCharacterAreEntriesOfTheirOwn)
{
    QStringList codigos;
    for (qsizetype n = 1; n <= 18; ++n) {
        const QString base = QString(n, u'7');
        codigos.append(base);
        for (qsizetype i = 0; i < n; ++i)
            codigos.append(QString(base).replace(i, 1, u'8'));
    }
    for (int vez = 1; vez <= 2; ++vez)
        for (const QString &codigo : std::as_const(codigos))
            m_vendas.Busca_Reg_Abc(codigo, u"X"_s, Currency::fromInt(1), Currency::fromInt(vez));
    ASSERT_EQ(gerenciador::Reg_Abc.size(), codigos.size());
    for (qsizetype i = 0; i < codigos.size(); ++i) {
        EXPECT_EQ(gerenciador::Reg_Abc[i].Ean, codigos[i]);
        EXPECT_EQ(gerenciador::Reg_Abc[i].Qtde, Currency::fromInt(2)) << codigos[i].toStdString();
        EXPECT_EQ(gerenciador::Reg_Abc[i].Valor, Currency::fromInt(3)) << codigos[i].toStdString();
    }
}

// The terminals' files are read side by side but count one after the other in
// name order: the first and longest file is the last to be read, yet its
// products come first; a product new to the day takes the CNPJ of the header
// before its first line, from the file before when its own file has none yet;
// a field that does not convert keeps what came before it in its file and
// nothing of the files after it, though they were read.
TEST_F(VendasDiaTest, FilesReadSideBySideCountInTheirOrder)
{
    const QByteArray cnpjA = "11111111000111";
    const QByteArray cnpjB = "22222222000122";
    const QByteArray cnpjC = "33333333000133";
    const QByteArray cnpjD = "44444444000144";
    QList<QByteArray> longo;
    for (int cupom = 0; cupom < 4000; ++cupom) {
        longo.append(cabecalhoCupom({ .cnpj = cnpjA, .total = "1,00" }));
        longo.append(
            itemCupom({ .ean = "789100000" + QByteArray::number(cupom % 50).rightJustified(3, '0') + "0 ",
                .descricao = "LONGO",
                .valor = "1,00" }));
        longo.append(pagamentoCupom("Dinheiro", "1,00"));
    }
    grava(u"Cupons_240105_001.Log"_s, longo);
    grava(u"Cupons_240105_002.Log"_s,
        { itemCupom({ .ean = kArroz, .descricao = "ARROZ", .valor = "2,00" }),
            cabecalhoCupom({ .hora = "12", .cnpj = cnpjB, .serie = "002", .total = "3,00" }),
            itemCupom({ .ean = kFeijao, .descricao = "FEIJAO", .valor = "3,00" }),
            itemCupom({ .ean = "7891000000000 ", .descricao = "LONGO", .valor = "4,00" }),
            pagamentoCupom("Vale", "3,00") });
    grava(u"Cupons_240105_003.Log"_s,
        { cabecalhoCupom({ .hora = "13", .cnpj = cnpjC, .serie = "003", .total = "5,00" }),
            itemCupom({ .ean = kOleo, .descricao = "OLEO", .valor = "5,00" }),
            pagamentoCupom("Dinheiro", "5,00"), cabecalhoCupom({ .cnpj = cnpjD, .total = "1,2,3" }),
            itemCupom({ .ean = kPao, .descricao = "PAO", .valor = "1,00" }) });
    for (int t = 4; t <= 30; ++t)
        grava(u"Cupons_240105_%1.Log"_s.arg(t, 3, 10, QChar(u'0')),
            { cabecalhoCupom(
                  { .cnpj = cnpjA, .serie = QByteArray::number(t).rightJustified(3, '0'), .total = "9,00" }),
                itemCupom({ .ean = kPao, .descricao = "PAO", .valor = "9,00" }),
                pagamentoCupom("Pix", "9,00") });

    EXPECT_FALSE(m_vendas.LoopCupons());
    EXPECT_EQ(linhasLog(),
        (QList<LinhaTag> { { u"LeCupons "_s, u"'1,2,3' is not a valid floating point value"_s } }));
    EXPECT_EQ(corpos("upsert_vendas_pdv"),
        (QList<QByteArray> {
            R"({"p_dados":[{"id_chave":"11111111000111240105001","t_vendas":4000,"t_cancelados":0,)"
            R"("t_descontos":0,"t_nfi":0,"t_cupons":4000}]})",
            R"({"p_dados":[{"id_chave":"22222222000122240105002","t_vendas":3,"t_cancelados":0,)"
            R"("t_descontos":0,"t_nfi":0,"t_cupons":1}]})" }));
    EXPECT_EQ(pCnpjVendas, QString::fromLatin1(cnpjD)) << "the header of the field that did not convert";

    QStringList abc;
    for (const TReg_Abc &r : std::as_const(gerenciador::Reg_Abc))
        abc.append(r.id_chave + u' ' + r.Descricao + u' ' + rtl::CurrToStr(r.Valor));
    ASSERT_EQ(abc.size(), 50 + 3) << abc.join(u'|').toStdString();
    EXPECT_EQ(abc.at(0), u"111111110001112401057891000000000  LONGO 84"_s); // 80 from 001, 4 from 002
    EXPECT_EQ(abc.at(49), u"111111110001112401057891000000490  LONGO 80"_s);
    EXPECT_EQ(abc.mid(50),
        (QStringList { u"111111110001112401057891000100103  ARROZ 2"_s,
            u"222222220001222401057891000200200  FEIJAO 3"_s,
            u"333333330001332401057891000300300  OLEO 5"_s }));

    QStringList pagto;
    for (const TReg_Pagto &r : std::as_const(gerenciador::Reg_Pagto))
        pagto.append(r.id_chave + u' ' + QString::number(r.Qtde) + u' ' + rtl::CurrToStr(r.Valor));
    EXPECT_EQ(pagto,
        (QStringList { u"11111111000111240105Dinheiro 4001 4005"_s, u"22222222000122240105Vale 1 3"_s }));
    std::array<Currency, 20> faixas {};
    faixas[5] = Currency::fromInt(4000); // 10:00
    faixas[7] = Currency::fromInt(3); // 12:00
    faixas[8] = Currency::fromInt(5); // 13:00
    EXPECT_EQ(vFaixas, faixas);
}
