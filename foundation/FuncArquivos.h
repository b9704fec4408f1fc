#pragma once

#include <QDate>
#include <QString>

#include "foundation/Programa.h"

// Files, folders, dates in file names and the reachability of the database
// server. Paths use "/"; a folder value ends with "/". Every name is matched
// without regard to case. None keeps state; each opens and closes its own files.
namespace TFuncGerais {

// Makes sure the folder exists, creating every missing parent. With lTipo "1"
// lArquivo is taken under the program folder, with any other value as the full
// path. True when the folder was created; false when it already existed or
// could not be created.
bool ChecaCriaSub(const QString &lArquivo, const QString &lTipo);

// Copies the file origem byte for byte to destino, replacing it. Returns "OK" or
// a text beginning with "ERR"; never raises, never touches origem.
// Gerenciador's form checks the folder of origem, creates the folder of destino
// when missing, checks the file, copies, and compares the two sizes:
// "ERR.Pasta Origem Não Existe", "ERR.Pasta Destino Não Existe",
// "ERR.Arquivo Não Existe" (the last failing check gives the text; no copy is
// tried after one), "ERRO de Acesso." (the copy could not be made), "ERRO Tamanho
// Arquivos" (the sizes differ, also after a copy that failed on a non-empty file).
// Pervista's form only checks the file before copying and compares nothing.
// destino is replaced only by a complete copy; a failed copy leaves it as it was.
// A copy of a file onto itself (the same file under either name) is refused as a
// failed copy, since it could only destroy the file.
QString lerArquivoBin(const QString &origem, const QString &destino, Programa programa);

// Gerenciador's form of lerArquivoBin for a destination the caller has already
// resolved: its spelling is taken as given, so a folder of tens of thousands of
// files is not listed again to look for the name in another case. Only for a
// caller that has just read the folder itself.
QString lerArquivoBinResolvido(const QString &origem, const QString &destinoResolvido);

// The size of the file in bytes; 0 when there is no such file.
qint64 Calcula_Tamanho(const QString &NomeArquivo);

// The number of lines of the text file (a last line without a line end counts);
// 0 when the file is missing or cannot be read.
int ContaRegistros(const QString &wArq);

// Parks a copy of the refused document lArq in Gravacao + "Nao_Aprovados/" under
// its own file name, replacing an older copy; a copy that failed or differs in
// size is removed again. lArq itself is never touched. Nothing is parked while
// Gravacao is not set. Reports nothing.
void ProcessaPendentes(const QString &lArq);

// The date as "yymmdd"; empty for an invalid date.
QString Dat_Car(const QDate &dData);

// True when the host Address answers each of Retries echo requests of
// BufferSize bytes; false at the first that fails, for 0 retries, and for an
// address that is neither a host name nor an IP literal.
bool Ping(const QString &Address, quint16 Retries, quint16 BufferSize);

} // namespace TFuncGerais
