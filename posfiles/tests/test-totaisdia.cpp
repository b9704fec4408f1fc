// The day totals of a terminal from its day files, the cash summary's bookings,
// and the day check of the four sources (event log, cash flash, coupon file,
// XML files).
#include "posfiles/TotaisDia.h"

#include "foundation/ObjetoIni.h"
#include "posfiles/Finalizadoras.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::StringLiterals;
using diapdv::Linha;
using rtl::Currency;

namespace {

Currency reais(const char *texto)
{
    return rtl::StrToCurr(QString::fromLatin1(texto));
}

// Event-log records: the code, the time, an amount at 49-58 (or 43-52 for
// the cash movements 11 and 12) and the document status at 121-122.
QByteArray evento(const QByteArray &codigo, const QByteArray &valor, const QByteArray &status = "OK")
{
    // Positions are counted from 1, as in the record layouts above.
    Linha l(0);
    l.em(1, codigo).em(35, "10:00:00");
    if (codigo == "11" || codigo == "12")
        l.direita(43, 10, valor);
    else
        l.direita(49, 10, valor);
    // With an empty status nothing is written at 121, which gives the tests a sale without status.
    if (!status.isEmpty())
        l.em(121, status);
    return l;
}

// Cash-flash records: type, sign, amount at 21-30, payment code at 82-84, its
// description from 85 and the sale's coupon number at 95-103.
QByteArray flash(char tipo, char sinal, const QByteArray &valor, const QByteArray &codigo = "001",
    const QByteArray &descricao = "Dinheiro", const QByteArray &cupom = "")
{
    Linha l(0);
    l.em(1, QByteArray(1, tipo)).em(12, "10:00:00").em(20, QByteArray(1, sinal)).direita(21, 10, valor);
    l.em(32, "MARIA").em(82, codigo).em(85, descricao);
    if (!cupom.isEmpty())
        l.em(95, cupom);
    return l;
}

// A sale has blanks for payment code and description and its number padded to nine digits; number
// 0 gives 000000000, which the flash totals do not count as a sale.
QByteArray venda(int cupom, const QByteArray &valor)
{
    return flash('V', 'C', valor, "   ", "        ", QByteArray::number(cupom).rightJustified(9, '0'));
}

// Status and situation are independent: a coupon can be OK or CT and still be cancelled (CAN), and
// the counts below rely on that.
QByteArray cabecalho(
    int numero, const QByteArray &total, const QByteArray &status = "OK", const QByteArray &situacao = "ATV")
{
    diapdv::Cabecalho c;
    c.numero = QByteArray::number(numero).rightJustified(9, '0');
    c.total = total;
    c.status = status;
    c.situacao = situacao;
    return diapdv::cabecalhoCupom(c);
}

// Price and quantity matter when the value is 0,00: the reader then takes their product, so a test
// of that rule must pass all three.
QByteArray item(char tipo, const QByteArray &valor, const QByteArray &chave = "000018005102",
    const QByteArray &preco = "0,00", const QByteArray &quantidade = "1,000")
{
    diapdv::Item i;
    i.tipo = tipo;
    i.valor = valor;
    i.chave = chave;
    i.preco = preco;
    i.quantidade = quantidade;
    return diapdv::itemCupom(i);
}

// 25 fixed digits, nine for the number and ten fixed ones make the 44 digits of an access key.
// Keys differ in the number alone, so a file can be found again by its key as a name prefix.
QString chaveXml(int numero)
{
    return u"3324081234567800019065001"_s + QString::number(numero).rightJustified(9, u'0') + u"1123456787"_s;
}

// The XML amount has a decimal point, while the day files use a comma.
QByteArray nota(const QByteArray &valor)
{
    return "<NFe><infNFe><total><ICMSTot><vNF>" + valor + "</vNF></ICMSTot></total></infNFe></NFe>";
}

class TotaisDia : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        // A fatal failure in SetUp keeps the test body from running without its day folder.
        ASSERT_TRUE(QDir().mkpath(pasta()));
    }
    QString pasta() const { return gravacao() + u"240812/"_s; }
    QString log() const { return pasta() + u"Log-240812-001.Log"_s; }
    QString flashArq() const { return pasta() + u"Flash-240812-001.Log"_s; }
    QString cupons() const { return pasta() + u"Cupons_240812_001.Log"_s; }
    // ASSERT_TRUE needs a function returning void, and when it fails it leaves this helper but not
    // the calling test.
    static void escreve(const QString &arquivo, const QList<QByteArray> &linhas)
    {
        ASSERT_TRUE(diapdv::grava(arquivo, linhas));
    }

    // A consistent day: ten sales of 10,00 in every source.
    void diaCoerente()
    {
        QList<QByteArray> eventos, vendas, cupom;
        for (int n = 1; n <= 10; ++n) {
            // The 08 records carry no amount and must not be counted: 20 event records still give
            // a count of 10 and a total of 100,00.
            eventos << evento("08", "") << evento("09", "10,00");
            vendas << venda(n, "10,00") << flash('P', 'C', "10,00");
            cupom << cabecalho(n, "10,00") << item('V', "10,00");
            // Rewrites the same ten documents on each call but does not empty the folder, so
            // documents added by a test stay until removed.
            grava(pasta() + chaveXml(n) + u"-001-OK.XML"_s, nota("10.00"));
        }
        escreve(log(), eventos);
        escreve(flashArq(), vendas);
        escreve(cupons(), cupom);
    }
};

