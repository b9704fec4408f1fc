#pragma once

#include <QString>

class QPainter;

// The barcode component of the operator badge: an EAN-13 symbol of the 13
// digits it is given, encoded as they are (the last digit is not recomputed
// as a check digit), black bars on white, without human-readable digits. The
// 95 modules are drawn Modul pixels wide each, centred across the component's
// width and over its whole height.
class TACBrBarCode final
{
public:
    // The 95 modules of the EAN-13 symbol of `digitos`, '1' for a bar and '0'
    // for a space: start guard, the six left digits in the odd/even parities
    // that the first digit selects, centre guard, the six right digits, end
    // guard. Empty unless `digitos` is 13 ASCII digits.
    static QString Modulos(const QString &digitos);

    void SetBarCodeText(const QString &texto) { m_texto = texto; }
    QString Text() const { return m_texto; }

    int Modul = 2;
    int Width = 196;
    int Height = 58;

    // Paints the component's rectangle white from the painter's origin and the
    // bars of the current text over it; a text that is no EAN-13 gives no bars.
    void DrawBarcode(QPainter &canvas) const;

private:
    QString m_texto;
};
