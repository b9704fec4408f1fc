#pragma once

#include <QLabel>

namespace vcl {

// A picture that acts as a button of the main menus: its hint is the tool tip,
// a click is a press and release of the left button inside it, and a double
// click follows the first click (click, then double click; the second release
// is no further click).
class ClickableImage : public QLabel
{
    Q_OBJECT

public:
    explicit ClickableImage(QWidget *parent = nullptr);

    // Stretched: the picture fills the control whatever its size.
    void setPicture(const QPixmap &picture, bool stretched = false);
    void setHint(const QString &hint) { setToolTip(hint); }

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

} // namespace vcl
