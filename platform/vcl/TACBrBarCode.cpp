#include "platform/vcl/TACBrBarCode.h"

#include "platform/rtl/Strings.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kModulos = 95;

// Set A (odd parity) of each digit; set C is its complement and set B set C
// read backwards.
const char *const kConjuntoA[10] = { "0001101", "0011001", "0010011", "0111101", "0100011", "0110001",
    "0101111", "0111011", "0110111", "0001011" };

// For each first digit, the set (A or B) of each of the six left digits.
const char *const kParidades[10]
    = { "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAB", "ABABAB", "ABABBA", "ABBABA" };

QString conjuntoC(int digito)
{
    QString c = QString::fromLatin1(kConjuntoA[digito]);
    for (QChar &m : c)
        m = m == u'0' ? u'1' : u'0';
    return c;
}

QString conjuntoB(int digito)
{
    QString c = conjuntoC(digito);
    std::reverse(c.begin(), c.end());
    return c;
}

} // namespace

QString TACBrBarCode::Modulos(const QString &digitos)
{
    if (digitos.size() != 13 || !rtl::allAsciiDigits(digitos))
        return {};
    auto digito = [&](int i) { return digitos.at(i).unicode() - u'0'; };
    const char *paridade = kParidades[digito(0)];
    QString modulos = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i)
        modulos += paridade[i - 1] == 'A' ? QString::fromLatin1(kConjuntoA[digito(i)]) : conjuntoB(digito(i));
    modulos += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        modulos += conjuntoC(digito(i));
    modulos += QStringLiteral("101");
    return modulos;
}

void TACBrBarCode::DrawBarcode(QPainter &canvas) const
{
    canvas.fillRect(0, 0, Width, Height, Qt::white);
    const QString modulos = Modulos(m_texto);
    const int inicio = (Width - kModulos * Modul) / 2;
    for (int i = 0; i < modulos.size(); ++i)
        if (modulos.at(i) == u'1')
            canvas.fillRect(inicio + i * Modul, 0, Modul, Height, Qt::black);
}
