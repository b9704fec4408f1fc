// The cash summary form: every row of a day's summary as the grid shows it,
// the files it needs and what it says when they are missing.
#include "pervista/FlashCaixa.h"

#include "pervista/tests/forms/FormTeste.h"
#include "posfiles/Finalizadoras.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::StringLiterals;
using diapdv::Flash;

namespace {

// Pads on the left, so the text ends up at the right edge: "1" in a width of 11 gets ten blanks in
// front.
QString esquerda(const QString &texto, int largura)
{
    return texto.rightJustified(largura);
}

// The value column is 14 wide, for amounts and for plain counts alike.
QString valor(const char *texto)
{
    return esquerda(QString::fromUtf8(texto), 14);
}

QByteArray flash(const Flash &f)
{
    return diapdv::registroFlash(f);
}

// The key decides the tax row: 000018005102 comes out as CST 000 at 18,00%, and 060000005405 as
// CST 060 at 0,00%. Items are sold ones unless `tipo` says otherwise; the tests pass 'D' for a
// discount and 'C' within a cancelled coupon.
QByteArray item(const QByteArray &valor, const QByteArray &chave = "000018005102", char tipo = 'V')
{
    return diapdv::itemCupom({ .tipo = tipo, .valor = valor, .chave = chave });
}

class FlashCaixa : public ConsultaTeste<TFlash_Caixa>
{
protected:
    void SetUp() override
    {
        ConsultaTeste::SetUp();
        // The payment table and its count go together and are set before any query. The flash
        // records below call code 003 plain "TEF" while the summary row reads "TEF Crédito", so
        // that name is not taken from the record.
        Public_VetFin = Finalizadoras::TabelaPadrao();
        Public_QtdFinalizadoras = 5;
        pasta = dia(u"240812"_s);
    }
    // A failed write is recorded but ends this helper alone, not the test that called it.
    void escreve(const QString &nome, const QList<QByteArray> &linhas)
    {
        ASSERT_TRUE(diapdv::grava(pasta + nome, linhas));
    }

    // A day with cash, card, change, opening float, a withdrawal and a
    // cancelled card payment, two tax keys, a discount and a cancelled coupon.
    void diaCompleto(const QString &pdv)
    {
        // `pdv` goes into the file names and not into the records, so one day's content can be
        // written for any terminal. The card comes to 45,90 - 5,90 = 40,00.
        escreve(u"Flash-240812-"_s + pdv + u".Log"_s,
            { flash({ .tipo = 'F', .valor = "100,00", .texto = "FUNDO" }),
                flash(diapdv::vendaFlash("170,00", "000000001")), flash({ .tipo = 'P', .valor = "150,00" }),
                flash({ .tipo = 'P', .valor = "45,90", .codigo = "003", .descricao = "TEF" }),
                flash({ .tipo = 'T', .sinal = 'D', .valor = "20,00" }),
                flash({ .tipo = 'S', .sinal = 'D', .valor = "50,00" }),
                flash({ .tipo = 'C', .sinal = 'D', .valor = "5,90", .codigo = "003", .descricao = "TEF" }) });
        // Each heading is followed by its own items. The first coupon adds up to 100,00 + 15,00 =
        // 115,00; the second has a 5,00 discount beside its 60,00; the third is cancelled as a
        // whole and must stay out of the sales.
        escreve(u"Cupons_240812_"_s + pdv + u".Log"_s,
            { diapdv::cabecalhoCupom({ .total = "115,00" }), item("100,00"), item("15,00"),
                diapdv::cabecalhoCupom({ .status = "CT", .total = "60,00" }), item("60,00", "060000005405"),
                item("5,00", "000018005102", 'D'),
                diapdv::cabecalhoCupom({ .situacao = "CAN", .total = "12,00" }),
                item("12,00", "000018005102", 'C') });
    }

