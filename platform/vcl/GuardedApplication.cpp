/*
 * Wraps event delivery in a catch-all: notify() hands the normal QApplication delivery to
 * deliverGuarded() as a function, which turns an escaping exception into a message.
 */
#include "platform/vcl/GuardedApplication.h"

#include "platform/rtl/Dialogs.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace vcl {
namespace {

void show(const QString &text)
{
    rtl::dialogs().information(text, QGuiApplication::applicationDisplayName());
}

} // namespace

bool deliverGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &e) {
        show(QString::fromUtf8(e.what()));
    } catch (...) {
        show(u"Erro não identificado"_s);
    }
    // Reached after an exception has been shown; a normal delivery has already returned its own
    // result.
    return false;
}

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    return deliverGuarded([&] { return QApplication::notify(receiver, event); });
}

} // namespace vcl
