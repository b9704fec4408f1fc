#include "platform/nfe/TabelaServicos.h"

#include <QCoreApplication>

#include "platform/rtl/IniFile.h"

namespace nfe {

TabelaServicos::TabelaServicos(const QString &path)
    : m_path(path.isEmpty() ? arquivoPadrao() : path)
{
}

QString TabelaServicos::arquivoPadrao()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/servicos-nfce.ini");
}

QString TabelaServicos::secao(const QString &uf, int tpAmb)
{
    return uf.trimmed().toUpper()
        + (tpAmb == 2 ? QStringLiteral("_Homologacao") : QStringLiteral("_Producao"));
}

QString TabelaServicos::endereco(const QString &uf, int tpAmb, const QString &chave) const
{
    // Read anew each time: the table is small and a technician may edit it
    // while a program runs.
    rtl::IniFile ini(m_path);
    QString section = secao(uf, tpAmb);
    // One level of "Usar" only: a table that points in a circle gives nothing.
    for (int hop = 0; hop < 2 && !section.isEmpty(); ++hop) {
        const QString value = ini.ReadString(section, chave, QString()).trimmed();
        if (!value.isEmpty())
            return value;
        section = ini.ReadString(section, QStringLiteral("Usar"), QString()).trimmed();
    }
    return {};
}

} // namespace nfe
