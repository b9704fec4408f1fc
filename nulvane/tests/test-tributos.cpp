// Tax-code checks, key filters and the ICMS relief of one item.
#include "nulvane/TributosNFe.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "testing/dialogs/RecordingDialogs.h"

using namespace Qt::StringLiterals;
using namespace nulvane;

// Runs the tax functions on items whose numbers are texts with a decimal comma, and compares the
// texts they leave behind. Most of these functions change the TItemNFe they are given, so a test
// fills the input fields, calls one and reads the output fields of the same item; marker texts
// such as "antes" or "x" reveal a field that was not written. Later calls on one item see what
// earlier ones left. Where a refusal shows a message, a RecordingDialogs must exist before the
// call.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// One item goes through the checks in turn, so it also shows what a refused code leaves behind.
// Codes are padded with zeros before the lookup, and a refused one stays in the field in padded
// form: "1" becomes "01".
TEST(Tributos, CodeChecksFillTheFieldAndItsDescription)
{
    RecordingDialogs dialogs;
    TItemNFe item;

    EXPECT_TRUE(Verifica_Cst(u"0"_s, item));
    EXPECT_EQ(item.edt_Cst, u"00"_s);
    EXPECT_EQ(item.edt_DescCst, u"Tributada Integralmente"_s);
    EXPECT_TRUE(Verifica_Cst(u"60"_s, item));
    EXPECT_EQ(item.edt_DescCst, u"ICMS cobrado ant.p/Substituição Tributárianão permite Crédito"_s);

    EXPECT_FALSE(Verifica_Cst(u"1"_s, item));
    EXPECT_EQ(item.edt_Cst, u"01"_s);
    EXPECT_EQ(item.edt_DescCst, QString()); // emptied before the check
    // Fatal, because the first message is read next. Further down the latest message is taken
    // instead, as the list keeps growing.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, u"Código Inválido para CST"_s);
    EXPECT_EQ(dialogs.shown[0].caption, u"Validação CST"_s);

    EXPECT_TRUE(Verifica_CsoSn(u"102"_s, item));
    // CST and CSOSN share one description field; the later check overwrites the text of the
    // earlier one.
    EXPECT_EQ(item.edt_DescCst, u"Simples Sem Permissão de Crédito"_s);
    EXPECT_FALSE(Verifica_CsoSn(u"10"_s, item)); // "010" is no CSOSN
    EXPECT_EQ(dialogs.shown.last().text, u"Código Inválido para CsoSN"_s);

    EXPECT_TRUE(Verifica_Origem(u"8"_s, item));
    EXPECT_EQ(
        item.edt_DescOrigem, u"Nacional, mercadoria ou bem com conteúdo de importação superior a 70%"_s);
    EXPECT_FALSE(Verifica_Origem(u"9"_s, item));
    EXPECT_EQ(dialogs.shown.last().text, u"Código Inválido para Origem"_s);
    EXPECT_EQ(dialogs.shown.last().caption, u"Validação Origem"_s);
    // The refused code does not empty the description of the last good one.
    EXPECT_EQ(
        item.edt_DescOrigem, u"Nacional, mercadoria ou bem com conteúdo de importação superior a 70%"_s);
    // An empty origin is accepted and becomes "0", unlike "9", which is refused.
    EXPECT_TRUE(Verifica_Origem(QString(), item));
    EXPECT_EQ(item.edt_Origem, u"0"_s);

    EXPECT_TRUE(Verifica_ModBcSt(u"4"_s, item));
    EXPECT_EQ(item.edt_DescBcSt, u"Margem Valor Agregado (%)"_s);
    EXPECT_FALSE(Verifica_ModBcSt(u"6"_s, item));
    EXPECT_EQ(dialogs.shown.last().text, u"Código Inválido p/ Mod BC ST"_s);
    EXPECT_EQ(dialogs.shown.last().caption, u"Validação ModBc ST"_s);
}