// The buckets as the cash summary sets them up before booking: the payment
// types of the table, then change, opening float, withdrawal, surplus and
// cancellations.
void preparaBaldes()
{
    // Buckets are numbered from 1 and entry 0 stays unused. With five payment types these take 1
    // to 5, change 6, float 7, withdrawal 8, surplus 9 and cancellations 10, all inside the 12
    // entries allocated. New vectors also drop what an earlier booking left.
    Public_VetFin = Finalizadoras::TabelaPadrao();
    Public_QtdFinalizadoras = 5;
    const int n = Public_QtdFinalizadoras;
    Public_VetorDesFin = QStringList(n + 7);
    Public_VetorValFin = QList<Currency>(n + 7);
    Public_VetorQtdFin = QList<int>(n + 7);
    for (int j = 1; j <= n; ++j)
        Public_VetorDesFin[j] = Public_VetFin[j];
    Public_pIndice_Troco = n + 1;
    Public_pIndice_Fundo = n + 2;
    Public_pIndice_Sangria = n + 3;
    Public_pIndice_Sobra = n + 4;
    Public_pIndice_Cancel = n + 5;
}

// A single space marks a free tax slot, so the slots must be filled with it before a reading that
// is to start from none taken. Index 0 is unused here too.
void liberaSlots()
{
    Public_VetorDesTrib = QStringList(38, u" "_s);
    Public_VetorValTrib = QList<Currency>(38);
}

