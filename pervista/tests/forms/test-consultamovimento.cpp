// The all-terminal movement form: one row per terminal of the terminal list
// in order and the totals row, the warnings about terminals whose NFC-e files
// disagree with their day files, and what it says when the list or the day is
// missing.
#include "pervista/ConsultaMovimento.h"

#include "foundation/ObjetoIni.h"
#include "pervista/tests/forms/FormTeste.h"
#include "platform/rtl/TextFile.h"
#include "testing/diapdv/DiaPdv.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

QString celula(const QString &texto)
{
    // The padding swallows the leading blanks of the labels: "   001" is filled up to 14
    // characters and equals "001" filled the same way. The header cells are not padded, so they
    // are compared as plain text.
    return texto.rightJustified(14);
}

class ConsultaMovimento : public ConsultaTeste<TConsulta_Movimento>
{
protected:
    // Writes one line per entry, blank ones included. A failed assertion in a helper leaves the
    // helper, not the test that called it.
    void lista(const QStringList &linhas)
    {
        ASSERT_TRUE(rtl::writeTextLines(gravacao() + u"PDV.Cnf"_s, linhas));
    }

    // A terminal's day: its sales in the flash, coupon file and event log,
    // and its NFC-e documents with their values.
    void terminal(const QString &pdv, const QList<QByteArray> &vendas, const QList<QByteArray> &notas)
    {
        // The day folder is named year, month, day, while the tests type day, month, year: 240812
        // here is the 120824 given to consulta().
        const QString pasta = dia(u"240812"_s);
        QList<QByteArray> flash, cupons, log;
        for (int i = 0; i < vendas.size(); ++i) {
            // Coupons are numbered from 1 in nine digits, so the first is 000000001, and the flash
            // record and the coupon header of a sale share the number. Sales are written with a
            // decimal comma and NFC-e values with a point.
            const QByteArray numero = QByteArray::number(i + 1).rightJustified(9, '0');
            flash << diapdv::registroFlash(diapdv::vendaFlash(vendas[i], numero));
            cupons << diapdv::cabecalhoCupom({ .numero = numero, .total = vendas[i] });
            log << diapdv::eventoLog({ .valor = vendas[i] });
        }
        ASSERT_TRUE(diapdv::grava(pasta + u"Flash-240812-"_s + pdv + u".Log"_s, flash));
        ASSERT_TRUE(diapdv::grava(pasta + u"Cupons_240812_"_s + pdv + u".Log"_s, cupons));
        ASSERT_TRUE(diapdv::grava(pasta + u"Log-240812-"_s + pdv + u".Log"_s, log));
        // The documents are counted apart from the sales, so a test can give a terminal more of
        // them than sales, or none, in which case no XML file is written.
        for (int i = 0; i < notas.size(); ++i)
            grava(pasta + diapdv::nomeXml(i + 1, pdv, u"OK"_s), diapdv::notaXml(notas[i]));
    }

    QLabel *rotulo(const char *nome) { return get<QLabel>(nome); }
};

TEST_F(ConsultaMovimento, TheWindowAsItOpens)
{
    EXPECT_EQ(form().windowTitle(), u" Consulta Movimento, todos PDVs"_s);
    EXPECT_TRUE(form().windowFlags() & Qt::WindowStaysOnTopHint);
    // The query covers the whole terminal list, so this form has no field for a terminal number.
    EXPECT_EQ(get("edtPDV"), nullptr);
    EXPECT_FALSE(rotulo("lblAguarde")->isVisible());
    EXPECT_EQ(rotulo("lblAguarde")->text(), u"Aguarde Checagem, por Favor ..."_s);
    EXPECT_TRUE(rotulo("lblEspere")->isVisible());
    EXPECT_EQ(rotulo("lblEspere")->text(), u"Aguarde, por favor. Recalculando os Dados"_s);
    EXPECT_EQ(grade()->painting(), vcl::StringGrid::Painting::Totals);
}

TEST_F(ConsultaMovimento, EveryTerminalInOrderAndTheTotals)
{
    // Listed out of order, with a blank line; 002 is listed but wrote nothing.
    lista({ u"003"_s, u"001"_s, QString(), u"002"_s });
    terminal(u"001"_s, { "30,00", "20,00", "1000,00" }, { "30.00", "20.00", "1000.00" });
    // The second document, 4.00, is cancelled by the event file written next. It goes to the
    // cancelled column and leaves one customer with 15,50, which agrees with the sale, so no
    // warning is expected.
    terminal(u"003"_s, { "15,50" }, { "15.50", "4.00" });
    grava(gravacao() + u"240812/"_s + diapdv::nomeXml(2, u"003"_s, u"OK-CAN-OK"_s), "<procEventoNFe/>");

    consulta(u"120824"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();
    // 001 sold 30 + 20 + 1000 = 1.050,00 to 3 customers, 350,00 each. 002 has no files and still
    // gets a row, with an average of 0,00 for its zero customers. In the totals 1.065,50 / 4 =
    // 266,375 is shown rounded as 266,38.
    const QList<QStringList> esperadas {
        { u" PDV Nº"_s, u" Total Vendas"_s, u" Tot.Cup.Canc."_s, u" Nº Clientes"_s, u" TKT Médio"_s },
        { celula(u"   001"_s), celula(u"1.050,00"_s), celula(u"0,00"_s), celula(u"3"_s),
            celula(u"350,00"_s) },
        { celula(u"   002"_s), celula(u"0,00"_s), celula(u"0,00"_s), celula(u"0"_s), celula(u"0,00"_s) },
        { celula(u"   003"_s), celula(u"15,50"_s), celula(u"4,00"_s), celula(u"1"_s), celula(u"15,50"_s) },
        // 1.065,50 over 4 customers: the average of all sales, not of the tickets.
        { celula(u"   Totais"_s), celula(u"1.065,50"_s), celula(u"4,00"_s), celula(u"4"_s),
            celula(u"266,38"_s) },
    };
    EXPECT_EQ(linhas(), esperadas) << "the header, three terminals and the totals";
    EXPECT_EQ(grade()->height(), 311);
    const QList<int> larguras { 80, 128, 128, 128, 128 };
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grade()->colWidth(c), larguras[c]);
    // The query leaves the date in the shared settings object, turned round from the form typed.
    EXPECT_EQ(ClObjetoIni->DataProcessamento, u"240812"_s);
    EXPECT_FALSE(rotulo("lblAguarde")->isVisible());
    EXPECT_FALSE(rotulo("lblEspere")->isVisible());
}

