// scripts/setup run as root, as a user with sudo and as a user without it,
// against stand-ins for id, dpkg-query, apt-get and sudo that record each call.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Filled by run(). An exitCode of -1 means the script did not start, did not end in time or
// crashed, so it differs from any status the script itself returns.
struct Outcome
{
    int exitCode = -1;
    QString output; // standard output and error
    QString calls; // one line per call of apt-get or sudo
};

class Setup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_bin = m_dir.filePath("bin");
        ASSERT_TRUE(QDir().mkpath(m_bin));
        // The script's own needs from the system: nothing else is on its PATH.
        for (const char *tool : { "grep", "env" }) {
            const QString real = QStandardPaths::findExecutable(tool);
            ASSERT_FALSE(real.isEmpty()) << tool;
            ASSERT_TRUE(QFile::link(real, m_bin + '/' + tool));
        }
        stub("id", R"(echo "$STUB_UID")");
        // ${!#} is the last argument, so the query must name its package last. A name listed in
        // STUB_MISSING exits with 1; another is reported as installed.
        stub("dpkg-query", R"(for p in $STUB_MISSING; do [ "$p" = "${!#}" ] && exit 1; done
echo "install ok installed")");
        // The call is appended, so the log keeps the order of calls. An unset DEBIAN_FRONTEND is
        // recorded as an empty value, which is how the tests tell update from install.
        stub("apt-get", R"(echo "apt-get $* DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >> "$STUB_LOG")");
    }

    void stub(const QString &name, const QByteArray &body)
    {
        QFile f(m_bin + '/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The interpreter needs its absolute path, because bash itself is not in the bin folder
        // that makes up the PATH.
        f.write("#!/bin/bash\n" + body + "\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void withSudo() { stub("sudo", R"(echo "sudo $1" >> "$STUB_LOG"; exec "$@")"); }

    Outcome run(const QString &uid, const QString &missing, const QStringList &args = {})
    {
        const QString log = m_dir.filePath("calls.log");
        // Each run starts with no log. A run that calls neither tool creates none, and calls stays
        // empty.
        QFile::remove(log);
        // Starts empty and replaces the inherited environment, so a DEBIAN_FRONTEND or PATH of the
        // host cannot change the result.
        QProcessEnvironment env;
        env.insert("PATH", m_bin);
        env.insert("STUB_UID", uid);
        env.insert("STUB_MISSING", missing);
        env.insert("STUB_LOG", log);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("/bin/bash", QStringList { STORE_SOURCE_DIR "/scripts/setup" } + args);
        Outcome r;
        if (!p.waitForFinished(120000))
            return r;
        // After a crash exitCode() has no meaning, so -1 is kept.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.output = QString::fromUtf8(p.readAll());
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            r.calls = QString::fromUtf8(f.readAll());
        return r;
    }

    QTemporaryDir m_dir;
    QString m_bin;
};

const QString kInstall = "apt-get install -y -qq --no-install-recommends xmlsec1 postgresql "
                         "DEBIAN_FRONTEND=noninteractive\n";

} // namespace

TEST_F(Setup, WithoutRootOrSudoItNamesTheMissingPackagesAndInstallsNothing)
{
    const Outcome r = run("1000", "xmlsec1 postgresql");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("setup: these Debian packages are missing: xmlsec1 postgresql\n"))
        << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("\n    apt-get install -y --no-install-recommends xmlsec1 postgresql\n"))
        << r.output.toStdString();
    // This is the shell's message for a command outside the PATH: the script must not try sudo or
    // another tool that is absent.
    EXPECT_FALSE(r.output.contains("not found")) << r.output.toStdString();
    EXPECT_EQ(r.calls, QString());
}

TEST_F(Setup, WithEveryPackagePresentNoRootIsNeeded)
{
    for (bool sudo : { false, true }) {
        SCOPED_TRACE(sudo ? "sudo present" : "no sudo");
        if (sudo)
            withSudo();
        const Outcome r = run("1000", "");
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_EQ(r.output, QString());
        EXPECT_EQ(r.calls, QString());
    }
}

TEST_F(Setup, InstallsTheMissingPackagesThroughSudoOrAsRoot)
{
    withSudo();
    // Under sudo the install shows as "sudo env", because env carries DEBIAN_FRONTEND across. Root
    // has the same sudo at hand and must not use it.
    const struct
    {
        const char *name;
        QString uid;
        QString calls;
    } cases[] = {
        { "user with sudo", "1000",
            "sudo apt-get\napt-get update -qq DEBIAN_FRONTEND=\nsudo env\n" + kInstall },
        { "root", "0", "apt-get update -qq DEBIAN_FRONTEND=\n" + kInstall },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.uid, "xmlsec1 postgresql");
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_EQ(r.output, "setup: installing xmlsec1 postgresql\n");
        EXPECT_EQ(r.calls, c.calls);
    }
}

TEST_F(Setup, TheFuzzTargetsAddClangAndLibFuzzer)
{
    // The same two packages are missing in both runs; only the "fuzz" argument makes them count.
    EXPECT_EQ(run("1000", "clang libclang-rt-14-dev").exitCode, 0);
    const Outcome r = run("1000", "clang libclang-rt-14-dev", { "fuzz" });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("apt-get install -y --no-install-recommends clang libclang-rt-14-dev\n"))
        << r.output.toStdString();
}
