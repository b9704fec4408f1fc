/*
 * Turns mouse events on a picture label into click signals. A left press sets m_pressed, and the
 * release reads it together with the pointer position to decide whether a click took place.
 */
#include "platform/vcl/ClickableImage.h"

#include <QMouseEvent>

namespace vcl {

ClickableImage::ClickableImage(QWidget *parent)
    : QLabel(parent)
{
}

void ClickableImage::setPicture(const QPixmap &picture, bool stretched)
{
    setScaledContents(stretched);
    setPixmap(picture);
}

void ClickableImage::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickableImage::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click
        = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // The flag is reset before the signal goes out, so a slot already finds the press finished.
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void ClickableImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = false;
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace vcl
