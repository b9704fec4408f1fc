/*
 * Exercises the date and time text conversions and the settable clock. The conversion tests walk
 * tables of input and expected text, mostly around one fixed moment. The clock test swaps the time
 * source that Now(), Date() and Time() share, so it has to end with Clock::reset(), or later
 * callers would still see the frozen time.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

using namespace rtl;
using namespace Qt::StringLiterals;

namespace {

// Day 5, month 1, hour 9, minute 7 and second 3 all differ, so a mixed-up specifier shows in the
// text, and each needs a zero when padded.
const QDateTime kMoment(QDate(2024, 1, 5), QTime(9, 7, 3, 45));

TEST(DateTime, BrazilianShortForms)
{
    EXPECT_EQ(DateToStr(QDate(2026, 12, 21)), u"21/12/2026"_s);
    EXPECT_EQ(DateToStr(QDate(2024, 1, 5)), u"05/01/2024"_s);
    EXPECT_EQ(TimeToStr(QTime(9, 5, 7)), u"09:05:07"_s);
    EXPECT_EQ(DateTimeToStr(kMoment), u"05/01/2024 09:07:03"_s);
    // A null date gives empty text, not zeros or an error.
    EXPECT_EQ(DateToStr(QDate()), QString());
}

TEST(DateTime, FormatDateTimeSpecifiers)
{
    struct Case
    {
        QString format;
        QString text;
    };
    // In "mm/yyyy hh:mm" the first mm is the month (01) and the second the minute (07). Quoted
    // text is copied as it stands, so the d of "de" is not taken for a day.
    const Case cases[] = {
        { u"dd/mm/yyyy"_s, u"05/01/2024"_s },
        { u"d/m/yy"_s, u"5/1/24"_s },
        { u"yymmdd"_s, u"240105"_s },
        { u"hh:mm:ss"_s, u"09:07:03"_s }, // mm after hh is minutes
        { u"h:m:s"_s, u"9:7:3"_s },
        { u"dd/mm/yyyy hh:nn:ss.zzz"_s, u"05/01/2024 09:07:03.045"_s },
        { u"mm/yyyy hh:mm"_s, u"01/2024 09:07"_s },
        { u"DD/MM/YYYY"_s, u"05/01/2024"_s },
        { u"'Data:' dd \"de\" mm"_s, u"Data: 05 de 01"_s },
        { u"yyyymmdd_hhnnss"_s, u"20240105_090703"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        EXPECT_EQ(FormatDateTime(c.format, kMoment), c.text);
    }
}

TEST(DateTime, StrToDate)
{
    struct Good
    {
        QString text;
        QDate date;
    };
    // A two-digit year counts from 2000: 24 gives 2024 and 99 gives 2099, not 1999.
    const Good good[] = {
        { u"05/01/2024"_s, QDate(2024, 1, 5) },
        { u"5/1/24"_s, QDate(2024, 1, 5) },
        { u"29/02/2024"_s, QDate(2024, 2, 29) },
        { u" 31/12/2026 "_s, QDate(2026, 12, 31) },
        { u"01/01/99"_s, QDate(2099, 1, 1) },
    };
    for (const Good &g : good) {
        SCOPED_TRACE(g.text.toStdString());
        EXPECT_EQ(StrToDate(g.text), g.date);
    }
    const QString bad[]
        = { u""_s, u"//"_s, u"31/02/2024"_s, u"29/02/2023"_s, u"05/13/2024"_s, u"00/01/2024"_s, u"5-1-2024"_s,
              u"05/01/202"_s, u"aa/bb/cccc"_s, u"05/01"_s, u"05/01/2024/1"_s, u"005/01/2024"_s };
    for (const QString &b : bad) {
        SCOPED_TRACE(b.toStdString());
        EXPECT_THROW(StrToDate(b), EConvertError);
        QDate d(2000, 1, 1);
        // A failed try leaves the caller's variable as it was.
        EXPECT_FALSE(TryStrToDate(b, d));
        EXPECT_EQ(d, QDate(2000, 1, 1));
    }
}

TEST(DateTime, ClockCanBeSetAdvancedAndReset)
{
    Clock::setFixed(kMoment);
    EXPECT_EQ(Now(), kMoment);
    EXPECT_EQ(Now(), kMoment); // it stands still
    // One hour less 3 seconds takes 09:07:03.045 to 10:07:00.045; the 14 hours that follow cross
    // midnight into the 6th.
    Clock::advance(60 * 60 * 1000 - 3000);
    EXPECT_EQ(Now(), QDateTime(QDate(2024, 1, 5), QTime(10, 7, 0, 45)));
    Clock::advance(14 * 60 * 60 * 1000);
    EXPECT_EQ(Date(), QDate(2024, 1, 6));
    EXPECT_EQ(Time(), QTime(0, 7, 0, 45));

    Clock::reset();
    // Read before Now(), so the difference cannot be negative unless the system clock is set back
    // between the two.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Now();
    EXPECT_LE(before.msecsTo(now), 1000);
    EXPECT_GE(before.msecsTo(now), 0);
}

} // namespace
