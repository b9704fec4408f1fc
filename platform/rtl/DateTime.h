#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace rtl {

// Dates and times in the Brazilian forms, produced explicitly and never from the
// process locale: the short date is "dd/mm/yyyy", the time "hh:mm:ss".

QString DateToStr(const QDate &date); // "21/12/2026"
QString TimeToStr(const QTime &time); // "09:05:07"
QString DateTimeToStr(const QDateTime &dt); // "21/12/2026 09:05:07"

// Delphi's FormatDateTime for the specifiers the programs use: d dd m mm yy yyyy
// h hh n nn s ss z zzz, "/" and ":" as themselves, text in double or single quotes
// copied. "mm" right after "h"/"hh" means minutes, as in Delphi.
QString FormatDateTime(const QString &format, const QDateTime &dt);

// "dd/mm/yyyy" (also "d/m/yy": a two-digit year is 2000+yy) to a date; bad text raises
// EConvertError; TryStrToDate returns false instead.
QDate StrToDate(const QString &s);
bool TryStrToDate(const QString &s, QDate &date);

// The time of the whole suite. Tests set it; everything reads it through Now().
class Clock final
{
public:
    static QDateTime now();
    // Freeze the clock at dt (it then stands still until advanced or reset).
    static void setFixed(const QDateTime &dt);
    // Moves a frozen clock on; a running clock is first frozen at the present moment.
    static void advance(qint64 milliseconds);
    // Back to the system's clock.
    static void reset();
};

inline QDateTime Now()
{
    return Clock::now();
}
inline QDate Date()
{
    return Clock::now().date();
}
inline QTime Time()
{
    return Clock::now().time();
}

} // namespace rtl
