#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The Z report, the day-close report a terminal writes into the day folder as
// "Z-" + yymmdd + "-" + terminal + ".Log": lines of text whose numbers the
// suite never reads. Each line is shown as three slices: the description
// (columns 1-22), the value (23-36) and the quantity or value (36-46; column 36
// belongs to both).
namespace RelatorioZ {

QString Nome(const QString &yymmdd, const QString &pdv);

struct Leitura
{
    // "OK!" after a complete read, "ERR" when reading broke off (the lines
    // read so far stay), empty when the file is missing.
    QString resultado;
    // Each line as its three slices, as they stand.
    QList<QStringList> linhas;
};

Leitura Le(const QString &arquivo);

} // namespace RelatorioZ
