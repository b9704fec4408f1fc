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
#include "testing/tela/TelaVirtual.h"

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

class Programa : public tela::TesteNaTela
{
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

    tela::Display display;
    ASSERT_FALSE(display.nome().isEmpty()) << display.erro();
    const QProcessEnvironment env = naTela(display);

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
    const QString formulario = janela(u"^ Inutiliza"_s);
    ASSERT_FALSE(formulario.isEmpty()) << m_erros.toStdString();
    clica(formulario, 700, 276);
    EXPECT_TRUE(nulvane.waitForFinished(30'000)) << "Retorna did not end the program";
    EXPECT_EQ(nulvane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(nulvane.exitCode(), 0) << nulvane.readAllStandardError().toStdString();
}

} // namespace
