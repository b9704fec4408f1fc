/*
 * Decodes a drawn barcode in two stages: Modulos samples one pixel row into a string of ones and
 * zeros, and Digitos checks its guards and looks up each group of seven. An unreadable row gives
 * an empty string, which Digitos turns into nullopt through its length test. DigitoVerificador
 * works on digits alone, so a caller can compare its result with the thirteenth digit.
 */
#include "testing/ean13/LeitorEan13.h"

#include <QColor>

namespace LeitorEan13 {

namespace {

// GS1 General Specifications, EAN/UPC symbol character encodation.
const char *const kA[10] = { "0001101", "0011001", "0010011", "0111101", "0100011", "0110001", "0101111",
    "0111011", "0110111", "0001011" };
// Each code is the set C code of the same digit read backwards. Codes here have an even number of
// dark modules and those in set A an odd number, so a pattern matches one left-hand set at most.
const char *const kB[10] = { "0100111", "0110011", "0011011", "0100001", "0011101", "0111001", "0000101",
    "0010001", "0001001", "0010111" };
const char *const kC[10] = { "1110010", "1100110", "1101100", "1000010", "1011100", "1001110", "1010000",
    "1000100", "1001000", "1110100" };
// The sets of the six left digits that stand for each first digit.
const char *const kPrimeiro[10]
    = { "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAB", "ABABAB", "ABABBA", "ABBABA" };

int procura(const char *const tabela[10], const QString &caractere)
{
    for (int d = 0; d < 10; ++d)
        if (caractere == QLatin1String(tabela[d]))
            return d;
    return -1;
}

bool escuro(const QImage &imagem, int x, int y)
{
    return qGray(imagem.pixel(x, y)) < 128;
}

} // namespace

QString Modulos(const QImage &imagem, int y, double largura)
{
    if (y < 0 || y >= imagem.height())
        return {};
    int inicio = 0;
    while (inicio < imagem.width() && !escuro(imagem, inicio, y))
        ++inicio;
    QString modulos;
    for (int i = 0; i < 95; ++i) {
        // Computed from i each time, so a fractional largura accumulates no rounding error: at 2.5
        // pixels, modules 0, 1 and 2 are read at offsets 1, 3 and 6.
        const int x = inicio + int(largura * i + largura / 2);
        if (x >= imagem.width())
            return {};
        modulos += escuro(imagem, x, y) ? u'1' : u'0';
    }
    return modulos;
}

std::optional<QString> Digitos(const QString &modulos)
{
    if (modulos.size() != 95 || modulos.left(3) != u"101" || modulos.mid(45, 5) != u"01010"
        || modulos.right(3) != u"101")
        return std::nullopt;
    QString digitos;
    QString conjuntos;
    // Six digits of 7 modules follow the 3-module guard and end at 45; the 5-module centre guard
    // puts the right half at 50.
    for (int i = 0; i < 6; ++i) {
        const QString caractere = modulos.mid(3 + 7 * i, 7);
        int d = procura(kA, caractere);
        if (d >= 0) {
            conjuntos += u'A';
        } else if ((d = procura(kB, caractere)) >= 0) {
            conjuntos += u'B';
        } else {
            return std::nullopt;
        }
        digitos += QChar(u'0' + d);
    }
    for (int i = 0; i < 6; ++i) {
        const int d = procura(kC, modulos.mid(50 + 7 * i, 7));
        if (d < 0)
            return std::nullopt;
        digitos += QChar(u'0' + d);
    }
    // The first digit has no bars of its own: sets ABABAB, for example, mean 7.
    for (int primeiro = 0; primeiro < 10; ++primeiro)
        if (conjuntos == QLatin1String(kPrimeiro[primeiro]))
            return QChar(u'0' + primeiro) + digitos;
    return std::nullopt;
}

QChar DigitoVerificador(const QString &doze)
{
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += (doze.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    // For 789100010010 the weighted sum is 47, giving 3. The outer remainder turns 10 into 0 when
    // the sum is a multiple of ten. doze must hold at least twelve digits.
    return QChar(u'0' + (10 - soma % 10) % 10);
}

} // namespace LeitorEan13
