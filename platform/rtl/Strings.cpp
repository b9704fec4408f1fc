/*
 * Converts between text and numbers, and cuts strings by 1-based positions. The whole-number
 * readers share parseWhole, which trims, reads an optional sign and the digits, and checks the
 * caller's range; StrToInt and StrToInt64 turn its refusal into EConvertError, while TryStrToInt
 * and StrToIntDef report or replace it. FloatToStr rearranges the printed scientific form of the
 * value instead of doing its own arithmetic. The functions keep no state between calls.
 */
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace rtl {
namespace {

bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

[[noreturn]] void raiseNotInteger(const QString &s)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s).toStdString());
}

// Decimal text with an optional sign, surrounding blanks allowed, within [min, max].
bool parseWhole(const QString &s, qint64 min, qint64 max, qint64 &value)
{
    const QString t = Trim(s);
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    // Empty text, blanks alone and a bare sign all end here, before a zero could pass for a value.
    if (i == t.size())
        return false;
    // Accumulated as a negative number so that the minimum itself fits.
    qint64 acc = 0;
    for (; i < t.size(); ++i) {
        if (!isAsciiDigit(t[i]))
            return false;
        const int digit = t[i].unicode() - u'0';
        // Refuses the digit before acc * 10 - digit could overflow. The division rounds towards
        // zero, so with acc at -922337203685477580 a digit 8 passes and gives the minimum exactly,
        // while a 9 is refused.
        if (acc < (std::numeric_limits<qint64>::min() + digit) / 10)
            return false;
        acc = acc * 10 - digit;
    }
    if (!negative) {
        // Without a minus sign 9223372036854775808 also accumulates to the minimum, which has no
        // positive counterpart to negate to.
        if (acc == std::numeric_limits<qint64>::min())
            return false;
        acc = -acc;
    }
    if (acc < min || acc > max)
        return false;
    value = acc;
    return true;
}

} // namespace

bool allAsciiDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), [](QChar c) { return isAsciiDigit(c); });
}

QString Copy(const QString &s, qsizetype index, qsizetype count)
{
    if (index < 1)
        index = 1;
    if (count <= 0 || index > s.size())
        return {};
    // Copy("abcd", 3, 10) has 2 characters available and gives "cd".
    const qsizetype available = s.size() - (index - 1);
    return s.mid(index - 1, count < available ? count : available);
}

qsizetype Pos(const QString &sub, const QString &s)
{
    // indexOf finds an empty string at 0, which would come out as position 1.
    if (sub.isEmpty())
        return 0;
    return s.indexOf(sub) + 1;
}

QString Trim(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString TrimLeft(const QString &s)
{
    qsizetype b = 0;
    while (b < s.size() && isBlank(s[b]))
        ++b;
    return s.mid(b);
}

QString TrimRight(const QString &s)
{
    qsizetype e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    return s.left(e);
}

int StrToInt(const QString &s)
{
    qint64 v = 0;
    if (!parseWhole(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        raiseNotInteger(s);
    return int(v);
}

int StrToIntDef(const QString &s, int def)
{
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt(const QString &s, int &value)
{
    qint64 v = 0;
    if (!parseWhole(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
        return false;
    value = int(v);
    return true;
}

qint64 StrToInt64(const QString &s)
{
    qint64 v = 0;
    if (!parseWhole(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), v))
        raiseNotInteger(s);
    return v;
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString IntToStrZero(qint64 value, int width)
{
    const QString digits = QString::number(value < 0 ? -value : value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // The sign counts towards the width: -5 in 4 gives "-005".
    return sign + digits.rightJustified(width - sign.size(), u'0');
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    // "-d.dddddddddddddde+XX": the 15 significant digits, correctly rounded.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const QByteArray text(buffer);
    const bool negative = text.startsWith('-');
    const qsizetype e = text.indexOf('e');
    QByteArray digits = text.mid(negative ? 1 : 0, e - (negative ? 1 : 0));
    digits.remove(1, 1); // the point after the first digit
    // Read after the rounding, so 9.999999999999999 counts as 1.00000000000000e+01 with exponent
    // 1.
    const int exponent = text.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            // An exponent of -5 puts four zeros after the comma: 0,00001.
            out += QStringLiteral("0,") + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
        } else if (digits.size() <= exponent + 1) {
            // 1200 leaves digits "12" and exponent 3, so two zeros bring back the magnitude.
            out += QString::fromLatin1(digits) + QString(exponent + 1 - digits.size(), u'0');
        } else {
            // 12.5 leaves "125" and exponent 1: two digits go before the comma.
            out += QString::fromLatin1(digits.left(exponent + 1)) + u','
                + QString::fromLatin1(digits.mid(exponent + 1));
        }
        return out;
    }
    out += QChar::fromLatin1(digits.at(0));
    if (digits.size() > 1)
        out += u',' + QString::fromLatin1(digits.mid(1));
    return out + u'E' + QString::number(exponent);
}

} // namespace rtl
