/*
 * Turns a query's date into a day key, settles which day file a terminal's records are read from,
 * and formats figures for the grids.
 */
#include "pervista/ConsultaDia.h"

#include "foundation/FuncArquivos.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/NomesXml.h"

using namespace Qt::StringLiterals;

namespace Pervista {

QString DiaDaData(const QString &data)
{
    return TFuncGerais::Dat_Car(rtl::StrToDate(data));
}

ArquivoDoDia LocalizaArquivoDia(const QString &arquivoLog)
{
    ArquivoDoDia achado;
    achado.arquivo = arquivoLog;
    if (rtl::fileExists(arquivoLog)) {
        achado.situacao = ArquivoDoDia::Encontrado;
        return achado;
    }
    // Replaces the last four characters, so the name must end in a dot and three letters:
    // "caixa.Log" gives "caixa.Arq".
    const QString arq = rtl::Copy(arquivoLog, 1, arquivoLog.size() - 4) + u".Arq"_s;
    if (!rtl::fileExists(arq))
        return achado;
    // A copy that failed would otherwise read as a day without records.
    const QString copia = TFuncGerais::lerArquivoBin(arq, arquivoLog, TFuncGerais::Programa::Pervista);
    // Success needs both a result without the error prefix and the file in place; otherwise the
    // copy's text goes back to the caller.
    if (copia.startsWith(u"ERR"_s) || !rtl::fileExists(arquivoLog)) {
        achado.situacao = ArquivoDoDia::CopiaFalhou;
        achado.erro = copia;
        return achado;
    }
    achado.situacao = ArquivoDoDia::Encontrado;
    return achado;
}

QString TextoValor(rtl::Currency valor, int largura, const QString &mascara)
{
    return TFuncGerais::BrancosEsquerda(rtl::FormatFloat(mascara, valor), largura);
}

} // namespace Pervista