    QString pasta;
};

TEST_F(FlashCaixa, EveryRowOfADay)
{
    diaCompleto(u"001"_s);
    // The terminal is typed as 1 and the files are named 001, so the query has to fill it up
    // first.
    consulta(u"120824"_s, u"1"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();

    // Counts in the third column are 11 wide, whereas the tax amounts there are 10 wide; the two
    // cannot share one helper constant.
    const QString um = esquerda(u"1"_s, 11);
    // Tax on the first key is 18% of 115,00 = 20,70. The average ticket is 170,00 / 2 = 85,00: the
    // cancelled coupon counts in neither figure and appears by its own count and its 12,00. Of the
    // two valid coupons, the "CT" one is also the one counted under "Conting.".
    const QList<QStringList> esperadas {
        { u" Descrição"_s, u" Valor"_s, u" Qtd./Val"_s },
        // Cash 150 + 100 float - 50 withdrawn, shown net of the 20 change.
        { u"Dinheiro            "_s, valor("180,00"), um },
        { u"TEF Crédito         "_s, valor("40,00"), um },
        { u"Troco               "_s, valor("20,00"), um },
        { u"Fundo de Caixa      "_s, valor("100,00"), um },
        { u"Sangria             "_s, valor("50,00"), um },
        // 200 cash + 40 card - 20 change.
        { u"SALDO FINAL"_s, valor("220,00"), QString() },
        { u"CST: 000 Icms: 18,00%"_s, valor("115,00"), esquerda(u"20,70"_s, 10) },
        { u"CST: 060 Icms:  0,00%"_s, valor("60,00"), esquerda(u"0,00"_s, 10) },
        // 175 sold less the 5 discount: the flash's net sale (240 - 20 - 100 + 50), so no cross-check.
        { u"Venda Cupons R$"_s, valor("170,00"), QString() },
        { u"DN"_s, valor("180,00"), QString() },
        { u"Qt.Cupons(Clientes)"_s, valor("2"), QString() },
        { u"Qt.Cupons(Cancelados)"_s, valor("1"), QString() },
        { u"Qtd.Cupons Aprov."_s, valor("2"), QString() },
        { u"Qtd.Cupons Conting."_s, valor("1"), QString() },
        { u"Ticket Medio"_s, valor("85,00"), QString() },
        { u"Total Cancelamentos"_s, valor("12,00"), QString() },
        // The cancelled card payment left the cancellations bucket non-zero.
        { QString(), QString(), QString() },
    };
    EXPECT_EQ(linhas(), esperadas);

    EXPECT_TRUE(grade()->isVisible());
    EXPECT_EQ(grade()->colCount(), 3);
    EXPECT_EQ(grade()->fixedRows(), 1);
    EXPECT_EQ(grade()->height(), 406);
    EXPECT_EQ(grade()->colWidth(0), 300);
    // The value column is the wide one and the quantity the narrow one, the reverse of the Z
    // report viewer's widths.
    EXPECT_EQ(grade()->colWidth(1), 195);
    EXPECT_EQ(grade()->colWidth(2), 95);
    EXPECT_EQ(grade()->painting(), vcl::StringGrid::Painting::Plain);
    EXPECT_EQ(form().windowTitle(), u" Flash de Caixa"_s);
}

TEST_F(FlashCaixa, AShorterSummaryLeavesNothingOfTheOneBefore)
{
    diaCompleto(u"001"_s);
    consulta(u"120824"_s, u"001"_s);
    // Terminal 002 has one payment and one coupon, so its summary is shorter than the 18 rows that
    // the first query leaves in the grid.
    escreve(u"Flash-240812-002.Log"_s, { flash({ .valor = "10,00" }) });
    escreve(u"Cupons_240812_002.Log"_s, { diapdv::cabecalhoCupom({ .total = "10,00" }), item("10,00") });
    consulta(u"120824"_s, u"002"_s);

    // A copy of the cells as text. The local name hides the fixture's grade() for the rest of this
    // test.
    const QList<QStringList> grade = linhas();
    // Heading, cash, final balance, one tax row and the eight closing rows: 12. It is an ASSERT
    // because the rows are indexed next.
    ASSERT_EQ(grade.size(), 1 + 1 + 1 + 1 + 8);
    EXPECT_EQ(grade[1], (QStringList { u"Dinheiro            "_s, valor("10,00"), esquerda(u"1"_s, 11) }));
    EXPECT_EQ(grade[2], (QStringList { u"SALDO FINAL"_s, valor("10,00"), QString() }));
    EXPECT_EQ(grade[3][0], u"CST: 000 Icms: 18,00%"_s);
    // Starts after the tax row, whose third column has a figure of its own. The first query had
    // figures there in rows 4, 5, 7 and 8, which are now closing rows and must be blank.
    for (int r = 4; r < grade.size(); ++r)
        EXPECT_EQ(grade[r][2], QString()) << "row " << r << " keeps a figure of the first query";
    EXPECT_EQ(grade[4], (QStringList { u"Venda Cupons R$"_s, valor("10,00"), QString() }));
}

TEST_F(FlashCaixa, MissingAndEmptyDayFiles)
{
    const QString flash001 = u"Flash-240812-001.Log"_s;
    // With neither file present the flash is the one reported missing, so it is looked for before
    // the coupon file.
    consulta(u"120824"_s, u"001"_s);
    esperaMensagem(u"Não Encontramos Flash do PDV na Data"_s, u" Localização Arquivo "_s);
    EXPECT_EQ(focado(), get("edtPDV"));

    // With the flash in place the search goes on to the coupon file, which the message calls
    // "Log".
    escreve(flash001, { flash({ .valor = "10,00" }) });
    consulta(u"120824"_s, u"001"_s);
    esperaMensagem(u"Não Encontramos Log do PDV na Data"_s, u" Localização Arquivo "_s);
    EXPECT_EQ(focado(), get("edtPDV"));
    EXPECT_FALSE(grade()->isVisible());

    // The coupon file's .Arq stands in for it.
    escreve(u"Cupons_240812_001.Arq"_s, { diapdv::cabecalhoCupom({ .total = "10,00" }), item("10,00") });
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();
    EXPECT_EQ(grade()->cell(1, 1), valor("10,00"));
    // After the query the coupon file exists under its .Log name, although the test wrote the .Arq
    // alone.
    EXPECT_TRUE(QFile::exists(pasta + u"Cupons_240812_001.Log"_s));

    // The flash is overwritten with no records while the coupon file stays, so this reaches the
    // check for content and not the one for a missing file.
    escreve(flash001, {});
    consulta(u"120824"_s, u"001"_s);
    esperaMensagem(
        u"Não Achei Registros no Flash de Eventos na Data"_s, u" Data, PDV, Flash de Eventos do PDV"_s);
    // Here the focus goes to the date, whereas a missing file sends it to the terminal field.
    EXPECT_EQ(focado(), get("edtData"));
    EXPECT_EQ(grade()->cell(1, 1), valor("10,00")) << "the grid keeps what it showed";
}

} // namespace
