#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace rtl {

// The configuration file in the form of a Windows initialisation file, written
// by hand because QSettings rewrites the whole file in its own form.
//
// Section and key names match without regard to case; values are trimmed of
// surrounding blanks when read; a missing key gives the default while a key
// present with an empty value gives "". Writes replace a value in place and keep
// every other line (unknown keys and sections, comments); a new key goes at the
// end of its section, a new section at the end of the file. Windows-1252, CR LF.
//
// The file is read once when the object is made; writes change the image in
// memory and save() writes it whole through a temporary file and a rename.
// A UTF-8 byte-order mark at the start (a text editor's save) is skipped, and
// the text after it read as UTF-8; the file is written back as Windows-1252.
class IniFile final
{
public:
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const;
    bool loaded() const; // false when the file was missing or unreadable

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSection(const QString &section) const; // the key names

    // A value with a CR or LF in it would come back as two lines: it is not
    // written, the call returns false and save() fails naming the key.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void DeleteKey(const QString &section, const QString &key);

    // Writes the file whole (temporary file, then rename). permissions, when not 0,
    // are set on the file (the configuration file is kept readable by its owner only).
    // After a refused WriteString it writes nothing and returns false.
    bool save(QString *error = nullptr, QFile::Permissions permissions = {});
    bool modified() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_d;
};

} // namespace rtl
