#pragma once

#include <QList>
#include <QString>

#include "platform/rtl/Currency.h"

// The cash summary of one terminal and day: the money booked per payment type
// and per cash movement from the cash flash, the resulting balance, the sales
// per tax key from the coupon file and the day's coupon figures, with a
// cross-check against the terminal event log that falls back on whichever two
// of the three sources agree. Built on the day-totals record (TotaisDia.h),
// whose buckets it sets up and whose figures it leaves as a query leaves them.
namespace ResumoCaixa {

// One payment or cash-movement row: the bucket's description (characters 4-23
// of its record), the value shown and the number of non-zero bookings.
struct Movimento
{
    QString descricao;
    rtl::Currency valor;
    int quantidade = 0;

    bool operator==(const Movimento &) const = default;
};

// One tax key of the coupon file with the sales booked under it.
struct Tributo
{
    QString cst; // characters 1-3 of the key
    // The ICMS rate (characters 4-8 of the key in hundredths of a percent);
    // when they are no number, aliquotaLida is false, aliquotaTexto holds them
    // trimmed and no tax is worked out.
    bool aliquotaLida = true;
    QString aliquotaTexto;
    rtl::Currency aliquota;
    rtl::Currency valor;
    rtl::Currency imposto; // valor x aliquota / 100

    bool operator==(const Tributo &) const = default;
};

struct Resumo
{
    // The buckets with a value, in bucket order (the table's payment types,
    // then change, opening float, withdrawals, surplus); the cancellations
    // bucket never has a row.
    QList<Movimento> movimentos;
    rtl::Currency saldoFinal;
    QList<Tributo> tributos; // in the order the keys first appear
    rtl::Currency vendaCupons; // Public_TotalCupons
    rtl::Currency dn; // cash less change, or the total two sources agree on
    int emitidos = 0;
    int cancelados = 0;
    int aprovados = 0;
    int contingencia = 0;
    rtl::Currency ticketMedio; // 0 when there is no sale or no coupon
    rtl::Currency totalCancelamentos;
    // The cancellations bucket is not zero: the grid keeps one empty row at its end.
    bool cancelamentos = false;

    // The grid's rows: the header, one per non-zero bucket (the cancellations
    // bucket's included), "SALDO FINAL", the tax rows and the eight summary rows.
    int linhas() const;

    bool operator==(const Resumo &) const = default;
};

// Sets the day-totals record's buckets up for a booking: 38 free tax slots, the
// payment types 1 to Public_QtdFinalizadoras of Public_VetFin and the five
// appended movement buckets after them, all at zero, with their index globals.
void MontaBaldes();

// The summary of the cash flash and coupon file given (full names), checked
// against the event log of the same day (yymmdd) and terminal in the day
// folder. Unreadable parts of the files count as far as they were read.
Resumo Calcula(const QString &flash, const QString &cupons, const QString &dia, const QString &pdv);

} // namespace ResumoCaixa
