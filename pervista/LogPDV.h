#pragma once

#include "pervista/FormConsulta.h"

// Every record of one terminal's event log of one day, in plain words: what
// happened, at what time, with which value and which detail.
class TLog_PDV final : public TFormConsulta
{
    Q_OBJECT

public:
    explicit TLog_PDV(QWidget *AOwner);

    void Color_AcessoClick() override;
    // Fills the grid from row 1, one row per record of the event log arquivo;
    // a record whose value is no number ends the filling there.
    void Joga_Grade(const QString &arquivo);
};
