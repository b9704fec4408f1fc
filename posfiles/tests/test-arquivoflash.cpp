/*
 * Checks the columns that RegistroFlash cuts from one line of the cash flash, using typed lines
 * and no file. Cancellation, sale and opening-float lines carry their data in different columns,
 * and tipo, from column 1, tells them apart. For a cancellation, the description further decides
 * whether cash or change was cancelled.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "posfiles/ArquivoFlash.h"
#include "posfiles/tests/ColunasDia.h"
#include "posfiles/tests/ServidorTemporario.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Records typed column by column from the layout, with "." wherever the
// readers take nothing, so that a column read one place off shows.
const QByteArrayView kCancelamento
    = "C..........14:05:33D     10,007MARIA DA SILVA           ......................."
      "..001Dinheiro Troco   ...........000001234";
const QByteArrayView kVenda = "V..........................................................................."
                              "..................000004321";
const QByteArrayView kFundo = "F..........................................................................."
                              ".....FUNDO INICIAL       ";

} // namespace

TEST(RegistroFlash, CancellationColumns)
{
    const RegistroFlash r(kCancelamento);
    EXPECT_EQ(r.tipo(), 'C');
    EXPECT_EQ(r.sinal(), 'D');
    EXPECT_TRUE(r.trocoCancelado());
    EXPECT_TRUE(r.dinheiroCancelado());
    confereColunas({
        { "hora", r.hora(), "14:05:33" },
        { "valor", r.valor(), "     10,00" },
        // One column wider: the digit in column 31 changes the amount.
        { "valorPagamento", r.valorPagamento(), "     10,007" },
        { "operador", r.operador(), "MARIA DA SILVA           " },
        { "codigoPagamento", r.codigoPagamento(), "001" },
        { "descricaoPagamento", r.descricaoPagamento(), "Dinheiro Troco   " },
        { "cupomCancelamento", r.cupomCancelamento(), "000001234" },
    });
}

TEST(RegistroFlash, SaleAndFloatColumns)
{
    EXPECT_EQ(RegistroFlash(kVenda).tipo(), 'V');
    EXPECT_EQ(RegistroFlash(kVenda).cupomVenda().bytes(), QByteArrayView("000004321"));
    EXPECT_EQ(RegistroFlash(kFundo).textoFundo().bytes(), QByteArrayView("FUNDO INICIAL       "));
}

TEST(RegistroFlash, CashCancelledIsToldFromChangeCancelled)
{
    struct Case
    {
        const char *descricao; // from column 85
        bool troco;
        bool dinheiro;
    };
    // Cancelled change counts as cancelled cash too, so a caller that separates the two has to ask
    // trocoCancelado first. Only the length of the fixed text is compared: the extra "s" of
    // "Dinheiro Trocos" is ignored, while "Dinheir" is one character short.
    const Case cases[] = {
        { "Dinheiro Troco", true, true },
        { "Dinheiro", false, true },
        { "Dinheiro Trocos", true, true },
        { "dinheiro", false, false }, // compared exactly
        { "Dinheir", false, false },
        { "", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descricao);
        // The 84 filler characters put the text at column 85, where descricaoPagamento begins.
        const QByteArray linha = QByteArray(84, '.') + c.descricao;
        const RegistroFlash r(linha);
        EXPECT_EQ(r.trocoCancelado(), c.troco);
        EXPECT_EQ(r.dinheiroCancelado(), c.dinheiro);
    }
}

TEST(RegistroFlash, ShortRecordReadsEmptyColumns)
{
    // The line stops at column 16, inside the hour's columns 12 to 19, so hora gives the five
    // characters present. The sign at column 20 reads as a null character, and the columns after
    // it as empty.
    const RegistroFlash r(QByteArrayView("P..........14:05"));
    EXPECT_EQ(r.tipo(), 'P');
    EXPECT_EQ(r.hora().bytes(), QByteArrayView("14:05"));
    EXPECT_EQ(r.sinal(), '\0');
    EXPECT_TRUE(r.valor().vazio());
    EXPECT_TRUE(r.codigoPagamento().vazio());
}
