// Nulvane's variants of the folder, date and registration routines.
#include "nulvane/FuncoesGerais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/FuncInscricao.h"
#include "testing/dialogs/RecordingDialogs.h"

using namespace Qt::StringLiterals;
using namespace nulvane;

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

TEST(FuncoesGerais, PreencheZerosFillsWithoutLimitAndNeverCuts)
{
    EXPECT_EQ(PreencheZeros(u"7"_s, 3), u"007"_s);
    EXPECT_EQ(PreencheZeros(u"1234"_s, 3), u"1234"_s);
    EXPECT_EQ(PreencheZeros(u"123"_s, 3), u"123"_s);
    // Past the 53 zeros that the foundation's ZeroEsquerda stops at.
    EXPECT_EQ(PreencheZeros(QString(), 60), QString(60, u'0'));
    EXPECT_EQ(PreencheZeros(u"5"_s, 0), u"5"_s);
}

TEST(FuncoesGerais, NormalizaInscricaoKeepsTheDigitsWithoutLeadingZeros)
{
    const struct
    {
        const char *texto;
        int n;
        const char *esperado;
    } casos[] = {
        { "00.123-4", 9, "000001234" },
        { "1234567890", 9, "999999" },
        { "abc", 4, "0000" },
        { "0000000000000000000012", 4, "0012" }, // more digits than a number holds, few that count
        { "123456789", 9, "123456789" },
    };
    for (const auto &c : casos)
        EXPECT_EQ(NormalizaInscricao(QString::fromLatin1(c.texto), c.n), QString::fromLatin1(c.esperado))
            << c.texto;
}

TEST(FuncoesGerais, ChecaCriaSubTellsWhetherTheFolderIsThereAfterwards)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existente = dir.filePath(u"existe"_s);
    ASSERT_TRUE(QDir().mkpath(existente));
    QFile marca(existente + u"/marca.txt"_s);
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();

    // The foundation's answers false here; this one says the folder is usable.
    EXPECT_TRUE(ChecaCriaSub(existente, u"2"_s));
    EXPECT_TRUE(QFile::exists(existente + u"/marca.txt"_s));

    const QString novas = dir.filePath(u"a/b/c"_s);
    EXPECT_TRUE(ChecaCriaSub(novas, u"2"_s));
    EXPECT_TRUE(QDir(novas).exists());

    // The flag "1" does not make the path relative to the program folder here.
    const QString comFlag = dir.filePath(u"um"_s);
    EXPECT_TRUE(ChecaCriaSub(comFlag, u"1"_s));
    EXPECT_TRUE(QDir(comFlag).exists());

    EXPECT_FALSE(ChecaCriaSub(QString(), u"2"_s));
    // Under a file nothing can be created.
    EXPECT_FALSE(ChecaCriaSub(existente + u"/marca.txt/sub"_s, u"2"_s));
}

TEST(FuncoesGerais, DiretorioExisteOnlyForFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(u"arquivo.xml"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(DiretorioExiste(dir.path()));
    EXPECT_FALSE(DiretorioExiste(f.fileName()));
    EXPECT_FALSE(DiretorioExiste(dir.filePath(u"nada"_s)));
    EXPECT_FALSE(DiretorioExiste(QString()));
}

TEST(FuncoesGerais, DatCarGivesTheSameDayTextWithEitherYearFormat)
{
    const QDate dia(2026, 12, 15);
    EXPECT_EQ(Dat_Car(dia), u"261215"_s);
    EXPECT_EQ(Dat_Car(dia, u"dd/mm/yyyy"_s), u"261215"_s);
    EXPECT_EQ(Dat_Car(dia, u"dd/mm/yy"_s), u"261215"_s);
    EXPECT_EQ(Dat_Car(QDate(2024, 1, 5), u"dd/mm/yy"_s), u"240105"_s);
    EXPECT_EQ(Dat_Car(QDate()), QString());
}

TEST(FuncoesGerais, IntToBool)
{
    EXPECT_FALSE(IntToBool(0));
    EXPECT_TRUE(IntToBool(1));
    EXPECT_TRUE(IntToBool(-7));
}

// A valid RJ registration: seven digits and the check digit of weights 2,7,6,5,4,3,2.
QString rjValida()
{
    const QString base = u"1234567"_s;
    const int pesos[] = { 2, 7, 6, 5, 4, 3, 2 };
    int s = 0;
    for (int i = 0; i < 7; ++i)
        s += (base.at(i).unicode() - u'0') * pesos[i];
    const int r = s % 11;
    return base + QString::number(r < 2 ? 0 : 11 - r);
}

TEST(FuncoesGerais, CalculaDvInscricaoAnswersMaskedOrErr)
{
    RecordingDialogs dialogs;
    const QString rj = rjValida();
    const QString mascarada = TFuncGerais::mascaraInscricao(rj, u"RJ"_s);
    ASSERT_EQ(mascarada.size(), 11); // "**.***.**-*"

    // The state in any case; a valid registration comes back in its mask.
    EXPECT_EQ(calculaDvInscricao(rj, u"rj"_s), mascarada);
    EXPECT_EQ(calculaDvInscricao(rj, u"RJ"_s), mascarada);
    // An unknown state is "ERR" here (the foundation's check gives "").
    EXPECT_EQ(calculaDvInscricao(rj, u"xx"_s), u"ERR"_s);
    EXPECT_EQ(TFuncGerais::calculaDvInscricao(rj, u"xx"_s), QString());

    // A fourth point survives the mask removal and makes the text too long:
    // the foundation keeps its last 8 characters (a point among them), this
    // variant its digits.
    const QString quatroPontos
        = rj.left(1) + u'.' + rj.mid(1, 1) + u'.' + rj.mid(2, 1) + u'.' + rj.mid(3, 1) + u'.' + rj.mid(4);
    EXPECT_EQ(TFuncGerais::calculaDvInscricao(quatroPontos, u"RJ"_s), u"ERR"_s);
    EXPECT_EQ(calculaDvInscricao(quatroPontos, u"RJ"_s), mascarada);
    // Leading zeros of a long text go as well.
    EXPECT_EQ(calculaDvInscricao(u"000"_s + rj, u"RJ"_s), mascarada);
    // Too many digits for the state: the placeholder fails the check without a message.
    EXPECT_EQ(calculaDvInscricao(u"9"_s + rj, u"RJ"_s), u"ERR"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // BA and RN check the length after the normalisation: the placeholder gets their message.
    EXPECT_EQ(calculaDvInscricao(u"1234567890"_s, u"ba"_s), u"ERR"_s);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, u"Informar a inscrição do estado da Bahia com 8 ou 9 dígitos."_s);
}

TEST(FuncoesGerais, MascaraInscricaoTakesTheStateInAnyCase)
{
    EXPECT_EQ(mascaraInscricao(u"12345678"_s, u"rj"_s), u"12.345.67-8"_s);
    EXPECT_EQ(mascaraInscricao(u"12345678"_s, u"RJ"_s), u"12.345.67-8"_s);
}

} // namespace
