#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "foundation/FuncEmbaralhador.h"
#include "foundation/TabelasEmbaralhador.h"
#include "platform/rtl/Strings.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/dialogs/RecordingDialogs.h"

using namespace Qt::Literals::StringLiterals;
using namespace TFuncGerais;

namespace {

const QString kNaoEncontrado = u"ERR.Não Encontrado"_s;

// Three payment types; the third carries an accented description, stored as the
// single Windows-1252 byte 0xE9.
const QByteArray kFin = "001Dinheiro            01TN00000001\r\n"
                        "002Cheque              02NN00000002\r\n"
                        "003Cr\xE9"
                        "dito             03NE00000003\r\n";

class ArquivosMestre : public ServidorTemporario
{
};

// A plain operator record: fifteen "0", password, function, name, status.
QString operador(const QString &senha, QChar funcao, const QString &nome, QChar status)
{
    return QString(15, u'0') + senha + funcao + nome.leftJustified(30, u' ') + status;
}

} // namespace

TEST_F(ArquivosMestre, LeRegistroCountsFromOneAndClampsBelow)
{
    const QString fin = gravacao() + u"FIN.Cnf"_s;
    grava(fin, kFin);
    struct Caso
    {
        int registro;
        QString esperado;
    } casos[] = {
        { -5, u"001Dinheiro            01TN00000001"_s },
        { 0, u"001Dinheiro            01TN00000001"_s },
        { 2, u"002Cheque              02NN00000002"_s },
        { 3, u"003Crédito             03NE00000003"_s },
        { 4, kNaoEncontrado },
    };
    for (const Caso &c : casos)
        EXPECT_EQ(LeRegistro(fin, c.registro), c.esperado) << c.registro;

    // Found whatever the case of the name; a missing file is not found.
    EXPECT_EQ(LeRegistro(gravacao() + u"fin.cnf"_s, 2), u"002Cheque              02NN00000002"_s);
    EXPECT_EQ(LeRegistro(gravacao() + u"OpeSup.Cnf"_s, 1), kNaoEncontrado);
}

TEST_F(ArquivosMestre, SearchesByCodeInThePaymentTypes)
{
    const QString fin = gravacao() + u"FIN.Cnf"_s;
    grava(fin, kFin);
    EXPECT_EQ(BuscaSequeSub(u"003"_s, fin, 3, 1), u"003Crédito             03NE00000003"_s);
    EXPECT_EQ(BuscaSequeSubI(u"003"_s, fin, 3, 1), 3);
    EXPECT_EQ(BuscaSequeSubI(u"002"_s, fin, 3, 1), 2);
    // The description is compared as stored, accent included.
    EXPECT_EQ(BuscaSequeSubI(u"Crédito"_s, fin, 7, 4), 3);

    EXPECT_EQ(BuscaSequeSub(u"009"_s, fin, 3, 1), kNaoEncontrado);
    EXPECT_EQ(BuscaSequeSubI(u"009"_s, fin, 3, 1), 0);
    // A key past the end of every line matches nothing.
    EXPECT_EQ(BuscaSequeSubI(u"003"_s, fin, 3, 40), 0);
    EXPECT_EQ(BuscaSequeSub(u"003"_s, gravacao() + u"Nada.Cnf"_s, 3, 1), kNaoEncontrado);
    EXPECT_EQ(BuscaSequeSubI(u"003"_s, gravacao() + u"Nada.Cnf"_s, 3, 1), 0);
}

TEST_F(ArquivosMestre, BothSearchesStopAtTheFirstMatchingLine)
{
    // A deleted 003 before a live one: the editor must see the deleted record,
    // and both searches must name the same line.
    const QString fin = gravacao() + u"FIN.Cnf"_s;
    grava(fin,
        "001Dinheiro            01TN00000001\r\n"
        "003Vale                10NN0000001N\r\n"
        "003Cartao              03NE00000003\r\n");
    EXPECT_EQ(BuscaSequeSub(u"003"_s, fin, 3, 1), u"003Vale                10NN0000001N"_s);
    EXPECT_EQ(BuscaSequeSubI(u"003"_s, fin, 3, 1), 2);
}

TEST_F(ArquivosMestre, AnUnreadableFileIsAFailureNotAMissingRecord)
{
    const QString fin = gravacao() + u"FIN.Cnf"_s;
    ilegivel(fin);
    EXPECT_EQ(LeRegistro(fin, 1), u"ERRO de Acesso."_s + fin);
    EXPECT_EQ(BuscaSequeSub(u"001"_s, fin, 3, 1), u"ERRO de Acesso."_s + fin);
    EXPECT_EQ(BuscaSequeSubI(u"001"_s, fin, 3, 1), 0);

    ilegivel(gravacao() + u"PDV.Cnf"_s);
    QStringList matriz(3);
    EXPECT_EQ(Joga_Caixas(matriz, QString()), 0);
}

