#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace rtl {

// Windows-1252: Latin-1 plus the 0x80-0x9F table. Qt 6 has no codec for it.
// Decoding maps every byte to one character (the five undefined bytes 0x81,
// 0x8D, 0x8F, 0x90, 0x9D map to the C1 control of the same value), so one byte
// is always one character and column positions survive a round trip.
QString decodeWin1252(QByteArrayView bytes);
// The same into `out`, reusing its storage when it is not shared (a reader of
// many lines decodes into one string).
void decodeWin1252(QByteArrayView bytes, QString &out);

// Characters with no Windows-1252 byte become '?'.
QByteArray encodeWin1252(QStringView text);

} // namespace rtl
