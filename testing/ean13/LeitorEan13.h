#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Reads an EAN-13 symbol back the way a scanner would, from the GS1 tables of
// the symbology, to check a barcode drawer against the standard rather than
// against itself.
namespace LeitorEan13 {

// The 95 modules ('1' bar, '0' space) of a symbol in a picture: along the row
// y, from the first dark pixel on, one module every `largura` pixels, each
// read at its centre. Empty when the row has no dark pixel or is too short.
QString Modulos(const QImage &imagem, int y, double largura);

// The 13 digits of 95 modules: start, centre and end guards in place, each
// left digit in set A or B, each right digit in set C, the first digit from
// the pattern of sets. No value when any of that fails. The last digit is
// read as encoded; whether it is the check digit is DigitoVerificador's.
std::optional<QString> Digitos(const QString &modulos);

// The GS1 check digit of twelve digits.
QChar DigitoVerificador(const QString &doze);

} // namespace LeitorEan13
