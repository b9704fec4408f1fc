#pragma once

#include <QObject>

class QSocketNotifier;

namespace win {

// Windows ends a program at logout or shutdown by asking its window to close;
// here the session, a service manager or Ctrl+C sends SIGTERM or SIGINT. While
// one of these objects exists, each such signal becomes endRequested on the
// thread that created it (through a pipe: nothing but a write happens inside
// the signal handler). The previous handlers come back when it is destroyed.
class SessionEnd final : public QObject
{
    Q_OBJECT

public:
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;

signals:
    void endRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace win