TEST_F(TotaisDia, ConsistentDayChecksOkAndEachDisagreementIsCaught)
{
    const QString erro = u"ERR.Necessário Checar Tabelas. Chame o Programa Resumo por PDV"_s;
    diaCoerente();
    EXPECT_EQ(TFuncGerais::ConfereTabelas(u"240812"_s, u"001"_s), u"OK"_s);
    // The check also sets the processing date to the day it was asked for.
    EXPECT_EQ(ClObjetoIni->DataProcessamento, u"240812"_s);
    EXPECT_EQ(pLg_Cp_Tot, reais("100"));
    EXPECT_EQ(pFl_Cp_Tot, reais("100"));
    EXPECT_EQ(pCp_Cp_tot, reais("100"));
    EXPECT_EQ(pXML_Cp_tot, reais("100"));
    EXPECT_EQ(pLg_Cp_Qt, 10);
    EXPECT_EQ(pFl_Cp_Qt, 10);
    EXPECT_EQ(pCp_Cp_Qt, 10);
    EXPECT_EQ(pXML_Cp_Qt, 10);

    struct Caso
    {
        const char *fonte;
        std::function<void()> muda;
        QString resultado;
    };
    // Each entry changes one source of an otherwise consistent day, so the result can be put down
    // to that source. The functions run later, in the loop below, after the day has been restored.
    const QList<Caso> casos {
        // The flash has one sale more (11 sales, 110,00): it differs from the XML.
        { "flash with an extra sale",
            [&] {
                QList<QByteArray> vendas;
                for (int n = 1; n <= 11; ++n)
                    vendas << venda(n, "10,00");
                escreve(flashArq(), vendas);
            },
            erro },
        { "event log below the XML total passes", [&] { escreve(log(), { evento("09", "90,00") }); },
            u"OK"_s },
        { "event log above the XML total",
            [&] {
                // 110,00 against 100,00 in the XML files; the smaller total in the case before
                // passes, so this comparison works in one direction.
                escreve(log(), { evento("09", "100,00"), evento("09", "10,00") });
            },
            erro },
        { "a cancelled NFC-e lowers the event log's total",
            [&] {
                // 110,00 - 10,00 = 100,00, equal to the XML total again.
                escreve(log(), { evento("09", "110,00"), evento("67", "10,00") });
            },
            u"OK"_s },
        { "coupon file differs", [&] { escreve(cupons(), { cabecalho(1, "99,00") }); }, erro },
        { "an XML cancellation lowers the net XML total",
            [&] { grava(pasta() + chaveXml(1) + u"-001-OK-CAN-OK.XML"_s, "<evento/>"); }, erro },
        { "more coupon headers than sales",
            [&] {
                // The eleventh header is worth 0,00: the total stays 100,00 and just the count, 11
                // against 10 sales, can raise the error. The next two cases use the same device.
                QList<QByteArray> cupom;
                for (int n = 1; n <= 10; ++n)
                    cupom << cabecalho(n, "10,00");
                escreve(cupons(), cupom << cabecalho(11, "0,00"));
            },
            erro },
        { "more sales in the event log than in the flash",
            [&] {
                QList<QByteArray> eventos;
                for (int n = 1; n <= 10; ++n)
                    eventos << evento("09", "10,00");
                escreve(log(), eventos << evento("09", "0,00"));
            },
            erro },
        { "more XML documents than sales",
            [&] { grava(pasta() + chaveXml(11) + u"-001-OK.XML"_s, nota("0.00")); }, erro },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.fonte);
        // Has to come before the change, or the files altered by the previous case would still be
        // in place.
        diaCoerente();
        // Documents that diaCoerente does not overwrite, the cancellation and the eleventh note,
        // would otherwise carry over into the following cases.
        for (const QString &n : nomes(pasta()))
            if (n.contains(u"CAN"_s) || n.startsWith(chaveXml(11)))
                QFile::remove(pasta() + n);
        c.muda();
        EXPECT_EQ(TFuncGerais::ConfereTabelas(u"240812"_s, u"001"_s), c.resultado);
    }

    // No day folder: an empty answer and the source totals at zero.
    EXPECT_EQ(TFuncGerais::ConfereTabelas(u"240813"_s, u"001"_s), QString());
    // The last case left 100,00 and eleven documents in these globals, so zeros show that they are
    // cleared even when the folder is missing.
    EXPECT_EQ(pLg_Cp_Tot, Currency());
    EXPECT_EQ(pXML_Cp_Qt, 0);
}

