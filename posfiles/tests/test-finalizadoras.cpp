/*
 * Exercises the load of the payment-type table from Fin.Cnf in the read folder into two globals,
 * the list Public_VetFin and its count Public_QtdFinalizadoras. Entry 0 is not counted, so a
 * loaded list is one longer than its count. VerificaFinalizadoras falls back to a built-in table
 * when it has no file it can read, while LeFinalizadora reports the outcome as text and fills the
 * list at its present size. The last test builds fixed-width payment-type records without touching
 * a folder.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "posfiles/Finalizadoras.h"
#include "posfiles/tests/ServidorTemporario.h"

using namespace Qt::Literals::StringLiterals;
using namespace Finalizadoras;

namespace {

// Six entries go with a count of 5: the 000 header takes place 0, which a table read from a file
// leaves empty.
const QStringList kPadrao = {
    u"000Header              01TN00000000"_s,
    u"001Dinheiro            01TN00000000"_s,
    u"002Cheque              02NN00000000"_s,
    u"003TEF Crédito         08NN00000000"_s,
    u"004TEF Débito          08NN00000000"_s,
    u"005Outras              09NN00000000"_s,
};

class TabelaFinalizadoras : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        ServidorTemporario::SetUp();
        // What a previous load left must never survive the next one.
        Public_VetFin = QStringList { u"antiga"_s, u"antiga"_s };
        // No load checked below ends with a count of 1, so a load that changed nothing would show.
        Public_QtdFinalizadoras = 1;
    }
};

} // namespace

TEST_F(TabelaFinalizadoras, BuiltInTableWhenTheFileIsMissing)
{
    EXPECT_TRUE(VerificaFinalizadoras());
    EXPECT_EQ(Public_QtdFinalizadoras, 5);
    EXPECT_EQ(Public_VetFin, kPadrao);
    EXPECT_EQ(TabelaPadrao(), kPadrao);
}

TEST_F(TabelaFinalizadoras, BuiltInTableWhenTheFileCannotBeRead)
{
    ilegivel(leitura() + u"Fin.Cnf"_s);
    EXPECT_TRUE(VerificaFinalizadoras());
    EXPECT_EQ(Public_QtdFinalizadoras, 5);
    EXPECT_EQ(Public_VetFin, kPadrao);
    // Called directly, the reader gives the access error that VerificaFinalizadoras answers with
    // the built-in table and true.
    EXPECT_EQ(LeFinalizadora(leitura() + u"Fin.Cnf"_s), u"ERRO de Acesso."_s + leitura() + u"Fin.Cnf"_s);
}

TEST_F(TabelaFinalizadoras, BuiltInTableWithoutAReadFolder)
{
    for (const QString &leitura : { QString(), u"   "_s }) {
        ini().Leitura = leitura;
        EXPECT_TRUE(VerificaFinalizadoras());
        EXPECT_EQ(Public_VetFin, kPadrao) << qPrintable(leitura);
    }
    ClObjetoIni = nullptr; // restored by the fixture
    EXPECT_TRUE(VerificaFinalizadoras());
    EXPECT_EQ(Public_QtdFinalizadoras, 5);
}

// An empty file still counts as read: the list is entry 0 alone, with no fallback to the built-in
// table.
TEST_F(TabelaFinalizadoras, EmptyFileGivesAnEmptyTable)
{
    grava(leitura() + u"Fin.Cnf"_s, QByteArray());
    EXPECT_TRUE(VerificaFinalizadoras());
    EXPECT_EQ(Public_QtdFinalizadoras, 0);
    EXPECT_EQ(Public_VetFin, QStringList { QString() });
}

TEST_F(TabelaFinalizadoras, ReadsEveryLineTrimmedFromEntryOne)
{
    // Written by the editor as "FIN.Cnf", asked for as "Fin.Cnf"; the folder
    // value carries blanks around it.
    QByteArray fin;
    for (int i = 1; i <= 7; ++i)
        fin += QByteArray("00") + char('0' + i) + "Tipo                09NN00000000  \r\n";
    // The literal is split because the d of "dito" is a hex digit and would be taken into the \xE9
    // escape. This last line also has no line end and must be read all the same.
    fin += "  008Cr\xE9"
           "dito             03NE00000008";
    grava(leitura() + u"FIN.Cnf"_s, fin);
    ini().Leitura = u"  "_s + leitura() + u" "_s;

    EXPECT_TRUE(VerificaFinalizadoras());
    ASSERT_EQ(Public_QtdFinalizadoras, 8);
    ASSERT_EQ(Public_VetFin.size(), 9);
    EXPECT_EQ(Public_VetFin[0], QString());
    EXPECT_EQ(Public_VetFin[1], u"001Tipo                09NN00000000"_s);
    EXPECT_EQ(Public_VetFin[7], u"007Tipo                09NN00000000"_s);
    EXPECT_EQ(Public_VetFin[8], u"008Crédito             03NE00000008"_s);
}

TEST_F(TabelaFinalizadoras, LeFinalizadoraFillsNoMoreThanTheTableHolds)
{
    const QString fin = leitura() + u"FIN.Cnf"_s;
    grava(fin, "001\r\n002\r\n003\r\n004\r\n");
    // Three places less entry 0 leave room for two of the four lines; the others are dropped and
    // the result is still OK.
    Public_VetFin = QStringList(3);
    EXPECT_EQ(LeFinalizadora(fin), u"OK"_s);
    EXPECT_EQ(Public_VetFin, (QStringList { QString(), u"001"_s, u"002"_s }));

    EXPECT_EQ(LeFinalizadora(leitura() + u"Nada.Cnf"_s), u"ERR.Não Encontrado"_s);
    EXPECT_EQ(Public_VetFin, (QStringList { QString(), u"001"_s, u"002"_s }));
}

// The widths are code 3, description 20, type 2, one flag each for troco (T or N) and contraVale
// (E or N), bin 6 and the type again 2, which makes 35. Code 7 is padded to 007 and bin 123 to
// 000123, an empty bin gives six zeros, and a long description is cut at 20 characters.
TEST(RegistroFinalizadora, BuildsTheThirtyFiveCharacterRecord)
{
    struct Caso
    {
        QString codigo, descricao, tipo;
        bool troco, contraVale;
        QString bin, registro;
    } casos[] = {
        { u"003"_s, u"VALE REFEICAO"_s, u"11=Vale Refeição"_s, true, false, u"123"_s,
            u"003VALE REFEICAO       11TN00012311"_s },
        { u"7"_s, u"CARTAO"_s, u"03=Cartão de Crédito"_s, false, true, QString(),
            u"007CARTAO              03NE00000003"_s },
        { u"099"_s, u"OUTROS MEIOS DE PAGAMENTO"_s, u"99=Outros"_s, true, true, u"654321"_s,
            u"099OUTROS MEIOS DE PAGA99TE65432199"_s },
    };
    for (const Caso &c : casos) {
        const QString r = Registro(c.codigo, c.descricao, c.tipo, c.troco, c.contraVale, c.bin);
        EXPECT_EQ(r, c.registro);
        EXPECT_EQ(r.size(), 35);
    }
    EXPECT_EQ(RegistrosFixos(),
        (QStringList { u"001Dinheiro            01TN00000001"_s, u"002Cheque              02NN00000002"_s }));
    const QStringList tipos = TiposNFCe();
    ASSERT_EQ(tipos.size(), 10);
    EXPECT_EQ(tipos.first(), u"01=Dinheiro"_s);
    EXPECT_EQ(tipos.last(), u"99=Outros"_s);
}
