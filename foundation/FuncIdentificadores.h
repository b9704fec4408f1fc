#pragma once

#include <QByteArrayView>
#include <QString>

#include "foundation/Programa.h"
#include "platform/rtl/Currency.h"

// Digit filters, fixed-width filling and cutting, the federal taxpayer
// identifiers (CNPJ, CPF) and the access-key check digit. None keeps state,
// touches a file or reads the configuration.
namespace TFuncGerais {

// The digits (U+0030..U+0039) of wString, in order; "0" when there are none.
QString So_NumerosT(const QString &wString);

// A money text reduced to digits and decimal commas, ready for the decimal-comma
// conversion; "0" when nothing is left. Gerenciador's form (also Nulvane's) scans
// from the right and reads the right-most point as the decimal separator when no
// comma stands to its right, dropping the points to its left ("1.234,56" ->
// "1234,56", "12.5" -> "12,5"); Pervista's form keeps every comma and turns every
// point into a comma ("1.234,56" -> "1,234,56"). Signs and all else are dropped.
QString So_Numerosv(const QString &wString, Programa programa);

// StrToCurr of So_Numerosv of a field cut from a Windows-1252 line (a day-file
// column), without building either text: false, valor untouched, where StrToCurr
// would raise (two commas, a comma and no digit).
bool ValorReduzido(QByteArrayView campo, Programa programa, rtl::Currency &valor);

// lString with at most 53 zeros in front, up to lTamanho characters; a text as
// long as lTamanho or longer (or lTamanho <= 0) comes back unchanged, never cut.
QString ZeroEsquerda(const QString &lString, int lTamanho);

// valor cut or blank-filled on the right to exactly tamanho characters; "" when tamanho <= 0.
QString CompletaBrancosDireita(const QString &valor, int tamanho);

// The last nTamanho characters of lInscricao when it is longer; otherwise lInscricao unchanged.
QString AcertaInscricao(const QString &lInscricao, int nTamanho);

// 99.999.999/9999-99: zeros in front up to 14 characters, characters after the
// 14th dropped; characters are placed as they are, digits or not.
QString mascaraCNPJ(const QString &CNPJ);

// 999.999.999-99 over the first 11 characters, no zeros added: a short text
// leaves short or empty pieces between the separators.
QString mascaraCPF(const QString &CPF);

// A valid CNPJ: the last 14 characters, digits only (a masked text is invalid),
// not fourteen equal digits, both check digits right. Never raises.
bool isCNPJ(const QString &CNPJ);

// The text without its first three ".", its first "-" and its first "/" (each
// the first one still present), nothing else removed: how a registration typed
// in its mask is read by isCPF and by the state-registration check.
QString RemoveSeparadoresMascara(const QString &texto);

// A valid CPF: after RemoveSeparadoresMascara, the last 11 characters, not
// eleven equal digits, both check digits right. Never raises.
bool isCPF(const QString &CPF);

// The check digit ("0".."9") of an access key from its first 43 characters
// (the rest is ignored, so a whole key may be passed). Raises
// rtl::EConvertError when lNumNota is shorter than 43 characters or holds a
// non-digit among them.
QString Dv_NFe(const QString &lNumNota);

} // namespace TFuncGerais
