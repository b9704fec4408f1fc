// The Pervista executable run from a program folder of its own: it takes its
// configuration from its own folder and stays up with its menu.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

TEST(Programa, StartsFromItsOwnFolderAndReadsItsConfiguration)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString programa = pasta.filePath(u"Pervista"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(STORE_BINARY_DIR "/pervista/Pervista"), programa));
    const QString gravacao = pasta.filePath(u"servidor/gravacao/"_s);
    ASSERT_TRUE(QDir().mkpath(gravacao));
    QFile ini(pasta.filePath(u"Config_Corvane.Ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SERVIDORLOCAL]\r\nGravacao=" + gravacao.toUtf8() + "\r\n");
    ini.close();

    QProcess processo;
    processo.setWorkingDirectory(QDir::tempPath());
    processo.start(programa, {});
    ASSERT_TRUE(processo.waitForStarted());
    // The configuration reader lays out the local XML tree in the program
    // folder: the sign that the menu was created there.
    const QString xml = pasta.filePath(u"XML/Contingencia"_s);
    QDeadlineTimer prazo(60'000);
    while (!QDir(xml).exists() && !prazo.hasExpired() && processo.state() == QProcess::Running)
        processo.waitForFinished(50);
    EXPECT_TRUE(QDir(xml).exists()) << processo.readAllStandardError().toStdString();
    EXPECT_EQ(processo.state(), QProcess::Running) << "the menu keeps the program up";
    processo.kill();
    processo.waitForFinished();
}
