// The operator movement form: the operators it offers, the day check in front
// of every listing, and the listing of one operator's turns as the grid shows it.
#include "pervista/ConsultaOperador.h"

#include "foundation/ObjetoIni.h"
#include "foundation/TabelasEmbaralhador.h"
#include "pervista/tests/forms/FormTeste.h"
#include "platform/rtl/TextFile.h"
#include "posfiles/Operadores.h"
#include "testing/diapdv/DiaPdv.h"

#include <QComboBox>
#include <QLabel>

using namespace Qt::StringLiterals;
using diapdv::Flash;

namespace {

// Amounts and counts stand right-aligned in 14 characters: "100,00" gets eight blanks in front.
// The grid is compared with these blanks.
QString valor(const char *texto)
{
    return QString::fromUtf8(texto).rightJustified(14);
}

// Names fill 30 characters: "MARIA" is followed by 25 blanks. The list holds them padded, so a
// lookup needs the same form.
QString operador(const char *nome)
{
    return QString::fromLatin1(nome).leftJustified(30);
}

class ConsultaOperador : public ConsultaTeste<TConsulta_Operador>
{
protected:
    void SetUp() override
    {
        ConsultaTeste::SetUp();
        TFuncGerais::AtribuiTabelasArquivosMestre();
        // The status replaces the last character of the finished record, and this has to happen
        // before Embaralha(), after which the positions can no longer be relied on.
        const auto pessoa = [](char funcao, const char *nome, char status) {
            QString registro
                = Operadores::Registro(u"1234567890128"_s, QLatin1Char(funcao), QString::fromLatin1(nome));
            registro.back() = QLatin1Char(status);
            return Operadores::Embaralha(registro);
        };
        // Five people, of whom three are to be offered: SUPERVISORA falls out by her function 'S'
        // and ANTONIO by his status 'I'.
        ASSERT_TRUE(rtl::writeTextLines(gravacao() + u"OpeSup.Cnf"_s,
            { pessoa('O', "MARIA", 'A'), pessoa('S', "SUPERVISORA", 'A'), pessoa('O', "ANTONIO", 'I'),
                pessoa('O', "JOSE", 'A'), pessoa('O', "PEDRO", 'A') }));
        // The form reads the operators when it is shown, so this follows the writing of the file.
        // Called earlier, the list would not have these names.
        form().FormShow();
        // Folders and files carry the day as year, month, day; the tests type the same day as
        // 120824. The folder exists from here on, even when a test writes nothing into it.
        pasta = dia(u"240812"_s);
    }

    // Showing the form again reads the operator table again.
    void reabre()
    {
        // Qt does nothing on show() for a widget that is already visible, hence the hide() first.
        form().hide();
        form().show();
    }
    QComboBox *lista() { return get<QComboBox>("cbSelecao"); }
    // findText() looks for the whole text, blanks included. A name that is not in the list gives
    // -1, which leaves the combo box without a selection.
    void escolhe(const char *nome) { lista()->setCurrentIndex(lista()->findText(operador(nome))); }

    // Writes the flash of terminal 001, replacing what an earlier call wrote. The ASSERT leaves
    // this helper alone; the calling test goes on with a recorded failure.
    void escreveFlash(const QList<Flash> &registros)
    {
        QList<QByteArray> linhas;
        for (const Flash &f : registros)
            linhas << diapdv::registroFlash(f);
        ASSERT_TRUE(diapdv::grava(pasta + u"Flash-240812-001.Log"_s, linhas));
    }

    // Two sales that every source of the day agrees on: 30,00 by MARIA in
    // cash and 20,00 by JOSE by card.
    void diaCoerente(const QList<Flash> &maisRegistros = {})
    {
        // The extra records go into the flash and nowhere else. A withdrawal or change leaves the
        // sales of the day in agreement, while an extra sale breaks it. The literal of the card's
        // description is split because the 'd' after \xe9 would be read as one more hexadecimal
        // digit.
        escreveFlash(QList<Flash> {
                         { .tipo = 'F', .valor = "100,00", .texto = "FUNDO" },
                         diapdv::vendaFlash("30,00", "000000001"),
                         { .tipo = 'P', .hora = "10:01:00", .valor = "30,00" },
                         diapdv::vendaFlash("20,00", "000000002", "JOSE", "10:30:00"),
                         { .tipo = 'P',
                             .hora = "10:31:00",
                             .valor = "20,00",
                             .operador = "JOSE",
                             .codigo = "003",
                             .descricao = "TEF Cr\xe9"
                                          "dito" },
                     }
            + maisRegistros);
        // The same 30,00 and 20,00 as in the flash, under the same coupon numbers; the event log
        // and the two notes below repeat them. Changing an amount in one place alone makes the day
        // check fail.
        ASSERT_TRUE(diapdv::grava(pasta + u"Cupons_240812_001.Log"_s,
            { diapdv::cabecalhoCupom({ .numero = "000000001", .total = "30,00" }),
                diapdv::cabecalhoCupom({ .numero = "000000002", .total = "20,00" }) }));
        ASSERT_TRUE(diapdv::grava(pasta + u"Log-240812-001.Log"_s,
            { diapdv::eventoLog({ .valor = "30,00" }), diapdv::eventoLog({ .valor = "20,00" }) }));
        // The notes write the amount with a decimal point, the other files with a comma.
        grava(pasta + diapdv::nomeXml(1, u"001"_s, u"OK"_s), diapdv::notaXml("30.00"));
        grava(pasta + diapdv::nomeXml(2, u"001"_s, u"OK"_s), diapdv::notaXml("20.00"));
    }

