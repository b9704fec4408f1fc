/*
 * Builds the Z report's file name and cuts each line of the report into three fixed-column texts,
 * without converting any number.
 */
#include "posfiles/RelatorioZ.h"

#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

using namespace Qt::StringLiterals;

namespace RelatorioZ {

QString Nome(const QString &yymmdd, const QString &pdv)
{
    return u"Z-"_s + yymmdd + u'-' + pdv + u".Log"_s;
}

Leitura Le(const QString &arquivo)
{
    Leitura leitura;
    if (!rtl::fileExists(arquivo))
        return leitura;
    rtl::TextLineReader leitor;
    if (!leitor.open(arquivo)) {
        leitura.resultado = u"ERR"_s;
        return leitura;
    }
    QString linha;
    while (leitor.readLine(linha))
        leitura.linhas << QStringList { rtl::Copy(linha, 1, 22), rtl::Copy(linha, 23, 14),
            rtl::Copy(linha, 36, 11) };
    // readLine also stops on a failure, so the reader's error is what tells a complete read from a
    // broken one.
    leitura.resultado = leitor.error().isEmpty() ? u"OK!"_s : u"ERR"_s;
    return leitura;
}

} // namespace RelatorioZ