TEST(Tributos, CstIpiLooksUpTheTable)
{
    // The lookup needs the whole code: "5" gives "Err" although the table has "52". An empty code
    // finds the blank last entry, so an untouched field shows no error.
    const QStringList tabela = MatrizCstIpi();
    ASSERT_EQ(tabela.size(), 8);
    EXPECT_EQ(CstIpi(tabela, u"52"_s), u"Saída Isenta"_s);
    EXPECT_EQ(CstIpi(tabela, u"99"_s), u"Outras Saídas"_s);
    EXPECT_EQ(CstIpi(tabela, u"56"_s), u"Err"_s);
    EXPECT_EQ(CstIpi(tabela, u"5"_s), u"Err"_s);
    EXPECT_EQ(CstIpi(tabela, QString()), QString()); // the empty eighth entry
}

TEST(Tributos, DecimalKeyFilters)
{
    // A null character stands for a key that is swallowed.
    const QChar refused;
    const struct
    {
        const char *texto;
        char key;
        // The number of digits allowed after the comma: with 3, "1,23" takes another digit and
        // "1,234" does not; with 5, "1,234" still does. A point is turned into a comma, a second
        // separator is refused, and backspace passes even when the decimals are full.
        int casas;
        QChar esperado;
    } casos[] = {
        { "12", '5', 3, u'5' },
        { "12", '.', 3, u',' },
        { "12", ',', 3, u',' },
        { "1,2", ',', 3, refused },
        { "1,2", '.', 3, refused },
        { "1,23", '4', 3, u'4' },
        { "1,234", '5', 3, refused }, // a fourth decimal, wherever the caret is
        { "1,234", '\b', 3, QChar(8) },
        { "1,234", '5', 5, u'5' },
        { "1,23456", '7', 5, refused },
        { "12", 'a', 3, refused },
        { "12", '-', 5, refused },
    };
    for (const auto &c : casos)
        EXPECT_EQ(
            SoNumerosDecimais(QString::fromLatin1(c.texto), QChar::fromLatin1(c.key), c.casas), c.esperado)
            << c.texto << " + " << c.key;
}

// One item and the four texts expected after the calculation. Rows are filled by position, so the
// order of these members must match the table.
struct Relief
{
    const char *name;
    TItemNFe in;
    const char *vlDeson;
    const char *bicms;
    const char *vlIcms;
    const char *valFecp;
};