TEST_F(ArquivosMestre, FindsAnOperatorByNameInTheScrambledFile)
{
    AtribuiTabelasArquivosMestre();
    const QStringList planos = {
        operador(u"2612150312345"_s, u'O', u"MARIA DA SILVA"_s, u'A'),
        operador(u"2612150312346"_s, u'S', u"JOSE SOUZA"_s, u'A'),
        operador(u"2612150312347"_s, u'G', u"ANA PAULA"_s, u'N'),
    };
    const QString ope = gravacao() + u"OpeSup.Cnf"_s;
    for (const QString &plano : planos) {
        const QString linha = EncryptSTR(plano, 11);
        ASSERT_EQ(linha.size(), 60);
        ASSERT_EQ(Grava_Arq_Texto(ope, linha), u"OK"_s);
    }

    // The key is cut from a whole scrambled record, so it carries the parities
    // of characters 30-59; password and function do not matter.
    const QString chave
        = rtl::Copy(EncryptSTR(operador(QString(13, u'9'), u'D', u"ANA PAULA"_s, u'A'), 11), 30, 30);
    EXPECT_EQ(BuscaSequeSubI(chave, ope, 30, 30), 3);
    const QString achada = BuscaSequeSub(chave, ope, 30, 30);
    EXPECT_EQ(DecryptSTR(achada, 11), planos[2]);

    // The name scrambled on its own starts at an odd position and matches nothing.
    const QString sozinho = EncryptSTR(u"ANA PAULA"_s.leftJustified(30, u' '), 11);
    EXPECT_EQ(BuscaSequeSubI(sozinho, ope, 30, 30), 0);
}

TEST_F(ArquivosMestre, AppendsOneLineWithCrLf)
{
    const QString arquivo = gravacao() + u"FIN.Cnf"_s;
    EXPECT_EQ(Grava_Arq_Texto(arquivo, u"001Dinheiro            01TN00000001"_s), u"OK"_s);
    EXPECT_EQ(GravaRegistros(arquivo, u"003Crédito             03NE00000003"_s), QString());
    EXPECT_EQ(le(arquivo),
        "001Dinheiro            01TN00000001\r\n003Cr\xE9"
        "dito             03NE00000003\r\n");

    // Appending to "fin.cnf" finds the same file.
    EXPECT_EQ(Grava_Arq_Texto(gravacao() + u"fin.cnf"_s, u"x"_s), u"OK"_s);
    EXPECT_EQ(nomes(gravacao()), QStringList { u"FIN.Cnf"_s });
}

TEST_F(ArquivosMestre, EndsAnUnendedLastLineBeforeAppending)
{
    const QString arquivo = gravacao() + u"OpeSup.Cnf"_s;
    grava(arquivo, "LINHA1\r\nLINHA2");
    EXPECT_EQ(Grava_Arq_Texto(arquivo, u"LINHA3"_s), u"OK"_s);
    EXPECT_EQ(GravaRegistros(arquivo, u"LINHA4"_s), QString());
    EXPECT_EQ(le(arquivo), "LINHA1\r\nLINHA2\r\nLINHA3\r\nLINHA4\r\n");
}

TEST_F(ArquivosMestre, ReportsAFailedAppend)
{
    const QString semPasta = raiz() + u"naoexiste/FIN.Cnf"_s;
    EXPECT_EQ(Grava_Arq_Texto(semPasta, u"x"_s), u"ERR.Erro de Acesso."_s + semPasta);
    EXPECT_EQ(GravaRegistros(semPasta, u"x"_s), u"ERR.Erro de Acesso. Gravar_Z"_s);
    // A folder where the file should be.
    EXPECT_EQ(
        Grava_Arq_Texto(raiz() + u"gravacao"_s, u"x"_s), u"ERR.Erro de Acesso."_s + raiz() + u"gravacao"_s);
}

TEST_F(ArquivosMestre, RewritesAWholeFile)
{
    // Found whatever the case of its name; an empty list leaves an empty file.
    const QString arquivo = gravacao() + u"OpeSup.Cnf"_s;
    grava(arquivo, "VELHA1\r\nVELHA2\r\nVELHA3\r\n");
    EXPECT_EQ(GravaArquivoInteiro(gravacao() + u"opesup.cnf"_s, { u"NOVA1"_s, u"Créd"_s }), u"OK"_s);
    EXPECT_EQ(le(arquivo),
        "NOVA1\r\nCr\xE9"
        "d\r\n");
    EXPECT_EQ(GravaArquivoInteiro(arquivo, {}), u"OK"_s);
    EXPECT_EQ(le(arquivo), QByteArray());
    EXPECT_EQ(nomes(gravacao()), QStringList { u"OpeSup.Cnf"_s });

    // A write that cannot be made names the file.
    const QString semPasta = raiz() + u"naoexiste/OpeSup.Cnf"_s;
    EXPECT_EQ(GravaArquivoInteiro(semPasta, { u"x"_s }), u"ERR.Erro de Acesso."_s + semPasta);
}

