#include "foundation/FuncLog.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

namespace TFuncGerais {

namespace {

const QString kLogFileName = QStringLiteral("Log_Gerenciador.Log");

// A line end inside a value would let a caller's text start a line of its own
// that the viewer takes for an event.
QString oneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QString gravaLinha(
    const QString &xData, const QString &xChave, const QString &xStatus, const QString &xDescricao)
{
    const QDateTime now = rtl::Clock::now();
    const QString data = oneLine(xData);
    const QString chave = oneLine(xChave);
    const QString descricao = oneLine(xDescricao);

    QString line = rtl::DateToStr(now.date()) + rtl::TimeToStr(now.time());
    if (!data.isEmpty()) {
        line += data + rtl::Copy(chave, 26, 9) + rtl::Copy(chave, 23, 3) + oneLine(xStatus) + chave
            + descricao;
    } else {
        line += QString(6, QLatin1Char(' ')) + chave + QString(50, QLatin1Char(' ')) + descricao;
    }

    if (!rtl::appendTextLine(ArquivoLog(), line))
        return QStringLiteral("Erro de Acesso. Gravar em LOG");
    return QStringLiteral("OK");
}

} // namespace

QString ArquivoLog()
{
    return rtl::resolvePath(rtl::programFolder() + kLogFileName);
}

QString GravaLog(
    const QString &xData, const QString &xChave, const QString &xStatus, const QString &xDescricao)
{
    // The log must never stop its caller: whatever is thrown (a line that cannot
    // be allocated) loses the line like any other failure.
    try {
        return gravaLinha(xData, xChave, xStatus, xDescricao);
    } catch (...) {
        return QStringLiteral("Erro de Acesso. Gravar em LOG");
    }
}

} // namespace TFuncGerais
