/*
 * Reduces, pads, cuts and masks identifier and money texts and computes the federal check digits,
 * keeping no state between calls. Money fields share one reduction, which either becomes a text or
 * goes straight into a currency value. The two taxpayer checks first bring their text to a fixed
 * length, then compare digits computed from weighted sums with its last two characters. A sum that
 * meets a non-digit yields nothing, so those checks answer false, whereas the access-key digit
 * raises an error.
 */
#include "foundation/FuncIdentificadores.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include <QVarLengthArray>

#include "platform/rtl/Strings.h"

namespace TFuncGerais {
namespace {

// Sum of text[i] times weights[i]; nothing when the text is too short or a
// character is not a digit.
std::optional<int> weightedSum(const QString &text, std::initializer_list<int> weights)
{
    // Only a lower bound: a longer text is accepted and its tail ignored, so callers pass the
    // whole identifier and sum just its first positions.
    if (text.size() < qsizetype(weights.size()))
        return std::nullopt;
    int sum = 0;
    qsizetype i = 0;
    for (int w : weights) {
        if (!rtl::isAsciiDigit(text[i]))
            return std::nullopt;
        sum += (text[i].unicode() - u'0') * w;
        ++i;
    }
    return sum;
}

bool allSameCharacter(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [&](QChar c) { return c == text[0]; });
}

// The federal rule shared by CPF and the access key: 11 - (sum mod 11), 0 for 10 and 11.
int elevenMinusRemainder(int sum)
{
    const int d = 11 - sum % 11;
    return d >= 10 ? 0 : d;
}

// The reduction of So_Numerosv, written once for texts and for the bytes of a
// day-file field: a Windows-1252 byte is the character of the same code for
// every character the reduction keeps (digits, "," and ".") or trims (blanks
// and controls), so the bytes need no decoding.
using Reduzido = QVarLengthArray<char16_t, 32>;

char16_t codigo(QChar c)
{
    return c.unicode();
}

char16_t codigo(char c)
{
    // Through uchar, because a signed char would turn a byte of 0x80 or above into a code of
    // 0xFF80 or more.
    return char16_t(uchar(c));
}

template <class Texto> void reduzMoeda(const Texto &texto, Programa programa, Reduzido &out)
{
    qsizetype b = 0;
    qsizetype e = texto.size();
    while (b < e && codigo(texto[b]) <= u' ')
        ++b;
    while (e > b && codigo(texto[e - 1]) <= u' ')
        --e;
    if (programa == Programa::Pervista) {
        for (qsizetype i = b; i < e; ++i) {
            const char16_t c = codigo(texto[i]);
            if (rtl::isAsciiDigit(c) || c == u',')
                out.append(c);
            else if (c == u'.')
                out.append(u',');
        }
        return;
    }
    // Scanning from the right lets the first separator met decide what a point means: "1.234.567"
    // becomes "1234,567". A comma is kept even after a separator, so "1,234.56" gives "1,234,56",
    // which ValorReduzido then refuses.
    bool noSeparatorYet = true;
    for (qsizetype i = e - 1; i >= b; --i) {
        const char16_t c = codigo(texto[i]);
        if (rtl::isAsciiDigit(c)) {
            out.append(c);
        } else if (c == u',') {
            out.append(c);
            noSeparatorYet = false;
        } else if (c == u'.' && noSeparatorYet) {
            out.append(u',');
            noSeparatorYet = false;
        }
    }
    std::reverse(out.begin(), out.end());
}

} // namespace

