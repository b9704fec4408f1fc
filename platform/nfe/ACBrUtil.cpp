/*
 * Converts between Qt dates and day-first text; the two date-and-time conversions throw
 * EACBrNFeException instead of passing on an invalid value.
 */
#include "platform/nfe/ACBrUtil.h"

#include <QRegularExpression>

#include "platform/nfe/NFeException.h"
#include "platform/rtl/DateTime.h"

namespace pcnAuxiliar {

QString DateTimeToDataHora(const QDateTime &dt)
{
    // The roads cut a day folder's name out of this text: no date, no text.
    if (!dt.isValid())
        throw EACBrNFeException(QStringLiteral("Data e hora inválidas"));
    // 1 August 2024 at 10:00:00 gives "01082024100000".
    return dt.toString(QStringLiteral("ddMMyyyyHHmmss"));
}

} // namespace pcnAuxiliar

namespace ACBrUtil {

QDateTime StringToDateTime(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    const QDate date
        = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    // A missing time means midnight, and missing seconds convert to 0: "5/8/2024 9:30" gives
    // 09:30:00.
    const QTime time = m.hasMatch() && !m.captured(4).isEmpty()
        ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
        : QTime(0, 0);
    // Catches both text that does not match and matching text with impossible values, such as
    // 31/02/2024 or 25:00.
    if (!date.isValid() || !time.isValid())
        throw EACBrNFeException(
            QStringLiteral("'") + text + QStringLiteral("' não é uma data e hora válida"));
    return QDateTime(date, time);
}

QString FormatDateBr(const QDate &date)
{
    return rtl::DateToStr(date);
}

} // namespace ACBrUtil
