#pragma once

#include <QString>

#include <functional>

class TACBrNFe;
class TObjetoIni;

namespace TFuncGerais {

// Copies the NF-e settings of the configuration object into a component, as
// both programs' set-ups do: the certificate by serial number from the store
// (the one loaded before is dropped), the back-ends, emission, model, layout
// version, CSC, state, environment ("1" is homologation, anything else
// production), waits, attempts, time-out, proxy, TLS choice and folders.
// `numero` reads each numeric setting; what it raises stops the copy at that
// setting, with the ones before it applied.
void AplicaConfiguracaoNFe(
    const TObjetoIni &o, TACBrNFe &nfe, const std::function<int(const QString &)> &numero);

} // namespace TFuncGerais
