// The operator table: the automatic password, the record, the name key, and
// reading the people of a scrambled file.
#include "posfiles/Operadores.h"

#include "foundation/FuncEmbaralhador.h"
#include "foundation/TabelasEmbaralhador.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/tests/ServidorTemporario.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace Operadores;

// GoogleTest finds this overload by argument-dependent lookup in the global namespace, where
// QString lives. Inside the unnamed namespace below it would not be found, and failures would lose
// the quoted text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class TabelaOperadores : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        TFuncGerais::AtribuiTabelasArquivosMestre();
    }

    // One line as the file holds it: the record is scrambled first and the line end added after,
    // so the CR LF stays plain. Latin-1 gives one byte per character, which keeps the columns in
    // place.
    static QByteArray linha(const QString &registro)
    {
        return TFuncGerais::EncryptSTR(registro, 11).toLatin1() + "\r\n";
    }
};

} // namespace

TEST(SenhaAutomatica, JoinsTheClocksPartsAndTheirEanDigit)
{
    // The parts go in the order year, hour, day, second, month, minute. Check digit of the first
    // case: the digits of 261415091205, weighted 1, 3, 1, 3 and so on, sum to 98, and 2 brings
    // that to 100.
    struct Caso
    {
        QDateTime quando;
        QString senha;
    } casos[] = {
        // year 26, hour 14, day 15, second 09, month 12, minute 05
        { QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9)), u"2614150912052"_s },
        // One second later: the second's digits and the check digit change.
        { QDateTime(QDate(2026, 12, 15), QTime(14, 5, 10)), u"2614151012058"_s },
        { QDateTime(QDate(2030, 1, 2), QTime(0, 0, 0)), u"3000020001008"_s },
    };
    for (const Caso &c : casos)
        EXPECT_EQ(SenhaAutomatica(c.quando), c.senha) << qPrintable(c.quando.toString());
}

TEST(RegistroOperador, FifteenZerosPasswordFunctionNameAndStatus)
{
    // 15 zeros, 13 password digits and the function fill 29 columns, so the name takes columns 30
    // to 59 and the status column 60.
    EXPECT_EQ(Registro(u"2614150912052"_s, u'S', u"MARIA DA SILVA"_s),
        u"0000000000000002614150912052SMARIA DA SILVA                A"_s);
    // A name longer than its 30 columns is cut.
    EXPECT_EQ(Registro(u"0000000001234"_s, u'O', u"ANTONIO CARLOS DE ALBUQUERQUE NETO"_s).size(), 60);
}

TEST_F(TabelaOperadores, TheNameKeyFindsThePersonWhateverTheFunctionAndPassword)
{
    const QString ope = gravacao() + u"OpeSup.Cnf"_s;
    grava(ope,
        linha(Registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s))
            + linha(Registro(u"2222222222222"_s, u'D', u"JOSE ROBERTO"_s)));
    // Both 30s describe the name: it starts at column 30 and is 30 wide. The result is the line's
    // position counted from 1, or 0 when no line matches.
    EXPECT_EQ(TFuncGerais::BuscaSequeSubI(ChaveNome(u"JOSE ROBERTO"_s), ope, 30, 30), 2);
    EXPECT_EQ(TFuncGerais::BuscaSequeSubI(ChaveNome(u"ANA PAULA"_s), ope, 30, 30), 1);
    // The name as the list gives it, with its trailing blanks, is the same key.
    EXPECT_EQ(ChaveNome(u"ANA PAULA                     "_s), ChaveNome(u"ANA PAULA"_s));
    // The key covers the whole padded name, so the beginning of a name finds nobody.
    EXPECT_EQ(TFuncGerais::BuscaSequeSubI(ChaveNome(u"ANA PAUL"_s), ope, 30, 30), 0);
}

TEST_F(TabelaOperadores, ReadsThePeopleAndSkipsLinesTooShortToHoldOne)
{
    const QString ope = gravacao() + u"OpeSup.Cnf"_s;
    QString inativo = Registro(u"3333333333333"_s, u'G', u"CARLOS"_s);
    // Registro() puts A in the last column, so an inactive person is made by overwriting it.
    inativo.back() = u'N';
    grava(ope,
        linha(Registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s)) + "  12345678  \r\n\r\n" + linha(inativo)
            + linha(Registro(u"2222222222222"_s, u'S', u"JOSE"_s)));

    QList<Operador> lidos;
    EXPECT_EQ(LeOperadores(ope, lidos), u"OK"_s);
    // The 12-character line and the empty one are dropped; the inactive person still counts.
    ASSERT_EQ(lidos.size(), 3);
    EXPECT_TRUE(lidos[0].ativo());
    EXPECT_EQ(lidos[0].funcao(), u'O');
    EXPECT_EQ(lidos[0].nome(), u"ANA PAULA                     "_s);
    EXPECT_EQ(lidos[0].senha(), u"1111111111116"_s);
    // The code is the 13-digit password with one of the zeros before it.
    EXPECT_EQ(lidos[0].codigo(), u"01111111111116"_s);
    EXPECT_EQ(lidos[0].linha,
        QString::fromLatin1(linha(Registro(u"1111111111116"_s, u'O', u"ANA PAULA"_s)).chopped(2)));
    EXPECT_FALSE(lidos[1].ativo());
    EXPECT_EQ(lidos[1].nome(), u"CARLOS                        "_s);
    EXPECT_EQ(lidos[2].funcao(), u'S');

    // A missing or unreadable table names itself.
    QList<Operador> nenhum;
    const QString ausente = gravacao() + u"Outro.Cnf"_s;
    EXPECT_EQ(LeOperadores(ausente, nenhum), u"ERRO de Acesso."_s + ausente);
    const QString ilegivelArquivo = gravacao() + u"Ilegivel.Cnf"_s;
    ilegivel(ilegivelArquivo);
    EXPECT_EQ(LeOperadores(ilegivelArquivo, nenhum), u"ERRO de Acesso."_s + ilegivelArquivo);
    EXPECT_TRUE(nenhum.isEmpty());
}
