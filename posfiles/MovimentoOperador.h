#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/rtl/Currency.h"

// The cash movement of one operator on one terminal and day, from the cash
// flash: every sale payment, change, opening float, withdrawal and
// cancellation the operator booked, with the drawer's running cash and the
// running other payments, and a block of totals each time another operator
// takes over the terminal and at the end.
namespace MovimentoOperador {

struct Linha
{
    QString status; // the kind of booking, or "Total" / "Tt" for the totals
    QString hora;
    QString funcao; // the text
    QString tipo; // "Crédito", "Débito", or empty on a count
    // An amount, or a number of coupons when contagem is set.
    rtl::Currency valor;
    bool contagem = false;
    int quantidade = 0;
};

struct Listagem
{
    QList<Linha> linhas;
    // Empty after the whole listing; otherwise the "ERR..." text of the record
    // that could not be read, the rows before it kept.
    QString erro;
};

// The rows of the operator (compared by its first 25 characters, blank-filled)
// over the first registros records of the cash flash. A record that is
// missing or cannot be read, or an amount that is no number, ends the listing
// with erro set.
Listagem Lista(const QString &flash, int registros, const QString &operador);

// The names of the active operators (function "O") of the operator table
// Gravacao + "OpeSup.Cnf", in file order, each as the table holds it (30
// characters). Empty when the table is missing or cannot be read; a read that
// breaks off keeps the names read before it.
QStringList Operadores();

} // namespace MovimentoOperador
