// The Nulvane executable run once from a program folder of its own, on a
// virtual X display, typed into and answered as a user would: its
// configuration file, the services table pointing at the simulator, the test
// certificate in the folder's store and the schemas beside it.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "nulvane/tests/NulvaneTestSupport.h"

using namespace Qt::StringLiterals;
using namespace nulvanetest;

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// A display of our own, so that the keys go to this program alone.
class Display
{
public:
    Display()
    {
        m_server.start(u"Xvfb"_s,
            { u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s, u"-nolisten"_s, u"tcp"_s });
        QDeadlineTimer deadline(30'000);
        while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning && !deadline.hasExpired())
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = u':' + QString::fromLatin1(number);
    }
    ~Display()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10'000))
            m_server.kill();
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

class Programa : public ::testing::Test
{
protected:
    // Runs xdotool on the display; "" and its error output when it failed or
    // did not end in time (a window that never appears).
    QString xdotool(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(u"xdotool"_s, args);
        if (!p.waitForFinished(60'000)) {
            p.kill();
            p.waitForFinished();
            m_erros += u"xdotool "_s + args.join(u' ') + u": no answer in time\n"_s;
            return {};
        }
        if (p.exitCode() != 0)
            m_erros
                += u"xdotool "_s + args.join(u' ') + u": "_s + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().section(u'\n', 0, 0);
    }

    // Waits for the visible window whose title matches, gives it the keyboard
    // and presses the keys.
    bool naJanela(const QString &titulo, const QStringList &teclas)
    {
        const QString janela = xdotool({ u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, titulo });
        if (janela.isEmpty())
            return false;
        xdotool({ u"windowfocus"_s, u"--sync"_s, janela });
        for (const QString &t : teclas) {
            if (t.startsWith(u'='))
                xdotool({ u"type"_s, u"--delay"_s, u"20"_s, t.mid(1) });
            else
                xdotool({ u"key"_s, t });
        }
        return true;
    }

    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QString m_erros;
};

TEST_F(Programa, InvalidatesARangeFromItsOwnFolder)
{
    ProgramFolder pf;
    ASSERT_TRUE(pf.valid());
    sefazsim::SefazSim sim(simOptions());
    QString error;
    ASSERT_TRUE(sim.start(0, &error)) << error.toStdString();

    const QString programa = pf.path() + u"Nulvane"_s;
    ASSERT_TRUE(QFile::copy(QStringLiteral(STORE_BINARY_DIR "/nulvane/Nulvane"), programa));
    ASSERT_TRUE(copyTree(QStringLiteral(STORE_BINARY_DIR "/nulvane/Schemas"), pf.path() + u"Schemas"_s));
    pf.writeServicos(sim.port());
    pf.importCertificate();
    ASSERT_TRUE(pf.writeConfig(configuracaoDaLoja().drop(u"NFCe"_s, u"Pasta_Schemas"_s)));
    ASSERT_TRUE(QDir().mkpath(pf.cancelados()));
    const QString evento
        = u"110111"_s + u"33260111222333000181650010000001231000001234"_s + u"01-procEventoNFe.XML"_s;
    ASSERT_TRUE(writeFile(pf.cancelados() + u'/' + evento, "<procEventoNFe/>"));

    Display display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    m_env.insert(u"DISPLAY"_s, display.name());
    QProcessEnvironment env = m_env;
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    // On a real display Qt's platform libraries keep caches to the end, which
    // the sanitizer build would report as the program's leaks.
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);

    QProcess nulvane;
    nulvane.setProcessEnvironment(env);
    nulvane.setWorkingDirectory(QDir::tempPath());
    nulvane.start(programa, {});
    ASSERT_TRUE(nulvane.waitForStarted());
    const auto fim = qScopeGuard([&] {
        if (nulvane.state() != QProcess::NotRunning) {
            nulvane.kill();
            nulvane.waitForFinished();
        }
    });

    // First number, series, the year as shown, last number, then "Assina e Envia".
    ASSERT_TRUE(naJanela(u"^ Inutiliza"_s,
        { u"=12"_s, u"Return"_s, u"=1"_s, u"Return"_s, u"Return"_s, u"=15"_s, u"Return"_s, u"Return"_s }))
        << m_erros.toStdString();
    ASSERT_TRUE(naJanela(u"^Confirma"_s, { u"Return"_s })) << m_erros.toStdString();
    // The component's own summary of SEFAZ's answer, then the closing message.
    ASSERT_TRUE(naJanela(u"^Resposta da SEFAZ$"_s, { u"Return"_s }))
        << m_erros.toStdString() << nulvane.readAllStandardError().toStdString();
    ASSERT_TRUE(naJanela(u"^Inutiliza"_s, { u"Return"_s })) << m_erros.toStdString();

    ASSERT_EQ(sim.invalidated().size(), 1);
    const sefazsim::InvalidatedRange faixa = sim.invalidated()[0];
    EXPECT_EQ(faixa.cnpj, TestPki::shared().cnpj);
    EXPECT_EQ(faixa.serie, 1);
    EXPECT_EQ(faixa.first, 12);
    EXPECT_EQ(faixa.last, 15);
    EXPECT_TRUE(sim.requests(sefazsim::Service::Inutilizacao)[0].message.contains("<cUF>33</cUF>"));
    // Its own files are gone from the shared folder, Gerenciador's is not.
    EXPECT_EQ(pf.filesIn(pf.cancelados()), QStringList { evento });

    // A click on "Retorna" ends the program.
    const QString janela
        = xdotool({ u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, u"^ Inutiliza"_s });
    ASSERT_FALSE(janela.isEmpty()) << m_erros.toStdString();
    xdotool({ u"mousemove"_s, u"--sync"_s, u"--window"_s, janela, u"700"_s, u"276"_s });
    xdotool({ u"click"_s, u"1"_s });
    EXPECT_TRUE(nulvane.waitForFinished(30'000)) << "Retorna did not end the program";
    EXPECT_EQ(nulvane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nulvane.exitCode(), 0) << nulvane.readAllStandardError().toStdString();
}

} // namespace
