/*
 * Checks the Windows-1252 conversion in both directions through decodeWin1252() and
 * encodeWin1252(). One test sends the 256 byte values through a full round trip; the others
 * compare tables of single bytes and short texts with expected results. The last covers the
 * overload that writes into a string the caller already holds. The tests share no state, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform/rtl/Win1252.h"

using namespace rtl;
using namespace Qt::StringLiterals;

namespace {

TEST(Win1252, EveryByteSurvivesTheRoundTripAsOneCharacter)
{
    QByteArray all(256, '\0');
    // The size check after decoding matters as well as the round trip: a byte that became two
    // characters, or none, could still encode back to the same bytes.
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    const QString text = decodeWin1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(encodeWin1252(text), all);
}

TEST(Win1252, HighTableDecodesToItsCharacters)
{
    struct Case
    {
        unsigned char byte;
        char16_t ch;
    };
    const Case cases[] = {
        { 0x80, u'€' },
        { 0x82, u'‚' },
        { 0x83, u'ƒ' },
        { 0x84, u'„' },
        { 0x85, u'…' },
        { 0x86, u'†' },
        { 0x87, u'‡' },
        { 0x88, u'ˆ' },
        { 0x89, u'‰' },
        { 0x8A, u'Š' },
        { 0x8B, u'‹' },
        { 0x8C, u'Œ' },
        { 0x8E, u'Ž' },
        { 0x91, u'‘' },
        { 0x92, u'’' },
        { 0x93, u'“' },
        { 0x94, u'”' },
        { 0x95, u'•' },
        { 0x96, u'–' },
        { 0x97, u'—' },
        { 0x98, u'˜' },
        { 0x99, u'™' },
        { 0x9A, u'š' },
        { 0x9B, u'›' },
        { 0x9C, u'œ' },
        { 0x9E, u'ž' },
        { 0x9F, u'Ÿ' },
        // The undefined bytes keep the C1 control of their value.
        { 0x81, 0x81 },
        { 0x8D, 0x8D },
        { 0x8F, 0x8F },
        { 0x90, 0x90 },
        { 0x9D, 0x9D },
        // Latin-1 around the table.
        { 0x7F, 0x7F },
        { 0xA0, 0xA0 },
        { 0xC7, u'Ç' },
        { 0xE3, u'ã' },
        { 0xFF, u'ÿ' },
    };
    for (const Case &c : cases) {
        const QByteArray byte(1, char(c.byte));
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.byte));
        const QString decoded = decodeWin1252(byte);
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded[0].unicode(), c.ch);
        // The reverse direction is checked from the table's character, not from the decoded text,
        // so a decoding error cannot hide an encoding error.
        EXPECT_EQ(encodeWin1252(QString(QChar(c.ch))), byte);
    }
}

TEST(Win1252, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
    };
    // U+0080 cannot become byte 0x80, because that byte stands for the euro sign. The emoji takes
    // two UTF-16 units in a QString, yet must give a single question mark.
    const Case cases[] = {
        // C1 controls whose byte belongs to a printable character of the table.
        { QString(QChar(0x80)), "?" },
        { QString(QChar(0x9F)), "?" },
        { u"Ωx"_s, "?x" },
        { u"a\u4E2Db"_s, "a?b" },
        // A character outside the basic plane is one character.
        { u"a😀b"_s, "a?b" },
        { u"São Paulo – 5€"_s, "S\xE3o Paulo \x96 5\x80" },
        { QString(), QByteArray() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(encodeWin1252(c.text), c.bytes);
    }
}

TEST(Win1252, DecodingIntoAStringReplacesItsText)
{
    QString out = QStringLiteral("a longer previous text");
    decodeWin1252(QByteArray("Jo\xE3o"), out);
    EXPECT_EQ(out, u"João"_s);
    decodeWin1252(QByteArray(), out);
    EXPECT_TRUE(out.isEmpty());
}

} // namespace
