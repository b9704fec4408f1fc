#include <gtest/gtest.h>

#include <QSignalSpy>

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
        win::SessionEnd watcher;
        QSignalSpy spy(&watcher, &win::SessionEnd::endRequested);
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGINT), 0);
        while (spy.count() < 2 && spy.wait(30000)) { }
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
        EXPECT_EQ(spy.at(1).at(0).toInt(), SIGINT);
        EXPECT_EQ(g_seen, 0); // the watcher took them, not the earlier handler
    }
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(g_seen, SIGTERM);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigaction(SIGINT, &oldInt, nullptr);
}
