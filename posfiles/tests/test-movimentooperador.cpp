// One operator's cash movement from the cash flash: the detail rows, the
// drawer's running cash across operators, the totals block at each change of
// operator and at the end, and the active operators of the operator table.
#include "posfiles/MovimentoOperador.h"

#include "foundation/TabelasEmbaralhador.h"
#include "platform/rtl/TextFile.h"
#include "posfiles/Operadores.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/diapdv/DiaPdv.h"

using namespace Qt::StringLiterals;
using diapdv::Flash;
using rtl::Currency;

namespace {

// A row as text: status, time, function, side and the amount or count.
QStringList texto(const MovimentoOperador::Linha &l)
{
    // contagem decides which of the two number fields holds the row's figure. CurrToStr drops
    // trailing zeros, so the expected rows below say 5 for 5,00 and 111,5 for 111,50.
    return { l.status, l.hora, l.funcao, l.tipo,
        l.contagem ? QString::number(l.quantidade) : rtl::CurrToStr(l.valor) };
}

QList<QStringList> textos(const QList<MovimentoOperador::Linha> &linhas)
{
    QList<QStringList> t;
    for (const auto &l : linhas)
        t << texto(l);
    return t;
}

class MovimentoOperadorTest : public ServidorTemporario
{
protected:
    QString flash() const { return gravacao() + u"Flash-240812-001.Log"_s; }

