#pragma once

#include <QString>
#include <QStringList>

// The general routines over the master files that the POS terminals take from
// the server ("PDV.Cnf", "FIN.Cnf", "OpeSup.Cnf", "Conf_PDV.Cnf"): ANSI text, one
// fixed-width record per line, CR LF. Names are matched without regard to case.
// None raises except Dv_Ean on a non-digit; failures come back as result texts.
namespace TFuncGerais {

// The nRegistro-th line of wArq (below 1 counts as 1). "ERR.Não Encontrado" when
// the file is missing or has fewer lines; "ERRO de Acesso." + wArq when it cannot
// be read.
QString LeRegistro(const QString &wArq, int nRegistro);

// The first line whose nTamChave characters from position nPosicao (1-based)
// equal lChave, compared as stored (a scrambled file is searched with a key cut
// from a scrambled record). "ERR.Não Encontrado" when no line matches or the file
// is missing; "ERRO de Acesso." + wArq when it cannot be read.
QString BuscaSequeSub(const QString &lChave, const QString &wArq, int nTamChave, int nPosicao);

// The 1-based number of that line; 0 when none matches, the file is missing or
// cannot be read.
int BuscaSequeSubI(const QString &lChave, const QString &wArq, int nTamChave, int nPosicao);

// Appends lDados as one line, creating the file when missing. "OK", or
// "ERR.Erro de Acesso." + lArquivo when it cannot be written.
QString Grava_Arq_Texto(const QString &lArquivo, const QString &lDados);

// The same append; "" on success, "ERR.Erro de Acesso. Gravar_Z" on failure.
QString GravaRegistros(const QString &lArq, const QString &lDados);

// Replaces the whole file with linhas, one record a line (no lines: an empty
// file), through a temporary file and a rename: a write that fails leaves the
// old file as it was. "OK", or "ERR.Erro de Acesso." + wArq.
QString GravaArquivoInteiro(const QString &wArq, const QStringList &linhas);

// Loads the terminal list Gravacao + "PDV.Cnf" (wArq is not used) into entries
// 0, 1, ... of Matriz, at most Matriz.size() lines, and returns how many were
// stored: 0 when Gravacao or the list is missing, the lines stored so far when a
// read breaks off. Callers size Matriz to ContaRegistros of the list plus one.
int Joga_Caixas(QStringList &Matriz, const QString &wArq);

// lString with blanks added on its left up to lTamanho characters, at most 54
// blanks; a text of lTamanho characters or more comes back unchanged.
QString BrancosEsquerda(const QString &lString, int lTamanho);

// The EAN check digit of the digits lVar (given without it); for twelve digits
// the EAN-13 check digit. A non-digit raises rtl::EConvertError.
QString Dv_Ean(const QString &lVar);

// The Yes/No confirmation ("&Sim"/"&Não", caption "Confirmação"): true for Yes.
bool ConfirmaNovo(const QString &Msg);
// An information with the caption Cab.
void MensagemNova(const QString &Msg, const QString &Cab);

// The text every master-file routine gives when its file cannot be read or
// written: "ERRO de Acesso." followed by the file's name.
QString ErroDeAcesso(const QString &arquivo);

} // namespace TFuncGerais
