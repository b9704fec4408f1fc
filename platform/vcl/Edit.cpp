/*
 * Limits what the user can enter into a line edit while leaving setText() alone. Typing, paste,
 * input methods, the context menu and the middle mouse button each have an override that cuts the
 * new text through withinLimit(), which relies on room(). What needs no cutting goes on to
 * QLineEdit. The password mask is a private style object that the edit owns, and the free
 * functions at the end read the limit and handle the background colour.
 */
#include "platform/vcl/Edit.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QProxyStyle>

#include <algorithm>
#include <memory>

#include "platform/rtl/Strings.h"

namespace vcl {
namespace {

// The default maxLength of a QLineEdit; room() also returns it when no typing limit is set.
constexpr int kQtUnlimited = 32767;

bool isPrintable(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isPrint(); });
}

// The application's style, but for the character that masks a password.
class PasswordStyle final : public QProxyStyle
{
public:
    // Passing the style's name makes the proxy create a base style of its own. Passing the
    // application's style object would hand its ownership to the proxy.
    explicit PasswordStyle(QChar ch)
        : QProxyStyle(QApplication::style()->name())
        , m_char(ch)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_char.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    const QChar m_char;
};

} // namespace

Edit::Edit(QWidget *parent)
    : QLineEdit(parent)
{
    // Dropped text would bypass the limit.
    setAcceptDrops(false);
}

Edit::~Edit()
{
    // A widget does not own the style set on it, so it is detached first and then deleted; the
    // reverse order would leave the widget with a dangling style.
    if (m_passwordStyle) {
        setStyle(nullptr);
        delete m_passwordStyle;
    }
}

void Edit::setPasswordChar(QChar ch)
{
    if (m_passwordStyle) {
        setStyle(nullptr);
        delete m_passwordStyle;
        m_passwordStyle = nullptr;
    }
    if (ch.isNull()) {
        setEchoMode(QLineEdit::Normal);
        return;
    }
    m_passwordStyle = new PasswordStyle(ch);
    setStyle(m_passwordStyle);
    setEchoMode(QLineEdit::Password);
}

void Edit::setTypingLimit(int limit)
{
    m_typingLimit = std::max(0, limit);
}

qsizetype Edit::room() const
{
    if (m_typingLimit <= 0)
        return kQtUnlimited;
    // Selected text counts as free space because an insertion replaces it: with limit 10, 8
    // characters and 3 of them selected, the room is 10 - (8 - 3) = 5. A longer text set by the
    // program would give a negative number, hence the floor of 0.
    return std::max<qsizetype>(0, m_typingLimit - (text().size() - selectedText().size()));
}

QString Edit::withinLimit(const QString &text) const
{
    return text.left(room());
}

void Edit::pasteWithinLimit(QClipboard::Mode mode)
{
    if (isReadOnly())
        return;
    const QString pasted = withinLimit(QGuiApplication::clipboard()->text(mode));
    // insert() deletes the selection even when given nothing, so with no room left the call is
    // skipped and the selection stays.
    if (!pasted.isEmpty())
        insert(pasted);
}

void Edit::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly() && (m_typingLimit > 0 || m_numbersOnly)) {
        if (event->matches(QKeySequence::Paste)) {
            pasteWithinLimit(QClipboard::Clipboard);
            event->accept();
            return;
        }
        const QString typed = event->text();
        // Keys such as Backspace carry no printable text and go on to QLineEdit, as do characters
        // that pass unchanged.
        if (isPrintable(typed) && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            QString accepted = typed;
            if (m_numbersOnly)
                accepted.removeIf([](QChar ch) { return !rtl::isAsciiDigit(ch); });
            accepted = withinLimit(accepted);
            if (accepted != typed) {
                // A fully refused character leaves text and selection as they are, but the event
                // is still accepted here.
                if (!accepted.isEmpty())
                    insert(accepted);
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void Edit::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_typingLimit > 0 && !event->commitString().isEmpty()) {
        // The commit string is cut in a copy of the event, which keeps the preedit text and the
        // replacement range of the input method.
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(
            withinLimit(event->commitString()), event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&cut);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void Edit::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (m_typingLimit > 0) {
        // The standard menu names its actions only by their texts, which end in the shortcut.
        const QString pasteKeys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction *action : menu->actions()) {
            if (!pasteKeys.isEmpty() && action->text().endsWith(QLatin1Char('\t') + pasteKeys)) {
                // Removes the menu's own paste connection; otherwise the action would paste the
                // uncut text as well.
                action->disconnect();
                connect(
                    action, &QAction::triggered, this, [this] { pasteWithinLimit(QClipboard::Clipboard); });
            }
        }
    }
    menu->exec(event->globalPos());
}

void Edit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_typingLimit > 0 && event->button() == Qt::MiddleButton
        && QGuiApplication::clipboard()->supportsSelection()) {
        // With the selection gone, insert() adds the text at the cursor, and room() counts the
        // whole existing text.
        deselect();
        pasteWithinLimit(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

int maxLength(const QLineEdit *edit)
{
    // An Edit must be recognised first: its inherited maxLength stays at the default and would
    // read as no limit.
    if (const auto *own = qobject_cast<const Edit *>(edit))
        return own->typingLimit();
    return edit->maxLength() >= kQtUnlimited ? 0 : edit->maxLength();
}

void setColor(QWidget *control, const QColor &color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, color);
    control->setPalette(palette);
}

QColor color(const QWidget *control)
{
    return control->palette().color(QPalette::Base);
}

} // namespace vcl
