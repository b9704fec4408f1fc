/*
 * Reads and writes decimal amounts held as a 64-bit count of ten-thousandths, and multiplies and
 * divides them. Text uses a comma for decimals and points for thousands. The Latin-1 reader tries
 * the short parsePlain first and turns to parseCurrency for the rest; the other readers go to
 * parseCurrency directly. Both FormatFloat overloads pass sign, magnitude and scale to
 * formatScaled, which follows the picture that parseMask makes of the mask. Products and quotients
 * are worked out in 128 bits and checked before they return to 64. No state is kept between calls.
 */
#include "platform/rtl/Currency.h"

#include "platform/rtl/Strings.h"

#include <QVarLengthArray>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace rtl {
namespace {

using Wide = __int128;

// An amount of 1,5 is stored as 15000. The loops that fill up to four decimals and the scale 4
// passed by FormatFloat depend on this value.
constexpr qint64 kScale = 10000;

// a / b rounded half away from zero (b > 0).
Wide divideRounded(Wide a, Wide b)
{
    // Integer division cuts toward zero, so the half is added to the magnitude and the sign put
    // back afterwards: -25 / 10 becomes (25 + 5) / 10 = 3, then -3.
    const bool negative = a < 0;
    const Wide m = negative ? -a : a;
    const Wide q = (m + b / 2) / b;
    return negative ? -q : q;
}

qint64 narrow(Wide v)
{
    // Tested while still 128 bits wide; after the cast the lost high bits could no longer be
    // noticed.
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        throw std::overflow_error("Currency overflow");
    return qint64(v);
}

// The decimal digits of a non-negative value, most significant first ("0" for zero).
QString digitsOf(unsigned __int128 v)
{
    // The loop below writes nothing for zero.
    if (v == 0)
        return QStringLiteral("0");
    // The largest 128-bit value has 39 digits. They are produced last digit first, so the copy
    // into `out` reverses them.
    char buf[48];
    int n = 0;
    while (v > 0) {
        buf[n++] = char('0' + int(v % 10));
        v /= 10;
    }
    QString out(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        out[i] = QLatin1Char(buf[n - 1 - i]);
    return out;
}

// The mask's picture: its placeholders and the literal text around them.
struct Picture
{
    QString prefix;
    QString suffix;
    int minInt = 0; // integer digits always written ('0' from the leftmost one on)
    int minDec = 0; // decimals always written (up to the rightmost '0')
    int maxDec = 0; // decimals at most (every placeholder after the '.')
    bool grouped = false;
    bool hasDigits = false;
};

// For "R$ #,##0.00" the prefix is "R$ ", grouping is on, and the first '0' is at index 3 of four
// integer places, so minInt is 1; minDec and maxDec are both 2.
Picture parseMask(const QString &mask)
{
    Picture p;
    bool inDecimals = false;
    bool seenDigit = false;
    int intPlaces = 0; // integer placeholders so far
    int firstZero = -1; // index among the integer placeholders
    QString pending; // literal text seen since the last placeholder
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"' || c == u'\'') {
            // Quoted text is literal up to the same quote, or to the end of the mask if it is
            // never closed. Setting i to the closing quote lets the loop step over it.
            const qsizetype close = mask.indexOf(c, i + 1);
            const qsizetype stop = close < 0 ? mask.size() : close;
            pending += mask.mid(i + 1, stop - i - 1);
            i = stop;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (!seenDigit)
                p.prefix = pending;
            // Text before the first placeholder has just become the prefix; text between two
            // placeholders is dropped here.
            pending.clear();
            seenDigit = true;
            if (inDecimals) {
                ++p.maxDec;
                // A '0' also makes the places before it obligatory: "0.0#" gives minDec 1, "0.#0"
                // gives 2.
                if (c == u'0')
                    p.minDec = p.maxDec;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = intPlaces;
                ++intPlaces;
            }
            continue;
        }
        // The point counts as a placeholder, so ".00" is a valid picture without integer places. A
        // second point is literal text.
        if (c == u'.' && !inDecimals) {
            if (!seenDigit)
                p.prefix = pending;
            pending.clear();
            seenDigit = true;
            inDecimals = true;
            continue;
        }
        // One comma anywhere between the first integer placeholder and the point turns grouping
        // on; its position does not matter. Elsewhere a comma is literal.
        if (c == u',' && seenDigit && !inDecimals) {
            p.grouped = true;
            continue;
        }
        pending += c;
    }
    if (!seenDigit)
        p.prefix = pending;
    else
        p.suffix = pending;
    p.hasDigits = seenDigit;
    p.minInt = firstZero < 0 ? 0 : intPlaces - firstZero;
    return p;
}

