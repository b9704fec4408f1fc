// The sales synchronisation with the REST backend: until it is built the time
// windows run and log their lines, and nothing is sent.
#include "gerenciador/Etapas.h"

namespace Etapa {

void ParametrizaBackend(TMotorGerenciador &)
{
}

bool LoopCupons(TMotorGerenciador &)
{
    return true;
}

void UpsertFaixaHoraria(TMotorGerenciador &)
{
}

void PreparaTransmissaoABC(TMotorGerenciador &)
{
}

void PreparaTransmissaoProdutos(TMotorGerenciador &)
{
}

} // namespace Etapa
