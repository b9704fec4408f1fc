#include "platform/rtl/Win1252.h"

#include <array>
#include <unordered_map>

namespace rtl {
namespace {

// The code points of the bytes 0x80-0x9F; the five undefined bytes keep their C1 control.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

struct Tables
{
    std::array<char16_t, 256> decode {};
    std::unordered_map<char16_t, char> encodeHigh; // code points above 0xFF and the remapped C1 range

    Tables()
    {
        for (int b = 0; b < 256; ++b)
            decode[b] = char16_t(b);
        for (int i = 0; i < 32; ++i) {
            decode[0x80 + i] = kHigh[i];
            encodeHigh.emplace(kHigh[i], char(0x80 + i));
        }
    }
};

const Tables &tables()
{
    static const Tables t;
    return t;
}

} // namespace

void decodeWin1252(QByteArrayView bytes, QString &out)
{
    out.resize(bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // Widen as Latin-1 and note whether any byte falls in 0x80-0x9F; both loops
    // vectorise, so the table is consulted only for lines that need it.
    unsigned char high = 0;
    for (qsizetype i = 0; i < n; ++i) {
        dst[i] = src[i];
        high |= (unsigned char)((src[i] & 0xE0) == 0x80);
    }
    if (high) {
        const auto &table = tables().decode;
        for (qsizetype i = 0; i < n; ++i)
            dst[i] = table[src[i]];
    }
}

QString decodeWin1252(QByteArrayView bytes)
{
    QString out;
    decodeWin1252(bytes, out);
    return out;
}

QByteArray encodeWin1252(QStringView text)
{
    const auto &high = tables().encodeHigh;
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    qsizetype w = 0;
    const char16_t *src = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            dst[w++] = char(c);
            continue;
        }
        // A C1 control other than the five undefined bytes has no byte of its own:
        // its value is taken by a printable character of the table.
        const auto it = high.find(c);
        if (it != high.end()) {
            dst[w++] = it->second;
            continue;
        }
        // A character outside the basic plane is one character, so one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
            ++i;
        dst[w++] = '?';
    }
    out.truncate(w);
    return out;
}

} // namespace rtl
