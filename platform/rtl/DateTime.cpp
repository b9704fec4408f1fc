/*
 * Turns dates and times into fixed Brazilian text and back, and keeps the one clock of the
 * process. The text functions work digit by digit through small helpers, so neither padding nor
 * order depends on a locale. The clock functions share a single state behind a mutex: freezing or
 * advancing stores an instant that now() then returns, until a reset makes it read the system
 * again.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Strings.h"

#include <mutex>

namespace rtl {
namespace {

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, u'0');
}

// The length of the run of `c` (either case) that starts at i.
qsizetype runLength(const QString &s, qsizetype i)
{
    // i must be a valid index; the result is then at least 1.
    const QChar c = s[i].toLower();
    qsizetype j = i;
    while (j < s.size() && s[j].toLower() == c)
        ++j;
    return j - i;
}

struct ClockState
{
    // Guards both fields below. It is not recursive, so code holding it must not call
    // Clock::now().
    std::mutex mutex;
    bool fixed = false;
    // Has a meaning only while fixed is true.
    QDateTime at;
};

ClockState &clockState()
{
    // Built at the first call, so the clock also works for code that runs during static
    // initialisation.
    static ClockState state;
    return state;
}

bool parseNumber(const QString &s, int &value)
{
    // Four digits at most keep v within 9999, so the sum below cannot overflow.
    if (s.size() > 4 || !allAsciiDigits(s))
        return false;
    int v = 0;
    for (const QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    value = v;
    return true;
}

} // namespace

QString DateToStr(const QDate &date)
{
    if (!date.isValid())
        return {};
    return twoDigits(date.day()) + u'/' + twoDigits(date.month()) + u'/'
        + QString::number(date.year()).rightJustified(4, u'0');
}

QString TimeToStr(const QTime &time)
{
    if (!time.isValid())
        return {};
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute()) + u':' + twoDigits(time.second());
}

QString DateTimeToStr(const QDateTime &dt)
{
    return DateToStr(dt.date()) + u' ' + TimeToStr(dt.time());
}

// Scans the mask once, each branch moving i past what it used. Day, month, hour, minute and second
// take at most two letters at a time, so a longer run is read again: on the 5th, "ddd" gives "05"
// and then "5".
QString FormatDateTime(const QString &format, const QDateTime &dt)
{
    const QDate date = dt.date();
    const QTime time = dt.time();
    QString out;
    // Separators and quoted text leave the flag set, while other specifiers clear it. At 09:05 on
    // 21 December "dd/mm hh:mm" thus gives "21/12 09:05".
    bool afterHour = false; // an "m" right after an hour means minutes
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype close = format.indexOf(c, i + 1);
            // Without a closing quote the rest of the mask is copied, and i ends past the size,
            // which stops the loop.
            const qsizetype stop = close < 0 ? format.size() : close;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const qsizetype run = runLength(format, i);
        if (lc == u'd') {
            const qsizetype n = qMin<qsizetype>(run, 2);
            out += n == 1 ? QString::number(date.day()) : twoDigits(date.day());
            i += n;
            afterHour = false;
        } else if (lc == u'm') {
            const qsizetype n = qMin<qsizetype>(run, 2);
            const int v = afterHour ? time.minute() : date.month();
            out += n == 1 ? QString::number(v) : twoDigits(v);
            i += n;
            afterHour = false;
        } else if (lc == u'y') {
            // The whole run is used up here: "yyy" and longer give four digits, "y" and "yy" two
            // (2026 -> "26").
            if (run >= 3)
                out += QString::number(date.year()).rightJustified(4, u'0');
            else
                out += twoDigits(date.year() % 100);
            i += run;
            afterHour = false;
        } else if (lc == u'h') {
            const qsizetype n = qMin<qsizetype>(run, 2);
            out += n == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
            i += n;
            afterHour = true;
        } else if (lc == u'n') {
            const qsizetype n = qMin<qsizetype>(run, 2);
            out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            i += n;
            afterHour = false;
        } else if (lc == u's') {
            const qsizetype n = qMin<qsizetype>(run, 2);
            out += n == 1 ? QString::number(time.second()) : twoDigits(time.second());
            i += n;
            afterHour = false;
        } else if (lc == u'z') {
            // 7 ms is "007" for "zzz" but "7" for "z"; "zz" counts as two single specifiers and
            // writes the number twice.
            const qsizetype n = run >= 3 ? 3 : 1;
            out += n == 1 ? QString::number(time.msec())
                          : QString::number(time.msec()).rightJustified(3, u'0');
            i += n;
            afterHour = false;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool TryStrToDate(const QString &s, QDate &date)
{
    const QStringList parts = Trim(s).split(u'/');
    if (parts.size() != 3)
        return false;
    int day = 0;
    int month = 0;
    int year = 0;
    // A three-digit year is refused because it fits neither the short nor the full form.
    if (parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() == 3)
        return false;
    if (!parseNumber(parts[0], day) || !parseNumber(parts[1], month) || !parseNumber(parts[2], year))
        return false;
    // The length of the text decides, not its value: "26" becomes 2026, "0026" stays the year 26.
    if (parts[2].size() <= 2)
        year += 2000;
    const QDate d(year, month, day);
    // Catches what the digit checks let through, such as 31/02/2026. date is assigned only after
    // this, so a failure leaves it untouched.
    if (!d.isValid())
        return false;
    date = d;
    return true;
}

QDate StrToDate(const QString &s)
{
    QDate d;
    if (!TryStrToDate(s, d))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s).toStdString());
    return d;
}

QDateTime Clock::now()
{
    ClockState &st = clockState();
    std::lock_guard lock(st.mutex);
    return st.fixed ? st.at : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &dt)
{
    ClockState &st = clockState();
    std::lock_guard lock(st.mutex);
    st.fixed = true;
    st.at = dt;
}

void Clock::advance(qint64 milliseconds)
{
    ClockState &st = clockState();
    std::lock_guard lock(st.mutex);
    // A running clock holds no instant to add to, so one is taken first. It comes straight from
    // the system, since now() would lock the mutex again.
    if (!st.fixed) {
        st.fixed = true;
        st.at = QDateTime::currentDateTime();
    }
    st.at = st.at.addMSecs(milliseconds);
}

void Clock::reset()
{
    ClockState &st = clockState();
    std::lock_guard lock(st.mutex);
    st.fixed = false;
    st.at = QDateTime();
}

} // namespace rtl
