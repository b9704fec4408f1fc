// The parser of outside XML: what it refuses before libxml2 runs, and the
// error lines of libxml2 that belong in the refusal's text.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform/nfe/NFeException.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/tests/NfeTestSupport.h"

using nfetest::stderrOf;

namespace {

// Folds both outcomes into one string, so the tables below can compare a single value: the
// refusal's text, or "<parsed>" when no exception came. An exception of another type is not caught
// and fails the test.
QString parseError(const QByteArray &bytes)
{
    try {
        nfe::XmlDocument::parse(bytes);
    } catch (const EACBrNFeException &e) {
        return e.message();
    }
    return QStringLiteral("<parsed>");
}

// Empty elements inside a root, `size` bytes in all.
QByteArray smallElements(qsizetype size)
{
    // The loop goes on while another "<a/>" and the closing "</r>" still fit, and blanks fill what
    // is left. For size 13: 3 bytes, one element makes 7, a second would need 15, so 2 blanks and
    // "</r>" end at exactly 13. The size must be at least 7, the length of "<r></r>".
    QByteArray xml = "<r>";
    xml.reserve(size);
    while (xml.size() + 4 + 4 <= size)
        xml += "<a/>";
    xml += QByteArray(size - xml.size() - 4, ' ');
    xml += "</r>";
    return xml;
}

// The names are numbered because a repeated attribute would make the document malformed: count 2
// gives <r a0="" a1=""/>. valueExtra goes into each value unescaped.
QByteArray withAttributes(int count, const QByteArray &valueExtra = {})
{
    QByteArray xml = "<r";
    for (int i = 0; i < count; ++i)
        xml += " a" + QByteArray::number(i) + "=\"" + valueExtra + "\"";
    return xml + "/>";
}

QByteArray utf16le(const QByteArray &utf8)
{
    // The code units are copied in the host's own byte order, which matches the FF FE mark on a
    // little-endian machine. size() counts 16-bit units, hence the doubling.
    const QString text = QString::fromUtf8(utf8);
    return QByteArray("\xFF\xFE", 2)
        + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray utf16be(const QByteArray &utf8)
{
    QByteArray out("\xFE\xFF", 2);
    // Each unit is split by hand, high byte first, so the result does not depend on the host's
    // byte order.
    for (QChar c : QString::fromUtf8(utf8)) {
        out += char(c.unicode() >> 8);
        out += char(c.unicode() & 0xFF);
    }
    return out;
}

// These texts spell the limits out in figures, while the cases take them from nfe::kMaxXmlBytes
// and nfe::kMaxXmlAttributes; the two have to be kept in step.
const QString kTooLarge
    = QStringLiteral("XML recusado: documento maior que o limite de 5 MB (5242880 bytes)");
const QString kTooManyAttributes = QStringLiteral("XML recusado: elemento com mais de 32 atributos");
const QString kEncoding
    = QStringLiteral("XML recusado: codificação não aceita (somente UTF-8, UTF-16 ou ISO-8859)");
const QString kDoctype = QStringLiteral("XML recusado: declaração DOCTYPE ou ENTITY não é permitida");

} // namespace

// The rows also fix the order of the checks: a run of '<' one byte over the limit is called too
// large, not malformed, and "<<" after 200,000 attributes does not hide their count.
TEST(XmlDocument, RefusesBeyondItsLimitsBeforeParsing)
{
    // Each of these would also be refused by the parser, later and with another
    // text (or after minutes): the text says the parser never ran.
    const struct
    {
        const char *name;
        // Rows with zero bytes give their length, since a QByteArray made from a bare literal
        // would end at the first zero.
        QByteArray bytes;
        QString expected;
    } cases[] = {
        { "small elements one byte over", smallElements(nfe::kMaxXmlBytes + 1), kTooLarge },
        { "one 50 MB attribute", "<r a=\"" + QByteArray(50 * 1000 * 1000, 'x') + "\"/>", kTooLarge },
        { "over the limit and malformed", QByteArray(nfe::kMaxXmlBytes + 1, '<'), kTooLarge },
        { "200,000 attributes", withAttributes(200000), kTooManyAttributes },
        { "200,000 attributes, not well formed after them", withAttributes(200000) + "<<",
            kTooManyAttributes },
        { "one over the attribute limit", withAttributes(nfe::kMaxXmlAttributes + 1), kTooManyAttributes },
        { "namespace declarations count",
            "<r " + QByteArray("xmlns:p=\"urn:p\" ").repeated(nfe::kMaxXmlAttributes + 1) + "/>",
            kTooManyAttributes },
        { "attributes in UTF-16", utf16le(withAttributes(200000)), kTooManyAttributes },
        { "attributes in UTF-16 big-endian", utf16be(withAttributes(200000)), kTooManyAttributes },
        { "attributes in UTF-16 after an 8-bit declaration",
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + utf16le(withAttributes(200000)).mid(2),
            kEncoding },
        { "attributes after a UTF-8 byte-order mark", "\xEF\xBB\xBF" + withAttributes(200000),
            kTooManyAttributes },
        // Encodings in which the markup is not ASCII: the count above could not see it.
        { "UTF-32 named by an 8-bit declaration", "<?xml version=\"1.0\" encoding=\"UTF-32\"?><r/>",
            kEncoding },
        { "EBCDIC named by an 8-bit declaration", "<?xml version=\"1.0\" encoding='EBCDIC-US'?><r/>",
            kEncoding },
        { "UCS-4 byte-order mark", QByteArray("\x00\x00\xFE\xFF\x00\x00\x00<", 8), kEncoding },
        { "UCS-4 little-endian", QByteArray("<\x00\x00\x00?\x00\x00\x00", 8), kEncoding },
        { "EBCDIC", QByteArray("\x4C\x6F\xA7\x94", 4), kEncoding },
        { "UTF-16 naming an 8-bit encoding", utf16le("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>"),
            kEncoding },
        { "DOCTYPE in UTF-16 big-endian", utf16be("<!DOCTYPE r [<!ENTITY x \"y\">]><r>&x;</r>"), kDoctype },
        { "DOCTYPE after a comment", "<!-- c --><!DOCTYPE r><r/>", kDoctype },
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseError(c.bytes).toStdString(), c.expected.toStdString()) << c.name;
}

// The other side of the limits: exactly the maximum passes, where one more is refused above. The
// rows with 100 "=" signs have at most three attributes in an element, so a count that took signs
// in values, text or comments for attributes would refuse them.
TEST(XmlDocument, DocumentsWithinTheLimitsParse)
{
    // The attributes sit on a child element, so the count is tried below the root as well.
    const QByteArray many = "<r>" + withAttributes(nfe::kMaxXmlAttributes) + "</r>";
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "exactly at the size limit", smallElements(nfe::kMaxXmlBytes) },
        { "exactly at the attribute limit", many },
        { "the same in UTF-16", utf16le(many) },
        { "\"=\" and \">\" inside values", R"(<r a="x=y>z" b='="=' c=")" + QByteArray(100, '=') + R"("/>)" },
        { "\"=\" in text, comments, CDATA and processing instructions",
            "<?xml version='1.0' encoding='iso-8859-1'?><?pi " + QByteArray(100, '=') + "?><r><!-- "
                + QByteArray(100, '=') + " --><![CDATA[<a " + QByteArray(100, '=') + ">]]>"
                + QByteArray(100, '=') + "</r>" },
        { "Windows-1252 declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>P\xE3o</r>" },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseError(c.bytes).toStdString(), "<parsed>") << c.name;
}

