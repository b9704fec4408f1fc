// The badge's barcode component, read back by a reader of the published
// EAN-13 rules rather than compared with its own tables.
#include "platform/vcl/TACBrBarCode.h"

#include "testing/ean13/LeitorEan13.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QImage desenha(const QString &texto)
{
    TACBrBarCode barras;
    barras.SetBarCodeText(texto);
    QImage imagem(barras.Width, barras.Height, QImage::Format_RGB32);
    imagem.fill(Qt::red); // whatever the component does not paint stays visible
    QPainter pintor(&imagem);
    barras.DrawBarcode(pintor);
    pintor.end();
    return imagem;
}

int colunasEscuras(const QImage &imagem, int y, int &primeira, int &ultima)
{
    int escuras = 0;
    primeira = ultima = -1;
    for (int x = 0; x < imagem.width(); ++x) {
        const QRgb p = imagem.pixel(x, y);
        if (p == qRgb(0, 0, 0)) {
            ++escuras;
            if (primeira < 0)
                primeira = x;
            ultima = x;
        } else {
            EXPECT_EQ(p, qRgb(255, 255, 255)) << "black on white only, at " << x << "," << y;
        }
    }
    return escuras;
}

} // namespace

TEST(TACBrBarCode, EveryFirstDigitReadsBackAsEncoded)
{
    // Each first digit selects its own pattern of sets for the left half; the
    // last digit is encoded as given, check digit or not.
    QStringList textos;
    for (int d = 0; d <= 9; ++d)
        textos << QString::number(d) + u"987654321098"_s;
    textos << u"4006381333931"_s << u"4006381333932"_s << u"0000000000000"_s << u"9999999999999"_s;
    for (const QString &texto : textos) {
        SCOPED_TRACE(texto.toStdString());
        const QString modulos = TACBrBarCode::Modulos(texto);
        ASSERT_EQ(modulos.size(), 95);
        EXPECT_EQ(LeitorEan13::Digitos(modulos), texto);

        // Drawn: 2 pixels a module, centred in 196 x 58 (3 blank pixels each
        // side), every row alike.
        const QImage imagem = desenha(texto);
        ASSERT_EQ(imagem.size(), QSize(196, 58));
        int primeira = 0;
        int ultima = 0;
        colunasEscuras(imagem, 0, primeira, ultima);
        EXPECT_EQ(primeira, 3);
        EXPECT_EQ(ultima, 3 + 190 - 1);
        for (int y : { 0, 29, 57 })
            EXPECT_EQ(LeitorEan13::Modulos(imagem, y, 2), modulos) << "row " << y;
    }
    EXPECT_EQ(LeitorEan13::DigitoVerificador(u"400638133393"_s), u'1');
}

TEST(TACBrBarCode, ATextThatIsNoEan13DrawsNoBars)
{
    for (const QString &texto :
        { QString(), u"123"_s, u"40063813339312"_s, u"400638133393X"_s, u"400638133393\u0661"_s }) {
        SCOPED_TRACE(texto.toStdString());
        EXPECT_TRUE(TACBrBarCode::Modulos(texto).isEmpty());
        const QImage imagem = desenha(texto);
        int primeira = 0;
        int ultima = 0;
        for (int y : { 0, 57 })
            EXPECT_EQ(colunasEscuras(imagem, y, primeira, ultima), 0);
    }
}
