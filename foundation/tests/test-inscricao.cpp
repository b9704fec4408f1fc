#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "foundation/FuncInscricao.h"
#include "foundation/ObjetoIni.h"
#include "testing/dialogs/RecordingDialogs.h"

using namespace TFuncGerais;

namespace {

// A registration as a taxpayer types it (in the state's mask), its normalised
// digits and its mask. The numbers follow each state's published check-digit rule.
struct Registro
{
    const char *uf;
    const char *digitos;
    const char16_t *mascarado;
};

const Registro kValidos[] = {
    { "AC", "0100482300112", u"01.004.823/001-12" },
    { "AL", "240000048", u"240000048" },
    { "AP", "030123459", u"030123459" },
    { "AM", "041205120", u"04.120.512-0" },
    { "BA", "12345663", u"123456-63" },
    { "BA", "100000306", u"1000003-06" },
    { "CE", "060000015", u"06000001-5" },
    { "DF", "0730000100109", u"07300001001-09" },
    { "ES", "999999990", u"99999999-0" },
    { "GO", "109876547", u"10.987.654-7" },
    { "MA", "120000385", u"12000038-5" },
    { "MT", "00130000019", u"0013000001-9" },
    { "MS", "283456787", u"28345678-7" },
    { "MG", "0623079040081", u"062.307.904/0081" },
    { "PA", "159999995", u"15-999999-5" },
    { "PB", "060000015", u"06000001-5" },
    { "PR", "1234567850", u"12345678-50" },
    { "PE", "032141840", u"0321418-40" },
    { "PI", "193016567", u"19301656-7" },
    { "RJ", "99999993", u"99.999.99-3" },
    { "RN", "200400401", u"20.040.040-1" },
    { "RN", "2000400400", u"20.0.040.040-0" },
    { "RS", "2243658792", u"224/3658792" },
    { "RO", "101625213", u"101.62521-3" },
    { "RO", "00000000625213", u"0000000062521-3" },
    { "RR", "240066281", u"24006628-1" },
    { "SC", "251040852", u"251.040.852" },
    { "SP", "110042490114", u"110.042.490.114" },
    { "SE", "271234563", u"027123456-3" }, // SE is masked with one extra leading zero
    { "TO", "29010227836", u"2901022783-6" },
};

QString withDigit(QString text, qsizetype position, int delta)
{
    QChar &c = text[position - 1];
    c = QChar(u'0' + (c.unicode() - u'0' + delta) % 10);
    return text;
}

QString check(const char *inscricao, const char *uf)
{
    return calculaDvInscricao(QString::fromLatin1(inscricao), QString::fromLatin1(uf));
}

} // namespace

