#pragma once

#include <QString>
#include <QLatin1StringView>
#include <QStringView>

#include <compare>

namespace rtl {

// Money: a 64-bit integer of 1/10000 units, as Delphi's Currency. No double for money.
class Currency final
{
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(qint64 tenThousandths)
    {
        Currency c;
        c.m_raw = tenThousandths;
        return c;
    }
    static constexpr Currency fromInt(qint64 units) { return fromRaw(units * 10000); }
    // Rounded half away from zero to four decimals (for quantities computed in double).
    static Currency fromDouble(double value);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / 10000.0; }
    // Whole units, the fraction dropped toward zero (Delphi's Trunc).
    constexpr qint64 trunc() const { return m_raw / 10000; }

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    // Products and quotients are rounded half away from zero to four decimals, as Delphi does.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const; // division by zero raises std::domain_error
    Currency operator*(qint64 n) const { return fromRaw(m_raw * n); }

    constexpr auto operator<=>(const Currency &) const = default;

private:
    qint64 m_raw = 0;
};

// Text to money with the decimal comma ("1.234,56", "-5,5", "12"; surrounding blanks
// allowed; "." groups thousands and is otherwise ignored). Bad text raises EConvertError.
Currency StrToCurr(const QString &s);
bool TryStrToCurr(const QString &s, Currency &value);
// The same over a view, allocating nothing (for fields cut from long files).
Currency StrToCurr(QStringView s);
bool TryStrToCurr(QStringView s, Currency &value);
// The same over one-byte text (an amount cut from a Windows-1252 file: any
// character that is not ASCII fails the conversion whatever it decodes to).
bool TryStrToCurr(QLatin1StringView s, Currency &value);
// Only the form of nearly every amount in the day files, read in one pass:
// digits with at most one comma and at most four decimals, blanks around them,
// at most 14 whole digits. False, value untouched, for any other text (which
// StrToCurr may still read: a sign, points, more decimals).
bool TryStrToCurrSimples(QLatin1StringView s, Currency &value);
Currency StrToCurrDef(const QString &s, Currency def);

// Delphi's FormatFloat for the masks that the programs use, with the Brazilian
// separators: "." groups thousands, "," is the decimal sign.
//   "###,###,###,##0.00"  1234567.891 -> "1.234.567,89"; -5 -> "-5,00"
//   "###,###,###0"        1234567 -> "1.234.567"
//   "##,###,###,##0.000"  quantities with three decimals
// '0' forces a digit, '#' an optional one, a ',' in the integer part turns on the
// grouping, the '.' marks the decimals; rounding is half away from zero.
// Other literal characters before the first and after the last placeholder are
// copied ("###,##0.00%" -> "18,00%"); a negative value is written with a leading
// "-", and one that rounds to zero without it.
QString FormatFloat(const QString &mask, Currency value);
QString FormatFloat(const QString &mask, qint64 value);

// Plain text of a Currency with the decimal comma and no grouping, as Delphi's
// CurrToStr: 5 -> "5", 5.5 -> "5,5", -0.25 -> "-0,25".
QString CurrToStr(Currency value);

} // namespace rtl
