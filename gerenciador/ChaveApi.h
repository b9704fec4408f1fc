#pragma once

#include <QTextStream>

// "Gerenciador --chave-api": the technician's way to put the backend's API key
// into the program folder's configuration, where it is kept scrambled. The key
// comes on the standard input, so that it is in no command line, no process
// listing and no shell history; it is never echoed.
namespace ChaveApi {

// The option that selects this mode.
inline constexpr const char *kOpcao = "--chave-api";

// Reads the key from the first line of entrada (blanks around it do not count)
// and writes it scrambled as SERVIDORWEB/Chave_API of the program's
// configuration file, leaving every other line as it was. Says on saida what
// was done, or why nothing was, never with the key. Returns the exit code: 0
// written, 1 when no key came or the file could not take it.
int Grava(QTextStream &entrada, QTextStream &saida);

// Grava on the standard input and the standard error. Typed at a terminal, the
// key is asked for and not echoed.
int Executa();

} // namespace ChaveApi
