// The reader and writer of the configuration file: any file reads, and a value
// written into it (without line breaks) reads back as written, trimmed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Win1252.h"

namespace {

QString g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    g_path = dir.filePath(QStringLiteral("Config_Corvane.Ini"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    rtl::IniFile ini(g_path);
    for (const QString &section : { QStringLiteral("CONFIG"), QStringLiteral("NFCe"), QStringLiteral("") }) {
        for (const QString &key : ini.ReadSection(section))
            (void)ini.ReadString(section, key, QString());
        (void)ini.ReadInteger(section, QStringLiteral("TimeOut"), 0);
    }

    // The input's last line as a value: refused with a line break, else kept.
    const QString value = rtl::decodeWin1252(bytes.mid(bytes.lastIndexOf('\n') + 1));
    const bool written = ini.WriteString(QStringLiteral("NFCe"), QStringLiteral("CSC"), value);
    if (written == (value.contains(u'\r') || value.contains(u'\n')))
        std::abort();
    QString error;
    if (ini.save(&error) != written)
        std::abort();
    if (written
        && rtl::IniFile(g_path).ReadString(QStringLiteral("NFCe"), QStringLiteral("CSC"), QString())
            != rtl::Trim(value))
        std::abort();
    return 0;
}
