#include "platform/vcl/Printer.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <memory>
#include <stdexcept>

namespace vcl {

const char *const kSemImpressora = "Nenhuma Impressora Disponível para Imprimir";

namespace {

QPrinter *g_instalada = nullptr;

} // namespace

QPrinter &Printer()
{
    if (g_instalada)
        return *g_instalada;
    // Looked up at every use: a printer installed while the program runs is
    // found without a restart.
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (padrao.isNull())
        throw std::runtime_error(kSemImpressora);
    static std::unique_ptr<QPrinter> impressora;
    if (!impressora || impressora->printerName() != padrao.printerName())
        impressora = std::make_unique<QPrinter>(padrao, QPrinter::HighResolution);
    return *impressora;
}

void setPrinter(QPrinter *printer)
{
    g_instalada = printer;
}

} // namespace vcl
