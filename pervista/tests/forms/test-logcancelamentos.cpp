// The cancellations viewer: the cancelled items of a coupon file, each marked
// as a cancelled coupon or a cancelled item only.
#include "pervista/LogCancelamentos.h"

#include "pervista/tests/forms/FormTeste.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::StringLiterals;

namespace {

// Starts from the builder's default coupon header and sets just the number and the status. The
// status decides the mark on the items that follow: under the default "ATV" a cancelled item is
// listed as <ITEM>, under "CAN" as <CUPOM>.
QByteArray cabecalho(const QByteArray &numero, const QByteArray &situacao = "ATV")
{
    diapdv::Cabecalho c;
    c.numero = numero;
    c.situacao = situacao;
    return diapdv::cabecalhoCupom(c);
}

// The EAN is the same in each item, so every listed description begins with "7891000100103 -". Of
// the types used here only 'C' reaches the grid; 'V' and 'D' lines are passed over.
QByteArray item(const QByteArray &sequencia, char tipo, const QByteArray &descricao,
    const QByteArray &quantidade, const QByteArray &valor)
{
    diapdv::Item i;
    i.sequencia = sequencia;
    i.tipo = tipo;
    i.ean = "7891000100103 ";
    i.descricao = descricao;
    i.quantidade = quantidade;
    i.valor = valor;
    return diapdv::itemCupom(i);
}

class Cancelamentos : public ConsultaTeste<TLog_Cancelamentos>
{
protected:
    // The base fixture comes first because the day folder is made below the write folder. The
    // folder name is year, month, day (240812), while the tests type the same date as day, month,
    // year (120824).
    void SetUp() override
    {
        ConsultaTeste::SetUp();
        dia(u"240812"_s);
    }
    QString cupons() const { return gravacao() + u"240812/Cupons_240812_001.Log"_s; }
    void escreve(const QList<QByteArray> &linhas) { ASSERT_TRUE(diapdv::grava(cupons(), linhas)); }
};

TEST_F(Cancelamentos, CancelledItemsAndCouponsWithTheirCouponNumbers)
{
    EXPECT_EQ(form().windowTitle(), u" Consulta Cancelamentos"_s);
    // The grid is sized from the 'C' lines before it is filled: six of them here (four ordinary,
    // then 8888 and 9999) plus the header and one spare row give the eight rows expected below.
    // The first item stands before any header, to show what is listed when no coupon number is
    // known yet.
    escreve({
        item("0001", 'C', "ANTES DE QUALQUER CUPOM", "1,000", "1,00"),
        cabecalho("000000101"),
        item("0001", 'V', "ARROZ", "1,000", "20,00"),
        item("0002", 'C', "FEIJAO PRETO 1KG", "2,000", "17,80"),
        item("0003", 'C', "  OLEO DE SOJA 900ML  ", "", "7,49"),
        cabecalho("000000102", "CAN"),
        item("0001", 'C', "CAFE TORRADO 500G", "1,000", "15,90"),
        item("8888", 'C', "NUNCA LISTADO", "1,000", "1,00"),
        diapdv::pagamentoCupom("DINHEIRO", "15,90"),
        QByteArray("9999C") + QByteArray(98, ' '),
        item("0001", 'D', "DESCONTO", "1,000", "0,50"),
    });
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();

    EXPECT_EQ(grade()->height(), 508);
    EXPECT_EQ(grade()->fixedRows(), 1);
    const QList<int> larguras { 80, 558, 100, 100 };
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grade()->colWidth(c), larguras[c]);
    const QString vazia;
    // Quantity and value are right-aligned in 14 characters and the value gets a minus sign, so
    // "17,80" becomes eight blanks and "-17,80". An empty quantity is shown as 0,000, and the
    // blanks around a description are trimmed. Without a header before it, the item has neither
    // coupon number nor mark.
    EXPECT_EQ(linhas(),
        (QList<QStringList> {
            { u" Sequencia"_s, u" Descrição"_s, u" Quantidade"_s, u" Valor"_s },
            { vazia, u"7891000100103 -ANTES DE QUALQUER CUPOM"_s, u"         1,000"_s, u"         -1,00"_s },
            { u"000000101"_s, u"<ITEM> 7891000100103 -FEIJAO PRETO 1KG"_s, u"         2,000"_s,
                u"        -17,80"_s },
            { u"000000101"_s, u"<ITEM> 7891000100103 -OLEO DE SOJA 900ML"_s, u"         0,000"_s,
                u"         -7,49"_s },
            { u"000000102"_s, u"<CUPOM> 7891000100103 -CAFE TORRADO 500G"_s, u"         1,000"_s,
                u"        -15,90"_s },
            // The lines from sequence 8888 on are counted but never listed: spare rows.
            { vazia, vazia, vazia, vazia },
            { vazia, vazia, vazia, vazia },
            { vazia, vazia, vazia, vazia },
        }));
}

TEST_F(Cancelamentos, NoCancellationsMissingAndUnreadableFiles)
{
    // A coupon with nothing but a sold item has no 'C' line, so the row count is 0 + 2. The
    // queries below run on the same form and rely on this result still being in the grid.
    escreve({ cabecalho("000000101"), item("0001", 'V', "ARROZ", "1,000", "20,00") });
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(grade()->rowCount(), 2) << "the header and one empty row";

    consulta(u"120824"_s, u"002"_s);
    esperaMensagem(u"Não Encontramos Cupons do PDV na Data"_s, u" Localização Arquivo "_s);
    EXPECT_EQ(focado(), get("edtPDV"));

    // Unreadable: the query stops without a word, the focus on the date.
    ilegivel(gravacao() + u"240812/Cupons_240812_003.Log"_s);
    consulta(u"120824"_s, u"003"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(focado(), get("edtData"));
    EXPECT_EQ(grade()->rowCount(), 2) << "the grid keeps the previous query";
}

TEST_F(Cancelamentos, AQuantityThatIsNoNumberStopsTheListing)
{
    // The second quantity holds a letter O in place of a zero. The three cancelled items have
    // already given the grid 3 + 2 rows when the conversion fails, so row 1 is filled and row 2
    // stays blank. Note that cell() takes the column first and then the row.
    escreve({ cabecalho("000000101"), item("0001", 'C', "ARROZ", "1,000", "20,00"),
        item("0002", 'C', "FEIJAO", "1,O00", "5,00"), item("0003", 'C', "SAL", "1,000", "2,00") });
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(grade()->rowCount(), 5);
    EXPECT_EQ(grade()->cell(1, 1), u"<ITEM> 7891000100103 -ARROZ"_s);
    EXPECT_EQ(grade()->cell(1, 2), QString());
    EXPECT_EQ(grade()->cell(1, 3), QString());
}

} // namespace