TEST_F(ArquivosMestre, JogaCaixasReadsTheListOfTheWriteFolderIntoTheArray)
{
    grava(gravacao() + u"pdv.cnf"_s, "001\r\n002\r\n003\r\n");

    // The path given is not used: the list always comes from Gravacao.
    QStringList matriz(4);
    EXPECT_EQ(Joga_Caixas(matriz, u"/nenhum/lugar/PDV.Cnf"_s), 3);
    EXPECT_EQ(matriz, (QStringList { u"001"_s, u"002"_s, u"003"_s, QString() }));

    // Never more than the array holds.
    QStringList curta(2);
    EXPECT_EQ(Joga_Caixas(curta, QString()), 2);
    EXPECT_EQ(curta, (QStringList { u"001"_s, u"002"_s }));

    ini().Gravacao = raiz() + u"outra/"_s;
    QStringList semPasta(4);
    EXPECT_EQ(Joga_Caixas(semPasta, QString()), 0);
    ini().Gravacao = leitura();
    EXPECT_EQ(Joga_Caixas(semPasta, QString()), 0);
    EXPECT_EQ(semPasta, QStringList(4));
}

TEST_F(ArquivosMestre, BrancosEsquerdaPadsOnTheLeftUpToFiftyFourBlanks)
{
    struct Caso
    {
        QString texto;
        int tamanho;
        QString esperado;
    } casos[] = {
        { u"12,50"_s, 8, u"   12,50"_s },
        { u"1.234,50"_s, 8, u"1.234,50"_s },
        { u"123.456,78"_s, 8, u"123.456,78"_s },
        { u"x"_s, 0, u"x"_s },
        { QString(), 60, QString(54, u' ') },
        { u"x"_s, 100, QString(54, u' ') + u"x"_s },
    };
    for (const Caso &c : casos)
        EXPECT_EQ(BrancosEsquerda(c.texto, c.tamanho), c.esperado) << qPrintable(c.texto) << " " << c.tamanho;
}

TEST(DvEan, GivesTheCheckDigitOfKnownCodes)
{
    // Published EAN-13 codes (and one EAN-8), each split into its body and its digit.
    const char *codigos[]
        = { "4006381333931", "5901234123457", "9780306406157", "7891000315507", "0000000000000", "73513537" };
    for (const char *codigo : codigos) {
        const QString c = QString::fromLatin1(codigo);
        EXPECT_EQ(Dv_Ean(c.chopped(1)), c.right(1)) << codigo;
    }
}

TEST(DvEan, RaisesOnANonDigit)
{
    for (const QString &texto :
        { u"40063813339A"_s, u"400638 33393"_s, u"+00638133393"_s, u"4006381333.3"_s })
        EXPECT_THROW(Dv_Ean(texto), rtl::EConvertError) << qPrintable(texto);
}

TEST(Dialogos, GoThroughTheSeamWithTheirCaptions)
{
    RecordingDialogs dialogos;
    dialogos.confirmAnswers = { true, false };
    EXPECT_TRUE(ConfirmaNovo(u"Deseja Gravar e Exportar esse Arquivo ?"_s));
    EXPECT_FALSE(ConfirmaNovo(u"De novo ?"_s));
    MensagemNova(u"Não Existe Nenhuma Função Habilitada"_s, u"Sem Rotinas Cadastradas"_s);

    ASSERT_EQ(dialogos.shown.size(), 3);
    EXPECT_EQ(dialogos.shown[0].kind, RecordingDialogs::Shown::Confirm);
    EXPECT_EQ(dialogos.shown[0].text, u"Deseja Gravar e Exportar esse Arquivo ?"_s);
    EXPECT_EQ(dialogos.shown[0].caption, u"Confirmação"_s);
    EXPECT_EQ(dialogos.shown[2].kind, RecordingDialogs::Shown::Information);
    EXPECT_EQ(dialogos.shown[2].text, u"Não Existe Nenhuma Função Habilitada"_s);
    EXPECT_EQ(dialogos.shown[2].caption, u"Sem Rotinas Cadastradas"_s);
}
