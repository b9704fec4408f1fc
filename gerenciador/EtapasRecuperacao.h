#pragma once

#include <QString>

// The two SEFAZ look-ups that the duplicate recovery and the cancellation road
// share with their callers (the stages themselves are declared in Etapas.h).
class TMotorGerenciador;

namespace Etapa {

// Status query by key for the cancellation event: "OK" with motor.pbStatus,
// pbMotivo and pbProtocolo (the note's authorisation protocol) filled from
// SEFAZ's answer; "ERR " + the error text when the query failed, or "ERRO, sem
// Protocolo" when SEFAZ gave no protocol, each with motor.bRetornoCancelamento
// set false. Clears the component's notes.
QString Pegar_Protocolo(TMotorGerenciador &motor, const QString &xChave);

// Digest rebuild: queries lChave (the key SEFAZ holds the note under) and, when
// the answer carries SEFAZ's protocol and digest, rebuilds the contingency
// document lOrigem (file name lArqDestino) around them with SEFAZ's reception
// time as its emission time, files it in Gravacao + motor.PublicData as its
// stem + "OK.Xml" (the contingency copy there goes) and deletes lOrigem. Logs
// under lData and lChave. True when the rebuilt file was written; false, with
// lOrigem left in place, otherwise.
bool NovoDigest(TMotorGerenciador &motor, const QString &lChave, const QString &lOrigem,
    const QString &lArqDestino, const QString &lData);

} // namespace Etapa