// value = magnitude / 10^scale, written through the picture of mask.
QString formatScaled(const QString &mask, bool negative, unsigned __int128 magnitude, int scale)
{
    const Picture p = parseMask(mask);
    // A mask without placeholders yields its literal text alone, and the value is not shown.
    if (!p.hasDigits)
        return p.prefix;

    // Round half away from zero to the mask's decimals.
    unsigned __int128 units = magnitude; // in 10^-decimals
    int decimals = scale;
    if (p.maxDec < scale) {
        unsigned __int128 div = 1;
        for (int i = p.maxDec; i < scale; ++i)
            div *= 10;
        // With 12,345 as 123450 at scale 4 and two decimals, div is 100 and (123450 + 50) / 100
        // gives 1235, written as 12,35.
        units = (magnitude + div / 2) / div;
        decimals = p.maxDec;
    }
    unsigned __int128 pow = 1;
    for (int i = 0; i < decimals; ++i)
        pow *= 10;
    const unsigned __int128 whole = units / pow;
    // The remainder loses its leading zeros: for 1,05 it is 5 and must be padded back to "05".
    // With no decimals it would be a stray "0", so it is cleared.
    QString frac = digitsOf(units % pow);
    if (decimals == 0)
        frac.clear();
    else
        frac = frac.rightJustified(decimals, u'0');
    // Adds the places the mask has beyond the value's own scale, such as both zeros when the
    // integer 5 goes through "0.00". Zeros that only a '#' allows are then removed again.
    frac = frac.leftJustified(p.maxDec, u'0');
    qsizetype keep = frac.size();
    while (keep > p.minDec && frac[keep - 1] == u'0')
        --keep;
    frac.truncate(keep);

    // A zero whole part is left empty unless the mask demands digits: 0,5 through "#.00" is ",50".
    QString intText = whole == 0 ? QString() : digitsOf(whole);
    if (intText.size() < p.minInt)
        intText = intText.rightJustified(p.minInt, u'0');
    if (p.grouped && intText.size() > 3) {
        QString g;
        const qsizetype n = intText.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A point goes wherever a multiple of three digits remains: 1234567 gets one before
            // the 2 and one before the 5. Zeros added by minInt are grouped too.
            if (i > 0 && (n - i) % 3 == 0)
                g += u'.';
            g += intText[i];
        }
        intText = g;
    }

    // A value that rounds to zero is written without its sign.
    const bool showSign = negative && units != 0;
    QString out;
    if (showSign)
        out += u'-';
    out += p.prefix + intText;
    if (!frac.isEmpty())
        out += u',' + frac;
    out += p.suffix;
    return out;
}