QString So_NumerosT(const QString &wString)
{
    const QString trimmed = rtl::Trim(wString);
    QString digits;
    digits.reserve(trimmed.size());
    for (QChar c : trimmed)
        if (rtl::isAsciiDigit(c))
            digits.append(c);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString So_Numerosv(const QString &wString, Programa programa)
{
    Reduzido out;
    reduzMoeda(QStringView(wString), programa, out);
    return out.isEmpty() ? QStringLiteral("0")
                         : QString(reinterpret_cast<const QChar *>(out.data()), out.size());
}

bool ValorReduzido(QByteArrayView campo, Programa programa, rtl::Currency &valor)
{
    // Digits with at most one comma, blanks around them, reduce to themselves
    // less the blanks: no need to build the reduced text.
    if (rtl::TryStrToCurrSimples(QLatin1StringView(campo.data(), campo.size()), valor))
        return true;
    Reduzido out;
    reduzMoeda(campo, programa, out);
    // Nothing left counts as zero, matching the "0" So_Numerosv returns, and not as a failed
    // conversion.
    if (out.isEmpty()) {
        valor = rtl::Currency();
        return true;
    }
    return rtl::TryStrToCurr(QStringView(out.data(), out.size()), valor);
}

QString ZeroEsquerda(const QString &lString, int lTamanho)
{
    // The fixed run caps the fill: a 2-character text asked for 60 wants 58 zeros, gets 53 and
    // comes back 55 long.
    static const QString zeros(53, u'0');
    return rtl::Copy(zeros, 1, qsizetype(lTamanho) - lString.size()) + lString;
}

QString CompletaBrancosDireita(const QString &valor, int tamanho)
{
    if (tamanho <= 0)
        return {};
    QString out = rtl::Copy(valor, 1, tamanho);
    // The cut above keeps this count from going negative.
    out.append(QString(tamanho - out.size(), u' '));
    return out;
}

QString AcertaInscricao(const QString &lInscricao, int nTamanho)
{
    if (lInscricao.size() <= nTamanho)
        return lInscricao;
    return nTamanho <= 0 ? QString() : lInscricao.right(nTamanho);
}

QString mascaraCNPJ(const QString &CNPJ)
{
    QString t = CNPJ;
    if (t.size() < 14)
        t.prepend(QString(14 - t.size(), u'0'));
    return rtl::Copy(t, 1, 2) + u'.' + rtl::Copy(t, 3, 3) + u'.' + rtl::Copy(t, 6, 3) + u'/'
        + rtl::Copy(t, 9, 4) + u'-' + rtl::Copy(t, 13, 2);
}

QString mascaraCPF(const QString &CPF)
{
    return rtl::Copy(CPF, 1, 3) + u'.' + rtl::Copy(CPF, 4, 3) + u'.' + rtl::Copy(CPF, 7, 3) + u'-'
        + rtl::Copy(CPF, 10, 2);
}

bool isCNPJ(const QString &CNPJ)
{
    const QString t = AcertaInscricao(CNPJ, 14);
    // Equal digits can satisfy the arithmetic: fourteen zeros give sums of 0 and check digits 0,
    // so they are refused up front.
    if (t.size() != 14 || (allSameCharacter(t) && rtl::isAsciiDigit(t[0])))
        return false;
    const auto modulo11 = [](int sum) {
        // A sum of 102 leaves 3 and gives 8; remainders 0 and 1 both give 0.
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };
    const auto first = weightedSum(t, { 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 });
    // The thirteenth weight takes in the first check digit, so the second digit depends on it.
    const auto second = weightedSum(t, { 6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 });
    if (!first || !second)
        return false;
    return t[12] == QChar(u'0' + modulo11(*first)) && t[13] == QChar(u'0' + modulo11(*second));
}

QString RemoveSeparadoresMascara(const QString &texto)
{
    QString t = texto;
    // One occurrence goes per entry, so the point is listed three times; a fourth point or a
    // second hyphen stays in the text.
    for (QChar c : { u'.', u'.', u'.', u'-', u'/' }) {
        const qsizetype at = t.indexOf(c);
        if (at >= 0)
            t.remove(at, 1);
    }
    return t;
}

bool isCPF(const QString &CPF)
{
    // Separators go before the cut: "999.999.999-99" has 14 characters, and keeping its last 11
    // first would lose three digits.
    const QString t = AcertaInscricao(RemoveSeparadoresMascara(CPF), 11);
    if (t.size() != 11 || (allSameCharacter(t) && rtl::isAsciiDigit(t[0])))
        return false;
    // Weights 10..2 and 11..2; as numbers, since 10 and 11 take two places.
    const auto first = weightedSum(t, { 10, 9, 8, 7, 6, 5, 4, 3, 2 });
    // The base 111444777 sums to 162 above, remainder 8, digit 3; that 3 enters here with weight
    // 2, giving 204, remainder 6 and digit 5.
    const auto second = weightedSum(t, { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2 });
    if (!first || !second)
        return false;
    return t[9] == QChar(u'0' + elevenMinusRemainder(*first))
        && t[10] == QChar(u'0' + elevenMinusRemainder(*second));
}

QString Dv_NFe(const QString &lNumNota)
{
    static const QString weights = QStringLiteral("4329876543298765432987654329876543298765432");
    int sum = 0;
    // The weights run from 2 to 9 starting at the right and repeat. A key that is too short yields
    // an empty piece at its first missing position and raises there.
    for (qsizetype i = 0; i < weights.size(); ++i) {
        const QString piece = rtl::Copy(lNumNota, i + 1, 1);
        if (piece.isEmpty() || !rtl::isAsciiDigit(piece[0]))
            throw rtl::EConvertError(
                QStringLiteral("'%1' is not a valid integer value").arg(piece).toStdString());
        sum += (piece[0].unicode() - u'0') * (weights[i].unicode() - u'0');
    }
    return QString(QChar(u'0' + elevenMinusRemainder(sum)));
}

} // namespace TFuncGerais
