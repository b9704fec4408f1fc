#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "platform/rtl/Currency.h"

// The day's four sources of a terminal side by side (terminal event log,
// coupon file, cash flash, NFC-e XML files), and the movement of every
// terminal of the terminal list. Both run the XML census, which deletes
// superseded XML versions from the day folder, and leave the day-totals
// record (TotaisDia.h) with the last terminal's figures.
namespace MovimentoPDVs {

// The sales value and number of coupons of each source.
struct Fontes
{
    rtl::Currency vendasLog;
    int cuponsLog = 0;
    rtl::Currency vendasCupons;
    int cuponsCupons = 0;
    rtl::Currency vendasFlash;
    int cuponsFlash = 0;
    rtl::Currency liquidoNFCe; // issued less cancelled, never below zero
    int cuponsNFCe = 0;
};

// The four sources of terminal pdv on day (yymmdd). The census raises as
// Le_XMLs does for a file it cannot read.
Fontes ConfereFontes(const QString &dia, const QString &pdv);

// The terminal list Gravacao + "PDV.Cnf" in ascending order, blank lines left
// out. Empty when the list is missing, empty or cannot be read.
QStringList Terminais();

// One terminal's line of the all-terminal movement.
struct MovimentoPDV
{
    QString pdv;
    rtl::Currency vendas; // the cash flash's sales
    rtl::Currency cancelado; // value of the cancelled NFC-e
    int clientes = 0; // sales less change cancellations
    rtl::Currency ticket; // vendas / clientes, 0 when either is 0
    // The NFC-e files total something other than the flash or the coupon
    // file; temZ tells whether the terminal has closed its day (Z report).
    bool divergente = false;
    bool temZ = false;
};

struct Totais
{
    rtl::Currency vendas;
    rtl::Currency cancelado;
    int clientes = 0;
    rtl::Currency media; // vendas / clientes over all terminals, 0 without clientes
};

// The movement of each terminal of terminais on day, in order; porTerminal is
// called with each terminal's line as soon as it is worked out, and the totals
// over all of them are returned. The census raises as Le_XMLs does.
Totais Movimento(const QString &dia, const QStringList &terminais,
    const std::function<void(const MovimentoPDV &)> &porTerminal);

} // namespace MovimentoPDVs
