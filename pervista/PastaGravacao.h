#pragma once

#include <QString>

// The write folder of the master files, as the editors and the badge form
// check it before they read or write there.
namespace Pervista {

// Gravacao with its separator; empty while it is not configured.
QString PastaGravacao();

// True when Gravacao exists. Otherwise shows "CUIDADO: Pasta não Ativa " +
// Gravacao + " Recorra a Configuração" with the caption "ARQUIVO NÃO PODE SER
// GRAVADO" and gives false.
bool ChecaPastaGravacao();

} // namespace Pervista
