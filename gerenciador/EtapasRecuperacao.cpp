// The duplicate recovery and the cancellation road: until they are built the
// documents they receive stay in the contingency folder, untouched, and the
// scan goes on; the next tick meets them again.
#include "gerenciador/Etapas.h"

namespace Etapa {

TDesfecho RecuperaPorConsulta(TMotorGerenciador &, TDocumentoContingencia &)
{
    return TDesfecho::Segue;
}

TDesfecho RecuperaPorDigest(TMotorGerenciador &, TDocumentoContingencia &)
{
    return TDesfecho::Segue;
}

TDesfecho TrataCancelamento(TMotorGerenciador &, const TEntradaContingencia &)
{
    return TDesfecho::Segue;
}

} // namespace Etapa
