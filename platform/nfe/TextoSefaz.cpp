/*
 * Converts between QDateTime and SEFAZ's date-time text, and strips accents from message text. The
 * reader accepts what the writer produces, plus fractions of a second, a Z and a missing offset.
 */
#include "platform/nfe/TextoSefaz.h"

#include <QRegularExpression>

namespace nfe {

QString formatarDataHoraUTC(const QDateTime &dtIn)
{
    QDateTime dt = dtIn;
    if (dt.timeSpec() == Qt::LocalTime || dt.timeSpec() == Qt::TimeZone)
        dt = dt.toOffsetFromUtc(dt.offsetFromUtc());
    const int offset = dt.offsetFromUtc();
    // The sign is written apart, so the division works on a positive number: -10800 seconds gives
    // 10800, hence 3 hours and 0 minutes, written -03:00.
    const int abs = offset < 0 ? -offset : offset;
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+')
        + QString::number(abs / 3600).rightJustified(2, u'0') + u':'
        + QString::number((abs % 3600) / 60).rightJustified(2, u'0');
}

QDateTime lerDataHoraUTC(const QString &s)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.\d+)?(Z|([+-])(\d{2}):(\d{2}))?$)"));
    const QRegularExpressionMatch m = re.match(s.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    int offset = 0;
    // Group 8 is the sign, group 7 the whole zone. A Z fills only group 7, so it passes both tests
    // and keeps offset 0.
    if (!m.captured(8).isEmpty()) {
        offset = m.captured(9).toInt() * 3600 + m.captured(10).toInt() * 60;
        if (m.captured(8) == u"-")
            offset = -offset;
    } else if (m.captured(7).isEmpty()) {
        return QDateTime(date, time); // no offset given: local time
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

QString retirarAcentos(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        // Decomposition splits é into e and a combining accent, and the accent is dropped. A
        // character that has no decomposition, such as ø, passes unchanged.
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        for (QChar part : d)
            if (part.category() != QChar::Mark_NonSpacing)
                out += part;
    }
    return out;
}

QString tratarTexto(const TGeralConf &geral, const QString &s)
{
    return geral.RetirarAcentos ? retirarAcentos(s) : s;
}

} // namespace nfe
