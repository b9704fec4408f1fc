// The cash summary of a terminal's day: the payment and movement buckets with
// the balance and net sale, the sales per tax key, the coupon figures, and the
// cross-check against the event log when the coupon file disagrees with the
// cash flash.
#include "posfiles/ResumoCaixa.h"

#include "posfiles/Finalizadoras.h"
#include "posfiles/TotaisDia.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::StringLiterals;
using diapdv::Flash;
using ResumoCaixa::Movimento;
using rtl::Currency;

void PrintTo(const Currency &c, std::ostream *os)
{
    *os << rtl::CurrToStr(c).toStdString();
}

namespace {

Currency reais(const char *texto)
{
    return rtl::StrToCurr(QString::fromLatin1(texto));
}

QByteArray venda(const QByteArray &cupom, const QByteArray &valor)
{
    return diapdv::registroFlash(diapdv::vendaFlash(valor, cupom));
}

QByteArray pagamento(const QByteArray &codigo, const QByteArray &valor)
{
    return diapdv::registroFlash({ .tipo = 'P', .valor = valor, .codigo = codigo });
}

QByteArray movimento(char tipo, char sinal, const QByteArray &valor)
{
    return diapdv::registroFlash({ .tipo = tipo, .sinal = sinal, .valor = valor });
}

QByteArray cabecalho(
    const QByteArray &total, const QByteArray &status = "OK", const QByteArray &situacao = "ATV")
{
    return diapdv::cabecalhoCupom({ .status = status, .situacao = situacao, .total = total });
}

QByteArray item(const QByteArray &valor, const QByteArray &chave = "000018005102", char tipo = 'V')
{
    return diapdv::itemCupom({ .tipo = tipo, .valor = valor, .chave = chave });
}

QByteArray venda09(const QByteArray &valor)
{
    return diapdv::eventoLog({ .codigo = "09", .valor = valor });
}

// The description of a payment type as the summary shows it: characters 4-23 of its record.
QString descricao(const char *texto)
{
    return QString::fromUtf8(texto).leftJustified(20);
}

class ResumoCaixaTest : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        ASSERT_TRUE(QDir().mkpath(pasta()));
        Public_VetFin = Finalizadoras::TabelaPadrao();
        Public_QtdFinalizadoras = 5;
    }
    QString pasta() const { return gravacao() + u"240812/"_s; }
    QString flash() const { return pasta() + u"Flash-240812-001.Log"_s; }
    QString cupons() const { return pasta() + u"Cupons_240812_001.Log"_s; }
    QString log() const { return pasta() + u"Log-240812-001.Log"_s; }

    ResumoCaixa::Resumo dia(const QList<QByteArray> &flashes, const QList<QByteArray> &cupom,
        const QList<QByteArray> &eventos = {})
    {
        EXPECT_TRUE(diapdv::grava(flash(), flashes));
        EXPECT_TRUE(diapdv::grava(cupons(), cupom));
        if (!eventos.isEmpty()) {
            EXPECT_TRUE(diapdv::grava(log(), eventos));
        }
        return ResumoCaixa::Calcula(flash(), cupons(), u"240812"_s, u"001"_s);
    }
};

TEST_F(ResumoCaixaTest, CashLessChangeIsTheBalanceAndTheCashFigure)
{
    const auto r = dia({ pagamento("001", "150,00"), movimento('T', 'D', "20,00") },
        { cabecalho("130,00"), item("130,00") });
    EXPECT_EQ(r.movimentos,
        (QList<Movimento> {
            { descricao("Dinheiro"), reais("130,00"), 1 }, { descricao("Troco"), reais("20,00"), 1 } }));
    EXPECT_EQ(r.saldoFinal, reais("130,00"));
    EXPECT_EQ(r.dn, reais("130,00"));
    EXPECT_EQ(r.vendaCupons, reais("130,00"));
    EXPECT_FALSE(r.cancelamentos);
    EXPECT_EQ(r.linhas(), 1 + 2 + 1 + 1 + 8) << "header, two buckets, SALDO FINAL, one tax key, the summary";
}

