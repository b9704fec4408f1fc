#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The permission table "Conf_PDV.Cnf": for each function of the terminal
// program, who may authorise it. One scrambled line per function (master-file
// table set); the plain record has 39 characters: the function's name, upper
// case, blank-padded to 38, and the level digit ("0" operator, "1" supervisor,
// "2" manager, "3" director, "4" no authorisation asked).
namespace Permissoes {

struct Permissao
{
    QString nome; // characters 1-38 of the plain record, blanks included
    QString nivel; // character 39
};

// The level texts shown for the digits "0" to "4", in that order.
QStringList TextosNiveis();
// The level text of a digit; any other text comes back unchanged.
QString TextoNivel(const QString &digito);
// The digit of a level text, by its first letter without surrounding blanks
// (O, S, G, D, N); another first letter comes back as it is.
QString DigitoNivel(const QString &texto);

// The functions of the file in file order. "OK", or "ERRO de Acesso." +
// arquivo when the file is missing or cannot be read, with the functions read
// before the failure.
QString LePermissoes(const QString &arquivo, QList<Permissao> &permissoes);

// Rewrites the whole file with one scrambled record per function: the name
// without surrounding blanks, blank-filled to 38 and in upper case, and the
// level digit. The old file stays as it was when the write fails. "OK", or
// "ERR.Erro de Acesso." + arquivo.
QString GravaPermissoes(const QString &arquivo, const QList<Permissao> &permissoes);

} // namespace Permissoes