TEST_F(TotaisDia, SourceTotalsOfTheThreeDayFiles)
{
    // Codes 15 and 11 stay out of this total, although ChecaContraLog books both to the cash
    // balance.
    escreve(log(),
        { evento("09", "10,00", "CT"), evento("09", "5,50", "OK"), evento("09", "2,00", "ER"),
            evento("09", "1,00", "") /* no status: counts in the total, not in the count */,
            evento("67", "5,50"), evento("15", "99,00"), evento("11", "50,00") });
    escreve(flashArq(),
        { venda(1, "10,00"), venda(0, "7,00") /* "000000000": no sale */,
            flash('V', 'C', "3,00", "   ", "", "ABCDEFGHI") /* no digits: no sale */,
            flash('C', 'C', "2,00", "001", "Dinheiro Troco"), flash('C', 'D', "4,00", "001", "Dinheiro"),
            flash('P', 'C', "10,00") });
    escreve(cupons(),
        { cabecalho(1, "10,00", "CT"), item('V', "10,00"), cabecalho(2, "5,50", "OK", "CAN"),
            cabecalho(3, "1,25", "OK"), diapdv::pagamentoCupom("DINHEIRO", "11,25") });
    TFuncGerais::ConfereArquivos(u"240812"_s, u"001"_s);

    EXPECT_EQ(pLg_Cp_Tot, reais("13")) << "10 + 5,50 + 2 + 1 - 5,50";
    // The sales with CT and OK; the one with ER is in the total but not in the count, like the one
    // without status.
    EXPECT_EQ(pLg_Cp_Qt, 2);
    // The sale counts 10,00; of the C records, the credit for change adds 2,00 and the debit takes
    // off 4,00. The P record is left out.
    EXPECT_EQ(pFl_Cp_Tot, reais("8")) << "10 + 2 - 4";
    EXPECT_EQ(pFl_Cp_Qt, 1);
    EXPECT_EQ(pFl_Cp_CAN, 1);
    EXPECT_EQ(pFl_Cp_CT + pFl_Cp_OK, 0);
    // 10,00 + 1,25: the cancelled 5,50 is left out, and item and payment lines add nothing.
    EXPECT_EQ(pCp_Cp_tot, reais("11,25"));
    // The cancelled coupon is still counted, under its status as well: 1 CT + 2 OK = 3, with CAN a
    // part of these and not a further group.
    EXPECT_EQ(pCp_Cp_Qt, 3);
    EXPECT_EQ(pCp_Cp_CT, 1);
    EXPECT_EQ(pCp_Cp_OK, 2);
    EXPECT_EQ(pCp_Cp_CAN, 1);

    // A coupon total that does not convert sets the coupon file's figures
    // back to zero; the other files keep theirs. Missing files give zeros.
    escreve(cupons(), { cabecalho(1, "10,00"), cabecalho(2, "1,0,0") });
    QFile::remove(log());
    TFuncGerais::ConfereArquivos(u"240812"_s, u"001"_s);
    EXPECT_EQ(pCp_Cp_Qt, 0);
    EXPECT_EQ(pCp_Cp_tot, Currency());
    // The flash file is still the one written above, hence the same 8,00.
    EXPECT_EQ(pFl_Cp_Tot, reais("8"));
    EXPECT_EQ(pLg_Cp_Tot, Currency());
    EXPECT_EQ(pLg_Cp_Qt, 0);
}

