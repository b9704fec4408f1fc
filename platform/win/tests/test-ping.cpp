/*
 * Runs the ping wrapper against a shell script that logs its arguments and exits with prepared
 * codes, so a test sees the result as well as how often and with what arguments a program was
 * started. The fixture installs the script through setPingProgram(), which is state of the whole
 * process and has to be put back afterwards. Tests of the address check alone start nothing, and
 * the last test uses the system's own ping if there is one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/win/Ping.h"

namespace {

// A stand-in for the ping program: records each call's arguments in "calls"
// and exits with the code on line n of "answers" for its n-th call (0 when
// there is no such line). No packet leaves the machine.
class FakePing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString script = m_dir.filePath(QStringLiteral("fakeping"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n"
                   "dir=$(dirname \"$0\")\n"
                   "printf '%s\\n' \"$*\" >> \"$dir/calls\"\n"
                   "n=$(wc -l < \"$dir/calls\")\n"
                   "code=$(sed -n \"${n}p\" \"$dir/answers\" 2>/dev/null)\n"
                   "exit ${code:-0}\n");
        // Closing writes out the buffered text and ends the write access; Linux refuses to run a
        // file that is still open for writing.
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        win::setPingProgram(script);
    }

    // An empty value brings back "ping"; otherwise later tests would be pointed at a script whose
    // folder is gone.
    void TearDown() override { win::setPingProgram({}); }

    void answers(const QList<int> &codes)
    {
        QFile file(m_dir.filePath(QStringLiteral("answers")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int code : codes)
            file.write(QByteArray::number(code) + '\n');
    }

    QStringList calls() const
    {
        // The script creates this file on its first run, so no file means no calls.
        QFile file(m_dir.filePath(QStringLiteral("calls")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
};

struct EchoCase
{
    const char *name;
    QList<int> exitCodes; // one per echo, in order
    quint16 retries;
    bool reachable;
    int echoes; // how many times the program runs
};

// Without this, gtest would describe a failed case by the raw bytes of the struct.
void PrintTo(const EchoCase &c, std::ostream *os)
{
    *os << c.name;
}

class EchoSequence : public FakePing, public ::testing::WithParamInterface<EchoCase>
{
};

TEST_P(EchoSequence, StopsAtTheFirstFailedEcho)
{
    const EchoCase &c = GetParam();
    answers(c.exitCodes);
    EXPECT_EQ(win::ping(QStringLiteral("127.0.0.1"), c.retries, 16), c.reachable);
    EXPECT_EQ(calls().size(), c.echoes);
}

// Exit codes 1 and 2 count alike as failure. In the third case two echoes succeed and the next
// fails, so 3 of the 6 allowed runs take place.
INSTANTIATE_TEST_SUITE_P(Ping, EchoSequence,
    ::testing::Values(EchoCase { "everyEchoAnswered", { 0, 0, 0, 0, 0, 0 }, 6, true, 6 },
        EchoCase { "firstEchoTimesOut", { 1 }, 6, false, 1 },
        EchoCase { "thirdEchoTimesOut", { 0, 0, 1 }, 6, false, 3 },
        EchoCase { "nameDoesNotResolve", { 2 }, 6, false, 1 },
        EchoCase { "zeroRetriesIsNotReachable", {}, 0, false, 0 },
        EchoCase { "singleRetry", { 0 }, 1, true, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FakePing, OneEchoOfTheBufferSizeToTheAddressAsLastArgument)
{
    ASSERT_TRUE(win::ping(QStringLiteral("db-server.loja.local"), 1, 16));
    const QStringList lines = calls();
    ASSERT_EQ(lines.size(), 1);
    // The script joins the arguments with spaces; splitting recovers them because none of them
    // contains one.
    const QStringList args = lines.first().split(QLatin1Char(' '));
    EXPECT_EQ(args.last(), QStringLiteral("db-server.loja.local"));
    // After "--" the program takes the address as an operand, never as an option.
    EXPECT_EQ(args.at(args.size() - 2), QStringLiteral("--"));
    const qsizetype size = args.indexOf(QStringLiteral("-s"));
    ASSERT_GE(size, 0);
    EXPECT_EQ(args.at(size + 1), QStringLiteral("16"));
    const qsizetype count = args.indexOf(QStringLiteral("-c"));
    ASSERT_GE(count, 0);
    EXPECT_EQ(args.at(count + 1), QStringLiteral("1"));
}

TEST_F(FakePing, IpLiteralsGoOutInCanonicalForm)
{
    ASSERT_TRUE(win::ping(QStringLiteral("0:0:0:0:0:0:0:1"), 1, 16));
    ASSERT_EQ(calls().size(), 1);
    EXPECT_TRUE(calls().first().endsWith(QStringLiteral(" -- ::1")));
}

TEST_F(FakePing, RefusedAddressesNeverReachTheProgram)
{
    // The 64 letters are one more than a label may have. In the entry with the null character, C
    // functions would stop at it and see a valid 127.0.0.1.
    const QStringList refused = {
        QStringLiteral("127.0.0.1; rm -rf /"),
        QStringLiteral("-f"),
        QStringLiteral("-"),
        QString(),
        QStringLiteral(" 127.0.0.1"),
        QStringLiteral("$(reboot)"),
        QStringLiteral("db server"),
        QStringLiteral("localhost\n"),
        QStringLiteral("a..b"),
        QStringLiteral("-host.example"),
        QStringLiteral("host-.example"),
        QStringLiteral("exa_mple"),
        QStringLiteral("servidor\\loja"),
        QString(64, QLatin1Char('a')),
        QStringLiteral("127.0.0.1") + QChar(0) + QStringLiteral("x"),
        QStringLiteral("fe80::1%eth0"),
    };
    for (const QString &address : refused) {
        EXPECT_FALSE(win::isPingableAddress(address)) << address.toStdString();
        // No answers are prepared, so the script would report success if it ran: false can only
        // come from the refusal.
        EXPECT_FALSE(win::ping(address, 6, 16)) << address.toStdString();
    }
    EXPECT_TRUE(calls().isEmpty()) << calls().join(QLatin1Char('|')).toStdString();
}

TEST(PingAddress, HostNamesAndLiteralsAreAccepted)
{
    // Only checked, never pinged.
    for (const char *address :
        { "localhost", "db-server.loja.local", "servidor.", "192.168.0.10", "::1", "2001:db8::7", "1srv" }) {
        EXPECT_TRUE(win::isPingableAddress(QString::fromLatin1(address))) << address;
    }
    // A label of 63 characters is the longest allowed.
    EXPECT_TRUE(win::isPingableAddress(QString(63, QLatin1Char('a')) + QStringLiteral(".b")));
    // 64 times 4 gives 256 characters, 255 without the final dot. Each label is valid, so only the
    // limit of 253 refuses the name.
    QString longName;
    for (int i = 0; i < 64; ++i)
        longName += QStringLiteral("abc.");
    EXPECT_FALSE(win::isPingableAddress(longName));
}

TEST(PingProgram, MissingProgramIsNotReachable)
{
    QTemporaryDir dir;
    // A name in a new, empty folder cannot exist, so starting it fails at the first echo.
    win::setPingProgram(dir.filePath(QStringLiteral("no-such-ping")));
    EXPECT_FALSE(win::ping(QStringLiteral("127.0.0.1"), 6, 16));
    win::setPingProgram({});
    EXPECT_EQ(win::pingProgram(), QStringLiteral("ping"));
}

TEST(PingProgram, RealPingOfTheLoopback)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty())
        GTEST_SKIP() << "no ping program on this machine (scripts/setup installs iputils-ping)";
    win::setPingProgram({});
    // Shows that a real ping accepts the options, which the script cannot tell.
    EXPECT_TRUE(win::ping(QStringLiteral("127.0.0.1"), 2, 16));
}

} // namespace
