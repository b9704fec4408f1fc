#pragma once

#include <QString>

#include "platform/rtl/Currency.h"

// What the query forms share below their widgets: the day of a query, its
// folder, finding a terminal's day file with the ".Arq" fallback, and the
// texts of the figures they put into grid cells.
namespace Pervista {

// The day key "yymmdd" of a date field's text "dd/mm/yyyy". Text that is no
// date raises rtl::EConvertError.
QString DiaDaData(const QString &data);

// A terminal's day file found for reading.
struct ArquivoDoDia
{
    enum Situacao {
        Encontrado, // arquivo is the ".Log" name to read
        Ausente, // neither the ".Log" nor its ".Arq" exists
        CopiaFalhou, // the ".Arq" exists but could not be copied to the ".Log" name
    };
    Situacao situacao = Ausente;
    QString arquivo;
    QString erro; // CopiaFalhou: the copy's result text
};

// The ".Log" file when it exists; otherwise the ".Arq" file of the same name
// is copied to the ".Log" name, where the copy stays and is read from then on.
ArquivoDoDia LocalizaArquivoDia(const QString &arquivoLog);

// A figure as the grids show it: the mask's text left-padded with blanks to
// largura characters (money by default).
QString TextoValor(
    rtl::Currency valor, int largura = 14, const QString &mascara = QStringLiteral("###,###,###,##0.00"));

} // namespace Pervista
