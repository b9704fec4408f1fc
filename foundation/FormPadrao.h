#pragma once

#include <QColor>
#include <QDialog>

// The base of the programs' own dialogs and query forms: a common look and the
// keyboard behaviour of every form. FormCreate hooks the form's edit boxes
// (vcl::Edit): the entry colour on entry, the exit colour on exit, Enter and
// the vertical arrows moving between controls. The key filters and field
// validators below are bound by the forms to their controls; the validators
// treat Sender as an edit box and never keep the focus: a rejected value shows
// a message and leaves the box empty.
class TFormBase : public QDialog
{
    Q_OBJECT

public:
    static inline const QColor EntryColour { 220, 241, 230 };
    static inline const QColor ExitColour { 174, 222, 240 };

    explicit TFormBase(QWidget *parent = nullptr);

    // Hooks every edit box of the form. A form that has its own creation
    // handler calls it first; for the others it runs by itself when the form is
    // first shown.
    void FormCreate(QObject *Sender);
    // Key-press filter: digits and backspace only.
    void SoNumeros(QObject *Sender, QChar &Key);
    // Key-down handler of edit boxes: Enter and Down to the next control, Up to the previous.
    void keydown(QObject *Sender, int &Key1, Qt::KeyboardModifiers Shift);
    void ChangeEnter(QObject *Sender);
    void ChangeExit(QObject *Sender);
    // Exit handler: digits only, zeros in front up to the box's maximum length.
    void RotZer(QObject *Sender);
    void Mensagem(const QString &Msg, const QString &Cab);
    // Yes/No question with "&Sim"/"&Não" and the caption "Confirmação"; true on Yes.
    bool Confirma(const QString &Msg);
    // Exit handler: a valid CNPJ or CPF gets its mask; anything else "CNPJ / CPF Inválidos".
    void CnpjCpf(QObject *Sender);
    // The digits of wString after trimming; empty when there are none.
    QString So_Numeros(const QString &wString);
    void SoLetrasMaiusculas(QObject *Sender, QChar &Key);
    void SoLetras(QObject *Sender, QChar &Key);
    // Exit handler: a valid state registration of the store's state gets its mask.
    void Inscricao(QObject *Sender);
    // Key-press filter over the whole text: digits, one comma, two decimals.
    void SoNumerosDecimais(QObject *Sender, QChar &Key);
    // Key-down handler of combo boxes and grids: Enter and Right to the next
    // control, Left to the previous; every key but Up and Down is swallowed.
    void keydown2(QObject *Sender, int &Key1, Qt::KeyboardModifiers Shift);
    // Exit handler: six typed digits ddmmaa become the date dd/mm/20aa.
    void Datas(QObject *Sender);

protected:
    // Binds one of the handlers above to a control, replacing its handler.
    void bindEnter(QWidget *control, void (TFormBase::*handler)(QObject *));
    void bindExit(QWidget *control, void (TFormBase::*handler)(QObject *));
    void bindKeyDown(QWidget *control, void (TFormBase::*handler)(QObject *, int &, Qt::KeyboardModifiers));
    void bindKeyPress(QWidget *control, void (TFormBase::*handler)(QObject *, QChar &));

    // The base opens centred on the screen; a form placed over its owner turns this off.
    void setCentredOnScreen(bool centred) { m_centredOnScreen = centred; }

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_created = false;
    bool m_shown = false;
    bool m_centredOnScreen = true;
};
