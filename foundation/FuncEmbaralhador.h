#pragma once

#include <QString>

// The position-parity scrambler: a reversible substitution whose substitute
// alphabet depends on whether a character stands at an odd or an even position.
// It keeps the database password and the terminals' operator and permission
// files unreadable to a casual reader; it is no encryption.
namespace TFuncGerais {

// The two table sets, program-wide. Each program's main form assigns the set it
// needs at start (AtribuiTabelasConfiguracao / AtribuiTabelasArquivosMestre in
// TabelasEmbaralhador.h); the routines only read them. Unassigned tables drop
// every character.
extern QString pTabelaSn2; // configuration set: plain alphabet
extern QString pSenhaImp2; // configuration set: substitutes at odd positions
extern QString pSenhaPar2; // configuration set: substitutes at even positions
extern QString pTabelaSn; // master-file set: plain alphabet
extern QString pSenhaImp; // master-file set: substitutes at odd positions
extern QString pSenhaPar; // master-file set: substitutes at even positions

// Scrambled / plain form of texto with the configuration set (the database
// password). chave is not used (callers pass 16). A character missing from the
// table it is looked up in is dropped, so the result may be shorter.
QString EncryptSTR2(const QString &texto, int chave);
QString DecryptSTR2(const QString &texto, int chave);

// The refusal of a database password that the configuration set cannot keep
// (a character outside its plain alphabet would be dropped from the file, and
// the next start could not log in): a text naming the refused characters and
// the ones allowed; "" when every character can be kept.
QString RecusaSenhaBanco(const QString &senha);

// The same with the master-file set ("OpeSup.Cnf", "Conf_PDV.Cnf"); callers pass 11.
QString EncryptSTR(const QString &texto, int chave);
QString DecryptSTR(const QString &texto, int chave);

} // namespace TFuncGerais