TEST_F(TotaisDia, CouponFiguresAndTaxSlotsForTheCashSummary)
{
    // Must come before the reading, which looks for the key of a sold item among the slots and
    // takes a free one if it is new.
    liberaSlots();
    escreve(cupons(),
        { cabecalho(1, "20,00", "CT"), item('V', "12,00", "000018005102"), item('V', "8,00", "060000005405"),
            item('V', "1,00", "000018005102"),
            item('D', "0,00", "000018005102", "2,50", "3,000") /* value 0: price x quantity, 7,50 */,
            item('C', "0,00", "000018005102", "0,25", "0,500") /* 0,125: half a cent to the even 0,12 */,
            item('C', "0,00", "000018005102", "0,75", "0,500") /* 0,375 to 0,38 */,
            item('C', "0,00", "000018005102", "0,2299", "0,500") /* 0,11495: below half a cent, 0,11 */,
            item('C', "1,00"), cabecalho(2, "3,00", "OK", "CAN"), cabecalho(3, "3,00", "XX") });
    EXPECT_EQ(TFuncGerais::Le_Cupons_PDV(cupons()), u"OK!"_s);
    EXPECT_EQ(Public_TotalCupons, reais("13,50")) << "12 + 8 + 1 - 7,50";
    EXPECT_EQ(Public_TotalCancelados, reais("1,61")) << "0,12 + 0,38 + 0,11 + 1";
    // Coupons 1 and 3; the cancelled one is counted apart, unlike in pCp_Cp_Qt.
    EXPECT_EQ(Public_CuponsEmitidos, 2);
    EXPECT_EQ(Public_CuponsCancelados, 1);
    EXPECT_EQ(Public_CuponsCon, 1);
    // Coupon 2 is approved although cancelled, while status XX counts neither as approved nor as
    // contingency.
    EXPECT_EQ(Public_CuponsApr, 1);
    EXPECT_EQ(Public_VetorDesTrib.mid(1, 3), (QStringList { u"000018005102"_s, u"060000005405"_s, u" "_s }));
    // 12,00 + 1,00 from the two V items of this key. The D item lowers the coupon total but not
    // its slot, so the slots add up to 21,00 against 13,50.
    EXPECT_EQ(Public_VetorValTrib[1], reais("13"));
    EXPECT_EQ(Public_VetorValTrib[2], reais("8"));

    // 36 distinct keys: the 36th counts in the total but has no slot.
    liberaSlots();
    QList<QByteArray> linhas;
    // Four zeros, the number in four digits and 5102 make a twelve-character key, so number 35
    // gives 000000355102.
    for (int k = 1; k <= 36; ++k)
        linhas << item('V', "1,00", "0000" + QByteArray::number(k).rightJustified(4, '0') + "5102");
    escreve(cupons(), linhas);
    EXPECT_EQ(TFuncGerais::Le_Cupons_PDV(cupons()), u"OK!"_s);
    EXPECT_EQ(Public_TotalCupons, reais("36"));
    EXPECT_EQ(Public_VetorDesTrib[35], u"000000355102"_s);
    EXPECT_EQ(Public_VetorDesTrib[36], u" "_s);
    // Summing the whole vector shows that the value of the 36th key was not added to some other
    // slot either.
    Currency nosSlots;
    for (const Currency &v : Public_VetorValTrib)
        nosSlots += v;
    EXPECT_EQ(nosSlots, reais("35"));

    // A sold value that is no number stops the reading; what was read stays.
    escreve(cupons(), { cabecalho(1, "5,00"), item('V', "5,00"), item('V', "abc"), cabecalho(2, "1,00") });
    EXPECT_EQ(TFuncGerais::Le_Cupons_PDV(cupons()), u"ERR"_s);
    // The figures start again from zero with each reading: 5,00 and not 36,00 + 5,00. The header
    // after the bad item is not reached, so one coupon is counted.
    EXPECT_EQ(Public_TotalCupons, reais("5"));
    EXPECT_EQ(Public_CuponsEmitidos, 1);

    QFile::remove(cupons());
    // Three answers to tell apart: OK! for a full reading, ERR for a stopped one and an empty
    // string for a missing file.
    EXPECT_EQ(TFuncGerais::Le_Cupons_PDV(cupons()), QString());
    EXPECT_EQ(Public_TotalCupons, Currency()) << "a missing file gives zero figures";
}

TEST_F(TotaisDia, EventLogNetSalesAndCashBalance)
{
    escreve(log(),
        { evento("11", "100,00"), evento("09", "30,00"), evento("15", "20,00"), evento("67", "5,00"),
            evento("12", "40,00"), evento("01", "abc") });
    // 30 + 20 - 5 = 45: codes 11 and 12 move the cash balance but are no sales. The code 01 record
    // shows that an amount is not converted for codes that book nothing.
    EXPECT_EQ(TFuncGerais::ChecaContraLog(log()), reais("45"));
    EXPECT_EQ(Public_Dinheiro, reais("105")) << "100 + 30 + 20 - 5 - 40";

    // An amount that is no number: the result is 0, the balance keeps what it reached.
    escreve(log(),
        { evento("11", "100,00"), evento("09", "30,00"), evento("09", "3O,00"), evento("09", "1,00") });
    EXPECT_EQ(TFuncGerais::ChecaContraLog(log()), Currency());
    // 100 + 30; the 1,00 after the bad record is not booked.
    EXPECT_EQ(Public_Dinheiro, reais("130"));

    QFile::remove(log());
    // A leftover balance, to show that a missing log resets it to zero.
    Public_Dinheiro = reais("7");
    EXPECT_EQ(TFuncGerais::ChecaContraLog(log()), Currency());
    EXPECT_EQ(Public_Dinheiro, Currency());
}