TEST_F(ResumoCaixaTest, MovementsMoveTheBalanceAndLeaveTheNetSaleTheSales)
{
    // Sales of 200,00 in cash; an opening float of 100,00 and a withdrawal of
    // 50,00 pass through the cash bucket; a surplus of 5,00 is no sale.
    const auto r
        = dia({ movimento('F', 'C', "100,00"), venda("000000001", "200,00"), pagamento("001", "200,00"),
                  movimento('S', 'D', "50,00"), movimento('X', 'C', "5,00") },
            { cabecalho("200,00"), item("200,00") });
    EXPECT_EQ(r.movimentos,
        (QList<Movimento> { { descricao("Dinheiro"), reais("250,00"), 1 },
            { descricao("Fundo de Caixa"), reais("100,00"), 1 }, { descricao("Sangria"), reais("50,00"), 1 },
            { descricao("Sobra"), reais("5,00"), 1 } }));
    EXPECT_EQ(r.saldoFinal, reais("250,00")) << "cash holds the float and not the withdrawal";
    // Net sale 250 - 100 + 50 - 5 = 195 differs from the coupons' 200: the
    // event log is asked; without one, and with flash and coupon file agreeing
    // on the sales, nothing is overruled.
    EXPECT_EQ(r.dn, reais("250,00"));
}

TEST_F(ResumoCaixaTest, ZeroBucketsAndTheCancellationsBucketGetNoRow)
{
    const auto r = dia(
        {
            pagamento("001", "30,00"),
            pagamento("002", "0,00"), // a booking of nothing
            pagamento("003", "10,00"),
            diapdv::registroFlash({ .tipo = 'C', .sinal = 'D', .valor = "10,00", .codigo = "003" }),
        },
        { cabecalho("30,00"), item("30,00") });
    EXPECT_EQ(r.movimentos, (QList<Movimento> { { descricao("Dinheiro"), reais("30,00"), 1 } }))
        << "the card booking and its cancellation leave its bucket at zero";
    EXPECT_TRUE(r.cancelamentos);
    EXPECT_EQ(r.saldoFinal, reais("30,00")) << "the cancellations bucket changes neither total";
    EXPECT_EQ(r.dn, reais("30,00"));
    EXPECT_EQ(r.linhas(), 1 + 1 + 1 + 1 + 8 + 1)
        << "the cancellations bucket leaves one empty row at the end";
}

TEST_F(ResumoCaixaTest, TaxKeysInTheOrderTheyFirstAppear)
{
    const auto r = dia({ pagamento("001", "160,38") },
        { cabecalho("160,38"), item("100,00"), item("10,00", "060000005405"), item("50,00"),
            item("0,33", "000012345102"), item("0,05", "040FF   5102"), item("5,00", "000018005102", 'C') });
    ASSERT_EQ(r.tributos.size(), 4);
    const auto &dezoito = r.tributos[0];
    EXPECT_EQ(dezoito.cst, u"000"_s);
    EXPECT_EQ(dezoito.aliquota, reais("18,00"));
    EXPECT_EQ(dezoito.valor, reais("150,00")) << "a cancelled item is not a sale of its key";
    EXPECT_EQ(dezoito.imposto, reais("27,00"));
    EXPECT_EQ(r.tributos[1].cst, u"060"_s);
    EXPECT_EQ(r.tributos[1].aliquota, Currency());
    EXPECT_EQ(r.tributos[1].imposto, Currency());
    // 0,33 x 12,34% = 0,040722, rounded to four decimals.
    EXPECT_EQ(r.tributos[2].aliquota, reais("12,34"));
    EXPECT_EQ(r.tributos[2].imposto, reais("0,0407"));
    // Rate characters that are no number: the key's sales stand, no tax is made up.
    EXPECT_FALSE(r.tributos[3].aliquotaLida);
    EXPECT_EQ(r.tributos[3].aliquotaTexto, u"FF"_s);
    EXPECT_EQ(r.tributos[3].valor, reais("0,05"));
    EXPECT_EQ(r.tributos[3].imposto, Currency());
}

TEST_F(ResumoCaixaTest, CouponFiguresAndTheAverageTicket)
{
    const auto r = dia({ pagamento("001", "100,00") },
        { cabecalho("40,00"), item("40,00"), cabecalho("35,00", "CT"), item("35,00"), cabecalho("25,00"),
            item("25,00"), cabecalho("9,00", "OK", "CAN"), item("9,00", "000018005102", 'C') });
    EXPECT_EQ(r.emitidos, 3);
    EXPECT_EQ(r.cancelados, 1);
    EXPECT_EQ(r.aprovados, 3);
    EXPECT_EQ(r.contingencia, 1);
    EXPECT_EQ(r.ticketMedio, reais("33,3333"));
    EXPECT_EQ(r.totalCancelamentos, reais("9,00"));

    const auto semCupons = dia({ pagamento("001", "10,00") }, {});
    EXPECT_EQ(semCupons.ticketMedio, Currency());
    EXPECT_EQ(semCupons.emitidos, 0);
    EXPECT_TRUE(semCupons.tributos.isEmpty());
}

