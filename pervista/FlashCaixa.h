#pragma once

#include "pervista/FormConsulta.h"

// The cash summary of one terminal and day: the money booked per payment type
// and per cash movement, the balance, the sales per tax key and the day's
// coupon figures, checked against the terminal event log.
class TFlash_Caixa final : public TFormConsulta
{
    Q_OBJECT

public:
    explicit TFlash_Caixa(QWidget *AOwner);

    void Color_AcessoClick() override;
    // Books the cash flash and the coupon file of the query (full names) and
    // lays the summary into the grid, every row of it written.
    void Joga_Grade(const QString &flash, const QString &cupons);
};
