#pragma once

#include "pervista/FormConsulta.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// One terminal's day as each of its four sources tells it: the sales value and
// the number of coupons of the terminal event log, the coupon file, the cash
// flash and the NFC-e XML files, side by side. The window stays on top.
class TResumo_PDV final : public TFormConsulta
{
    Q_OBJECT

public:
    explicit TResumo_PDV(QWidget *AOwner);

    void FormCreate(QObject *Sender);
    void Color_AcessoClick() override;

private:
    QLineEdit *edtVendasLog = nullptr;
    QLineEdit *edtVendasCupons = nullptr;
    QLineEdit *edtVendasFlash = nullptr;
    QLineEdit *edtVlLiqNFCe = nullptr;
    QLineEdit *edtQtCupLog = nullptr;
    QLineEdit *edtQtCupCupons = nullptr;
    QLineEdit *edtQtCupFlash = nullptr;
    QLineEdit *edtQtCupNFCe = nullptr;
    QLabel *lblAguarde = nullptr;
    QLabel *lblAguarde2 = nullptr;
    QPlainTextEdit *mImp = nullptr;
    QPlainTextEdit *mImp2 = nullptr;
};
