#pragma once

#include <QApplication>

#include <functional>

namespace vcl {

// Runs one delivery of an event; an exception that escapes it is shown through
// the dialogs seam (its text, the application's name as caption) and the
// delivery counts as not handled, so the program carries on with the next event.
bool deliverGuarded(const std::function<bool()> &deliver);

// The application object of the programs: every event is delivered under the
// guard above, so an exception from a handler never ends the program.
class GuardedApplication final : public QApplication
{
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace vcl
