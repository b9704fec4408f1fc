// The Pervista executable run from a program folder of its own: it takes its
// configuration from its own folder and stays up with its menu, and on a
// virtual X display it does what a user clicks and answers in its real
// dialogs.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "testing/tela/TelaVirtual.h"

using namespace Qt::StringLiterals;

namespace {

// A copy of the executable in a fresh folder beside its configuration file,
// which points the terminals' folder inside it.
class PastaDoPrograma
{
public:
    PastaDoPrograma()
    {
        if (!m_pasta.isValid()
            || !QFile::copy(QStringLiteral(STORE_BINARY_DIR "/pervista/Pervista"), programa()))
            return;
        const QString gravacao = m_pasta.filePath(u"servidor/gravacao/"_s);
        QFile ini(m_pasta.filePath(u"Config_Corvane.Ini"_s));
        m_valida = QDir().mkpath(gravacao) && ini.open(QIODevice::WriteOnly)
            && ini.write("[SERVIDORLOCAL]\r\nGravacao=" + gravacao.toUtf8() + "\r\n") > 0;
    }
    bool valida() const { return m_valida; }
    QString programa() const { return m_pasta.filePath(u"Pervista"_s); }
    QString arquivo(const QString &nome) const { return m_pasta.filePath(nome); }

private:
    QTemporaryDir m_pasta;
    bool m_valida = false;
};

TEST(Programa, StartsFromItsOwnFolderAndReadsItsConfiguration)
{
    PastaDoPrograma pasta;
    ASSERT_TRUE(pasta.valida());

    QProcess processo;
    processo.setWorkingDirectory(QDir::tempPath());
    processo.start(pasta.programa(), {});
    ASSERT_TRUE(processo.waitForStarted());
    // The configuration reader lays out the local XML tree in the program
    // folder: the sign that the menu was created there.
    const QString xml = pasta.arquivo(u"XML/Contingencia"_s);
    QDeadlineTimer prazo(60'000);
    while (!QDir(xml).exists() && !prazo.hasExpired() && processo.state() == QProcess::Running)
        processo.waitForFinished(50);
    EXPECT_TRUE(QDir(xml).exists()) << processo.readAllStandardError().toStdString();
    EXPECT_EQ(processo.state(), QProcess::Running) << "the menu keeps the program up";
    processo.kill();
    processo.waitForFinished();
}

class ProgramaNaTela : public tela::TesteNaTela
{
};

// Polls the condition until it holds or the deadline passes.
template <class Condicao> bool ate(Condicao condicao)
{
    QDeadlineTimer prazo(60'000);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

TEST_F(ProgramaNaTela, ClearsGerenciadorsLogFromItsMenuAndStaysUp)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        << "xdotool is not installed (scripts/setup installs it)";
    PastaDoPrograma pasta;
    ASSERT_TRUE(pasta.valida());
    const QString log = pasta.arquivo(u"Log_Gerenciador.Log"_s);
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("01/08/2024 10:00:00 linha\r\n");
    }

    tela::Display display;
    ASSERT_FALSE(display.nome().isEmpty()) << display.erro();
    const QProcessEnvironment env = naTela(display);

    QProcess pervista;
    pervista.setProcessEnvironment(env);
    pervista.setWorkingDirectory(QDir::tempPath());
    pervista.start(pasta.programa(), {});
    ASSERT_TRUE(pervista.waitForStarted());
    const auto fim = qScopeGuard([&] {
        if (pervista.state() != QProcess::NotRunning) {
            pervista.kill();
            pervista.waitForFinished();
        }
    });

    const QString titulo = u"Gerenciador de Consultas Corvane PDV"_s;
    const QString menu = janela(titulo);
    ASSERT_FALSE(menu.isEmpty()) << m_erros.toStdString() << pervista.readAllStandardError().toStdString();
    // "Limpar Log": third row, first column of the form.
    clica(menu, 70, 356);
    const QString aviso = u"^Arquivo de Log de Eventos Gerenciador$"_s;
    ASSERT_TRUE(naJanela(aviso, { u"Return"_s })) << m_erros.toStdString();
    const QString pergunta = janela(u"^Confirma"_s);
    ASSERT_FALSE(pergunta.isEmpty()) << m_erros.toStdString();
    EXPECT_TRUE(QFile::exists(log)) << "the log is only cleared once the user confirms";
    // The key of "&Sim".
    xdotool({ u"windowfocus"_s, u"--sync"_s, pergunta });
    xdotool({ u"key"_s, u"s"_s });
    const QString ultimoAviso = janela(aviso);
    ASSERT_FALSE(ultimoAviso.isEmpty()) << m_erros.toStdString() << "no word that the log was cleared";
    EXPECT_FALSE(QFile::exists(log));
    xdotool({ u"windowfocus"_s, u"--sync"_s, ultimoAviso });
    xdotool({ u"key"_s, u"Return"_s });
    ASSERT_TRUE(ate([&] { return !visivel(aviso); })) << "the last message stays on the screen";

    EXPECT_EQ(pervista.state(), QProcess::Running) << pervista.readAllStandardError().toStdString();
    EXPECT_TRUE(visivel(titulo)) << "the menu stays up";

    // "SAIR", last column of the same row, ends the program cleanly.
    clica(menu, 670, 356);
    EXPECT_TRUE(pervista.waitForFinished(60'000)) << "SAIR did not end the program";
    EXPECT_EQ(pervista.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pervista.exitCode(), 0) << pervista.readAllStandardError().toStdString();
}

} // namespace