TEST_F(TotaisDia, CashFlashBookings)
{
    // The bookings go to the bucket numbers set here, so this must run before each reading that
    // should start from zero.
    preparaBaldes();
    escreve(flashArq(),
        { flash('F', 'C', "100,00", "   ", "FUNDO DE CAIXA"), flash('P', 'C', "150,00"),
            flash('P', 'C', "0,00", "002", "Cheque") /* a booking of zero is not counted */,
            flash('P', 'C', "30,00", "003", "TEF Credito"), flash('T', 'D', "20,00"),
            flash('S', 'D', "50,00", "   ", "SANGRIA"), flash('X', 'C', "1,00"),
            flash('C', 'D', "10,00", "001", "Dinheiro") /* the cancellations bucket, less on cash */,
            flash('P', 'C', "9,00", "099", "Outra") /* no such bucket */,
            flash('P', 'Z', "9,00") /* neither credit nor debit */, flash('V', 'C', "9,00") });
    EXPECT_EQ(TFuncGerais::Joga_Finalizadoras(flashArq()), u"OK"_s);
    EXPECT_EQ(Public_VetorValFin[1], reais("190")) << "150 - 10 + the float 100 - the withdrawal 50";
    // The one valid P record; cancellation, float and withdrawal change the amount of cash but not
    // its count.
    EXPECT_EQ(Public_VetorQtdFin[1], 1);
    EXPECT_EQ(Public_VetorValFin[2], Currency());
    EXPECT_EQ(Public_VetorQtdFin[2], 0);
    EXPECT_EQ(Public_VetorValFin[3], reais("30"));
    // Change is held in its own bucket and not taken off cash here: cash would otherwise be
    // 170,00.
    EXPECT_EQ(Public_VetorValFin[Public_pIndice_Troco], reais("20"));
    EXPECT_EQ(Public_VetorValFin[Public_pIndice_Fundo], reais("100"));
    EXPECT_EQ(Public_VetorValFin[Public_pIndice_Sangria], reais("50"));
    EXPECT_EQ(Public_VetorValFin[Public_pIndice_Sobra], reais("1"));
    EXPECT_EQ(Public_VetorValFin[Public_pIndice_Cancel], reais("10"));

    // A payment code that is no number stops the reading with what was booked,
    // and cash still gets the float.
    preparaBaldes();
    // The blank code of the F record is no error, since its type alone picks the bucket; the code
    // is converted for P records, and 0A1 fails there.
    escreve(flashArq(),
        { flash('F', 'C', "100,00", "   "), flash('P', 'C', "5,00"), flash('P', 'C', "5,00", "0A1"),
            flash('P', 'C', "5,00") });
    EXPECT_EQ(TFuncGerais::Joga_Finalizadoras(flashArq()), u"ERR"_s);
    // 5,00 + the float of 100,00; the last payment is not reached.
    EXPECT_EQ(Public_VetorValFin[1], reais("105"));

    preparaBaldes();
    // Shows that a missing flash counts as success and leaves the buckets as they were, where
    // Le_Cupons_PDV sets its figures to zero.
    Public_VetorValFin[1] = reais("3");
    EXPECT_EQ(TFuncGerais::Joga_Finalizadoras(gravacao() + u"sem-flash.Log"_s), u"OK"_s);
    EXPECT_EQ(Public_VetorValFin[1], reais("3"));
}

} // namespace
