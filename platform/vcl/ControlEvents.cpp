/*
 * Attaches enter, exit and key handlers to a widget without subclassing it. Each setter fetches or
 * creates one Hooks object, a child of the control that filters its events and holds the four
 * handlers. Focus events drive m_entered, which pairs entries with exits, while a key press passes
 * through the key-down handler first and the typed-character handler second. A global filter is
 * added for a moment when an exit handler has outlasted the mouse click that caused it.
 */
#include "platform/vcl/ControlEvents.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vcl {
namespace {

const char kHooksName[] = "vcl-control-events";

// Eats the one mouse press that is being delivered right now. An exit handler
// that showed a message during a click has let the user release the button
// inside the message; the press that caused the exit would otherwise reach the
// clicked button afterwards and leave it held down with no release to follow.
class PendingPressEater final : public QObject
{
public:
    static void eatPendingPress()
    {
        // The eater has no parent and sits on the application, where it sees events before their
        // receivers do. It is deleted after the press it eats or by the timer, whichever comes
        // first.
        auto *eater = new PendingPressEater;
        qApp->installEventFilter(eater);
        // The press is delivered in the same event as the focus change; nothing
        // later may be eaten.
        QTimer::singleShot(0, eater, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || m_done)
            return false;
        // deleteLater() waits for the event loop, so the filter stays installed for a while;
        // m_done keeps it from eating a second press.
        m_done = true;
        deleteLater();
        return true;
    }

private:
    bool m_done = false;
};

// Backspace (8) counts as typed, but the other control codes and 0x7f do not; those stay in the
// text without reaching the handler.
bool isTypedCharacter(QChar ch)
{
    return ch == QChar(8) || (ch.unicode() >= 0x20 && ch.unicode() != 0x7f);
}

class Hooks final : public QObject
{
public:
    // Being a child of the control, the hooks are destroyed with it. If the control already has
    // the focus, it counts as entered: no entry is reported, but the next exit is.
    explicit Hooks(QWidget *control)
        : QObject(control)
        , m_control(control)
        , m_entered(control->hasFocus())
    {
        setObjectName(QLatin1String(kHooksName));
        control->installEventFilter(this);
    }

    static Hooks *of(QWidget *control)
    {
        // Hooks declares no Q_OBJECT, so findChild() matches it as a plain QObject; the object
        // name is what tells it apart from other children.
        auto *hooks = control->findChild<Hooks *>(QLatin1String(kHooksName), Qt::FindDirectChildrenOnly);
        return hooks ? hooks : new Hooks(control);
    }

    NotifyEvent onEnter;
    NotifyEvent onExit;
    KeyEvent onKeyDown;
    KeyPressEvent onKeyPress;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_control)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            focusIn(static_cast<QFocusEvent *>(event));
            return false;
        case QEvent::FocusOut:
            focusOut(static_cast<QFocusEvent *>(event));
            return false;
        case QEvent::KeyPress:
            return keyPress(static_cast<QKeyEvent *>(event));
        default:
            return false;
        }
    }

private:
    void focusIn(QFocusEvent *event)
    {
        if (event->reason() == Qt::PopupFocusReason || m_entered)
            return;
        m_entered = true;
        if (onEnter)
            onEnter(m_control);
    }

    void focusOut(QFocusEvent *event)
    {
        const Qt::FocusReason reason = event->reason();
        // m_entered stays true for these reasons, so the focus-in that follows on return is not
        // taken for a new entry.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
            || reason == Qt::MenuBarFocusReason || !m_entered)
            return;
        if (!m_control->window()->isVisible())
            return;
        m_entered = false;
        if (!onExit)
            return;
        const NotifyEvent handler = onExit; // the handler may replace itself
        handler(m_control);
        // A mouse focus change normally happens with the button still down. If no button is down
        // after the handler, it was released meanwhile and the press is still to be delivered.
        if (reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() == Qt::NoButton)
            PendingPressEater::eatPendingPress();
    }

    bool keyPress(QKeyEvent *event)
    {
        // The replacement event sent further down passes through this same filter; it must reach
        // the control without running the handlers again.
        if (m_resending)
            return false;
        // Tab and Backtab belong to the window's focus chain, never to a control's handler.
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
            return false;
        if (onKeyDown) {
            int key = event->key();
            const KeyEvent handler = onKeyDown;
            handler(m_control, key, event->modifiers());
            // Just the value 0 has an effect; another code written to key is not passed on.
            if (key == 0)
                return true;
        }
        if (!onKeyPress)
            return false;
        const QString text = event->text();
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return false;
        default:
            break;
        }
        if (text.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return false;
        QString accepted;
        for (QChar ch : text) {
            if (!isTypedCharacter(ch)) {
                accepted += ch;
                continue;
            }
            const KeyPressEvent handler = onKeyPress;
            handler(m_control, ch);
            if (!ch.isNull())
                accepted += ch;
        }
        if (accepted == text)
            return false;
        // If the handler turns "a" into "A", accepted differs from the text, a new event carrying
        // "A" is sent and the original is swallowed. If it refuses "a", accepted is empty and
        // nothing is sent.
        if (!accepted.isEmpty()) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), accepted,
                event->isAutoRepeat(), ushort(event->count()));
            m_resending = true;
            QCoreApplication::sendEvent(m_control, &replaced);
            m_resending = false;
        }
        return true;
    }

    QWidget *m_control;
    bool m_entered;
    bool m_resending = false;
};

} // namespace

void setOnEnter(QWidget *control, NotifyEvent handler)
{
    Hooks::of(control)->onEnter = std::move(handler);
}

void setOnExit(QWidget *control, NotifyEvent handler)
{
    Hooks::of(control)->onExit = std::move(handler);
}

void setOnKeyDown(QWidget *control, KeyEvent handler)
{
    Hooks::of(control)->onKeyDown = std::move(handler);
}

void setOnKeyPress(QWidget *control, KeyPressEvent handler)
{
    Hooks::of(control)->onKeyPress = std::move(handler);
}

} // namespace vcl