    QString pasta;
};

TEST_F(ConsultaOperador, TheActiveOperatorsAreOffered)
{
    EXPECT_EQ(form().windowTitle(), u" Consulta Operadores "_s);
    ASSERT_EQ(lista()->count(), 3);
    // The order is that of the operator file, not alphabetical.
    EXPECT_EQ(lista()->itemText(0), operador("MARIA"));
    EXPECT_EQ(lista()->itemText(1), operador("JOSE"));
    EXPECT_EQ(lista()->itemText(2), operador("PEDRO"));
    EXPECT_EQ(lista()->currentIndex(), 0);
    EXPECT_TRUE(get<QLabel>("lblAguarde")->isVisible());
    EXPECT_EQ(get<QLabel>("lblAguarde")->text(), u"Aguarde Checagem, por Favor ..."_s);

    // Without the write folder the list stays empty, and the user is told.
    ini().Gravacao = raiz() + u"desligada/"_s;
    // Drops what was recorded so far, so that the message expected next is the one caused by
    // showing the form again.
    dialogs.clear();
    reabre();
    esperaMensagem(u"CUIDADO: Pasta não Ativa "_s + raiz() + u"desligada/ Recorra a Configuração"_s,
        u"ARQUIVO NÃO PODE SER GRAVADO"_s);
    EXPECT_EQ(lista()->count(), 0);
}

TEST_F(ConsultaOperador, OneOperatorsTurnsOnTheDrawer)
{
    diaCoerente({ { .tipo = 'S', .hora = "11:00:00", .sinal = 'D', .valor = "40,00" },
        { .tipo = 'T', .hora = "11:05:00", .sinal = 'D', .valor = "1,00", .descricao = "Troco" } });
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();
    EXPECT_FALSE(get<QLabel>("lblAguarde")->isVisible());
    // The typed 120824 is kept turned round, in the spelling of the folder names.
    EXPECT_EQ(ClObjetoIni->DataProcessamento, u"240812"_s);

    const QStringList vazia { QString(), QString(), QString(), QString(), QString() };
    // MARIA's first turn: 100,00 float + 30,00 cash = 130,00. Then JOSE takes 20,00 by card and
    // she withdraws 40,00, so her second turn opens with 90,00 in cash and JOSE's 20,00 as other
    // payments. Change of 1,00 leaves 89,00. The carried 20,00 does not enter her own closing
    // total of other payments, which stays 0,00.
    QList<QStringList> esperadas {
        { u" Status"_s, u" Hora"_s, u" Função"_s, u" Tipo"_s, u" Valor R$"_s },
        { u"Fundo Cx"_s, u"10:00:00"_s, u"FUNDO"_s, u"Crédito"_s, valor("100,00") },
        { u"Pagamento"_s, u"10:01:00"_s, u"000000001 - Dinheiro"_s, u"Crédito"_s, valor("30,00") },
        { u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, u"Crédito"_s, valor("130,00") },
        { u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, u"Crédito"_s, valor("0,00") },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons"_s, QString(), valor("1") },
        // Back after JOSE's card sale; the withdrawal that brings her back has no row.
        { u"Tt"_s, u"Saldo Ant"_s, u"Saldo Anterior em Dinheiro"_s, u"Crédito"_s, valor("90,00") },
        { u"Tt"_s, u"Saldo Ant"_s, u"Saldo Anterior Outros Pagto"_s, u"Crédito"_s, valor("20,00") },
        { u"Troco"_s, u"11:05:00"_s, u"000000002 - Troco"_s, u"Débito"_s, valor("1,00") },
        { u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, u"Crédito"_s, valor("89,00") },
        { u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, u"Crédito"_s, valor("0,00") },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons"_s, QString(), valor("1") },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons Cancelados"_s, QString(), valor("0") },
    };
    // 13 rows carry text, so 15 empty ones bring the grid to 28.
    while (esperadas.size() < 7 + 21)
        esperadas << vazia;
    EXPECT_EQ(linhas(), esperadas) << "7 records: the rows, then empty ones up to 7 + 21";
    EXPECT_EQ(grade()->height(), 406);
    const QList<int> larguras { 70, 90, 260, 75, 95 };
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grade()->colWidth(c), larguras[c]);
    EXPECT_EQ(grade()->painting(), vcl::StringGrid::Painting::Totals);
    EXPECT_EQ(focado(), grade());

    // An operator with no movement of the day: the block of the first
    // record, which is someone else's, and nothing more; the earlier
    // listing's rows are blanked.
    escolhe("PEDRO");
    // The same form and day as before, so the grid arrives here full of MARIA's rows.
    consulta(u"120824"_s, u"001"_s);
    // The 100,00 is the opening float, the first record of the flash. There is no coupon row in
    // this block. Three rows have text, and 25 empty ones follow up to the same 28.
    QList<QStringList> nenhum {
        esperadas[0],
        { u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, u"Crédito"_s, valor("100,00") },
        { u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, u"Crédito"_s, valor("0,00") },
    };
    while (nenhum.size() < 7 + 21)
        nenhum << vazia;
    EXPECT_EQ(linhas(), nenhum);
}

