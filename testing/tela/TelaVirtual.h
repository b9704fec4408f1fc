// A virtual X display of a test's own and the xdotool calls that drive a real
// executable on it as a user would: windows found by their title, keys typed,
// clicks at a window's own coordinates. Every wait has a deadline, so a
// window that never comes fails the test instead of hanging it.
#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace tela {

// A display of our own, so that the clicks and keys go to this program alone
// and tests running side by side never share one.
class Display
{
public:
    Display()
    {
        m_server.start(QStringLiteral("Xvfb"),
            { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp") });
        if (!m_server.waitForStarted()) {
            m_erro = "Xvfb could not be run (scripts/setup installs it): "
                + m_server.errorString().toStdString();
            return;
        }
        QDeadlineTimer prazo(60'000);
        while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning && !prazo.hasExpired())
            m_server.waitForReadyRead(100);
        const QByteArray numero = m_server.readLine().trimmed();
        if (numero.isEmpty())
            m_erro = "Xvfb did not give its display: " + m_server.readAllStandardError().toStdString();
        else
            m_nome = QLatin1Char(':') + QString::fromLatin1(numero);
    }
    ~Display()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10'000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    QString nome() const { return m_nome; }
    const std::string &erro() const { return m_erro; }

private:
    QProcess m_server;
    QString m_nome;
    std::string m_erro;
};

// A test that drives a program on its display through xdotool; m_env gets the
// display's DISPLAY, and m_erros collects what xdotool said when it failed.
class TesteNaTela : public ::testing::Test
{
protected:
    // Points xdotool at the display and gives the environment a program run
    // on it needs.
    QProcessEnvironment naTela(const Display &display)
    {
        m_env.insert(QStringLiteral("DISPLAY"), display.nome());
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // On a real display Qt's platform libraries keep caches to the end, which
        // the sanitizer build would report as the program's leaks.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    // Runs xdotool on the display; "" and its error output when it failed or
    // did not end in time (a window that never appears).
    QString xdotool(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(60'000)) {
            p.kill();
            p.waitForFinished();
            m_erros += QStringLiteral("xdotool ") + args.join(QLatin1Char(' '))
                + QStringLiteral(": no answer in time\n");
            return {};
        }
        if (p.exitCode() != 0)
            m_erros += QStringLiteral("xdotool ") + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
                + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), 0, 0);
    }

    // Waits for the visible window whose title matches; "" when it never came.
    QString janela(const QString &titulo)
    {
        return xdotool({ QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--name"), titulo });
    }

    // Whether a window whose title matches is on the screen right now.
    bool visivel(const QString &titulo)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), titulo });
        if (!p.waitForFinished(60'000)) {
            p.kill();
            p.waitForFinished();
        }
        return !p.readAllStandardOutput().trimmed().isEmpty();
    }

    // Waits for the visible window whose title matches, gives it the keyboard
    // and presses the keys; a key beginning with "=" is text to type.
    bool naJanela(const QString &titulo, const QStringList &teclas)
    {
        const QString id = janela(titulo);
        if (id.isEmpty())
            return false;
        xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id });
        for (const QString &t : teclas) {
            if (t.startsWith(QLatin1Char('=')))
                xdotool(
                    { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), t.mid(1) });
            else
                xdotool({ QStringLiteral("key"), t });
        }
        return true;
    }

    // Clicks inside the window at a point given in its own coordinates.
    void clica(const QString &id, int x, int y)
    {
        xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), id,
            QString::number(x), QString::number(y) });
        xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    }

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QString m_erros;
};

} // namespace tela
