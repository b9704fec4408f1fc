/*
 * Turns SIGTERM and SIGINT into calls on the event loop. The handler writes the signal number as
 * one byte into a socket pair; a notifier on the other end wakes readSignals(), which hands each
 * byte to the callback. The descriptors are global because a signal handler is given no object,
 * hence the limit of one watcher at a time.
 */
#include "platform/win/SessionEnd.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace win {
namespace {

int g_fds[2] = { -1, -1 };
struct sigaction g_previousTerm;
struct sigaction g_previousInt;

void onSignal(int signalNumber)
{
    // write() may change errno under the code that the signal interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
    errno = saved;
}

} // namespace

SessionEnd::SessionEnd(std::function<void(int)> onEnd)
    : m_onEnd(std::move(onEnd))
{
    Q_ASSERT_X(g_fds[0] < 0, "win::SessionEnd", "only one watcher at a time");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) {
        // At -1 the watcher stays idle: no handler is installed and the destructor returns early.
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    // Neither end may block: a full pipe drops a signal rather than stall the
    // handler, and the reader stops when it has read them all.
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_fds[1], F_SETFL, O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_fds[1], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readSignals(); });

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_previousTerm);
    ::sigaction(SIGINT, &action, &g_previousInt);
}

SessionEnd::~SessionEnd()
{
    if (g_fds[0] < 0)
        return;
    ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    ::sigaction(SIGINT, &g_previousInt, nullptr);
    // The notifier has to go before the descriptor it watches is closed.
    m_notifier.reset();
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void SessionEnd::readSignals()
{
    unsigned char byte = 0;
    while (::read(g_fds[1], &byte, 1) == 1)
        if (m_onEnd)
            m_onEnd(byte);
}

} // namespace win
