/*
 * Raises both signals in the test process itself and checks who gets them while a SessionEnd
 * exists and after it is gone. A handler of the test's own is installed first, because the default
 * action of the last SIGTERM would end the process.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QTest>

#include <csignal>

#include "platform/win/SessionEnd.h"

namespace {

volatile std::sig_atomic_t g_seen = 0;
void earlier(int signalNumber)
{
    g_seen = signalNumber;
}

} // namespace

TEST(SessionEnd, TermAndIntArriveOnTheEventLoopAndTheOldHandlersComeBack)
{
    struct sigaction mine = {};
    mine.sa_handler = earlier;
    sigemptyset(&mine.sa_mask);
    struct sigaction oldTerm, oldInt;
    ASSERT_EQ(::sigaction(SIGTERM, &mine, &oldTerm), 0);
    ASSERT_EQ(::sigaction(SIGINT, &mine, &oldInt), 0);
    {
        QList<int> received;
        win::SessionEnd watcher([&](int s) { received << s; });
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        EXPECT_TRUE(received.isEmpty()); // nothing runs inside the handler
        // Waiting here runs the event loop, without which the notifier delivers nothing.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 30000);
        EXPECT_EQ(received, (QList<int> { SIGTERM, SIGINT }));
        EXPECT_EQ(g_seen, 0); // the watcher took them, not the earlier handler
    }
    // Outside the scope the signal must reach earlier() again.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(g_seen, SIGTERM);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
}