// Reads without building any text: a day file of hundreds of thousands of
// lines converts its amounts one by one.
bool parseCurrency(QStringView s, qint64 &raw)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= u' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= u' ')
        --e;
    qsizetype i = b;
    bool negative = false;
    // One sign at most, directly before the number; a second one, or a blank after it, is refused
    // by the loop below.
    if (i < e && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    Wide whole = 0;
    Wide frac = 0; // the first four decimals
    int decimals = 0;
    int next = 0; // the fifth decimal
    bool rest = false; // a digit other than 0 beyond the fifth
    bool anyDigit = false;
    bool inDecimals = false;
    for (; i < e; ++i) {
        const char16_t c = s[i].unicode();
        if (isAsciiDigit(s[i])) {
            anyDigit = true;
            const int d = c - u'0';
            if (inDecimals) {
                if (decimals < 4)
                    frac = frac * 10 + d;
                else if (decimals == 4)
                    next = d;
                else
                    rest = rest || d != 0;
                ++decimals;
            } else {
                whole = whole * 10 + d;
                // Stopping here keeps `whole` small enough for the later multiplication by kScale
                // to fit in 128 bits, however long the text is.
                if (whole > Wide(std::numeric_limits<qint64>::max()))
                    return false;
            }
        } else if (c == u'.' && !inDecimals) {
            // thousands separator
        } else if (c == u',' && !inDecimals) {
            inDecimals = true;
        } else {
            return false;
        }
    }
    // Refuses blank text, a lone sign and a lone comma.
    if (!anyDigit)
        return false;

    for (int k = decimals; k < 4; ++k)
        frac *= 10;
    // Beyond four decimals the text is rounded to the nearest unit, ties to even.
    if (decimals > 4) {
        // "0,00005" is a tie on an even 0 and stays 0; "0,00015" is a tie on an odd 1 and becomes
        // 2; "0,000051" lies above the tie and becomes 1. A carry needs no special step: "0,99995"
        // makes frac 10000, which is one whole.
        const bool odd = (whole * kScale + frac) % 2 != 0;
        if (next > 5 || (next == 5 && (rest || odd)))
            ++frac;
    }
    Wide value = whole * kScale + frac;
    if (negative)
        value = -value;
    // Checked after the sign is applied, because the negative range reaches one unit further.
    // `raw` is not written on failure.
    if (value > std::numeric_limits<qint64>::max() || value < std::numeric_limits<qint64>::min())
        return false;
    raw = qint64(value);
    return true;
}

// The amounts of the day files are nearly always blanks, digits and at most one
// comma with up to four decimals: read those in one pass. Anything else (sign,
// points, more decimals, other characters) is left to parseCurrency.
bool parsePlain(QLatin1StringView s, qint64 &raw)
{
    const char *b = s.data();
    const char *e = b + s.size();
    while (b < e && uchar(*b) <= ' ')
        ++b;
    while (e > b && uchar(e[-1]) <= ' ')
        --e;
    qint64 whole = 0;
    int wholeDigits = 0;
    const char *p = b;
    for (; p < e && isAsciiDigit(*p); ++p) {
        whole = whole * 10 + (*p - '0');
        ++wholeDigits;
    }
    qint64 frac = 0;
    int decimals = 0;
    if (p < e && *p == ',') {
        for (++p; p < e && isAsciiDigit(*p); ++p) {
            frac = frac * 10 + (*p - '0');
            ++decimals;
        }
    }
    // The digits must reach the end of the trimmed text. One side of the comma may be empty: "12,"
    // and ",5" are both accepted, a lone comma is not.
    if (p != e || wholeDigits + decimals == 0 || wholeDigits > 14 || decimals > 4)
        return false;
    for (int k = decimals; k < 4; ++k)
        frac *= 10;
    // "12,5" has frac filled up to 5000 and gives 125000. With at most 14 whole digits the result
    // stays below 10^18, well within a qint64.
    raw = whole * kScale + frac;
    return true;
}

} // namespace

Currency Currency::fromDouble(double value)
{
    const double scaled = std::round(value * double(kScale));
    // As a double the bound is exactly 2^63, which a qint64 cannot hold, hence >=. NaN and
    // infinity are caught first; casting any of these would be undefined.
    if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled <= -9.2233720368547758e18)
        throw std::overflow_error("Currency overflow");
    return fromRaw(qint64(scaled));
}

