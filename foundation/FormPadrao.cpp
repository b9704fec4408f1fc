/*
 * Gives the program's dialogs their common behaviour: edit boxes that change colour with the
 * focus, keys that move between fields, and handlers that filter typing or validate a box on exit.
 * The bind methods attach member handlers to controls, and FormCreate uses them to hook the form's
 * edit boxes, at the latest when the form is first shown. Key handlers receive the key by
 * reference and drop it by setting it to 0 or to a null character. Exit validators rewrite the box
 * with the formatted value, or show a message and clear it.
 */
#include "foundation/FormPadrao.h"

#include "foundation/FuncIdentificadores.h"
#include "foundation/FuncInscricao.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Dialogs.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ControlEvents.h"
#include "platform/vcl/Edit.h"

#include <QKeyEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *editOf(QObject *sender)
{
    return qobject_cast<QLineEdit *>(sender);
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Code 8 is Backspace. Only unaccented letters pass, so "ç" or "ã" is refused.
bool inLetterSet(QChar key)
{
    const char16_t c = key.unicode();
    return c == 8 || c == u' ' || c == u',' || c == u'-' || c == u'.' || rtl::isAsciiDigit(key)
        || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

TFormBase::TFormBase(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setWindowTitle(u"FormBase"_s);
    resize(243, 166);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPixelSize(11);
    setFont(tahoma);
}

void TFormBase::showEvent(QShowEvent *event)
{
    // A derived form may have run FormCreate already; the flag keeps the hooks from being set
    // twice.
    if (!m_created)
        FormCreate(this);
    if (!m_shown) {
        // Sizing and centring happen on the first showing only, so a form hidden and shown again
        // stays where the user moved it.
        m_shown = true;
        // A single fixed border: the size the form was given is the size it keeps.
        setFixedSize(size());
        if (m_centredOnScreen && screen())
            move(screen()->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void TFormBase::keyPressEvent(QKeyEvent *event)
{
    // The forms close through their own buttons or the window's close button;
    // Escape in a field must not drop what was typed.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormBase::bindEnter(QWidget *control, void (TFormBase::*handler)(QObject *))
{
    // The hook keeps a bare pointer to this form, so the control must not outlive it. The same
    // holds for the other bind methods.
    vcl::setOnEnter(control, [this, handler](QObject *sender) { (this->*handler)(sender); });
}

void TFormBase::bindExit(QWidget *control, void (TFormBase::*handler)(QObject *))
{
    vcl::setOnExit(control, [this, handler](QObject *sender) { (this->*handler)(sender); });
}

void TFormBase::bindKeyDown(
    QWidget *control, void (TFormBase::*handler)(QObject *, int &, Qt::KeyboardModifiers))
{
    vcl::setOnKeyDown(control, [this, handler](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        (this->*handler)(sender, key, shift);
    });
}

void TFormBase::bindKeyPress(QWidget *control, void (TFormBase::*handler)(QObject *, QChar &))
{
    vcl::setOnKeyPress(
        control, [this, handler](QObject *sender, QChar &key) { (this->*handler)(sender, key); });
}

void TFormBase::FormCreate(QObject *)
{
    m_created = true;
    // Only boxes that exist at this moment are found; one created later has to be bound by its
    // form.
    for (vcl::Edit *edit : findChildren<vcl::Edit *>()) {
        // A dialog opened with this form as its parent hooks its own boxes.
        if (edit->window() != this)
            continue;
        bindEnter(edit, &TFormBase::ChangeEnter);
        // A digits-only box keeps the exit handler its form gave it (a date or code validator).
        if (!edit->numbersOnly())
            bindExit(edit, &TFormBase::ChangeExit);
        // This hooks every box of the form, digits-only ones included.
        bindKeyDown(edit, &TFormBase::keydown);
        if (!edit->isEnabled())
            vcl::setColor(edit, ExitColour);
    }
}

void TFormBase::ChangeEnter(QObject *Sender)
{
    if (QLineEdit *edit = editOf(Sender))
        vcl::setColor(edit, EntryColour);
}

void TFormBase::ChangeExit(QObject *Sender)
{
    if (QLineEdit *edit = editOf(Sender))
        vcl::setColor(edit, ExitColour);
}

void TFormBase::keydown(QObject *, int &Key1, Qt::KeyboardModifiers)
{
    // Clearing the key also keeps the tests below from matching it again.
    if (isEnter(Key1) || Key1 == Qt::Key_Down) {
        Key1 = 0;
        focusNextPrevChild(true);
    }
    if (Key1 == Qt::Key_Up) {
        Key1 = 0;
        focusNextPrevChild(false);
    }
}

// Enter and Right go forward, Left goes back. Up and Down pass through untouched, and every other
// key is swallowed, so nothing can be typed through this handler.
void TFormBase::keydown2(QObject *, int &Key1, Qt::KeyboardModifiers)
{
    if (isEnter(Key1) || Key1 == Qt::Key_Right) {
        Key1 = 0;
        focusNextPrevChild(true);
    }
    if (Key1 == Qt::Key_Left)
        focusNextPrevChild(false);
    // Left is cleared here rather than in its own branch.
    if (Key1 != Qt::Key_Up && Key1 != Qt::Key_Down)
        Key1 = 0;
}

void TFormBase::SoNumeros(QObject *, QChar &Key)
{
    if (Key != QChar(8) && !rtl::isAsciiDigit(Key))
        Key = QChar();
}

void TFormBase::SoLetras(QObject *, QChar &Key)
{
    if (!inLetterSet(Key))
        Key = QChar();
}

void TFormBase::SoLetrasMaiusculas(QObject *, QChar &Key)
{
    // The set is tested first, so the shift to capitals sees only a to z: 'c' - 'a' + 'A' gives
    // 'C'.
    if (!inLetterSet(Key))
        Key = QChar();
    else if (Key >= u'a' && Key <= u'z')
        Key = QChar(Key.unicode() - u'a' + u'A');
}

// Accepts digits, one comma and at most two decimals, judged on the text before the key is added.
void TFormBase::SoNumerosDecimais(QObject *Sender, QChar &Key)
{
    const QLineEdit *edit = editOf(Sender);
    const QString text = edit ? edit->text() : QString();
    const bool digit = rtl::isAsciiDigit(Key);
    if (Key == QChar(8))
        return;
    if (!digit && Key != u',') {
        Key = QChar();
        return;
    }
    // Pos counts from 1 and gives 0 when there is no comma. In "12,5" the comma is at 3 and 4 - 3
    // = 1, so another digit fits; in "12,50" 5 - 3 = 2 and the digit is dropped.
    const qsizetype comma = rtl::Pos(u","_s, text);
    if (Key == u',' && comma > 0)
        Key = QChar();
    else if (digit && comma > 0 && text.size() - comma >= 2)
        Key = QChar();
}

QString TFormBase::So_Numeros(const QString &wString)
{
    QString digits;
    for (QChar ch : rtl::Trim(wString))
        if (rtl::isAsciiDigit(ch))
            digits += ch;
    return digits;
}

void TFormBase::RotZer(QObject *Sender)
{
    QLineEdit *edit = editOf(Sender);
    if (!edit)
        return;
    vcl::setColor(edit, ExitColour);
    // The box's maximum length sets the width, so the form has to give the box one.
    edit->setText(TFuncGerais::ZeroEsquerda(So_Numeros(edit->text()), vcl::maxLength(edit)));
}

void TFormBase::Datas(QObject *Sender)
{
    QLineEdit *edit = editOf(Sender);
    if (!edit)
        return;
    QString text = So_Numeros(rtl::Trim(edit->text()));
    // One to five digits cannot make a date. An empty box passes this test and reaches
    // TryStrToDate as "//".
    if (text.size() >= 1 && text.size() <= 5) {
        Mensagem(u"Data Inválida"_s, u"Validação Data"_s);
        edit->clear();
        return;
    }
    edit->setText(text);
    vcl::setColor(edit, ExitColour);
    // Six digits carry a two-digit year, taken as 20xx: "050124" becomes "05012024", then
    // "05/01/2024". Digits after the eighth are cut off by the last Copy.
    if (text.size() == 6)
        text = rtl::Copy(text, 1, 4) + u"20"_s + rtl::Copy(text, 5, 2);
    text = rtl::Copy(text, 1, 2) + u'/' + rtl::Copy(text, 3, 2) + u'/' + rtl::Copy(text, 5, 4);
    QDate date;
    if (!rtl::TryStrToDate(text, date)) {
        Mensagem(u"Data Inválida"_s, u"Validação Data"_s);
        edit->clear();
        return;
    }
    edit->setText(rtl::DateToStr(date));
}

void TFormBase::CnpjCpf(QObject *Sender)
{
    QLineEdit *edit = editOf(Sender);
    if (!edit)
        return;
    QString text = TFuncGerais::ZeroEsquerda(So_Numeros(edit->text()), vcl::maxLength(edit));
    edit->setText(text);
    vcl::setColor(edit, ExitColour);
    // CNPJ is tried before CPF, both on the padded text. In a box of 14 a CPF carries three zeros
    // in front, which right(11) takes off before the mask.
    if (TFuncGerais::isCNPJ(text)) {
        edit->setText(TFuncGerais::mascaraCNPJ(text.right(14)));
    } else if (TFuncGerais::isCPF(text)) {
        edit->setText(TFuncGerais::mascaraCPF(text.right(11)));
    } else {
        Mensagem(u"CNPJ / CPF Inválidos"_s, u"Validação CPF / CNPJ"_s);
        edit->clear();
    }
}

void TFormBase::Inscricao(QObject *Sender)
{
    QLineEdit *edit = editOf(Sender);
    if (!edit)
        return;
    // Without a configuration object the state is empty, and the check runs with that.
    const QString estado = ClObjetoIni ? ClObjetoIni->Emit_Estado : QString();
    QString text = TFuncGerais::ZeroEsquerda(So_Numeros(edit->text()), vcl::maxLength(edit));
    edit->setText(text);
    vcl::setColor(edit, ExitColour);
    const QString typed = So_Numeros(text);

    // The result is either "ERR" or the registration to show, which replaces what was typed.
    const QString checked = TFuncGerais::calculaDvInscricao(typed, estado);
    if (checked != u"ERR"_s) {
        edit->setText(TFuncGerais::mascaraInscricao(checked, estado));
        return;
    }
    // These states have registrations of two lengths: the typed digits get a
    // second try at the shorter one, kept without a mask.
    int shorter = 0;
    if (estado == u"BA"_s)
        shorter = 8;
    else if (estado == u"RN"_s || estado == u"RO"_s)
        shorter = 9;
    if (shorter > 0) {
        // For BA the digits are first brought to 8 by AcertaInscricao, then checked again under
        // the same state.
        const QString retried
            = TFuncGerais::calculaDvInscricao(TFuncGerais::AcertaInscricao(typed, shorter), estado);
        if (retried != u"ERR"_s) {
            edit->setText(retried);
            return;
        }
    }
    edit->clear();
    Mensagem(u"Inscrição Inválida para o Estado "_s + estado, u"Validação Inscrição"_s);
}

void TFormBase::Mensagem(const QString &Msg, const QString &Cab)
{
    // Messages go through the shared rtl::dialogs() object, which the validators above reach by
    // this method.
    rtl::dialogs().information(Msg, Cab);
}

bool TFormBase::Confirma(const QString &Msg)
{
    return rtl::dialogs().confirm(Msg, rtl::kConfirmCaption);
}
