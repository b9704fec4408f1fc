#include "platform/rtl/IniFile.h"

#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "platform/rtl/Win1252.h"

#include <QStringDecoder>

namespace rtl {
namespace {

// "[name]" opens a section; anything after the closing bracket is ignored.
bool sectionOf(const QString &line, QString &name)
{
    const QString t = Trim(line);
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    name = Trim(t.mid(1, close - 1));
    return true;
}

// "key=value"; comment lines (";" or "#") and lines without "=" hold no key.
bool keyOf(const QString &line, QString &key, QString *value = nullptr)
{
    const QString t = TrimLeft(line);
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#') || t.startsWith(u'['))
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return false;
    key = TrimRight(t.left(eq));
    if (key.isEmpty())
        return false;
    if (value)
        *value = Trim(t.mid(eq + 1));
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// EF BB BF as the reader decodes them. Left in, they make the first section's
// header a line of no meaning, and that section is lost.
const QString kUtf8Mark = QStringLiteral("\u00EF\u00BB\u00BF");

void dropByteOrderMark(QStringList &lines)
{
    if (lines.isEmpty() || !lines.first().startsWith(kUtf8Mark))
        return;
    lines.first().remove(0, kUtf8Mark.size());
    // The decoded text gives back the file's bytes, one for one.
    QStringList utf8;
    utf8.reserve(lines.size());
    for (const QString &line : std::as_const(lines)) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(encodeWin1252(line));
        if (decoder.hasError())
            return; // not UTF-8 after all: the bytes as they are
        utf8.append(std::move(text));
    }
    lines = std::move(utf8);
}

} // namespace

struct IniFile::Impl
{
    QString path;
    bool loaded = false;
    bool modified = false;
    QString refused; // why save() may not write, after a refused WriteString
    QStringList lines;

    // The line of the section's header, -1 when absent. The first of duplicates wins.
    qsizetype findSection(const QString &section) const
    {
        QString name;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (sectionOf(lines[i], name) && sameName(name, section))
                return i;
        return -1;
    }

    // One past the section's last line (the next header or the end of the file).
    qsizetype sectionEnd(qsizetype header) const
    {
        QString name;
        qsizetype i = header + 1;
        while (i < lines.size() && !sectionOf(lines[i], name))
            ++i;
        return i;
    }

    qsizetype findKey(const QString &section, const QString &key, QString *value = nullptr) const
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return -1;
        const qsizetype end = sectionEnd(header);
        QString k;
        for (qsizetype i = header + 1; i < end; ++i)
            if (keyOf(lines[i], k, value) && sameName(k, key))
                return i;
        return -1;
    }
};

IniFile::IniFile(const QString &path)
    : m_d(std::make_unique<Impl>())
{
    m_d->path = resolvePath(path);
    TextReadResult r = readTextLines(m_d->path);
    if (r.ok) {
        m_d->lines = std::move(r.lines);
        dropByteOrderMark(m_d->lines);
        m_d->loaded = true;
    }
}

IniFile::~IniFile() = default;

QString IniFile::fileName() const
{
    return m_d->path;
}

bool IniFile::loaded() const
{
    return m_d->loaded;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QString value;
    if (m_d->findKey(section, key, &value) < 0)
        return def;
    return value;
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    QString value;
    if (m_d->findKey(section, key, &value) < 0)
        return def;
    return StrToIntDef(value, def);
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QString &section) const
{
    return m_d->findSection(section) >= 0;
}

bool IniFile::ValueExists(const QString &section, const QString &key) const
{
    return m_d->findKey(section, key) >= 0;
}

QStringList IniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const qsizetype header = m_d->findSection(section);
    if (header < 0)
        return keys;
    const qsizetype end = m_d->sectionEnd(header);
    QString k;
    for (qsizetype i = header + 1; i < end; ++i)
        if (keyOf(m_d->lines[i], k))
            keys.append(k);
    return keys;
}

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Impl &d = *m_d;
    if (value.contains(u'\r') || value.contains(u'\n')) {
        // The key, never the value: it may be a password or the CSC.
        if (d.refused.isEmpty())
            d.refused = d.path + QStringLiteral(": o valor de [") + section + u']' + key
                + QStringLiteral(" tem quebra de linha; nada foi gravado");
        return false;
    }
    const QString &v = value;
    const qsizetype at = d.findKey(section, key);
    if (at >= 0) {
        QString spelt;
        keyOf(d.lines[at], spelt);
        const QString line = spelt + u'=' + v;
        if (d.lines[at] != line) {
            d.lines[at] = line;
            d.modified = true;
        }
        return true;
    }
    d.modified = true;
    const qsizetype header = d.findSection(section);
    if (header < 0) {
        d.lines.append(u'[' + section + u']');
        d.lines.append(key + u'=' + v);
        return true;
    }
    // After the section's last non-blank line, so blank lines before the next section stay there.
    qsizetype insert = d.sectionEnd(header);
    while (insert > header + 1 && Trim(d.lines[insert - 1]).isEmpty())
        --insert;
    d.lines.insert(insert, key + u'=' + v);
    return true;
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    const qsizetype at = m_d->findKey(section, key);
    if (at < 0)
        return;
    m_d->lines.removeAt(at);
    m_d->modified = true;
}

bool IniFile::save(QString *error, QFile::Permissions permissions)
{
    if (!m_d->refused.isEmpty()) {
        if (error)
            *error = m_d->refused;
        return false;
    }
    if (!writeTextLines(m_d->path, m_d->lines, error, permissions))
        return false;
    m_d->modified = false;
    return true;
}

bool IniFile::modified() const
{
    return m_d->modified;
}

} // namespace rtl