TEST(CalculaDvInscricao, AcceptsEachStatesRegistrationTypedInItsMask)
{
    RecordingDialogs dialogs;
    QStringList covered;
    for (const Registro &r : kValidos) {
        SCOPED_TRACE(std::string(r.uf) + " " + r.digitos);
        const QString mascarado = QString::fromUtf16(r.mascarado);
        EXPECT_EQ(check(r.digitos, r.uf), r.digitos);
        // PA's mask has a second hyphen, which the check does not remove.
        if (QLatin1String(r.uf) != "PA") {
            EXPECT_EQ(calculaDvInscricao(mascarado, r.uf), r.digitos);
        }
        EXPECT_EQ(mascaraInscricao(r.digitos, r.uf), mascarado);
        covered << r.uf;
    }
    covered.removeDuplicates();
    QStringList states(VetUF.begin(), VetUF.end());
    states.sort();
    covered.sort();
    EXPECT_EQ(covered, states);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST(CalculaDvInscricao, RefusesEveryOtherLastDigit)
{
    RecordingDialogs dialogs;
    for (const Registro &r : kValidos) {
        const QString valid = QString::fromLatin1(r.digitos);
        for (int delta = 1; delta <= 9; ++delta) {
            const QString wrong = withDigit(valid, valid.size(), delta);
            SCOPED_TRACE(QString(QString::fromLatin1(r.uf) + u' ' + wrong).toStdString());
            EXPECT_EQ(calculaDvInscricao(wrong, r.uf), "ERR");
        }
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST(CalculaDvInscricao, RefusesAWrongFirstCheckDigit)
{
    const struct
    {
        const char *uf;
        const char *valid;
        int position;
    } cases[] = {
        { "AC", "0100482300112", 12 },
        { "DF", "0730000100109", 12 },
        { "MG", "0623079040081", 12 },
        { "PR", "1234567850", 9 },
        { "PE", "032141840", 8 },
        { "SP", "110042490114", 9 },
        { "BA", "12345663", 7 },
        { "BA", "100000306", 8 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.valid);
        for (int delta = 1; delta <= 9; ++delta)
            EXPECT_EQ(calculaDvInscricao(withDigit(c.valid, c.position, delta), c.uf), "ERR");
    }
}

TEST(CalculaDvInscricao, FillsShortTextsAndKeepsTheLastCharactersOfLongOnes)
{
    EXPECT_EQ(check("130000019", "MT"), "00130000019");
    EXPECT_EQ(check("1-9", "SE"), "000000019");
    EXPECT_EQ(check("1060000015", "CE"), "060000015");
    EXPECT_EQ(check("55110042490114", "SP"), "110042490114");
    // An empty registration is checked as 999999 with the state's zeros.
    EXPECT_EQ(check("", "CE"), "ERR");
    EXPECT_EQ(check("", "SP"), "ERR");
}

TEST(CalculaDvInscricao, RemovesOnlyTheMasksSeparators)
{
    // Three points, a hyphen and a slash go; a fourth point or any other character
    // stays and makes the registration invalid.
    EXPECT_EQ(check("0.1.00.482.3/001-12", "AC"), "ERR");
    EXPECT_EQ(check("15-999999-5", "PA"), "ERR");
    EXPECT_EQ(check("15-999999.5", "PA"), "159999995");
    EXPECT_EQ(check("1.10.042.490.114", "SP"), "ERR");
    EXPECT_EQ(check("110 042 490 114", "SP"), "ERR");
    EXPECT_EQ(check("2901022783-6-", "TO"), "ERR");
    EXPECT_EQ(check("99.999.99-x", "RJ"), "ERR");
    EXPECT_EQ(check("0623O79040081", "MG"), "ERR");
}

TEST(CalculaDvInscricao, UnknownOrLowerCaseStateGivesEmptyText)
{
    EXPECT_EQ(check("110042490114", "sp"), "");
    EXPECT_EQ(check("110042490114", "XX"), "");
    EXPECT_EQ(check("110042490114", ""), "");
    EXPECT_EQ(check("", "EX"), "");
    EXPECT_EQ(mascaraInscricao("110042490114", "sp"), "1100");
    EXPECT_EQ(mascaraInscricao("110042490114", "XX"), "1100");
    EXPECT_EQ(mascaraInscricao("11", "XX"), "11");
}

TEST(CalculaDvInscricao, StatesWithTwoLengthsShowTheirMessageForAnyOther)
{
    const QString bahia = QStringLiteral("Informar a inscrição do estado da Bahia com 8 ou 9 dígitos.");
    const QString norte
        = QStringLiteral("Informar a inscrição do estado do Rio Grande do Norte com 9 ou 10 dígitos.");
    const QString rondonia = QStringLiteral("Informe a inscrição do estado de Rondônia com 9 ou 14 dígitos");
    const struct
    {
        const char *inscricao;
        const char *uf;
        const char *result;
        const QString *message; // nullptr: no message
    } cases[] = {
        { "1234566", "BA", "ERR", &bahia }, { "", "BA", "ERR", &bahia }, // taken as 999999
        { "1061234557", "BA", "061234557", nullptr }, // only the last 9 count
        { "20040040", "RN", "ERR", &norte }, { "12000400400", "RN", "2000400400", nullptr },
        { "10162521", "RO", "ERR", &rondonia }, { "0101625213", "RO", "ERR", &rondonia }, // RO is never cut
        { "000000000625213", "RO", "ERR", &rondonia },
        { "101625214", "RO", "ERR", nullptr }, // right length, wrong digit: no message
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.inscricao);
        RecordingDialogs dialogs;
        EXPECT_EQ(check(c.inscricao, c.uf), c.result);
        if (c.message) {
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Shown::Information);
            EXPECT_EQ(dialogs.shown[0].text, *c.message);
        } else {
            EXPECT_TRUE(dialogs.shown.isEmpty());
        }
    }
}

TEST(CalculaDvInscricao, BahiaChoosesTheModulusByItsSelectorDigit)
{
    const struct
    {
        const char *inscricao;
        const char *result;
    } cases[] = {
        { "12345663", "12345663" }, // 8 digits, first 1: modulo 10
        { "61234557", "61234557" }, // 8 digits, first 6: modulo 11
        { "100000306", "100000306" }, // 9 digits, second 0: modulo 10
        { "061234557", "061234557" }, // second 6: modulo 11 although the first is 0
        { "061234518", "ERR" }, // what modulo 10 would give
        { "171234573", "171234573" },
        { "591234531", "591234531" },
        { "261234582", "261234582" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inscricao);
        EXPECT_EQ(check(c.inscricao, "BA"), c.result);
    }
}

TEST(CalculaDvInscricao, StateRangesAndExceptions)
{
    const struct
    {
        const char *uf;
        const char *inscricao;
        bool valid;
    } cases[] = {
        // AP: the bounds belong to their ranges; the plain rule's digit is refused inside them.
        { "AP", "030000009", true },
        { "AP", "030000012", true },
        { "AP", "030000017", false },
        { "AP", "030170007", true },
        { "AP", "030170001", false },
        { "AP", "030170011", true },
        { "AP", "030170010", false },
        { "AP", "030190225", true },
        { "AP", "030190223", false },
        { "AP", "030190231", true },
        { "AP", "030170071", true }, // remainder 0 in the upper range gives 1
        { "AP", "030000020", true }, // remainder 0 in the lower range gives 0
        // GO: remainder 1 gives 1 only inside 10103105..10119997.
        { "GO", "101031051", true },
        { "GO", "101031050", false },
        { "GO", "101199971", true },
        { "GO", "101030860", true },
        { "GO", "101030861", false },
        { "GO", "101200030", true },
        { "GO", "101200031", false },
        { "GO", "110944020", true },
        { "GO", "110944021", true },
        { "GO", "110944022", false },
        { "GO", "110944029", false },
        // AM: a sum below 11 asks for 11 - sum; eight zeros can never be valid.
        { "AM", "000000019", true },
        { "AM", "000000000", false },
        { "AM", "000000001", false },
        { "AM", "000000009", false },
        // RO: t = 11 asks for 1, t = 10 for 0; positions 1-3 of nine do not count.
        { "RO", "101625001", true },
        { "RO", "101625000", false },
        { "RO", "101625060", true },
        { "RO", "101625061", false },
        { "RO", "999625213", true },
        // TO: positions 3 and 4 do not count.
        { "TO", "29990227836", true },
        // SC: remainders 0 and 1 give 0.
        { "SC", "251040860", true },
        { "SC", "251040950", true },
        { "SC", "251040951", false },
        // MG: the first digit goes to the next multiple of ten (total 31 -> 9, 30 -> 0).
        { "MG", "0623079050397", true },
        { "MG", "0623079050702", true },
        { "MG", "0623079050307", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.inscricao);
        EXPECT_EQ(
            check(c.inscricao, c.uf), c.valid ? QString::fromLatin1(c.inscricao) : QStringLiteral("ERR"));
    }
}

TEST(MascaraInscricao, FillsCutsAndFallsBackToFourCharacters)
{
    EXPECT_EQ(mascaraInscricao("", "SP"), "");
    EXPECT_EQ(mascaraInscricao("12", "AC"), "00.000.000/000-12");
    EXPECT_EQ(mascaraInscricao("12345678901", "CE"), "12345678-9"); // first n characters
    EXPECT_EQ(mascaraInscricao("1234567", "BA"), "1234"); // neither length: no zeros, no mask
    EXPECT_EQ(mascaraInscricao("12", "RN"), "12");
    EXPECT_EQ(mascaraInscricao("1234567890", "RO"), "1234");
    EXPECT_EQ(mascaraInscricao(" 1234567", "RJ"), "1.234.56-7"); // blanks at the ends are trimmed
}

TEST(DigitosInscricaoConferem, NeedsTheStatesLengthAndDigitsOnly)
{
    EXPECT_TRUE(digitosInscricaoConferem("99999993", "RJ"));
    EXPECT_FALSE(digitosInscricaoConferem("9999993", "RJ"));
    EXPECT_FALSE(digitosInscricaoConferem("999999", "AC"));
    EXPECT_FALSE(digitosInscricaoConferem("9999999x", "RJ"));
    EXPECT_FALSE(digitosInscricaoConferem("99999993", "rj"));
    EXPECT_TRUE(digitosInscricaoConferem("00000000625213", "RO"));
    EXPECT_TRUE(digitosInscricaoConferem("101625213", "RO"));
    EXPECT_FALSE(digitosInscricaoConferem("0101625213", "RO"));
}
