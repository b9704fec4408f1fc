#pragma once

#include <QStringList>

#include "testing/demo/LojaDemo.h"

namespace demo {

// What happened in the sandbox after Gerenciador ran: the documents of each
// server folder by status token, the event log, the order tickets the back
// office received, the calls the REST backend and SEFAZ received (from the
// lines their executables printed into sandbox.servicos()).
struct Resumo
{
    QStringList texto; // the summary, line by line
    QStringList falhas; // expectations that did not hold (filled by confere)
};

// Reads the sandbox once and prints nothing; with conferir it also checks that
// every document is where its road puts it, with the expected log lines, the
// back-office rows and the backend calls of one synchronisation tick. Throws
// std::runtime_error when the sandbox or the back office cannot be read.
Resumo resume(const Sandbox &s, bool conferir);

} // namespace demo