    // Writes the records as a flash file and lists it for one operator, passing the number of
    // records written as the number to read. Fields a test leaves out take the defaults of Flash,
    // which the expected rows show to be a cash payment type and the operator MARIA.
    MovimentoOperador::Listagem lista(const QList<Flash> &registros, const QString &operador = u"MARIA"_s)
    {
        QList<QByteArray> linhas;
        for (const Flash &f : registros)
            linhas << diapdv::registroFlash(f);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so needs a
        // void function.
        EXPECT_TRUE(diapdv::grava(flash(), linhas));
        return MovimentoOperador::Lista(flash(), int(linhas.size()), operador);
    }
};

// Cash is one running balance for the drawer, whoever is at the terminal, while the other payments
// start again from zero at each change of operator: the 20 of the first turn and the 15 of the
// second are both absent from the closing figure of 0.
TEST_F(MovimentoOperadorTest, TurnsOfTwoOperatorsOnOneDrawer)
{
    // First turn: 100 + 30 - 5 = 125 in cash, with the card payment of 20 kept apart. The sale
    // records and the X records give no row and leave the cash as it is. Payments set no coupon
    // number here, yet their rows carry that of the sale before them, 000000123 and later
    // 000000125.
    const auto l = lista({
        { .tipo = 'F', .hora = "08:00:00", .valor = "100,00", .texto = "FUNDO INICIAL" },
        diapdv::vendaFlash("45,00", "000000123", "MARIA", "08:10:00"),
        { .tipo = 'P', .hora = "08:10:05", .valor = "30,00" },
        { .tipo = 'P',
            .hora = "08:10:06",
            .valor = "20,00",
            .codigo = "003",
            .descricao = "TEF Cr\xe9"
                         "dito" },
        { .tipo = 'T', .hora = "08:10:07", .sinal = 'D', .valor = "5,00", .descricao = "Troco" },
        // Another operator takes the terminal: the drawer moves on.
        diapdv::vendaFlash("55,00", "000000124", "JOSE", "09:00:00"),
        { .tipo = 'P', .hora = "09:00:05", .valor = "40,00", .operador = "JOSE" },
        { .tipo = 'P',
            .hora = "09:00:06",
            .valor = "15,00",
            .operador = "JOSE",
            .codigo = "004",
            .descricao = "TEF D\xe9"
                         "bito" },
        { .tipo = 'S', .hora = "09:30:00", .sinal = 'D', .valor = "50,00", .operador = "JOSE" },
        { .tipo = 'C',
            .hora = "09:31:00",
            .valor = "2,00",
            .operador = "JOSE",
            .descricao = "Dinheiro Troco",
            .cupomCancelado = "000000124" },
        { .tipo = 'X', .hora = "09:40:00", .valor = "1,00", .operador = "JOSE" },
        // The operator is back: the record that brings her back has no row.
        diapdv::vendaFlash("25,00", "000000125", "MARIA", "10:00:00"),
        { .tipo = 'P', .hora = "10:00:05", .valor = "25,00" },
        { .tipo = 'C', .hora = "10:05:00", .sinal = 'D', .valor = "25,00", .cupomCancelado = "000000125" },
        { .tipo = 'X', .hora = "10:06:00", .valor = "3,00" },
    });
    EXPECT_TRUE(l.erro.isEmpty()) << l.erro.toStdString();
    // A totals block closes the first turn when the other operator's first record arrives, and
    // that operator's records get no rows. The two Tt rows appear on the return and carry the
    // drawer forward: 117 + 25 - 25 leaves 117 at the end. The two payments of coupon 000000123
    // count as one coupon. The cancelled-coupons row is in the closing block and not in the one at
    // the change.
    const QList<QStringList> esperadas {
        { u"Fundo Cx"_s, u"08:00:00"_s, u"FUNDO INICIAL"_s, u"Crédito"_s, u"100"_s },
        { u"Pagamento"_s, u"08:10:05"_s, u"000000123 - Dinheiro"_s, u"Crédito"_s, u"30"_s },
        { u"Pagamento"_s, u"08:10:06"_s, u"000000123 - TEF Crédito"_s, u"Crédito"_s, u"20"_s },
        { u"Troco"_s, u"08:10:07"_s, u"000000123 - Troco"_s, u"Débito"_s, u"5"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, u"Crédito"_s, u"125"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, u"Crédito"_s, u"20"_s },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons"_s, QString(), u"1"_s },
        // 125 + 40 - 50 + 2 of the other operator's turn; the card payment of 15.
        { u"Tt"_s, u"Saldo Ant"_s, u"Saldo Anterior em Dinheiro"_s, u"Crédito"_s, u"117"_s },
        { u"Tt"_s, u"Saldo Ant"_s, u"Saldo Anterior Outros Pagto"_s, u"Crédito"_s, u"15"_s },
        { u"Pagamento"_s, u"10:00:05"_s, u"000000125 - Dinheiro"_s, u"Crédito"_s, u"25"_s },
        { u"Can.Dinh."_s, u"10:05:00"_s, u"000000125 - Dinheiro"_s, u"Débito"_s, u"25"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, u"Crédito"_s, u"117"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, u"Crédito"_s, u"0"_s },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons"_s, QString(), u"1"_s },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons Cancelados"_s, QString(), u"0"_s },
    };
    EXPECT_EQ(textos(l.linhas), esperadas);
}

// The listing is for an operator who is not in the first record, so a change of operator happens
// at once and the output opens with a totals block that has no detail rows before it.
TEST_F(MovimentoOperadorTest, AFileThatStartsWithAnotherOperator)
{
    const auto l = lista({
        { .tipo = 'P', .hora = "07:00:00", .valor = "10,00", .operador = "JOSE" },
        { .tipo = 'C',
            .hora = "07:01:00",
            .sinal = 'C',
            .valor = "1,50",
            .operador = "JOSE",
            .descricao = "Dinheiro Troco",
            .cupomCancelado = "000000001" },
        { .tipo = 'F', .hora = "08:00:00", .valor = "100,00", .texto = "FUNDO" },
        { .tipo = 'P', .hora = "08:30:00", .valor = "7,00", .codigo = "005", .descricao = "Outras" },
    });
    // The change is noticed after the record has been applied, on the way out and on the way back.
    // The opening block therefore shows 10, and the balance on return is 10 + 1,50 + 100 = 111,5:
    // the FUNDO record that brings the operator back is already in it and gets no row of its own.
    // The payment with code 005 then goes to the other payments and leaves the cash at 111,5.
    const QList<QStringList> esperadas {
        // The first record's own effect is in the balance the block shows.
        { u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, u"Crédito"_s, u"10"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, u"Crédito"_s, u"0"_s },
        { u"Tt"_s, u"Saldo Ant"_s, u"Saldo Anterior em Dinheiro"_s, u"Crédito"_s, u"111,5"_s },
        { u"Tt"_s, u"Saldo Ant"_s, u"Saldo Anterior Outros Pagto"_s, u"Crédito"_s, u"0"_s },
        { u"Pagamento"_s, u"08:30:00"_s, u"000000001 - Outras"_s, u"Crédito"_s, u"7"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, u"Crédito"_s, u"111,5"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, u"Crédito"_s, u"7"_s },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons"_s, QString(), u"1"_s },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons Cancelados"_s, QString(), u"0"_s },
    };
    EXPECT_EQ(textos(l.linhas), esperadas);
}