TEST_F(ConsultaMovimento, AWarningForEachTerminalWhoseNFCeDisagree)
{
    lista({ u"001"_s, u"002"_s, u"003"_s, u"004"_s, u"005"_s });
    terminal(u"001"_s, { "10,00" }, { "10.00" }); // agrees
    terminal(u"002"_s, { "10,00" }, {}); // no NFC-e: nothing to compare
    terminal(u"003"_s, { "10,00" }, { "9.00" }); // the day is closed
    grava(gravacao() + u"240812/Z-240812-003.Log"_s, "Z\r\n");
    terminal(u"004"_s, { "10,00" }, { "11.00" }); // the day is still open
    terminal(u"005"_s, { "10,00" }, { "10.00" });
    // 005's coupon file alone disagrees with its NFC-e.
    ASSERT_TRUE(diapdv::grava(
        gravacao() + u"240812/Cupons_240812_005.Log"_s, { diapdv::cabecalhoCupom({ .total = "8,00" }) }));

    consulta(u"120824"_s);
    // 003, 004 and 005 warn, in list order. 001 has no Z file either and stays silent, so an open
    // day alone is no reason for a warning.
    ASSERT_EQ(dialogs.shown.size(), 3) << dialogs.texts().join(u" | ").toStdString();
    EXPECT_EQ(dialogs.shown[0].text, u"Valores divergentes, Consulte Checa/Confere Movimento"_s);
    EXPECT_EQ(dialogs.shown[0].caption, u"Valores Financeiros"_s);
    // These are 004 and 005, which have no Z file. 003 has one, and therefore gets the message
    // about divergent values instead.
    for (int i : { 1, 2 }) {
        EXPECT_EQ(dialogs.shown[i].text, u"Os Valores São Parciais"_s);
        EXPECT_EQ(dialogs.shown[i].caption, u"Relatório Z não Efetuado no Caixa"_s);
    }
    // The column comes first and then the row. Row 0 is the header, so the fifth terminal is in
    // row 5 and the totals in row 6.
    EXPECT_EQ(grade()->cell(0, 5), celula(u"   005"_s)) << "each warning lets the query go on";
    EXPECT_EQ(grade()->cell(0, 6), celula(u"   Totais"_s));
}

TEST_F(ConsultaMovimento, MissingFolderListOrDay)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        QString texto;
        QString caption;
    };
    // Shared by three cases: a list that is missing, one that is empty and one with nothing but
    // blanks are told in the same words.
    const QString semLista = u"Não Achamos a Tabela PDVs, PDV.Cnf"_s;
    const QString recorra = u" Recorra ao Programa Configura PDVs"_s;
    const QList<Caso> casos {
        { "no write folder", [&] { ini().Gravacao = raiz() + u"desligada/"_s; },
            u"Pasta Servidor Corvane_Servidor Não Ativo"_s, u" Pasta do Servidor não Mapeada ou Inativa"_s },
        { "no terminal list", [&] { ini().Gravacao = gravacao(); }, semLista, recorra },
        { "an empty terminal list", [&] { lista({}); }, semLista, recorra },
        { "a list of blank lines",
            [&] {
                lista({ QString(), u"  "_s });
            },
            semLista, recorra },
        { "no day folder", [&] { lista({ u"001"_s }); }, u"Não Encontrei Movimento na Data"_s,
            u"Movimentação da Data"_s },
    };
    // The order of the cases matters, since each starts from what the one before left. The first
    // points the settings at a folder that does not exist, the second puts the real one back, and
    // the last needs a valid list to get as far as the day folder.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        c.prepara();
        consulta(u"120824"_s);
        esperaMensagem(c.texto, c.caption);
        // After each refusal the cursor is back in the date field, ready for another try, and the
        // grid stays hidden.
        EXPECT_EQ(focado(), get("edtData"));
        EXPECT_FALSE(rotulo("lblAguarde")->isVisible());
        EXPECT_FALSE(grade()->isVisible());
    }
}

} // namespace
