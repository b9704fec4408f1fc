#pragma once

#include "pervista/FormConsulta.h"

class QComboBox;
class QLabel;

// The cash movement of one operator on one terminal and day, with running
// cash and non-cash balances and a block of totals each time another operator
// took over. It lists only a day whose four sources agree.
class TConsulta_Operador final : public TFormConsulta
{
    Q_OBJECT

public:
    explicit TConsulta_Operador(QWidget *AOwner);

    // Fills the operator list from the operator table.
    void FormShow();
    void Color_AcessoClick() override;
    // Lists records 1 to registros - 1 of the cash flash for the operator
    // from row 1 on; a record that cannot be read is told and ends the listing.
    void Joga_Grade(const QString &flash, int registros, const QString &operador);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *cbSelecao = nullptr;
    QLabel *lblAguarde = nullptr;
};
