#pragma once

#include <functional>

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

#include "nulvane/Inutilizacao.h"
#include "nulvane/TributosNFe.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/rtl/Currency.h"

class QLabel;
class QComboBox;
class TColorButton;
namespace vcl {
class Edit;
class StringGrid;
}

// How a closing form goes (the close handlers receive it and leave it as it is).
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The base form of the NF-e screens: the NF-e component with its DANFE
// settings, the (disabled) fields of one invoice item and of the invoice
// totals, the two dialogs, the colours and keyboard navigation of every edit,
// and the clean-up of the component's files. A descendant builds its own
// controls and then calls FormCreate; a form without one gets it when first shown.
class TBaseNFe : public QDialog
{
    Q_OBJECT

public:
    static inline const QColor kCorEdit { 220, 238, 239 };
    static inline const QColor kCorEntrada { 255, 255, 238 };
    static inline const QColor kCorSaida { 234, 249, 255 };

    explicit TBaseNFe(QWidget *parent = nullptr);
    ~TBaseNFe() override;

    TACBrNFe ACBrNFe1;
    nulvane::TACBrNFeDANFEFR ACBrNFeDANFEFR1;

    // Key-down of every edit: Enter and Right to the next control, Left to the
    // previous; every key but Up and Down is kept from the control (typed
    // characters still arrive as key presses, Enter as character 13).
    void keydown2(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void Mensagem(const QString &Msg, const QString &Cab);
    // Yes/No with "&Sim"/"&Não" and the caption "Confirmação"; true on Yes.
    bool Confirma(const QString &Msg);
    bool ChecaLength(const QString &lCampo, const QString &lMensagem);
    bool Verifica_Origem(const QString &lOrigem);
    bool Verifica_CsoSn(const QString &lCst);
    bool Verifica_Cst(const QString &lCst);
    // Key press: digits, one comma, at most 3 decimals.
    void SoNumerosDecimais3(QObject *Sender, QChar &Key);
    void ZeraSt();
    bool Verifica_ModBcSt(const QString &lOrigem);
    QString CstIpi(const QString &lTipo);
    void ZeraIcms();
    void LimpaCampos();
    // Keeps the last authorisation's result and shows its protocol.
    void RespOK();
    void ExibeStatusBase(const QString &lMensagem);
    void CalcDesoneracao();
    bool ConfiguraDanfe(nulvane::TACBrNFeDANFEFR &danfe);
    // Removes the files of the last invalidation from the save folder.
    void ApagarSoap();
    void CalcDesoneracao2(rtl::Currency lNovoValor, int I, vcl::StringGrid *Grid_Item);

    void FormClose(QObject *Sender, TCloseAction &Action);
    void FormCreate(QObject *Sender);
    void ChangeExit(QObject *Sender);
    // The navigation the design binds, replaced at creation by keydown2.
    void keydown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void ChangeEnter(QObject *Sender);
    void edt_OrigemKeyPress(QObject *Sender, QChar &Key);
    // Key press: digits, one comma, at most 5 decimals; Enter computes the
    // units (quantity) or the item total (unit cost).
    void SoNumerosDecimais5(QObject *Sender, QChar &Key);
    void ACBrNFe1StatusChangeBase();

protected:
    using KeyPressHandler = std::function<void(QObject *, QChar &)>;
    void bindEnter(QWidget *control, void (TBaseNFe::*handler)(QObject *));
    void bindExit(QWidget *control, void (TBaseNFe::*handler)(QObject *));
    void bindKeyDown(QWidget *control, void (TBaseNFe::*handler)(QObject *, int &, Qt::KeyboardModifiers));
    void bindKeyPress(QWidget *control, KeyPressHandler handler);

    // The item, product and totals controls, hidden by a screen that has no item.
    QList<QWidget *> camposNota() const { return m_camposNota; }

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The save folder the descendant set for ApagarSoap.
    QString Public_PathSalvar;

    QLabel *lbl_MensagemNFe = nullptr;
    QLabel *lbl_Certificado = nullptr;
    QLabel *img1 = nullptr;
    vcl::Edit *edt_Loja = nullptr;

private:
    nulvane::TItemNFe item() const;
    void setItem(const nulvane::TItemNFe &item);
    // Runs a routine of the item on the fields' texts and writes them back.
    bool comItem(const std::function<bool(nulvane::TItemNFe &)> &rotina);
    vcl::Edit *edit(const char *name) const;

    QStringList pMatriz_CstIpi;
    QString pStat, pMotivo, pRecibo, pProtocolo;

    QList<QWidget *> m_camposNota;
    QHash<QWidget *, KeyPressHandler> m_keyPress;
    bool m_criado = false;
};

// The base unit's form variable; FormClose empties it.
extern TBaseNFe *BaseNFe;
