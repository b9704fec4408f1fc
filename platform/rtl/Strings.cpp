#include "platform/rtl/Strings.h"

#include <algorithm>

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
    if (i == t.size())
        return false;
    // Accumulated as a negative number so that the minimum itself fits.
    qint64 acc = 0;
    for (; i < t.size(); ++i) {
        if (!isAsciiDigit(t[i]))
            return false;
        const int digit = t[i].unicode() - u'0';
        if (acc < (std::numeric_limits<qint64>::min() + digit) / 10)
            return false;
        acc = acc * 10 - digit;
    }
    if (!negative) {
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
    const qsizetype available = s.size() - (index - 1);
    return s.mid(index - 1, count < available ? count : available);
}

qsizetype Pos(const QString &sub, const QString &s)
{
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

} // namespace rtl
