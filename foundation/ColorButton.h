#pragma once

#include <QColor>
#include <QPushButton>

// The push button of every dialog, query form and editor: an ordinary push
// button whose face the program paints in BackColor with the caption in
// ForeColor, and in HoverColor while the mouse is over it. Colour setters
// repaint only on a real change.
class TColorButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(QColor HoverColor READ HoverColor WRITE SetHoverColor)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)

public:
    explicit TColorButton(QWidget *parent = nullptr);
    explicit TColorButton(const QString &caption, QWidget *parent = nullptr);
    ~TColorButton() override;

    // While the mouse is over the button this reads the hover colour.
    QColor BackColor() const { return FBackColor; }
    void SetBackColor(const QColor &value);
    QColor ForeColor() const { return FForeColor; }
    void SetForeColor(const QColor &value);
    QColor HoverColor() const { return FHoverColor; }
    void SetHoverColor(const QColor &value);
    // Stored only: the caption is always drawn on one line.
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // Enter presses the focused button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The form's active button, the one Enter presses: the focused button, or
    // the form's default button (setDefault) while no other button has the focus.
    bool IsFocused() const;

    QColor FBackBeforeHoverColor;
    bool FHovered = false;
    QColor FBackColor;
    QColor FForeColor;
    QColor FHoverColor;
    bool FWordWrap = false;
    QMetaObject::Connection m_focusWatch;
};
