#pragma once

#include <QString>

// The values of the scrambler's two table sets, kept in this one place.
namespace TFuncGerais::TabelasEmbaralhador {

// Configuration set, 70 characters each: our own choice, shared by every
// program that reads or writes the configuration file. Changing it makes every
// stored database password read back as a different text.
// The substitutes hold no blank, quote, "=", ";" or "\", so a scrambled value
// survives the initialisation file's trimming and parsing.
extern const QString ConfiguracaoTabelaSn2;
extern const QString ConfiguracaoSenhaImp2;
extern const QString ConfiguracaoSenhaPar2;

// Master-file set, 44 characters each: part of the file format of "OpeSup.Cnf"
// and "Conf_PDV.Cnf", which the POS terminal program reads with its own copy of
// these tables. An installation must hold here exactly the values of its
// terminals' program, or the terminals and Pervista read each other's files as
// garbage.
extern const QString ArquivosMestreTabelaSn;
extern const QString ArquivosMestreSenhaImp;
extern const QString ArquivosMestreSenhaPar;

} // namespace TFuncGerais::TabelasEmbaralhador

namespace TFuncGerais {

// Assign the program-wide tables of FuncEmbaralhador.h. Gerenciador's main form
// assigns the configuration set before the first read of the configuration
// file; Pervista's the master-file set.
void AtribuiTabelasConfiguracao();
void AtribuiTabelasArquivosMestre();

} // namespace TFuncGerais
