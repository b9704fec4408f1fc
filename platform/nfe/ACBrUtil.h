#pragma once

#include <QDateTime>
#include <QString>

// The date helpers of the component pack that the roads call by name.

namespace pcnAuxiliar {
// "ddmmyyyyhhnnss": characters 1-2 the day, 3-4 the month, 5-8 the year;
// throws EACBrNFeException for an invalid date (a document without a readable dhEmi).
QString DateTimeToDataHora(const QDateTime &dt);
} // namespace pcnAuxiliar

namespace ACBrUtil {
// "dd/mm/yyyy hh:nn:ss" (the time may be left out) to a local date and time;
// throws EACBrNFeException on text of another form.
QDateTime StringToDateTime(const QString &text);
// "dd/mm/yyyy".
QString FormatDateBr(const QDate &date);
} // namespace ACBrUtil
