#pragma once

#include <QString>

// The names of the NFC-e XML files that the terminals and Gerenciador keep, and
// the folders they lie in. A name is the 44-digit access key (characters 1-44),
// one separator character, the three-digit terminal (46-48), "-", a status
// token and ".XML" or ".Xml". Tokens are found by plain substring search, as
// the terminals write them; nothing here touches a file.
namespace NomeXml {

// Status tokens.
inline const QString kContingencia = QStringLiteral("CT"); // issued in contingency, not yet authorised
inline const QString kAutorizada = QStringLiteral("OK"); // authorised by SEFAZ
inline const QString kRecusada = QStringLiteral("ER"); // refused; the terminal writes "ER." + the status
inline const QString kCancelamento = QStringLiteral("CAN"); // anywhere in the name of a cancellation event
// Cancellation tokens: the emission's status, "-CAN-", the cancellation's status.
inline const QString kCanCtCt = QStringLiteral("CT-CAN-CT");
inline const QString kCanOkCt = QStringLiteral("OK-CAN-CT");
inline const QString kCanCtOk = QStringLiteral("CT-CAN-OK");
inline const QString kCanOkOk = QStringLiteral("OK-CAN-OK");

// The day used in place of one that cannot be read from a document.
inline const QString kDiaIlegivel = QStringLiteral("888888");

// Characters 1-44: the access key as the name carries it.
QString Chave(const QString &nome);
// Characters 1-48 (key, separator, terminal): what every version of one
// document shares.
QString Identidade(const QString &nome);
// Characters 1-49, the name stem: a sibling version is named stem + token +
// extension.
QString Radical(const QString &nome);
// Characters 46-48.
QString Terminal(const QString &nome);
// Characters 23-25 (the key's series, the terminal number).
QString Serie(const QString &nome);

// A series of the terminal's NFI notes: "800" and above, compared as text.
// Such documents are filed and never sent.
bool SerieNFI(const QString &serie);

// "CAN" anywhere in the name.
bool Cancelamento(const QString &nome);
// A cancellation still pending at SEFAZ ("OK-CAN-CT" or "CT-CAN-CT").
bool CancelamentoPendente(const QString &nome);

// The three characters after the first "ER." in the name (the refusal's SEFAZ
// status); empty when the name holds no "ER.".
QString StatusRecusa(const QString &nome);

// The twin key: the emission type (character 35) "1" becomes "9", anything
// else "1", with a new check digit. Empty for a text that is not 44 digits.
QString ChaveGemea(const QString &chave);
// The twin's key followed by characters 45-48 of the name (separator and
// terminal); empty when the name does not begin with 44 digits.
QString IdentidadeGemea(const QString &nome);

// Only such values may become a folder or file name.
bool DiaValido(const QString &dia); // exactly six digits "yymmdd"
bool ChaveValida(const QString &chave); // exactly 44 digits

// Folders below Gravacao (given with or without its final separator); each
// result ends with "/".
QString PastaDia(const QString &gravacao, const QString &dia);
// The day folder below the configuration's Gravacao.
QString PastaDia(const QString &dia);
QString PastaContingencia(const QString &gravacao);
// Documents of an unreadable day: Gravacao + "888888".
QString PastaDiaIlegivel(const QString &gravacao);
// Refused documents of a day: day folder + "ContingenciaErro".
QString PastaErro(const QString &pastaDia);

} // namespace NomeXml
