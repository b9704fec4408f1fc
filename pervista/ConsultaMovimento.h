#pragma once

#include "pervista/FormConsulta.h"

class QLabel;

// The day's movement of every terminal of the terminal list: flash sales,
// cancelled NFC-e value, customers and average ticket, with a totals row, and
// a warning for each terminal whose NFC-e files disagree with its day files.
// The window stays on top.
class TConsulta_Movimento final : public TFormConsulta
{
    Q_OBJECT

public:
    explicit TConsulta_Movimento(QWidget *AOwner);

    void FormCreate(QObject *Sender);
    void Color_AcessoClick() override;

private:
    QLabel *lblAguarde = nullptr;
    QLabel *lblEspere = nullptr;
};
