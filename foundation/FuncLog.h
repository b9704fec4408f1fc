#pragma once

#include <QString>
#include <QStringList>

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

// A tag line as Gerenciador's start, database and synchronisation steps write
// it: GravaLog with an empty day and status and the tag cut or blank-filled to
// nine characters (CompletaBrancosDireita), so the message stands at character 84.
QString GravaTag(const QString &tag, const QString &xDescricao);

// The lines of the text file wArq whose Tamanho characters from the 1-based
// position PosI equal Chave, in file order (the viewer picks one day's lines
// by their first 10 characters). A missing file has none; when reading fails
// part way, the lines found until then come back with completa false.
struct TLinhasLog
{
    QStringList linhas;
    bool completa = true;
};
TLinhasLog LinhasDoLog(const QString &wArq, const QString &Chave, int Tamanho, int PosI);

// The viewer's columns of one line, short or empty where the line is short:
// the time of writing (characters 11-18), the note number or the tag (25-33),
// the terminal (62-64: characters 23-25 of the access key, blank in a tag
// line), the status (37-39) and the message (84 to the end).
struct TColunasLog
{
    QString Hora;
    QString Cupom;
    QString Pdv;
    QString Status;
    QString Mensagem;
};
TColunasLog ColunasDoLog(const QString &linha);

} // namespace TFuncGerais
