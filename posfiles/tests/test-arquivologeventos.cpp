/*
 * Checks that a reader over one event-log record cuts its fields from the right columns, by giving
 * it hand-typed records and comparing the bytes that come back. Two tests compare sets of fields
 * through confereColunas; the others cover the two places a supervisor's name can be in and
 * records that are cut short.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "posfiles/ArquivoLogEventos.h"
#include "posfiles/tests/ColunasDia.h"

namespace {

// Records typed column by column from the layout, with "." wherever the
// readers take nothing, so that a column read one place off shows.
const QByteArrayView kVenda
    = "09texto livre do evento...........10:11:12DESC..    125,50......................"
      "........................................OK";
const QByteArrayView kItemCancelado
    = "68........................................x..................ITEM CANCELA"
      "DO QUALQUER 123456..............................      7,25";
// The second 3 after 0003 is a marker: a quantity read one column late would come out as 0033.
const QByteArrayView kMultiplicacao
    = "69.........SUPERVISOR DA COLUNA 12........TEXTO DA MULTIPLICACAO00033.";

} // namespace

TEST(RegistroLogEventos, SaleColumns)
{
    // Fields share columns: valorCaixa ends in the four blanks that valorVenda begins with, and
    // descricao runs through both and on to the status.
    const RegistroLogEventos r(kVenda);
    confereColunas({
        { "codigo", r.codigo(), "09" },
        { "textoLivre", r.textoLivre(), "texto livre do evento." },
        { "hora", r.hora(), "10:11:12" },
        { "descricao", r.descricao(),
            "DESC..    125,50..............................................................OK" },
        { "valorCaixa", r.valorCaixa(), "DESC..    " },
        { "valorVenda", r.valorVenda(), "    125,50" },
        { "statusDocumento", r.statusDocumento(), "OK" },
    });
}

TEST(RegistroLogEventos, CancelledItemAndMultiplicationColumns)
{
    const RegistroLogEventos item(kItemCancelado);
    confereColunas({ { "textoItem", item.textoItem(), "ITEM CANCELADO QUALQUER 123456" },
        { "valorItem", item.valorItem(), "      7,25" } });
    const RegistroLogEventos mult(kMultiplicacao);
    confereColunas({ { "quantidade", mult.quantidade(), "0003" },
        { "textoMultiplicacao", mult.textoMultiplicacao(), "TEXTO DA MULTIPLICACAO0003" } });
}

TEST(RegistroLogEventos, SupervisorFollowsItsLabelOrSitsAtColumn12)
{
    const QByteArray comRotulo = QByteArray("68..x Supervisor: ") + "JOAO SUPERVISOR PRINCIPAL";
    EXPECT_EQ(RegistroLogEventos(comRotulo).supervisor().bytes(), QByteArrayView("JOAO SUPERVISOR PRINCI"));
    // The first label wins; the second is plain text within the 22 characters taken.
    const QByteArray doisRotulos = "69Supervisor: PRIMEIRO Supervisor: SEGUNDO";
    EXPECT_EQ(RegistroLogEventos(doisRotulos).supervisor().bytes(), QByteArrayView("PRIMEIRO Supervisor: S"));
    // Without a label the same 22 characters are taken from column 12, which drops the final 2.
    EXPECT_EQ(
        RegistroLogEventos(kMultiplicacao).supervisor().bytes(), QByteArrayView("SUPERVISOR DA COLUNA 1"));
}

// A record shorter than 122 characters has no document status.
TEST(RegistroLogEventos, ShortRecordHasNoStatus)
{
    const RegistroLogEventos r(kVenda.first(119));
    EXPECT_TRUE(r.statusDocumento().vazio());
    EXPECT_EQ(r.valorVenda().bytes(), QByteArrayView("    125,50"));
    // Column 121 is present and 122 is not, so the one character left is returned instead of an
    // empty field.
    EXPECT_EQ(RegistroLogEventos(kVenda.first(121)).statusDocumento().bytes(), QByteArrayView("O"));
    EXPECT_TRUE(RegistroLogEventos(QByteArrayView("0")).hora().vazio());
}