TEST_F(ConsultaOperador, ADayWhoseSourcesDisagreeIsNotListed)
{
    // One more sale in the flash than anywhere else.
    diaCoerente({ diapdv::vendaFlash("5,00", "000000003") });
    // The flash now has three sales adding up to 55,00, the coupons, the log and the notes two
    // adding up to 50,00.
    consulta(u"120824"_s, u"001"_s);
    EXPECT_EQ(dialogs.texts(),
        (QStringList { u"ATENÇÃO: Execute o Programa Resumo / Checagem"_s,
            u"ERR.Necessário Checar Tabelas. Chame o Programa Resumo por PDV"_s,
            u"Se essa Mensagem Continuar após Rodar o Resumo,Chame a Manutenção"_s }));
    // The three messages share one caption. Nothing is listed afterwards, and the waiting label is
    // taken away on this path too.
    for (const auto &d : dialogs.shown)
        EXPECT_EQ(d.caption, u"Checagem de TABELAS"_s);
    EXPECT_FALSE(grade()->isVisible());
    EXPECT_FALSE(get<QLabel>("lblAguarde")->isVisible());
}

TEST_F(ConsultaOperador, MissingDayAndMissingFlash)
{
    // The set-up made a folder for the 12th alone, so the 13th has none and the focus goes back to
    // the date.
    consulta(u"130824"_s, u"001"_s);
    esperaMensagem(u"Não Encontrei Movimento na Data"_s, u"Movimentação da Data"_s);
    EXPECT_EQ(focado(), get("edtData"));

    // A day folder without this terminal's files agrees with itself.
    consulta(u"120824"_s, u"001"_s);
    esperaMensagem(u"Não Encontramos Flash do PDV na Data"_s, u" Localização Arquivo "_s);
    EXPECT_FALSE(grade()->isVisible());
}

TEST_F(ConsultaOperador, TheGridGrowsForOperatorsThatTakeTurnsOften)
{
    // Thirty payments, the two operators taking turns at each: more rows than
    // the flash has records plus 21.
    QList<Flash> registros;
    // MARIA pays at even positions, JOSE at odd ones: fifteen each, and JOSE has the last. Since
    // each record changes the operator, the listing closes and reopens a block at each turn.
    for (int i = 0; i < 30; ++i)
        registros << Flash { .valor = "1,00", .operador = i % 2 == 0 ? "MARIA" : "JOSE" };
    escreveFlash(registros);
    // Coupons, log and notes are not written; the day is still expected to pass the check, as the
    // flash holds payments but no sales.
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();
    // One row, the first block of two, then five rows for each later pair of turns.
    ASSERT_EQ(grade()->rowCount(), 1 + 1 + 2 + 14 * 5);
    // cell() takes the column first, then the row. The grid has 74 rows where 30 records plus 21
    // would give 51, so row 73 is the last one and lies beyond that first size.
    EXPECT_EQ(grade()->cell(2, 73), u"Total Cupons"_s);
    EXPECT_EQ(grade()->cell(4, 73), valor("1"));
    // Thirty payments of 1,00 make 30,00, JOSE's fifteen included, although the listing is
    // MARIA's.
    EXPECT_EQ(grade()->cell(4, 71), valor("30,00")) << "the drawer of both operators";
}

TEST_F(ConsultaOperador, ARecordThatCannotBeReadIsTold)
{
    // The bad amount stands between two good ones, which shows both what is kept and what is no
    // longer read.
    escreveFlash({ { .valor = "10,00" }, { .valor = "12,A0" }, { .valor = "1,00" } });
    consulta(u"120824"_s, u"001"_s);
    // Records are counted from 1 in the message, and the file is named with its full path.
    esperaMensagem(u"CUIDADO: ERR.Valor Inválido no Registro 2 de "_s + pasta + u"Flash-240812-001.Log"_s,
        u" ERRO na Leitura do Arquivo"_s);
    // The row of record 1 stays. The empty row 2 shows that neither closing totals nor record 3
    // came after the error.
    EXPECT_EQ(grade()->cell(4, 1), valor("10,00"));
    EXPECT_EQ(grade()->cell(0, 2), QString()) << "the listing stops there";
}

} // namespace