// The sign sets the direction: D takes the amount out of the balance and C puts it back. The
// description "Dinheiro Troco" makes the status Can.Troco and the card code 003 makes it
// Can.Outros; the remaining cash cancellations are Can.Dinh.
TEST_F(MovimentoOperadorTest, CancellationsMoveTheDrawerByTheirSign)
{
    const auto l = lista({
        { .tipo = 'C', .hora = "11:00:00", .sinal = 'D', .valor = "10,00" },
        { .tipo = 'C', .hora = "11:01:00", .sinal = 'C', .valor = "4,00" },
        { .tipo = 'C', .hora = "11:02:00", .sinal = 'D', .valor = "3,00", .descricao = "Dinheiro Troco" },
        { .tipo = 'C',
            .hora = "11:03:00",
            .sinal = 'D',
            .valor = "8,00",
            .codigo = "003",
            .descricao = "TEF Cr\xe9"
                         "dito" },
        // A cash code with another description is still the cash drawer.
        { .tipo = 'C', .hora = "11:04:00", .sinal = 'C', .valor = "1,00", .descricao = "Especie" },
    });
    // Cash goes -10 + 4 - 3 + 1 = -8, and the card cancellation takes the other payments from 0 to
    // -8. The total rows keep the side Crédito even when the balance is negative, so the sign is
    // in the amount alone. None of the five records names a cancelled coupon, and together they
    // count as one.
    const QList<QStringList> esperadas {
        { u"Can.Dinh."_s, u"11:00:00"_s, u"Dinheiro"_s, u"Débito"_s, u"10"_s },
        { u"Can.Dinh."_s, u"11:01:00"_s, u"Dinheiro"_s, u"Crédito"_s, u"4"_s },
        { u"Can.Troco"_s, u"11:02:00"_s, u"Dinheiro Troco"_s, u"Débito"_s, u"3"_s },
        { u"Can.Outros"_s, u"11:03:00"_s, u"TEF Crédito"_s, u"Débito"_s, u"8"_s },
        { u"Can.Dinh."_s, u"11:04:00"_s, u"Especie"_s, u"Crédito"_s, u"1"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Operador Dinheiro"_s, u"Crédito"_s, u"-8"_s },
        { u"Total"_s, u"Saldo"_s, u"Total Outros Pagto"_s, u"Crédito"_s, u"-8"_s },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons"_s, QString(), u"0"_s },
        { u"Total"_s, u"Cupons"_s, u"Total Cupons Cancelados"_s, QString(), u"1"_s },
    };
    EXPECT_EQ(textos(l.linhas), esperadas);
}

TEST_F(MovimentoOperadorTest, TheOperatorIsTheFirst25CharactersOfTheName)
{
    // The first name is exactly 25 characters long, which is as much of a longer name as is
    // compared.
    const QList<Flash> registros {
        { .tipo = 'P', .valor = "1,00", .operador = "MARIA APARECIDA DOS SANTO" },
        { .tipo = 'P', .valor = "2,00", .operador = "" },
    };
    // A longer name is compared by its first 25 characters.
    const auto longo = lista(registros, u"MARIA APARECIDA DOS SANTOS SILVA"_s);
    ASSERT_FALSE(longo.linhas.isEmpty());
    EXPECT_EQ(longo.linhas[0].valor, rtl::StrToCurr(u"1,00"_s));
    // The record without an operator's name is a change of operator, so a totals block follows the
    // single payment row.
    EXPECT_EQ(longo.linhas[1].status, u"Total"_s);
    // No operator chosen: the records without an operator's name.
    const auto nenhum = lista(registros, QString());
    // An empty choice does not mean every operator. The named record counts as someone else's and
    // gives two Total rows, then the nameless one brings the chosen operator back. Its 2,00 is
    // already in the balance, hence 1 + 2 = 3,00 in the third row.
    ASSERT_GE(nenhum.linhas.size(), 4);
    EXPECT_EQ(nenhum.linhas[2].status, u"Tt"_s);
    EXPECT_EQ(nenhum.linhas[2].valor, rtl::StrToCurr(u"3,00"_s));
}

TEST_F(MovimentoOperadorTest, ARecordThatCannotBeReadEndsTheListing)
{
    const auto invalido = lista({
        { .tipo = 'P', .valor = "30,00" },
        { .tipo = 'P', .valor = "12,A0" },
        { .tipo = 'P', .valor = "5,00" },
    });
    // Records are numbered from one in the message, so the 12,A0 of the second is reported as 2.
    EXPECT_EQ(invalido.erro, u"ERR.Valor Inválido no Registro 2 de "_s + flash());
    ASSERT_EQ(invalido.linhas.size(), 1) << "the rows before it stay, without the closing totals";
    EXPECT_EQ(invalido.linhas[0].valor, rtl::StrToCurr(u"30,00"_s));

    // Fewer records than asked for, as LeRegistro would say it.
    ASSERT_TRUE(diapdv::grava(flash(), { diapdv::registroFlash({ .valor = "1,00" }) }));
    // The file holds one record and two are asked for. The first still gives its row, so a caller
    // has to look at erro to know that a listing is incomplete.
    const auto curto = MovimentoOperador::Lista(flash(), 2, u"MARIA"_s);
    EXPECT_EQ(curto.erro, u"ERR.Não Encontrado"_s);
    EXPECT_EQ(curto.linhas.size(), 1);

    const auto ausente = MovimentoOperador::Lista(gravacao() + u"nada.Log"_s, 3, u"MARIA"_s);
    EXPECT_EQ(ausente.erro, u"ERR.Não Encontrado"_s);
    EXPECT_TRUE(ausente.linhas.isEmpty());
}

TEST_F(MovimentoOperadorTest, TheActiveOperatorsOfTheOperatorTable)
{
    // Runs before the table is written: a missing file gives an empty list and not an error.
    EXPECT_TRUE(MovimentoOperador::Operadores().isEmpty()) << "no table";

    // The tables have to be set before the lambda below runs, because Embaralha scrambles each
    // record on its way into the file.
    TFuncGerais::AtribuiTabelasArquivosMestre();
    const auto pessoa = [](char funcao, const QString &nome, char status) {
        QString registro = Operadores::Registro(u"1234567890128"_s, QLatin1Char(funcao), nome);
        // The status is the last character of the plain record. It is replaced before scrambling,
        // since afterwards that place holds a scrambled character.
        registro.back() = QLatin1Char(status);
        return Operadores::Embaralha(registro);
    };
    ASSERT_TRUE(rtl::writeTextLines(gravacao() + u"OpeSup.Cnf"_s,
        { pessoa('O', u"MARIA"_s, 'A'), pessoa('S', u"SUPERVISORA"_s, 'A'), pessoa('O', u"PEDRO"_s, 'I'),
            pessoa('O', u"JOSE"_s, 'A') }));
    // SUPERVISORA is left out for her function S and PEDRO for his status I. The others come in
    // file order, with their names still padded to 30 characters.
    EXPECT_EQ(MovimentoOperador::Operadores(),
        (QStringList { u"MARIA"_s.leftJustified(30), u"JOSE"_s.leftJustified(30) }));
}

} // namespace
