#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace win {

// Windows ends a program at logout or shutdown by asking its window to close;
// here the session, a service manager or Ctrl+C sends SIGTERM or SIGINT. While
// one of these objects exists, each such signal calls onEnd on the thread that
// created it, from its event loop (through a pipe: nothing but a write happens
// inside the signal handler). The previous handlers come back when it is
// destroyed. One at a time.
class SessionEnd final
{
public:
    explicit SessionEnd(std::function<void(int signalNumber)> onEnd);
    ~SessionEnd();
    SessionEnd(const SessionEnd &) = delete;
    SessionEnd &operator=(const SessionEnd &) = delete;

private:
    void readSignals();

    std::function<void(int)> m_onEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace win
