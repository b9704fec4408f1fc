#pragma once

#include <QString>

#include <stdexcept>

namespace rtl {

// Delphi's conversion error: raised by StrToInt, StrToCurr and StrToDate on bad text.
class EConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The digits 0-9 and nothing else. QChar::isDigit also takes other scripts'
// digits ("٣"), which then pass a key or a number and come out as "?" in a
// message or a file name.
constexpr bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
inline bool isAsciiDigit(QChar c)
{
    return isAsciiDigit(c.unicode());
}
// True when s is not empty and holds only the digits 0-9.
bool allAsciiDigits(const QString &s);

// Delphi string routines with their 1-based, clamping semantics.
// Copy: index < 1 counts as 1; count < 0 counts as 0; past the end gives "".
QString Copy(const QString &s, qsizetype index, qsizetype count);
// 1-based position of the first occurrence of sub in s, 0 when absent or sub empty.
qsizetype Pos(const QString &sub, const QString &s);
// Trim removes every character up to and including ' ' (controls too) from both ends.
QString Trim(const QString &s);
QString TrimLeft(const QString &s);
QString TrimRight(const QString &s);

// Decimal whole numbers, surrounding blanks allowed; anything else raises EConvertError
// with Delphi's text "'<s>' is not a valid integer value".
int StrToInt(const QString &s);
int StrToIntDef(const QString &s, int def);
bool TryStrToInt(const QString &s, int &value);
qint64 StrToInt64(const QString &s);
QString IntToStr(qint64 value);
// value in decimal, zeros in front up to `width` characters ("001" for 1 in 3);
// a longer number is written whole.
QString IntToStrZero(qint64 value, int width);

// Delphi's FloatToStr with the Brazilian decimal comma: the general format with
// 15 significant digits, no thousands separator, no trailing zeros (0 -> "0",
// 12.5 -> "12,5", 0.1 + 0.2 -> "0,3"); scientific ("1E20", "1,5E-7") below
// 0.00001 or from 15 digits before the comma on.
QString FloatToStr(double value);

} // namespace rtl