Currency Currency::operator*(Currency o) const
{
    // The raw product carries the scale twice, so one is divided out: 1,5 by 2,25 is 15000 * 22500
    // / 10000 = 33750, or 3,375.
    return fromRaw(narrow(divideRounded(Wide(m_raw) * o.m_raw, kScale)));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0)
        throw std::domain_error("Division by zero");
    // Scaling up before dividing keeps the four decimals: 1 / 3 is 100000000 / 30000, giving 3333.
    Wide num = Wide(m_raw) * kScale;
    Wide den = o.m_raw;
    // divideRounded needs a positive divisor, so the sign moves to the numerator. In 128 bits even
    // the smallest qint64 can be negated.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return fromRaw(narrow(divideRounded(num, den)));
}

Currency StrToCurr(const QString &s)
{
    return StrToCurr(QStringView(s));
}

Currency StrToCurr(QStringView s)
{
    qint64 raw = 0;
    if (!parseCurrency(s, raw))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s).toStdString());
    return Currency::fromRaw(raw);
}

bool TryStrToCurr(const QString &s, Currency &value)
{
    return TryStrToCurr(QStringView(s), value);
}

// `value` is left as it was when the text cannot be read.
bool TryStrToCurr(QStringView s, Currency &value)
{
    qint64 raw = 0;
    if (!parseCurrency(s, raw))
        return false;
    value = Currency::fromRaw(raw);
    return true;
}

bool TryStrToCurrSimples(QLatin1StringView s, Currency &value)
{
    qint64 raw = 0;
    if (!parsePlain(s, raw))
        return false;
    value = Currency::fromRaw(raw);
    return true;
}

bool TryStrToCurr(QLatin1StringView s, Currency &value)
{
    if (TryStrToCurrSimples(s, value))
        return true;
    QVarLengthArray<char16_t, 32> wide;
    // Latin-1 codes equal the first 256 Unicode values. The step through uchar keeps bytes from
    // 0x80 up from turning into negative numbers.
    for (const char c : s)
        wide.append(char16_t(uchar(c)));
    return TryStrToCurr(QStringView(wide.data(), wide.size()), value);
}

Currency StrToCurrDef(const QString &s, Currency def)
{
    Currency v;
    return TryStrToCurr(s, v) ? v : def;
}

QString FormatFloat(const QString &mask, Currency value)
{
    const qint64 raw = value.raw();
    const bool negative = raw < 0;
    // Widened before the sign is changed, since the smallest qint64 has no positive counterpart in
    // 64 bits.
    const unsigned __int128 magnitude = negative ? (unsigned __int128)(-(Wide)raw) : (unsigned __int128)raw;
    return formatScaled(mask, negative, magnitude, 4);
}

QString FormatFloat(const QString &mask, qint64 value)
{
    const bool negative = value < 0;
    const unsigned __int128 magnitude
        = negative ? (unsigned __int128)(-(Wide)value) : (unsigned __int128)value;
    // Scale 0: the value counts whole units, so 5 through "0.00" is written "5,00".
    return formatScaled(mask, negative, magnitude, 0);
}

QString CurrToStr(Currency value)
{
    const qint64 raw = value.raw();
    const bool negative = raw < 0;
    const unsigned __int128 m = negative ? (unsigned __int128)(-(Wide)raw) : (unsigned __int128)raw;
    QString out = negative ? QStringLiteral("-") : QString();
    out += digitsOf(m / kScale);
    // Padding restores the leading zeros before the trailing ones are cut: raw 12500 gives "1,25",
    // raw -5 gives "-0,0005" and raw 10000 just "1". Without grouping or rounding, StrToCurr reads
    // the same amount back.
    QString frac = digitsOf(m % kScale).rightJustified(4, u'0');
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        out += u',' + frac;
    return out;
}

} // namespace rtl
