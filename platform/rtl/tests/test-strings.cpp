/*
 * Tables of edge cases for string helpers that follow Delphi conventions: positions start at 1,
 * out-of-range arguments are clamped, and decimals use a comma. Number parsing comes in three
 * forms that must agree on what is valid: StrToInt raises EConvertError, TryStrToInt returns false
 * and StrToIntDef gives a default.
 */
#include <gtest/gtest.h>

#include <QString>

#include <limits>

#include "platform/rtl/Strings.h"

using namespace rtl;
using namespace Qt::StringLiterals;

namespace {

// Keys, receipts, days and registrations are checked for the digits 0-9: a digit
// of another script passes QChar::isDigit and is then written as "?".
TEST(Strings, OnlyTheAsciiDigitsAreDigits)
{
    struct Case
    {
        QString text;
        bool digits;
    };
    const Case cases[] = {
        { u"0123456789"_s, true },
        { u"7"_s, true },
        { QString(), false },
        { u"12\u0663"_s, false }, // Arabic-Indic three
        { u"\u0969"_s, false }, // Devanagari three
        { u"1\uFF13"_s, false }, // fullwidth three
        { u"\u00B3"_s, false }, // superscript three
        { u"12 3"_s, false },
        { u"-12"_s, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(allAsciiDigits(c.text), c.digits) << c.text.toStdString();
    EXPECT_TRUE(QChar(u'\u0663').isDigit()) << "the case the helper exists for";
    EXPECT_FALSE(isAsciiDigit(QChar(u'\u0663')));
    int value = 0;
    // Parsing has to keep to the same ten digits; otherwise this text would be read as 13.
    EXPECT_FALSE(TryStrToInt(u"1\u0663"_s, value));
}

TEST(Strings, CopyClampsLikeDelphi)
{
    struct Case
    {
        qsizetype index;
        qsizetype count;
        const char *expected;
    };
    const QString s = QStringLiteral("ABCDEF");
    // For the six characters of s, index 6 is the last one and index 7 already gives nothing. With
    // the largest count, a plain index + count would overflow, so the count has to be cut to what
    // is left.
    const Case cases[] = {
        { 1, 3, "ABC" },
        { 4, 3, "DEF" },
        { 4, 100, "DEF" },
        { 6, 1, "F" },
        { 0, 2, "AB" },
        { -5, 2, "AB" }, // index below 1 counts as 1
        { 2, 0, "" },
        { 2, -1, "" }, // count below 1 gives nothing
        { 7, 1, "" },
        { 100, 5, "" }, // past the end
        { 1, std::numeric_limits<qsizetype>::max(), "ABCDEF" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "Copy(s, " << c.index << ", " << c.count << ")");
        EXPECT_EQ(Copy(s, c.index, c.count), QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(Copy(QString(), 1, 5), QString());
}

TEST(Strings, PosIsOneBasedAndZeroWhenAbsent)
{
    struct Case
    {
        const char *sub;
        const char *s;
        qsizetype expected;
    };
    // An empty search text gives 0, unlike QString::indexOf, which finds it at the start.
    const Case cases[] = {
        { "A", "ABCA", 1 },
        { "CA", "ABCA", 3 },
        { "a", "ABCA", 0 }, // case matters
        { "X", "ABC", 0 },
        { "", "ABC", 0 },
        { "ABCD", "ABC", 0 },
        { "A", "", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "Pos(" << c.sub << ", " << c.s << ")");
        EXPECT_EQ(Pos(QString::fromLatin1(c.sub), QString::fromLatin1(c.s)), c.expected);
    }
}

TEST(Strings, TrimRemovesBlanksAndControls)
{
    // Blanks and control characters are mixed at both ends, and one blank stands between a and b,
    // which must survive.
    const QString s = QStringLiteral(" \t\r\n\x01 a b \x1F\n ");
    EXPECT_EQ(Trim(s), QStringLiteral("a b"));
    EXPECT_EQ(TrimLeft(s), QStringLiteral("a b \x1F\n "));
    EXPECT_EQ(TrimRight(s), QStringLiteral(" \t\r\n\x01 a b"));
    EXPECT_EQ(Trim(QStringLiteral("  \t ")), QString());
    // A non-breaking space is above ' ' and stays.
    EXPECT_EQ(Trim(u"\u00A0x "_s), u"\u00A0x"_s);
}

TEST(Strings, StrToIntAcceptsWholeNumbersAndRaisesOnTheRest)
{
    struct Good
    {
        const char *text;
        int value;
    };
    // Outer blanks, a plus sign and leading zeros are accepted; "007" is decimal 7, not octal. The
    // last two rows are the limits of a 32-bit int, the lower one built by subtraction because
    // 2147483648 by itself does not fit an int.
    const Good good[] = {
        { "0", 0 },
        { "42", 42 },
        { " 42 ", 42 },
        { "-7", -7 },
        { "+7", 7 },
        { "007", 7 },
        { "2147483647", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
    };
    for (const Good &g : good) {
        SCOPED_TRACE(g.text);
        EXPECT_EQ(StrToInt(QString::fromLatin1(g.text)), g.value);
    }

    // Blanks inside, a sign alone, either decimal mark, hex and values one past each limit are all
    // refused; none is cut or wrapped to fit.
    const char *bad[] = { "", "  ", "-", "+", "12a", "1 2", "1,5", "1.5", "0x10", "2147483648", "-2147483649",
        "99999999999999999999" };
    for (const char *b : bad) {
        SCOPED_TRACE(b);
        const QString text = QString::fromLatin1(b);
        EXPECT_THROW(StrToInt(text), EConvertError);
        // A value that no case produces, so any write to v by a failed conversion is noticed.
        int v = 99;
        EXPECT_FALSE(TryStrToInt(text, v));
        EXPECT_EQ(v, 99);
        EXPECT_EQ(StrToIntDef(text, -1), -1);
    }
}

TEST(Strings, StrToIntErrorNamesTheText)
{
    try {
        StrToInt(QStringLiteral("abc"));
        FAIL() << "no error raised";
    } catch (const EConvertError &e) {
        // Compared letter for letter: the message quotes the text that was given.
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(Strings, SixtyFourBitConversions)
{
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64(QStringLiteral(" 3000000000 ")), 3000000000LL);
    EXPECT_THROW(StrToInt64(QStringLiteral("9223372036854775808")), EConvertError);
    // Does not fit 32 bits, so IntToStr must take the wider type or the value would be cut.
    EXPECT_EQ(IntToStr(-3000000000LL), QStringLiteral("-3000000000"));
}

TEST(Strings, FloatToStrWritesTheGeneralFormWithTheDecimalComma)
{
    struct Case
    {
        double value;
        const char *expected;
    };
    // Plain notation holds from 0,00001 up to 15 digits before the comma. One step further on
    // either side, 0.000001 and 1e15, switches to an exponent, written without a plus sign or
    // padding zeros. Trailing zeros are dropped, so 100.0 gives "100".
    const Case cases[] = {
        { 0.0, "0" },
        { 12.5, "12,5" },
        { 10.5, "10,5" },
        { -0.25, "-0,25" },
        { 100.0, "100" },
        { 0.1 + 0.2, "0,3" }, // 15 significant digits hide the binary noise
        { 3.4900000000, "3,49" },
        { 1.2345678901, "1,2345678901" }, // a unit price with ten decimals
        { 0.00001, "0,00001" },
        { 0.000001, "1E-6" },
        { 0.00000015, "1,5E-7" },
        { 123456789012345.0, "123456789012345" },
        { 1e15, "1E15" },
        { 1.5e20, "1,5E20" },
        { 99999999999.99, "99999999999,99" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.expected));
    }
}

TEST(Strings, IntToStrZeroFillsToTheWidth)
{
    EXPECT_EQ(IntToStrZero(1, 3), u"001"_s);
    EXPECT_EQ(IntToStrZero(123, 3), u"123"_s);
    EXPECT_EQ(IntToStrZero(1234, 3), u"1234"_s); // never cut
    EXPECT_EQ(IntToStrZero(1001000, 8), u"01001000"_s);
    EXPECT_EQ(IntToStrZero(0, 2), u"00"_s);
    // The sign takes one place of the width: three places hold "-05", not "-005".
    EXPECT_EQ(IntToStrZero(-5, 3), u"-05"_s);
}

} // namespace
