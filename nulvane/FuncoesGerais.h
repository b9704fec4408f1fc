#pragma once

#include <QDate>
#include <QString>

// Nulvane's own build of the general routines: the few that behave differently
// here, and the small helpers they use. The digit filters and ZeroEsquerda are
// the foundation's (foundation/FuncIdentificadores.h), unchanged.
namespace nulvane {

// True when n is not 0.
bool IntToBool(int n);

// True when the path exists and is a folder (a file of that name gives false).
bool DiretorioExiste(const QString &path);

// texto with as many "0" in front as it takes to reach n characters; a text of
// n or more characters comes back unchanged.
QString PreencheZeros(const QString &texto, int n);

// The digits of texto without leading zeros, zero-filled to n; "999999" when
// more than n digits remain. A text without digits gives n zeros.
QString NormalizaInscricao(const QString &texto, int n);

// Makes sure the folder exists, creating its missing parents. The flag is
// ignored: the path is always taken as it is. True when the folder exists
// afterwards (already there or created); false for an empty path or one that
// cannot be created. Never raises.
bool ChecaCriaSub(const QString &lArquivo, const QString &lTipo);

// The date as "yymmdd", cut from its text in the short date format
// formatoCurto ("dd/mm/yyyy", the programs' own, or a two-digit year
// "dd/mm/yy"); empty for an invalid date.
QString Dat_Car(const QDate &dData, const QString &formatoCurto = QStringLiteral("dd/mm/yyyy"));

// The state registration checked by its state's rule (the state code in any
// case): the registration in the state's mask when valid, else "ERR" (also for
// a code outside the 27). A text too long for its state is reduced to its
// digits without leading zeros before the check (NormalizaInscricao).
QString calculaDvInscricao(const QString &Inscricao, const QString &UF);

// The registration in the mask of its state, the state code in any case.
QString mascaraInscricao(const QString &Inscricao, const QString &UF);

} // namespace nulvane
