#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/win/SingleInstance.h"

namespace {

const QString kNome = QStringLiteral("Brandel Gerenciador");
const char *kPastaFilho = "WIN_SINGLEINSTANCE_CHILD_FOLDER";

} // namespace

// Not a test of its own: the body of the child process of the test below,
// which holds the lock until it is killed.
TEST(SingleInstance, ChildHoldsTheLock)
{
    if (qEnvironmentVariableIsEmpty(kPastaFilho))
        GTEST_SKIP() << "runs only as the child of KilledOwnerDoesNotBlock";
    win::SingleInstance lock(qEnvironmentVariable(kPastaFilho), kNome);
    ASSERT_EQ(lock.acquire(), win::SingleInstance::Result::Acquired);
    std::printf("held\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line); // never answered: the parent kills us
}

TEST(SingleInstance, SecondCopyIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        win::SingleInstance first(dir.path(), kNome);
        ASSERT_EQ(first.acquire(), win::SingleInstance::Result::Acquired);
        EXPECT_EQ(first.acquire(), win::SingleInstance::Result::Acquired); // asking again changes nothing
        EXPECT_TRUE(QFile::exists(dir.filePath(kNome + QStringLiteral(".lock"))));

        win::SingleInstance second(dir.path(), kNome);
        EXPECT_EQ(second.acquire(), win::SingleInstance::Result::HeldElsewhere);
        // Another name is another program.
        win::SingleInstance other(dir.path(), QStringLiteral("Outro Programa"));
        EXPECT_EQ(other.acquire(), win::SingleInstance::Result::Acquired);
    }
    win::SingleInstance after(dir.path(), kNome);
    EXPECT_EQ(after.acquire(), win::SingleInstance::Result::Acquired);
}

TEST(SingleInstance, KilledOwnerDoesNotBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPastaFilho), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=SingleInstance.ChildHoldsTheLock") });
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains("held") && child.waitForReadyRead(60000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("held")) << out.constData();

    win::SingleInstance whileAlive(dir.path(), kNome);
    EXPECT_EQ(whileAlive.acquire(), win::SingleInstance::Result::HeldElsewhere);

    child.kill(); // SIGKILL: nothing of the child's runs any more
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_TRUE(QFile::exists(dir.filePath(kNome + QStringLiteral(".lock"))));

    win::SingleInstance next(dir.path(), kNome);
    EXPECT_EQ(next.acquire(), win::SingleInstance::Result::Acquired);
}

TEST(SingleInstance, FolderThatCannotHoldTheLock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile plain(dir.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A path under a plain file: no permission bit makes this writable, not even for root.
    win::SingleInstance lock(plain.fileName() + QStringLiteral("/sub"), kNome);
    EXPECT_EQ(lock.acquire(), win::SingleInstance::Result::Failed);
    EXPECT_TRUE(lock.errorText().contains(QStringLiteral("Brandel Gerenciador.lock")))
        << qPrintable(lock.errorText());
}
