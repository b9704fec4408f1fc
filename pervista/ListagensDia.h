#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rows that the event-log and cancellation queries show, computed from a
// terminal's day file; the forms only write them into their grids.
namespace Pervista {

struct Listagem
{
    QList<QStringList> linhas;
    // False when the reading stopped early (a value that is no number, a read
    // error); the rows read up to there are kept.
    bool completa = true;
};

// One row per record of a terminal event log: the event's text, its time, its
// value (blank-padded to 14 characters) and its description. Nothing for a
// missing file.
Listagem LinhasLogEventos(const QString &arquivo);

// The number of lines of a coupon file whose column 5 is "C", plus 1; 0 when
// the file is missing or cannot be read.
int ContaRegCup(const QString &arquivo);

// One row per cancelled item of a coupon file: the coupon number, the item
// marked "<CUPOM> " when the whole coupon was cancelled or "<ITEM> " when only
// the item was, its quantity and its value as a negative amount. Nothing for a
// missing file.
Listagem LinhasCancelamentos(const QString &arquivo);

} // namespace Pervista
