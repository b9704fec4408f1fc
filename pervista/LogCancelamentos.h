#pragma once

#include "pervista/FormConsulta.h"

// The cancelled items of one terminal's coupon file of one day, each marked
// as a cancelled coupon or a cancelled item only.
class TLog_Cancelamentos final : public TFormConsulta
{
    Q_OBJECT

public:
    explicit TLog_Cancelamentos(QWidget *AOwner);

    void Color_AcessoClick() override;
    // The number of cancelled-item lines of the coupon file, plus 1; 0 when it
    // is missing or cannot be read.
    int ContaRegCup(const QString &arquivo);
    // Fills the grid from row 1 with the cancelled items of the coupon file.
    void LeTodosCup(const QString &arquivo);
};
