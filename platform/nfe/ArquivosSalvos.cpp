/*
 * Turns the configured folders into usable paths and writes exchanged XML into them. A caller
 * picks a folder with one of the folder functions and passes it to salvar, which checks
 * Geral.Salvar before handing over to gravar; calling gravar directly skips that check.
 */
#include "platform/nfe/ArquivosSalvos.h"

#include <QDir>
#include <QSaveFile>

#include "platform/nfe/Soap.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SaveFile.h"

namespace nfe::arquivos {

namespace {

QString pasta(const QString &configurada)
{
    QString p = rtl::toSlashes(configurada.trimmed());
    // "/notas//" becomes "/notas", but a lone "/" stays: emptied, it would select the program
    // folder below.
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p.isEmpty() ? rtl::toSlashes(rtl::programFolder()) : p;
}

} // namespace

QString pastaSalvar(const TConfiguracoes &c)
{
    return pasta(c.Arquivos.PathSalvar);
}

QString pastaEvento(const TConfiguracoes &c)
{
    return c.Arquivos.PathEvento.trimmed().isEmpty() ? pastaSalvar(c) : pasta(c.Arquivos.PathEvento);
}

QString pastaInu(const TConfiguracoes &c)
{
    return c.Arquivos.PathInu.trimmed().isEmpty() ? pastaSalvar(c) : pasta(c.Arquivos.PathInu);
}

QString gravar(const QString &folder, const QString &name, const QByteArray &xml)
{
    if (!QDir().mkpath(folder)) {
        qWarning("NF-e: cannot create the save folder %s", qPrintable(folder));
        return {};
    }
    // QSaveFile works on a temporary file, so a failed open or write leaves an earlier file of
    // this name as it was.
    QSaveFile f(rtl::resolveName(folder, name));
    if (!f.open(QIODevice::WriteOnly) || f.write(soap::comDeclaracao(xml)) < 0 || !rtl::commitSaveFile(f)) {
        qWarning("NF-e: cannot write %s", qPrintable(f.fileName()));
        return {};
    }
    return f.fileName();
}

QString salvar(const TConfiguracoes &c, const QString &folder, const QString &name, const QByteArray &xml)
{
    return c.Geral.Salvar ? gravar(folder, name, xml) : QString();
}

} // namespace nfe::arquivos
