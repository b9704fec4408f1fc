/*
 * Checks reading, arithmetic, conversion and printing of Currency amounts, comparing exact texts
 * or raw values, which count ten-thousandths. Several tests run a table of inputs through one
 * function and use SCOPED_TRACE to name the failing row. Rounding depends on the route: text goes
 * to the nearest unit with ties to even, while products, quotients and masks send a half away from
 * zero. Failed readings must also leave their target as it was.
 */
#include <gtest/gtest.h>

#include <QString>

#include <limits>
#include <stdexcept>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Strings.h"

using namespace rtl;
using namespace Qt::StringLiterals;

namespace {

Currency raw(qint64 r)
{
    return Currency::fromRaw(r);
}

TEST(Currency, StrToCurrReadsTheDecimalComma)
{
    struct Case
    {
        QString text;
        qint64 raw;
    };
    // 0,00005 lies halfway between 0 and 1 unit and goes to the even 0; 0,00015 lies between 1 and
    // 2 and goes to 2; 0,000051 is past the half and goes up.
    const Case cases[] = {
        { u"1.234,56"_s, 12345600 },
        { u"-5,5"_s, -55000 },
        { u"12"_s, 120000 },
        { u" 7,25 "_s, 72500 },
        { u"+0,0001"_s, 1 },
        { u"1.234.567"_s, 12345670000 },
        { u"12,"_s, 120000 },
        { u",5"_s, 5000 },
        // Beyond four decimals: to the nearest unit, ties to even.
        { u"0,00005"_s, 0 },
        { u"0,00015"_s, 2 },
        { u"0,000051"_s, 1 },
        { u"-0,00016"_s, -2 },
        { u"922337203685477,5807"_s, std::numeric_limits<qint64>::max() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(StrToCurr(c.text).raw(), c.raw);
    }
}

// A view reads only its own characters, as a field cut from a longer line; the
// one-byte form reads every text as the text form does, its one-pass reading of
// plain amounts included.
TEST(Currency, ViewsAndOneByteTextReadAsText)
{
    const QString line = u"9912,5000,7"_s;
    // The view covers "12,5000"; reading on to the next comma and the 7 would make the text
    // invalid, as the wider view below shows.
    EXPECT_EQ(StrToCurr(QStringView(line).mid(2, 7)).raw(), 125000);
    Currency v;
    EXPECT_FALSE(TryStrToCurr(QStringView(line).mid(2, 9), v)); // "12,5000,7"

    // The byte E9 stands in a literal of its own because a hex escape takes in the hex digits that
    // follow, and would swallow the 1.
    const char *const texts[] = { "1.234,56", "-5,5", "12", " 7,25 ", "+0,0001", "12,", ",5", "0,00015",
        "  0012,3400  ", "12,34567", "99999999999999,9999", "999999999999999", "abc", "", "  ", ",", "1,2,3",
        "1 000", "12a",
        "\xE9"
        "1",
        "922337203685477,5808" };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        // No text in the list reads as -7, so a target still at -7 shows that nothing was written
        // to it.
        Currency porTexto = Currency::fromInt(-7);
        Currency porBytes = Currency::fromInt(-7);
        EXPECT_EQ(TryStrToCurr(QLatin1StringView(text), porBytes),
            TryStrToCurr(QString::fromLatin1(text), porTexto));
        EXPECT_EQ(porBytes, porTexto);
        Currency simples = Currency::fromInt(-7);
        const bool lido = TryStrToCurrSimples(QLatin1StringView(text), simples);
        // The one-pass form may refuse a text the full reading accepts, but must then leave its
        // target alone; when it accepts, the amounts must agree.
        EXPECT_EQ(simples, lido ? porTexto : Currency::fromInt(-7));
    }
    EXPECT_TRUE(TryStrToCurrSimples(QLatin1StringView("  0012,3400  "), v));
    EXPECT_FALSE(TryStrToCurrSimples(QLatin1StringView("-1"), v)); // a sign: the full reading
}

TEST(Currency, StrToCurrRaisesOnBadText)
{
    // 922337203685477,5808 is one unit above the maximum.
    const QString bad[] = { u"abc"_s, u""_s, u"  "_s, u"-"_s, u","_s, u"1,2,3"_s, u"1e3"_s, u"12a"_s,
        u"1 000"_s, u"922337203685477,5808"_s, u"99999999999999999999"_s };
    for (const QString &b : bad) {
        SCOPED_TRACE(b.toStdString());
        EXPECT_THROW(StrToCurr(b), EConvertError);
        Currency v = Currency::fromInt(9);
        EXPECT_FALSE(TryStrToCurr(b, v));
        EXPECT_EQ(v, Currency::fromInt(9));
        EXPECT_EQ(StrToCurrDef(b, Currency::fromInt(-1)), Currency::fromInt(-1));
    }
}

// The raw product carries the scale twice: 15000 x 22500 = 337500000, divided by 10000 gives
// 33750. The last raw product is 10^20, beyond a qint64, though its result of 10^16 fits.
TEST(Currency, ProductsAndQuotientsRoundHalfAwayFromZero)
{
    EXPECT_EQ((raw(15000) * raw(22500)).raw(), 33750); // 1,5 x 2,25
    EXPECT_EQ((raw(1) * raw(5000)).raw(), 1); // 0,00005 rounds up
    EXPECT_EQ((raw(-1) * raw(5000)).raw(), -1); // and away from zero when negative
    EXPECT_EQ((raw(1) * raw(4999)).raw(), 0);
    EXPECT_EQ((Currency::fromInt(10) / Currency::fromInt(3)).raw(), 33333);
    EXPECT_EQ((Currency::fromInt(2) / Currency::fromInt(3)).raw(), 6667);
    EXPECT_EQ((Currency::fromInt(-2) / Currency::fromInt(3)).raw(), -6667);
    EXPECT_EQ((Currency::fromInt(2) / Currency::fromInt(-3)).raw(), -6667);
    EXPECT_THROW(Currency::fromInt(1) / Currency(), std::domain_error);
    // Products of large amounts do not overflow on the way.
    EXPECT_EQ((Currency::fromInt(1000000000) * Currency::fromInt(1000)).raw(), 1000000000LL * 1000 * 10000);
}

TEST(Currency, ConversionsToAndFromWholeAndDouble)
{
    EXPECT_EQ(Currency::fromDouble(2.71828).raw(), 27183);
    EXPECT_EQ(Currency::fromDouble(-2.71828).raw(), -27183);
    // The same 0,00005 read from text gives 0, since there ties go to even.
    EXPECT_EQ(Currency::fromDouble(0.00005).raw(), 1);
    EXPECT_EQ(raw(-55000).trunc(), -5);
    EXPECT_EQ(raw(59999).trunc(), 5);
    EXPECT_DOUBLE_EQ(raw(-55000).toDouble(), -5.5);
}

TEST(Currency, CurrToStr)
{
    struct Case
    {
        qint64 raw;
        QString text;
    };
    // The minimum has no positive counterpart in a qint64, so its digits cannot come from simply
    // negating the raw value.
    const Case cases[] = {
        { 50000, u"5"_s },
        { 55000, u"5,5"_s },
        { -2500, u"-0,25"_s },
        { 0, u"0"_s },
        { 1, u"0,0001"_s },
        { 12345670001, u"1234567,0001"_s },
        { std::numeric_limits<qint64>::min(), u"-922337203685477,5808"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(CurrToStr(raw(c.raw)), c.text) << c.raw;
}

TEST(Currency, FormatFloatMasks)
{
    const QString money = u"###,###,###,##0.00"_s;
    const QString count = u"###,###,###0"_s;
    const QString quantity = u"##,###,###,##0.000"_s;
    struct Case
    {
        QString mask;
        qint64 raw;
        QString text;
    };
    // In a mask ',' asks for groups and '.' marks the decimals; the text comes out with the two
    // exchanged. 9999950 is 999,9950, which rounds to 1000,00 and so gains a group. With "#.##" a
    // zero whole part is left out, giving ",5".
    const Case cases[] = {
        { money, 0, u"0,00"_s }, { money, -50000, u"-5,00"_s }, { money, 12345678910, u"1.234.567,89"_s },
        { money, 50, u"0,01"_s }, // ,005 rounds up
        { money, -50, u"-0,01"_s }, // and away from zero
        { money, 49, u"0,00"_s }, { money, -49, u"0,00"_s }, // a negative that rounds to zero has no sign
        { money, 9999950, u"1.000,00"_s }, // the carry reaches the groups
        { money, 1000000, u"100,00"_s }, { money, 10000000, u"1.000,00"_s },
        { money, std::numeric_limits<qint64>::max(), u"922.337.203.685.477,58"_s },
        { money, std::numeric_limits<qint64>::min(), u"-922.337.203.685.477,58"_s }, { count, 0, u"0"_s },
        { count, 12345670000, u"1.234.567"_s }, { count, -12340000, u"-1.234"_s },
        { count, 9990000, u"999"_s }, { count, 25000, u"3"_s }, { quantity, 15000, u"1,500"_s },
        { quantity, 12345678, u"1.234,568"_s }, { quantity, -5, u"-0,001"_s }, { quantity, 0, u"0,000"_s },
        // Other masks of the programs: literals kept, optional decimals dropped.
        { u"###,##0.00%"_s, 180000, u"18,00%"_s }, { u"##,###,###,###0 "_s, 12340000, u"1.234 "_s },
        { u"###,###,###,##0.00 "_s, -50000, u"-5,00 "_s }, { u"#,###,##0.00########"_s, 15000, u"1,50"_s },
        { u"#,###,##0.00########"_s, 12345, u"1,2345"_s }, { u"0000"_s, 420000, u"0042"_s },
        { u"#.##"_s, 5000, u",5"_s },
        { u"0.00"_s, 12345670000, u"1234567,00"_s }, // no ',' in the mask: no groups
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask.toStdString() << " " << c.raw);
        EXPECT_EQ(FormatFloat(c.mask, raw(c.raw)), c.text);
    }
}

TEST(Currency, FormatFloatOfWholeNumbers)
{
    // A qint64 counts whole units here, not ten-thousandths. The extreme values check that it is
    // not scaled to a raw amount on the way, which would overflow.
    EXPECT_EQ(FormatFloat(u"###,###,###0"_s, qint64(1234567)), u"1.234.567"_s);
    EXPECT_EQ(
        FormatFloat(u"###,###,###0"_s, std::numeric_limits<qint64>::max()), u"9.223.372.036.854.775.807"_s);
    EXPECT_EQ(
        FormatFloat(u"###,###,###0"_s, std::numeric_limits<qint64>::min()), u"-9.223.372.036.854.775.808"_s);
    EXPECT_EQ(FormatFloat(u"###,###,###,##0.00"_s, qint64(-5)), u"-5,00"_s);
}

} // namespace