TEST_F(ResumoCaixaTest, TwoQueriesOfOneDayShowTheSame)
{
    const QList<QByteArray> flashes { venda("000000001", "100,00"), pagamento("001", "60,00"),
        pagamento("003", "40,00") };
    const QList<QByteArray> cupom { cabecalho("90,00"), cabecalho("5,00", "CT", "CAN"), item("90,00") };
    const auto primeira = dia(flashes, cupom, { venda09("90,00") });
    const auto segunda = dia(flashes, cupom, { venda09("90,00") });
    EXPECT_EQ(primeira, segunda);
    EXPECT_EQ(segunda.emitidos, 2) << "the cross-check's counts, not added to the first query's";
}

// When the coupon file's sales differ from the flash's net sale, the event log
// is asked; when it disagrees too, the day files are totalled and the source
// that agrees with the event log gives the cash figure and the coupon counts.
TEST_F(ResumoCaixaTest, CrossCheckBelievesTheTwoSourcesThatAgree)
{
    // A sale of 100,00 in the flash, paid 60,00 in cash and 40,00 by card.
    const QList<QByteArray> flashes { venda("000000001", "100,00"), pagamento("001", "60,00"),
        pagamento("003", "40,00") };
    // Coupon headers: one active of 90,00 and one cancelled in contingency.
    const QList<QByteArray> noventa { cabecalho("90,00"), cabecalho("5,00", "CT", "CAN"), item("90,00") };
    struct Caso
    {
        const char *nome;
        QList<QByteArray> cupom;
        QList<QByteArray> eventos;
        const char *dn;
        int emitidos, cancelados, aprovados, contingencia;
    };
    const QList<Caso> casos {
        // The coupon file's sales equal the net sale: no cross-check at all,
        // though the event log would side with the coupon headers.
        { "coupons equal the net sale", { cabecalho("90,00"), item("100,00") }, { venda09("90,00") }, "60,00",
            1, 0, 1, 0 },
        // Coupon file and event log agree (90,00) against the flash (100,00).
        { "coupon file and event log agree", noventa, { venda09("90,00") }, "90,00", 2, 1, 1, 1 },
        // The event log's net sale matches the flash but its cash does not
        // (a float of 10,00): flash and event log agree against the coupons.
        { "flash and event log agree", noventa,
            { venda09("100,00"), diapdv::eventoLog({ .codigo = "11", .valor = "10,00" }) }, "100,00", 1, 0, 0,
            0 },
        // Coupon headers and flash agree (100,00) though the coupon items do
        // not: the event log, siding with both, overrules nothing.
        { "coupon headers and flash agree", { cabecalho("100,00"), item("50,00"), item("40,00") },
            { venda09("100,00"), diapdv::eventoLog({ .codigo = "11", .valor = "10,00" }) }, "60,00", 1, 0, 1,
            0 },
        // All three differ: nothing is overruled.
        { "no two agree", noventa, { venda09("80,00") }, "60,00", 1, 1, 1, 1 },
        // No event log: its figures are zero, the coupons' 90,00 agree with nothing.
        { "no event log", noventa, {}, "60,00", 1, 1, 1, 1 },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(log());
        const auto r = dia(flashes, c.cupom, c.eventos);
        EXPECT_EQ(r.dn, reais(c.dn));
        EXPECT_EQ(r.emitidos, c.emitidos);
        EXPECT_EQ(r.cancelados, c.cancelados);
        EXPECT_EQ(r.aprovados, c.aprovados);
        EXPECT_EQ(r.contingencia, c.contingencia);
        EXPECT_EQ(r.vendaCupons, c.cupom.size() == 2 ? reais("100,00") : reais("90,00"));
    }
}

TEST_F(ResumoCaixaTest, AnEventLogThatAgreesWithTheFlashEndsTheCrossCheck)
{
    // The coupons disagree, but the event log's net sale and cash both match
    // the flash: the day files are not totalled again.
    pCp_Cp_tot = reais("12345,00");
    const auto r = dia({ venda("000000001", "100,00"), pagamento("001", "100,00") },
        { cabecalho("90,00"), item("90,00") }, { venda09("100,00") });
    EXPECT_EQ(r.dn, reais("100,00"));
    EXPECT_EQ(pCp_Cp_tot, reais("12345,00"));
    EXPECT_EQ(Public_Dinheiro, reais("100,00"));
}

} // namespace
