#pragma once

class QPrinter;

namespace vcl {

// The printer that the programs print on without asking: the system's default
// printer at its own resolution, or the one a test installed. Raises
// std::runtime_error when there is no printer to print on.
QPrinter &Printer();

// Installs a printer (not owned) in place of the default one; nullptr
// restores the default.
void setPrinter(QPrinter *printer);

// The text of the error raised when there is no printer or a print job
// cannot be started.
extern const char *const kSemImpressora;

} // namespace vcl