TEST(Tributos, CalcDesoneracao)
{
    // The relief starts as "antes", so a CST that must not write it can be told from one that
    // writes zero.
    auto item = [](const char *cst, const char *liquido) {
        TItemNFe i;
        i.edt_Cst = QString::fromLatin1(cst);
        i.edt_VlItemLiq = QString::fromLatin1(liquido);
        i.edt_VlDeson = u"antes"_s;
        i.edt_Bicms = u"0"_s;
        return i;
    };
    // Takes the item by value and returns the changed copy, which is what lets the calls be
    // nested.
    auto with = [](TItemNFe i, QString TItemNFe::*f, const char *v) {
        i.*f = QString::fromLatin1(v);
        return i;
    };
    TItemNFe cst20
        = with(with(item("20", "100"), &TItemNFe::edt_PerIcms, "18"), &TItemNFe::edt_RedBc, "33,33");
    TItemNFe cst70
        = with(with(with(with(item("70", "100"), &TItemNFe::edt_PerSt, "18"), &TItemNFe::edt_RedSt, "33,33"),
                   &TItemNFe::edt_VlBcSt, "100"),
            &TItemNFe::edt_PerIcms, "12");
    // FECP: 2 % of the old base 10 is 0,2. Then the base becomes the net value 50, and 18 % of it
    // gives 9. In the other order the FECP would be 1.
    TItemNFe cst00
        = with(with(with(item("00", "50"), &TItemNFe::edt_PerIcms, "18"), &TItemNFe::edt_FecpIcms, "2"),
            &TItemNFe::edt_Bicms, "10");
    // Has a FECP rate and a base, yet 0 is expected: this CST ignores the rate, leaves the base at
    // 10 and empties the ICMS.
    TItemNFe cst60 = with(with(item("60", "50"), &TItemNFe::edt_FecpIcms, "2"), &TItemNFe::edt_Bicms, "10");
    const Relief casos[] = {
        // 100 x (1 - 0.18 x 0.6667) / 0.82 - 100 = 7.3163; base 100 - 33.33; 66.67 x 18 % = 12.0006 cut.
        { "CST 20", cst20, "7,32", "66,67", "12", "0" },
        // The ST fields give the relief; base and ICMS come from the ICMS fields.
        { "CST 70", cst70, "7,32", "100", "12", "0" },
        { "CST 40", item("40", "100"), "25", "0", "0", "0" },
        { "CST 40 of nothing", item("40", "0"), "0,01", "0", "0", "0" },
        { "CST 20 of nothing", with(item("20", "0"), &TItemNFe::edt_PerIcms, "18"), "0,01", "0", "0", "0" },
        // The FECP is taken on the base that stood before CST 00 sets its own.
        { "CST 00", cst00, "0", "50", "9", "0,2" },
        { "CST 60 has no FECP", cst60, "0", "10", "", "0" },
        { "CST 41 keeps the relief text", item("41", "100"), "antes", "0", "0", "0" },
        { "CST 90 keeps it too", item("90", "100"), "antes", "100", "0", "0" },
    };
    for (const Relief &c : casos) {
        SCOPED_TRACE(c.name);
        // A copy, since the calculation writes into the item it reads and the table is const.
        TItemNFe i = c.in;
        CalcDesoneracao(i);
        EXPECT_EQ(i.edt_VlDeson, QString::fromLatin1(c.vlDeson));
        EXPECT_EQ(i.edt_Bicms, QString::fromLatin1(c.bicms));
        EXPECT_EQ(i.edt_VlIcms, QString::fromLatin1(c.vlIcms));
        EXPECT_EQ(i.edt_ValFecpIcms, QString::fromLatin1(c.valFecp));
    }

    // At 100 % the divisor 1 - rate is zero. The calculation must throw and not return a
    // meaningless relief.
    TItemNFe cheio = with(item("20", "100"), &TItemNFe::edt_PerIcms, "100");
    EXPECT_THROW(CalcDesoneracao(cheio), std::domain_error);
}

TEST(Tributos, CalcDesoneracao2WritesColumn17OfTheRow)
{
    // Builds 24 cells because 23 is the highest column used below. Column 17 gets its marker
    // before the given cells are filled in.
    auto row = [](std::initializer_list<std::pair<int, const char *>> cells) {
        QStringList l;
        for (int i = 0; i < 24; ++i)
            l << QString();
        l[17] = u"antes"_s;
        for (const auto &[c, v] : cells)
            l[c] = QString::fromLatin1(v);
        return l;
    };
    QStringList r20 = row({ { 13, "100" }, { 14, "18" }, { 15, "33,33" } });
    CalcDesoneracao2(u"20"_s, r20);
    EXPECT_EQ(r20[17], u"7,32"_s);
    // CST 30 takes value, rate and reduction from columns 21 to 23, where CST 20 takes them from
    // 13 to 15. The 5 in column 13 is a decoy: using it would not give 7,32.
    QStringList r30 = row({ { 21, "100" }, { 22, "18" }, { 23, "33,33" }, { 13, "5" } });
    CalcDesoneracao2(u"30"_s, r30);
    EXPECT_EQ(r30[17], u"7,32"_s);
    QStringList r40 = row({ { 13, "100" } });
    CalcDesoneracao2(u"40"_s, r40);
    EXPECT_EQ(r40[17], u"25"_s);
    QStringList r00 = row({ { 13, "100" } });
    CalcDesoneracao2(u"00"_s, r00);
    EXPECT_EQ(r00[17], u"0"_s);
    QStringList r50 = row({ { 13, "100" } });
    CalcDesoneracao2(u"50"_s, r50);
    EXPECT_EQ(r50[17], u"antes"_s);
    // A short row is lengthened, not read past its end.
    QStringList curta { u"x"_s };
    CalcDesoneracao2(u"40"_s, curta);
    // Column 17 is the last one needed, hence 18 cells. The missing value counts as nothing, for
    // which the relief is the minimum of 0,01.
    EXPECT_EQ(curta.size(), 18);
    EXPECT_EQ(curta[17], u"0,01"_s);
}

