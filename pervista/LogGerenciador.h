#pragma once

// Clearing Gerenciador's event log from Pervista's menu. Gerenciador creates the
// file again with its next line.
namespace Pervista {

// Announces the clearing, asks for confirmation and, on Yes, deletes the event
// log in the program folder and says so. A missing log shows nothing more; a
// log that could not be deleted, or a folder under its name, is reported as
// not cleared.
void LimpaLogGerenciador();

} // namespace Pervista
