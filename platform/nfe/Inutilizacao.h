#pragma once

#include <QByteArray>
#include <QString>

#include "platform/nfe/Configuracoes.h"

class TSSL;

// The last invalidation request built.
struct TInutNFe
{
    QString ID;
    QString CNPJ;
    QString xJust;
    int ano = 0;
    int modelo = 0;
    int serie = 0;
    int nNFIni = 0;
    int nNFFin = 0;
    QByteArray XML; // signed inutNFe with declaration
};

namespace nfe {

// The signed number-range invalidation (inutNFe 4.00) for the configured state
// and environment, kept in `inut` and returned. Checks the CNPJ (error "CNPJ:
// <cnpj>, inválido."), a justification of at least 15 characters, the year,
// series and numbers; signs with the valid store certificate of `ssl`.
QByteArray gerarInutilizacao(TInutNFe &inut, const TConfiguracoes &configuracoes, TSSL &ssl,
    const QString &CNPJ, const QString &Justificativa, int Ano, int Modelo, int Serie, int NumeroInicial,
    int NumeroFinal);

} // namespace nfe
