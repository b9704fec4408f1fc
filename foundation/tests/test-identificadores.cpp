/*
 * Pins down the text helpers that clean, fill, mask and check numbers typed by people: digit
 * filters, amounts, fixed widths, CNPJ and CPF numbers and the NF-e key digit. Nearly every test
 * feeds literal inputs to one function and compares the exact result, so the tables also record
 * what happens to empty, short, long and non-digit text. One test instead compares two conversion
 * paths with each other, so that the byte version cannot drift from the text version. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <QString>

#include "foundation/FuncIdentificadores.h"
#include "platform/rtl/Strings.h"

using namespace TFuncGerais;

namespace {

struct TextCase
{
    const char16_t *input;
    const char16_t *expected;
};

} // namespace

// Separators vanish too, so an amount loses its scale: "R$ 1.234,56" becomes "123456", not 1234.
TEST(SoNumerosT, KeepsOnlyAsciiDigitsOrGivesZero)
{
    const TextCase cases[] = {
        { u"", u"0" }, { u"    ", u"0" }, { u"abc", u"0" }, { u"1 2-3", u"123" },
        { u"\t R$ 1.234,56\r\n", u"123456" }, { u"+55 (11) 9", u"55119" },
        { u"\u0661\u0662", u"0" }, // digits of another script are not digits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        EXPECT_EQ(So_NumerosT(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected));
    }
}

// Only the last point becomes a comma and the earlier ones are dropped, so "1.234.567" gives
// "1234,567". Commas are kept as they are and a minus sign is lost.
TEST(SoNumerosv, GerenciadorReadsTheRightMostSeparatorAsDecimal)
{
    const TextCase cases[] = {
        { u"1.234,56", u"1234,56" }, { u"12.5", u"12,5" }, { u"1.234.567", u"1234,567" },
        { u"R$ 10,00", u"10,00" }, { u"-3,50", u"3,50" }, { u"1,2,3", u"1,2,3" }, { u"abc", u"0" },
        { u"   ", u"0" }, { u"", u"0" },
        { u"1,234.56", u"1,234,56" }, // a comma left of the point stays, the point is the separator too
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        EXPECT_EQ(
            So_Numerosv(QString::fromUtf16(c.input), Programa::Gerenciador), QString::fromUtf16(c.expected));
    }
}

// No point is dropped here, so a thousands point yields a second comma: "1.234,56" gives
// "1,234,56", where the other program's form gives "1234,56".
TEST(SoNumerosv, PervistaTurnsEveryPointIntoAComma)
{
    const TextCase cases[] = {
        { u"1.234,56", u"1,234,56" },
        { u"12.5", u"12,5" },
        { u"1.234.567", u"1,234,567" },
        { u"R$ 10,00", u"10,00" },
        { u"-3,50", u"3,50" },
        { u"abc", u"0" },
        { u"   ", u"0" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.input).toStdString());
        EXPECT_EQ(
            So_Numerosv(QString::fromUtf16(c.input), Programa::Pervista), QString::fromUtf16(c.expected));
    }
}

// A day-file field converted straight from its Windows-1252 bytes gives what
// StrToCurr of So_Numerosv of the decoded text gives, in both programs' forms.
TEST(SoNumerosv, ValorReduzidoOfBytesAgreesWithTheText)
{
    // The literal with \xA0 is split because a hex escape takes every hex digit after it and would
    // swallow the 7.
    const QByteArray fields[] = { "  1.234,56", "12.5", "1.234.567", "R$ 10,00", "-3,50", "1,2,3", "abc",
        "   ", "", "1,234.56", ",", "0000012,50",
        "\xA0"
        "7,5\xA0",
        "\x80 3.1", "9,99999" };
    for (const Programa programa : { Programa::Gerenciador, Programa::Pervista }) {
        for (const QByteArray &field : fields) {
            SCOPED_TRACE(field.toStdString());
            const QString text = QString::fromLatin1(field);
            rtl::Currency expected;
            const bool converts = rtl::TryStrToCurr(So_Numerosv(text, programa), expected);
            // The marker -99 shows whether the output was touched: a failed conversion must return
            // false and leave the caller's value alone.
            rtl::Currency valor = rtl::Currency::fromInt(-99);
            EXPECT_EQ(ValorReduzido(field, programa, valor), converts);
            EXPECT_EQ(valor, converts ? expected : rtl::Currency::fromInt(-99));
        }
    }
}

// The template limits how many zeros can be added, not the final length: "7" at width 60 lacks 59
// zeros, gets 53 and ends up 54 characters long. Widths at or below the text's length, even
// negative ones, return it unchanged.
TEST(ZeroEsquerda, FillsFromA53ZeroTemplateAndNeverCuts)
{
    EXPECT_EQ(ZeroEsquerda("12", 5), "00012");
    EXPECT_EQ(ZeroEsquerda("12", 2), "12");
    EXPECT_EQ(ZeroEsquerda("123456", 3), "123456");
    EXPECT_EQ(ZeroEsquerda("12", 0), "12");
    EXPECT_EQ(ZeroEsquerda("12", -7), "12");
    EXPECT_EQ(ZeroEsquerda("a-1", 5), "00a-1");
    EXPECT_EQ(ZeroEsquerda("", 60), QString(53, u'0'));
    EXPECT_EQ(ZeroEsquerda("7", 60), QString(53, u'0') + "7");
}

// Unlike ZeroEsquerda this one also cuts, keeping the first characters, and a width of zero or
// less gives an empty text.
TEST(CompletaBrancosDireita, GivesExactlyTheWidth)
{
    EXPECT_EQ(CompletaBrancosDireita("abc", 5), "abc  ");
    EXPECT_EQ(CompletaBrancosDireita("abcdef", 3), "abc");
    EXPECT_EQ(CompletaBrancosDireita("abc", 3), "abc");
    EXPECT_EQ(CompletaBrancosDireita("", 2), "  ");
    EXPECT_EQ(CompletaBrancosDireita("abc", 0), "");
    EXPECT_EQ(CompletaBrancosDireita("abc", -4), "");
    // Width counts characters, not UTF-8 bytes: "Não" is three characters in four bytes and still
    // gets two blanks.
    EXPECT_EQ(CompletaBrancosDireita(QStringLiteral("Não"), 5), QStringLiteral("Não  "));
}

// Excess is dropped on the left: ten characters at width 8 lose the leading "01".
TEST(AcertaInscricao, KeepsTheLastCharactersWithoutFilling)
{
    EXPECT_EQ(AcertaInscricao("0123456789", 8), "23456789");
    EXPECT_EQ(AcertaInscricao("12345678", 8), "12345678");
    EXPECT_EQ(AcertaInscricao("123", 8), "123");
    EXPECT_EQ(AcertaInscricao("123", 0), "");
    EXPECT_EQ(AcertaInscricao("", 5), "");
}

// Short text is filled with zeros on the left, but long text keeps its first fourteen characters,
// whereas isCNPJ keeps the last fourteen. Nothing checks for digits, so "ab" is masked as well.
TEST(MascaraCNPJ, FillsToFourteenAndPlacesTheSeparators)
{
    EXPECT_EQ(mascaraCNPJ("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(mascaraCNPJ("222333000181"), "00.222.333/0001-81");
    EXPECT_EQ(mascaraCNPJ("112223330001819"), "11.222.333/0001-81");
    EXPECT_EQ(mascaraCNPJ(""), "00.000.000/0000-00");
    EXPECT_EQ(mascaraCNPJ("ab"), "00.000.000/0000-ab");
}

// Nothing is filled: the text is cut into groups of 3, 3, 3 and 2, and the separators are written
// even around empty groups, so "12345" gives "123", "45" and two empty groups.
TEST(MascaraCPF, PlacesTheSeparatorsAsFarAsTheTextReaches)
{
    EXPECT_EQ(mascaraCPF("52998224725"), "529.982.247-25");
    EXPECT_EQ(mascaraCPF("529982247250"), "529.982.247-25");
    EXPECT_EQ(mascaraCPF("123"), "123..-");
    EXPECT_EQ(mascaraCPF("12345"), "123.45.-");
    EXPECT_EQ(mascaraCPF(""), "..-");
}

// For 11222333000181 the first weighted sum is 102, remainder 3, digit 11 - 3 = 8; the second is
// 120, remainder 10, digit 1.
TEST(IsCNPJ, ChecksBothDigitsOnTheLastFourteenCharacters)
{
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        { "11222333000181", true },
        { "00000000000191", true }, // leading zeros are part of the number
        { "011222333000181", true }, // only the last 14 count
        { "911222333000181", true },
        { "11222333000182", false }, // second digit wrong
        { "11222333000171", false }, // first digit wrong
        { "00000000000000", false }, // its digits compute right, but equal digits are refused
        { "77777777777777", false },
        { "11.222.333/0001-81", false }, // separators are not removed
        { "1122A333000181", false }, // a letter fails inside and answers False
        { "1122233300018X", false },
        { "1122233300018", false }, // thirteen characters
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isCNPJ(c.text), c.valid);
    }
}

// For 529982247 the weighted sum is 295, remainder 9, digit 2; with that digit included it is 347,
// remainder 6, digit 5. Unlike isCNPJ, the mask is removed first, up to three points.
TEST(IsCPF, ChecksBothDigitsAfterRemovingTheMask)
{
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        { "52998224725", true },
        { "529.982.247-25", true },
        { "0052998224725", true }, // only the last 11 count
        { "00000000191", true },
        { "529982247/25", true }, // the first slash is removed too
        { "52998224726", false }, // second digit wrong
        { "52998224715", false }, // first digit wrong
        { "11111111111", false },
        { "00000000000", false },
        { "5299822472", false }, // ten digits
        { "529.982.247-2a", false },
        { "52.9.982.24.7-25", false }, // a fourth point stays and is no digit
        { "", false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isCPF(c.text), c.valid);
    }
}

// Weights 2 to 9 repeat from the right. The stem adds 347 and code 01000000 adds 8: 355 leaves
// remainder 3, digit 8. Code 01000004 makes 363, remainder 0, and 01000013 makes 364, remainder 1;
// both give 0 because 11 and 10 are not single digits.
TEST(DvNFe, ComputesTheAccessKeyCheckDigit)
{
    // NFC-e keys: state 35, 2612, CNPJ 11222333000181, model 65, series 001,
    // number 123, emission type 1, then the numeric code.
    const QString stem = "35261211222333000181650010000001231";
    const struct
    {
        const char *code;
        const char *digit;
    } cases[] = {
        { "01000000", "8" }, { "01000001", "6" }, { "01000002", "4" }, { "01000004", "0" }, // remainder 0
        { "01000013", "0" }, // remainder 1
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString key43 = stem + c.code;
        EXPECT_EQ(Dv_NFe(key43), c.digit);
        // A whole 44-character key (or more) may be passed: the rest is ignored.
        EXPECT_EQ(Dv_NFe(key43 + "7-001-OK.Xml"), c.digit);
    }
}

TEST(DvNFe, RaisesTheConversionErrorOnShortOrNonDigitKeys)
{
    const QString key43 = "35261211222333000181650010000001231"
                          "01000000";
    EXPECT_THROW(Dv_NFe(key43.left(42)), rtl::EConvertError);
    EXPECT_THROW(Dv_NFe(""), rtl::EConvertError);
    QString withLetter = key43;
    // One position inside the key and, below, the last one that counts, index 42, so a loop ending
    // one character early would be noticed.
    withLetter[20] = u'x';
    EXPECT_THROW(Dv_NFe(withLetter), rtl::EConvertError);
    // Starts again from the good key, so that the blank is its only fault.
    withLetter = key43;
    withLetter[42] = u' ';
    EXPECT_THROW(Dv_NFe(withLetter), rtl::EConvertError);
}