TEST(XmlDocument, EncodingErrorsOfTheInputAreInTheTextNotOnStandardError)
{
    // In the surrogate row the bytes 00 D8 are the unit D800, followed by '<' instead of a low
    // surrogate. In the last row C3 opens a two-byte UTF-8 sequence that 28 cannot continue.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *expected;
    } cases[] = {
        // Five bytes of Windows-1252 have no character: a terminal may still write them.
        { "undefined Windows-1252 byte", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x81\x8D</r>",
            "input conversion failed due to input error, bytes 0x81 0x8D" },
        { "lone UTF-16 surrogate", QByteArray("\xFF\xFE<\0r\0>\0\x00\xD8<\0/\0r\0>\0", 18),
            "input conversion failed due to input error" },
        { "UTF-8 that is not", "<?xml version=\"1.0\"?><r>\xC3\x28</r>", "Input is not proper UTF-8" },
    };
    for (const auto &c : cases) {
        QString error;
        // The parse runs inside stderrOf, so anything libxml2 writes to standard error comes back
        // in `printed`, while the refusal's text leaves through `error`.
        const QByteArray printed = stderrOf([&] { error = parseError(c.bytes); });
        // This opening differs from the "XML recusado" of the limits: here the parser did run and
        // found the error itself.
        EXPECT_TRUE(error.startsWith(QStringLiteral("XML inválido: ")))
            << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(printed.toStdString(), "") << c.name;
    }
}
