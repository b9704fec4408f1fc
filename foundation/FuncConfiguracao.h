#pragma once

#include <QString>

#include "foundation/Programa.h"

class TObjetoIni;

// The configuration file "Config_Corvane.Ini" in the program folder, moved to and
// from the configuration object ClObjetoIni (ObjetoIni.h). The reader supplies the
// defaults and creates the local XML folder tree; the writer recomputes the local
// save folders. Pervista's forms leave out the database and web sections and the
// layout-version rule. Every key, with its section, default and the programs
// that read and write it, is one row of the table in FuncConfiguracao.cpp, which
// the reader, the writer and montaObjetoIni all follow: a new setting is a row.
namespace TFuncGerais {

// The program's configuration file: the program folder + "Config_Corvane.Ini".
QString ArquivoConfiguracao();

// Fills ClObjetoIni from the file: lTipoArquivo "INI" (exact) is the program's
// file, any other value the path of the file to read. TipoGravacao is not used;
// nothing is done while ClObjetoIni is not set (the same for the writer).
// A missing file or key gives the defaults; folder values shorter than 3
// characters fall back to the local folders, which are created. Never writes
// the file. Returns "". An xUF_Destino that is not a state index 0 to 26 raises
// rtl::EConvertError, leaving the groups after it (DANFE, EMAIL, EMITENTE, web,
// the server-folder rule) as they were.
QString LeIniFile(const QString &TipoGravacao, const QString &lTipoArquivo, Programa programa);

// Writes ClObjetoIni to the program's file, keeping every key it does not write.
// The file is replaced whole and left readable by its owner only. The database
// password goes to the file scrambled and stays plain in the object. Returns "".
// An xUF_Destino that is not a state index raises rtl::EConvertError after the
// NFCe keys written up to then are saved; a file that exists but cannot be read
// or cannot be saved, or a database password the scrambler cannot keep
// (RecusaSenhaBanco, with its text), raises std::runtime_error and the file and
// the object are left as they were.
QString GravaIniFile(const QString &TipoGravacao, Programa programa);

// Writes one setting, as its row of the table says (a password scrambled), into
// the program's file and nothing else: every other line stays as it is. The
// value is not put in ClObjetoIni. Raises std::runtime_error, with the file
// left as it was, when the file exists but cannot be read or cannot be saved,
// or when a password holds a character the scrambler cannot keep (the text
// names no character of the value).
void GravaValorIniFile(QString TObjetoIni::*propriedade, const QString &valor);

// Pervista, before its first read: empties the folder, NF-e component, DANFE and
// e-mail settings of ClObjetoIni and points Salva_XMLS at the program folder's "XML".
void montaObjetoIni();

} // namespace TFuncGerais
