#include "foundation/FuncLog.h"

#include "foundation/FuncIdentificadores.h"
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

TLinhasLog LinhasDoLog(const QString &wArq, const QString &Chave, int Tamanho, int PosI)
{
    TLinhasLog result;
    if (!rtl::fileExists(wArq))
        return result;
    rtl::TextLineReader reader;
    if (!reader.open(wArq)) {
        result.completa = false;
        return result;
    }
    QString line;
    while (reader.readLine(line)) {
        if (rtl::Copy(line, PosI, Tamanho) == Chave)
            result.linhas << line;
    }
    result.completa = reader.error().isEmpty();
    return result;
}

TColunasLog ColunasDoLog(const QString &linha)
{
    return { rtl::Copy(linha, 11, 8), rtl::Copy(linha, 25, 9), rtl::Copy(linha, 62, 3),
        rtl::Copy(linha, 37, 3), rtl::Copy(linha, 84, linha.size()) };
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

QString GravaTag(const QString &tag, const QString &xDescricao)
{
    return GravaLog(QString(), CompletaBrancosDireita(tag, 9), QString(), xDescricao);
}

} // namespace TFuncGerais
