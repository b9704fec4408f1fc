#pragma once

#include <QString>

// Gerenciador's event log "Log_Gerenciador.Log" in the program folder: one
// Windows-1252 line with CR LF per event, only ever appended to.
namespace TFuncGerais {

// The event log's path: the program folder + "Log_Gerenciador.Log", in the
// spelling the file has when it exists.
QString ArquivoLog();

// Appends one line stamped with the clock's date and time. With xData (the
// document's day "yymmdd", or "888888") it is a note line: date, time, xData,
// note number and series cut from the access key xChave, xStatus, xChave,
// xDescricao. With xData empty it is a tag line: date, time, six blanks, the
// nine-character tag in xChave, fifty blanks, xDescricao (xStatus unused).
// Values are joined as given, never filled or cut, except that a CR or LF in
// any of them becomes a blank so that no value can end or forge a line.
// Returns "OK", or "Erro de Acesso. Gravar em LOG" when the line could not be
// written (the line is then lost); never raises.
QString GravaLog(
    const QString &xData, const QString &xChave, const QString &xStatus, const QString &xDescricao);

} // namespace TFuncGerais
