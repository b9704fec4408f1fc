#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace rtl {

// The day files, master files, configuration file, event log and order-ticket
// file are ANSI (Windows-1252) text with CR LF line ends. These are the only
// routines that read or write them.
//
// Reading: a line ends at CR LF, at LF or at a lone CR; a last line without a
// line end still counts; an empty file has no lines. Writing: every line is
// followed by CR LF.

struct TextReadResult
{
    bool ok = false;
    QStringList lines;
    QString error; // the system's text when ok is false
};

// Reads a whole file. The name is resolved without regard to case (resolvePath).
TextReadResult readTextLines(const QString &path);

// Line-by-line reading for large files (a day file of hundreds of thousands of lines).
class TextLineReader final
{
public:
    TextLineReader();
    ~TextLineReader();
    TextLineReader(const TextLineReader &) = delete;
    TextLineReader &operator=(const TextLineReader &) = delete;

    // Opens the file (name resolved without regard to case); false with error() when it cannot.
    bool open(const QString &path);
    // Next line without its line end; false at the end of the file.
    bool readLine(QString &line);
    // The same line as its Windows-1252 bytes, one byte per character, without
    // decoding it; the view holds until the next read or close.
    bool readLineBytes(QByteArrayView &line);
    bool atEnd() const;
    void close();
    QString error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_d;
};

// Appends one line and CR LF, creating the file when missing.
bool appendTextLine(const QString &path, const QString &line, QString *error = nullptr);

// Writes the whole file through a temporary file and a rename, so a crash never
// leaves half a file. permissions, when not 0, are set on the new file.
bool writeTextLines(const QString &path, const QStringList &lines, QString *error = nullptr,
    QFile::Permissions permissions = {});

} // namespace rtl
