#include "foundation/ColorButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <qdrawutil.h>

using namespace Qt::StringLiterals;

TColorButton::TColorButton(QWidget *parent)
    : TColorButton(QString(), parent)
{
}

TColorButton::TColorButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    // Which button is active is decided here (IsFocused), not by Qt's
    // automatic defaults, which make a dialog's first button its default when
    // it opens and keep the last focused one as the default afterwards.
    setAutoDefault(false);
    // The form's default button turns active or not as the focus moves
    // between other controls.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isDefault() && now && now->window() == window())
            update();
    });
    SetBackColor(palette().color(QPalette::Button));
    SetForeColor(palette().color(QPalette::ButtonText));
    SetHoverColor(palette().color(QPalette::Button));
    SetWordWrap(true);
}

TColorButton::~TColorButton()
{
    // Destroying a widget moves the focus; by then this is no button any more.
    disconnect(m_focusWatch);
}

void TColorButton::SetBackColor(const QColor &value)
{
    if (value == FBackColor)
        return;
    FBackColor = value;
    update();
}

void TColorButton::SetForeColor(const QColor &value)
{
    if (value == FForeColor)
        return;
    FForeColor = value;
    update();
}

void TColorButton::SetHoverColor(const QColor &value)
{
    if (value == FHoverColor)
        return;
    FHoverColor = value;
    update();
}

void TColorButton::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    update();
}

bool TColorButton::IsFocused() const
{
    // The window's focus widget stays set while the window is inactive, as the
    // form's active control does.
    const QWidget *focus = window()->focusWidget();
    return focus == this || (isDefault() && !qobject_cast<const QPushButton *>(focus));
}

void TColorButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TColorButton::enterEvent(QEnterEvent *event)
{
    FBackBeforeHoverColor = FBackColor;
    FHovered = true;
    SetBackColor(FHoverColor);
    update();
    QPushButton::enterEvent(event);
}

void TColorButton::leaveEvent(QEvent *event)
{
    // Only a colour saved on entry is put back: a leave without an entry would
    // otherwise paint the face with a colour nobody chose.
    if (FHovered) {
        FHovered = false;
        SetBackColor(FBackBeforeHoverColor);
        update();
    }
    QPushButton::leaveEvent(event);
}

void TColorButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    const QColor windowFrame = pal.color(QPalette::Shadow);
    const QColor btnShadow = pal.color(QPalette::Dark);
    const QColor btnFace = pal.color(QPalette::Button);

    const bool pressed = isDown();
    const bool disabled = !isEnabled();
    const bool focused = hasFocus();
    const QRect received = rect();
    QRect r = received;

    auto outline = [&p](const QRect &area, const QColor &pen) {
        p.setPen(pen);
        p.drawRect(area.adjusted(0, 0, -1, -1));
    };

    if (IsFocused() || focused) {
        p.setBrush(Qt::NoBrush);
        outline(r, windowFrame);
        r.adjust(1, 1, -1, -1);
    }
    if (pressed) {
        p.setBrush(btnFace);
        outline(r, btnShadow);
        r.adjust(1, 1, -1, -1);
        r.translate(1, 1);
    } else {
        qDrawWinButton(&p, r, pal, false, nullptr);
        r.adjust(2, 2, -2, -2);
    }
    p.fillRect(r, FBackColor);

    // One line whatever the caption holds.
    QString caption = text();
    caption.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic;
    p.setFont(font());
    if (disabled) {
        // Embossed: a highlight copy one pixel down and right under the shadow
        // copy, placed by the half difference from the button's own corner.
        const QSize size = p.fontMetrics().size(flags, caption);
        const QRect at(QPoint((r.width() - size.width()) / 2, (r.height() - size.height()) / 2), size);
        p.setPen(pal.color(QPalette::Light));
        p.drawText(at.translated(1, 1), flags, caption);
        p.setPen(btnShadow);
        p.drawText(at, flags, caption);
    } else {
        p.save();
        p.setClipRect(r);
        p.setPen(FForeColor);
        p.drawText(r, Qt::AlignCenter | flags, caption);
        p.restore();
    }

    if (IsFocused() && focused) {
        QPen dots(windowFrame, 1, Qt::CustomDashLine);
        dots.setDashPattern({ 1, 1 });
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawRect(received.adjusted(4, 4, -5, -5));
    }
}