TEST(Tributos, EnterInQuantityAndCostFillsUnitsAndTotals)
{
    TItemNFe i;
    i.edt_Qtde = u"3"_s;
    i.edt_QtdEmb = u"12"_s;
    // Has to come before CalculaTotalItem, which multiplies these units by the unit cost: 3 packs
    // of 12 make 36.
    CalculaUnidades(i);
    EXPECT_EQ(i.edt_QtdUnid, u"36"_s);
    i.edt_CustUnit = u"0,3333"_s; // 36 x 0,3333 = 11,9988: to the cent, 12
    // The CST decides whether the total is also copied to the ICMS base, so it must be set before
    // the call.
    i.edt_Cst = u"00"_s;
    CalculaTotalItem(i);
    EXPECT_EQ(i.edt_TotItem, u"12"_s);
    EXPECT_EQ(i.edt_VlItemLiq, u"12"_s);
    EXPECT_EQ(i.edt_Bicms, u"12"_s);
    // No ICMS base for CST 40, 41, 60.
    i.edt_Bicms = u"0"_s;
    i.edt_Cst = u"60"_s;
    i.edt_CustUnit = u"1,111"_s; // 39,996 -> 40
    CalculaTotalItem(i);
    EXPECT_EQ(i.edt_TotItem, u"40"_s);
    EXPECT_EQ(i.edt_Bicms, u"0"_s);
}

TEST(Tributos, ResetsAndRequiredField)
{
    TItemNFe i;
    // Marks the fields named by CamposItem, so that each reset below shows both what it clears and
    // what it leaves.
    for (const TCampoItem &c : CamposItem())
        i.*c.campo = u"x"_s;
    ZeraSt(i);
    // The ST reset puts the mode back to "4", a valid code, while the margin goes to "0".
    EXPECT_EQ(i.edt_ModBcSt, u"4"_s);
    EXPECT_EQ(i.edt_Mva, u"0"_s);
    EXPECT_EQ(i.edt_Bicms, u"x"_s);
    ZeraIcms(i);
    EXPECT_EQ(i.edt_Bicms, u"0"_s);
    EXPECT_EQ(i.edt_ValFecpIcms, u"0"_s);
    // Empties the fields, where the two resets before it write zeros. The descriptions of CST and
    // origin are left alone.
    LimpaCampos(i);
    EXPECT_EQ(i.edt_Cst, QString());
    EXPECT_EQ(i.edt_Produto, QString());
    EXPECT_EQ(i.edt_VlIpi, QString());
    EXPECT_EQ(i.edt_DescCst, u"x"_s);
    EXPECT_EQ(i.edt_DescOrigem, u"x"_s);

    RecordingDialogs dialogs;
    // Blanks around a text do not matter, but blanks alone count as empty. The second argument
    // only names the field in the message.
    EXPECT_TRUE(ChecaLength(u" a "_s, u"CNPJ"_s));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_FALSE(ChecaLength(u"   "_s, u"CNPJ"_s));
    EXPECT_EQ(dialogs.texts(),
        (QStringList { u"O Campo CNPJ Deve ser Estar corretamente Preenchido p/Emissão da Nota"_s,
            u"Acerte o Cadastro de Clientes/Fornecedores, por gentileza"_s }));
    EXPECT_EQ(dialogs.shown[0].caption, u"Validação Dados do Destinatário"_s);
}

} // namespace
