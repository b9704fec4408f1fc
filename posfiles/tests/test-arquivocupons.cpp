/*
 * Checks how lines of the coupon file are split into typed columns and told apart as header, item
 * or payment records. The first tests hand typed lines straight to RegistroCupom, with no file
 * involved, so a failure there points at the column layout. The last test writes a file with the
 * diapdv builder and walks it with LeitorCupons: abre comes first, and each proximo must succeed
 * before registro is used. That test ties the layout the builder writes to the one the reader
 * expects.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "posfiles/ArquivoCupons.h"
#include "posfiles/tests/ColunasDia.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Records typed column by column from the layout, with "." wherever the
// readers take nothing, so that a column read one place off shows.
const QByteArrayView kCabecalho
    = "0000H000012345......14....................11222333000181..801...................."
      "CT.CAN    123,45......";
// The item's columns touch, with no dots between them, so a width off by one takes a character
// from the neighbour: the value "     51,80" runs straight into the tax key "060018000000".
const QByteArrayView kItem
    = "0042D7891000100103 ARROZ TIPO 1 5KG                             25,90     2,000     "
      "51,80060018000000..";
const QByteArrayView kPagamento = "9999.Dinheiro        ....     50,00..........";
// The 9998 description begins three columns later than the 9999 one (column 9 against column 6),
// while the amount sits in columns 26 to 35 in both.
const QByteArrayView kPagamento2 = "9998....Troco           .      1,80..........";

} // namespace

TEST(RegistroCupom, HeaderColumns)
{
    const RegistroCupom r(kCabecalho);
    EXPECT_TRUE(r.cabecalho());
    EXPECT_FALSE(r.item());
    EXPECT_EQ(r.tipo(), 'H');
    confereColunas({
        { "numeroCupom", r.numeroCupom(), "000012345" },
        { "hora", r.hora(), "14" },
        { "cnpj", r.cnpj(), "11222333000181" },
        { "serie", r.serie(), "801" },
        { "statusDocumento", r.statusDocumento(), "CT" },
        { "situacao", r.situacao(), "CAN" },
        { "totalCupom", r.totalCupom(), "    123,45" },
    });
}

TEST(RegistroCupom, ItemColumns)
{
    const RegistroCupom r(kItem);
    EXPECT_TRUE(r.item());
    EXPECT_EQ(r.tipo(), 'D');
    confereColunas({
        { "sequencia", r.sequencia(), "0042" },
        { "codigo", r.codigo(), "7891000100103 " },
        { "descricao", r.descricao(), "ARROZ TIPO 1 5KG                        " },
        { "precoUnitario", r.precoUnitario(), "     25,90" },
        { "quantidade", r.quantidade(), "     2,000" },
        { "valor", r.valor(), "     51,80" },
        { "chaveTributaria", r.chaveTributaria(), "060018000000" },
    });
}

TEST(RegistroCupom, PaymentColumnsOfBothKinds)
{
    const RegistroCupom p(kPagamento);
    EXPECT_TRUE(p.pagamento());
    EXPECT_FALSE(p.pagamentoSegundo());
    confereColunas({ { "descricao 9999", p.descricaoPagamento(), "Dinheiro        " },
        { "valor 9999", p.valorPagamento(), "     50,00" } });
    const RegistroCupom p2(kPagamento2);
    EXPECT_TRUE(p2.pagamentoSegundo());
    confereColunas({ { "descricao 9998", p2.descricaoPagamento(), "Troco           " },
        { "valor 9998", p2.valorPagamento(), "      1,80" } });
}

// Records are told apart by the text order of columns 1-4 and by column 5.
TEST(RegistroCupom, KindOfRecordBySequence)
{
    struct Case
    {
        const char *linha;
        bool cabecalho;
        bool item;
        bool pagamento;
        bool pagamento2;
    };
    // At sequence "0000" column 5 decides, and "V" there makes no header. From "0001" to "8887"
    // the line is an item with "V" or "C" alike, and "8888" is already outside the range. The
    // order is that of text, so "A001" falls out of it without any conversion to a number.
    const Case cases[] = {
        { "0000H", true, false, false, false },
        { "0000V", false, false, false, false }, // sequence of a header, not a header
        { "0001V", false, true, false, false },
        { "8887C", false, true, false, false },
        { "8888V", false, false, false, false },
        { "A001V", false, false, false, false }, // sorts after "8888"
        { "000", false, false, false, false }, // shorter than "0000" sorts before it
        { "9999", false, false, true, false },
        { "9998 ", false, false, false, true },
        { "", false, false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.linha);
        const RegistroCupom r { QByteArrayView(c.linha) };
        EXPECT_EQ(r.cabecalho(), c.cabecalho);
        EXPECT_EQ(r.item(), c.item);
        EXPECT_EQ(r.pagamento(), c.pagamento);
        EXPECT_EQ(r.pagamentoSegundo(), c.pagamento2);
    }
}

TEST(RegistroCupom, ShortLineReadsWhatItHolds)
{
    // The line ends at column 27, after the hour in columns 21 and 22 but before the CNPJ at
    // column 43, so the later columns must come back empty instead of reading past the end.
    const RegistroCupom r(QByteArrayView("0000H000012345......14....."));
    EXPECT_TRUE(r.cabecalho());
    EXPECT_EQ(r.hora().bytes(), QByteArrayView("14"));
    EXPECT_TRUE(r.cnpj().vazio());
    EXPECT_TRUE(r.situacao().vazio());
    // Four characters leave no column 5, which tipo reports as a null character.
    EXPECT_EQ(RegistroCupom(QByteArrayView("0001")).tipo(), '\0');
}

class LeitorCuponsTest : public ServidorTemporario
{
};

// The builder the other tests use writes what the reader reads.
TEST_F(LeitorCuponsTest, ReadsTheRecordsOfAFile)
{
    const QString arquivo = gravacao() + u"Cupons_240105_001.Log"_s;
    ASSERT_TRUE(diapdv::grava(arquivo,
        { diapdv::cabecalhoCupom({ .hora = "09", .serie = "002", .total = "12,50" }),
            diapdv::itemCupom({ .descricao = "P\xC3O", .quantidade = "2,000", .valor = "12,50" }),
            diapdv::pagamentoCupom("Dinheiro", "12,50") }));
    LeitorCupons leitor;
    ASSERT_TRUE(leitor.abre(arquivo));
    ASSERT_TRUE(leitor.proximo());
    // The builder pads the header to 103 characters, the length of the typed header above; the
    // line ending is not counted.
    EXPECT_EQ(leitor.linha().size(), 103);
    EXPECT_TRUE(leitor.registro().cabecalho());
    EXPECT_EQ(leitor.registro().serie().texto(), u"002"_s);
    // The raw unit of Currency is a ten-thousandth, so 12,50 is 125000.
    EXPECT_EQ(leitor.registro().totalCupom().direto(), rtl::Currency::fromRaw(125000));
    ASSERT_TRUE(leitor.proximo());
    EXPECT_TRUE(leitor.registro().item());
    EXPECT_EQ(leitor.registro().descricao().texto().trimmed(), u"PÃO"_s);
    EXPECT_EQ(leitor.registro().quantidade().reduzido(TFuncGerais::Programa::Gerenciador),
        rtl::Currency::fromInt(2));
    ASSERT_TRUE(leitor.proximo());
    EXPECT_TRUE(leitor.registro().pagamento());
    // The end of the file and a read error both make proximo return false; the empty erro is what
    // shows that the file was read to its end.
    EXPECT_FALSE(leitor.proximo());
    EXPECT_TRUE(leitor.erro().isEmpty());
}
