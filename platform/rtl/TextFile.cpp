#include "platform/rtl/TextFile.h"

#include "platform/rtl/FileNames.h"
#include "platform/rtl/SaveFile.h"
#include "platform/rtl/Win1252.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace rtl {
namespace {

// Large blocks: a day file of hundreds of thousands of lines is read in a few
// dozen system calls.
constexpr qsizetype kBlock = 1 << 20;

QString fileError(const QString &path, const QString &reason)
{
    return path + QStringLiteral(": ") + reason;
}

// The first CR or LF in [p, p + n), or nullptr. Both are looked for in a window
// that doubles, so a line costs about its own length whichever end the file
// uses: searching the whole block for LF first made every line of a CR-only
// file cost the block.
const char *findLineEnd(const char *p, qsizetype n)
{
    qsizetype window = 256;
    for (qsizetype at = 0; at < n; at += window, window *= 2) {
        const qsizetype len = std::min(window, n - at);
        const auto *lf = static_cast<const char *>(std::memchr(p + at, '\n', size_t(len)));
        const qsizetype scan = lf ? lf - (p + at) : len;
        if (const auto *cr = static_cast<const char *>(std::memchr(p + at, '\r', size_t(scan))))
            return cr;
        if (lf)
            return lf;
    }
    return nullptr;
}

} // namespace

struct TextLineReader::Impl
{
    QFile file;
    QByteArray buffer;
    qsizetype begin = 0; // first byte not yet handed out
    qsizetype end = 0; // end of the bytes read
    bool eof = true;
    QString error;

    // Keeps the unread tail and adds the next block; false at the end of the file.
    bool fill()
    {
        if (eof)
            return false;
        const qsizetype tail = end - begin;
        if (begin > 0) {
            std::memmove(buffer.data(), buffer.constData() + begin, size_t(tail));
            begin = 0;
            end = tail;
        }
        if (buffer.size() - end < kBlock)
            buffer.resize(end + kBlock);
        const qint64 n = file.read(buffer.data() + end, kBlock);
        if (n < 0) {
            error = fileError(file.fileName(), file.errorString());
            eof = true;
            return false;
        }
        if (n == 0) {
            eof = true;
            return false;
        }
        end += qsizetype(n);
        return true;
    }
};

TextLineReader::TextLineReader()
    : m_d(std::make_unique<Impl>())
{
}

TextLineReader::~TextLineReader() = default;

bool TextLineReader::open(const QString &path)
{
    close();
    m_d->file.setFileName(resolvePath(path));
    if (!m_d->file.open(QIODevice::ReadOnly)) {
        m_d->error = fileError(path, m_d->file.errorString());
        return false;
    }
    m_d->eof = false;
    return true;
}

bool TextLineReader::readLine(QString &line)
{
    QByteArrayView bytes;
    if (!readLineBytes(bytes))
        return false;
    decodeWin1252(bytes, line);
    return true;
}

bool TextLineReader::readLineBytes(QByteArrayView &line)
{
    Impl &d = *m_d;
    for (;;) {
        const char *start = d.buffer.constData() + d.begin;
        const qsizetype available = d.end - d.begin;
        const char *lineEnd = findLineEnd(start, available);
        if (lineEnd && *lineEnd == '\r') {
            // A CR as the last byte read may be the first half of a CR LF: read on first.
            if (lineEnd + 1 == start + available && !d.eof) {
                d.fill();
                continue;
            }
            const qsizetype length = lineEnd - start;
            const bool crLf = lineEnd + 1 < start + available && lineEnd[1] == '\n';
            line = QByteArrayView(start, length);
            d.begin += length + (crLf ? 2 : 1);
            return true;
        }
        if (lineEnd) {
            const qsizetype length = lineEnd - start;
            line = QByteArrayView(start, length);
            d.begin += length + 1;
            return true;
        }
        if (!d.fill())
            break;
    }
    // The last line of a file without a line end still counts.
    if (d.begin < d.end) {
        line = QByteArrayView(d.buffer.constData() + d.begin, d.end - d.begin);
        d.begin = d.end;
        return true;
    }
    return false;
}

bool TextLineReader::atEnd() const
{
    return m_d->begin == m_d->end && (m_d->eof || m_d->file.atEnd());
}

void TextLineReader::close()
{
    m_d->file.close();
    m_d->buffer.clear();
    m_d->begin = m_d->end = 0;
    m_d->eof = true;
    m_d->error.clear();
}

QString TextLineReader::error() const
{
    return m_d->error;
}

TextReadResult readTextLines(const QString &path)
{
    TextReadResult result;
    TextLineReader reader;
    if (!reader.open(path)) {
        result.error = reader.error();
        return result;
    }
    QString line;
    while (reader.readLine(line))
        result.lines.append(line);
    result.error = reader.error();
    result.ok = result.error.isEmpty();
    if (!result.ok)
        result.lines.clear();
    return result;
}

bool appendTextLine(const QString &path, const QString &line, QString *error)
{
    QFile file(resolvePath(path));
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = fileError(path, file.errorString());
        return false;
    }
    const qint64 before = file.size();
    const QByteArray bytes = encodeWin1252(line) + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = fileError(path, file.errorString());
        // A line cut short (a full disk) would be glued to the next one: the
        // file goes back to what it was, or away when this append made it.
        // The unwritten rest stays in the file's buffer, which a resize of
        // the open file would try to flush first: the file is cut by name.
        file.close();
        if (existed)
            QFile::resize(file.fileName(), before);
        else
            QFile::remove(file.fileName());
        return false;
    }
    file.close();
    return true;
}

bool writeTextLines(
    const QString &path, const QStringList &lines, QString *error, QFile::Permissions permissions)
{
    QByteArray bytes;
    qsizetype total = 0;
    for (const QString &line : lines)
        total += line.size() + 2;
    bytes.reserve(total);
    for (const QString &line : lines) {
        bytes += encodeWin1252(line);
        bytes += "\r\n";
    }

    QSaveFile file(resolvePath(path));
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = fileError(path, file.errorString());
        return false;
    }
    // Before any byte is written, so that a secret is never readable by others.
    if (permissions && !file.setPermissions(permissions)) {
        if (error)
            *error = fileError(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !commitSaveFile(file)) {
        if (error)
            *error = fileError(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace rtl
