#pragma once

#include <QString>

#include "gerenciador/ArquivosContingencia.h"

// The file routines of the cancellation road: the tidying of a day folder's
// cancellation files of a note, the search for the note's emission, and the
// removal of its pending cancellation copies. Names are matched without regard
// to case; none raises. Each comes in two forms: on a folder already read
// (TPastaArquivos, whose index the routine keeps up to date) and on a folder
// path, read for the call.
namespace Contingencia {

// Tidies the folder's cancellation files of the note of key xChave and of its
// twin key, with characters 45-48 of sName (separator and terminal) after each:
// deletes the pending ones ("-OK-CAN-CT.Xml", "-CT-CAN-CT.Xml") and keeps the
// first accepted one met ("-OK-CAN-OK.Xml", then "-CT-CAN-OK.Xml"; key before
// twin), deleting any further accepted one. "SIM" when an accepted cancellation
// is filed, "NAO" otherwise (also for a key that is not 44 digits, which
// touches nothing).
QString MontaChaveCAN(const QString &xChave, TPastaArquivos &pasta, const QString &sName);
QString MontaChaveCAN(const QString &xChave, const QString &cPastaDestino, const QString &sName);

// The path of the note's emission in the folder: characters 1-48 of lArqAtual
// (key, separator, terminal) + "-CT.Xml", then + "-OK.Xml", then the same for
// the twin key; "CANCELAR" when none is there. The road looks in the day folder
// with the first and in the contingency folder with the second.
QString DescobreChave(TPastaArquivos &lPastaDestino, const QString &lArqAtual);
QString DescobreChave(const QString &lPastaDestino, const QString &lArqAtual);
QString DescobreChaveO(TPastaArquivos &lPastaDestino, const QString &lArqAtual);
QString DescobreChaveO(const QString &lPastaDestino, const QString &lArqAtual);

// Deletes the folder's stem + "OK-CAN-CT.XML", + "CT-CAN-CT.XML" and
// + "CT-CAN-OK.XML" (stem: characters 1-49 of SName) where they exist; "OK".
// lOrigem is not used.
QString MataCancelamentosCT(TPastaArquivos &cPastaDestino, const QString &SName, const QString &lOrigem);
QString MataCancelamentosCT(const QString &cPastaDestino, const QString &SName, const QString &lOrigem);

} // namespace Contingencia
