// The sales synchronisation of the time windows: the day's totals from the
// coupon files, the REST backend's calls and the low-stock product push, over
// the tray form's fields that the motor holds. Without a backend address
// nothing is read or sent, and the log says so once a day.
#include "gerenciador/Etapas.h"

#include "foundation/ObjetoIni.h"
#include "gerenciador/BackendRest.h"
#include "gerenciador/MotorGerenciador.h"
#include "gerenciador/ProdutosEstoque.h"
#include "gerenciador/VendasDia.h"

namespace {

TCamposSincronizacao camposDe(TMotorGerenciador &m)
{
    return { m.pData, m.pCnpjVendas, m.vFaixas, m.publicAbcTransmitidos, m.pIdChave,
        m.publicQuantosTransmitidos, m.publicSeraoTransmitidos, m.pURL_API, m.ASupabaseKey,
        m.pDiaSemBackend };
}

QString arquivoCa()
{
    return ClObjetoIni ? ClObjetoIni->CA_API : QString();
}

} // namespace

namespace Etapa {

void ParametrizaBackend(TMotorGerenciador &motor)
{
    if (!ClObjetoIni)
        return;
    motor.pURL_API = ClObjetoIni->URL_API;
    motor.ASupabaseKey = ClObjetoIni->Chave_API;
}

bool LoopCupons(TMotorGerenciador &motor)
{
    TCamposSincronizacao campos = camposDe(motor);
    TBackendRest backend(campos, arquivoCa());
    if (!backend.Configurado())
        return true;
    return TVendasDia(campos, backend).LoopCupons();
}

void UpsertFaixaHoraria(TMotorGerenciador &motor)
{
    TCamposSincronizacao campos = camposDe(motor);
    TBackendRest backend(campos, arquivoCa());
    if (backend.Configurado())
        backend.UpsertFaixaHoraria();
}

void PreparaTransmissaoABC(TMotorGerenciador &motor)
{
    TCamposSincronizacao campos = camposDe(motor);
    TBackendRest backend(campos, arquivoCa());
    if (backend.Configurado())
        backend.PreparaTransmissaoABC();
}

void PreparaTransmissaoProdutos(TMotorGerenciador &motor)
{
    TCamposSincronizacao campos = camposDe(motor);
    TBackendRest backend(campos, arquivoCa());
    if (backend.Configurado())
        TProdutosEstoque(campos, motor.Banco, backend).PreparaTransmissaoProdutos();
}

} // namespace Etapa
