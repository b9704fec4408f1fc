#pragma once

#include <QChar>
#include <QtGlobal>

#include <functional>

class QObject;
class QWidget;

namespace vcl {

// Events of a control the way the programs' forms bind them: one handler per
// event and control, and setting a handler replaces the one before (an empty
// function removes it). The handler receives the control as its sender.
using NotifyEvent = std::function<void(QObject *sender)>;
// key is a Qt::Key code; a handler that sets it to 0 keeps the key from the control.
using KeyEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;
// key is the typed character (backspace included); set to QChar() to refuse it,
// or to another character to have that one typed instead.
using KeyPressEvent = std::function<void(QObject *sender, QChar &key)>;

// Entry runs when the control becomes the focused control of its window, exit
// when the focus moves from it to another control of the window: by mouse,
// keyboard or code. Switching to another window or a popup menu is neither, so
// a control is not re-entered when its window comes back.
void setOnEnter(QWidget *control, NotifyEvent handler);
void setOnExit(QWidget *control, NotifyEvent handler);
// Runs for every key pressed in the control, before the control sees it; Tab
// and Backtab always move the focus and are not passed.
void setOnKeyDown(QWidget *control, KeyEvent handler);
// Runs for typed characters after the key-down handler; Tab, Enter, Escape and
// control combinations (copy, paste) are not characters here.
void setOnKeyPress(QWidget *control, KeyPressEvent handler);

} // namespace vcl
