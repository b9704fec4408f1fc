// The real Gerenciador with the REST backend configured: the key it reads from
// its configuration goes out in the backend's headers and nowhere else, and the
// day's totals go out terminal by terminal.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/FuncEmbaralhador.h"
#include "foundation/TabelasEmbaralhador.h"
#include "gerenciador/tests/ProgramaTeste.h"
#include "platform/rtl/DateTime.h"
#include "testing/diapdv/DiaPdv.h"
#include "testing/rest-backend/RestBackendStandIn.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray kChave = QByteArray("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.") + QByteArray(140, 'Z')
    + ".x-_y09AbCdEfGhIjKlMnOpQrStU";

QByteArray le(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Gerenciador --chave-api" run in the program folder with entrada on its
// standard input: its exit code and what it said.
struct Entrada
{
    int codigo = -1;
    QByteArray saida;
};

Entrada comChave(ProgramaGerenciador &programa, const QByteArray &entrada)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath());
    p.start(programa.pasta() + u"Gerenciador"_s, { u"--chave-api"_s });
    if (!p.waitForStarted(60000))
        return {};
    p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return { p.exitCode(), p.readAllStandardOutput() + p.readAllStandardError() };
}

} // namespace

// What the technician may type that the configuration must not take: the file
// is left as it was, and nothing of the key is repeated.
TEST(ProgramaBackend, AKeyTheConfigurationCannotTakeIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString raiz = dir.path() + u'/';
    ProgramaGerenciador programa(raiz + u"programa"_s, raiz + u"servidor/gravacao/"_s,
        raiz + u"servidor/leitura/"_s, u"https://127.0.0.1:9"_s);
    const QString configuracao = programa.pasta() + u"Config_Corvane.Ini"_s;
    const QByteArray antes = le(configuracao);
    const struct
    {
        const char *nome;
        QByteArray entrada;
    } cases[] = {
        { "nothing", {} },
        { "blanks only", "   \n" },
        { "a character the scrambler drops", "eyJhbGciOi.chave\xC3\xA7\xC3\xA3o!#\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nome);
        const Entrada r = comChave(programa, c.entrada);
        EXPECT_EQ(r.codigo, 1) << r.saida.constData();
        EXPECT_TRUE(r.saida.contains("nada foi gravado") || r.saida.contains("Nada foi gravado"))
            << r.saida.constData();
        if (!c.entrada.trimmed().isEmpty()) {
            EXPECT_FALSE(r.saida.contains(c.entrada.trimmed()));
        }
        EXPECT_EQ(le(configuracao), antes);
    }
}

// Typed at a terminal the key is asked for and not echoed: the terminal is a
// real pseudo-terminal of script(1), and the key is typed only once the
// prompt shows, as a person would.
TEST(ProgramaBackend, TypedAtATerminalTheKeyIsNotEchoed)
{
    const QString script = QStandardPaths::findExecutable(u"script"_s);
    if (script.isEmpty())
        GTEST_SKIP() << "script(1) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString raiz = dir.path() + u'/';
    ProgramaGerenciador programa(raiz + u"programa"_s, raiz + u"servidor/gravacao/"_s,
        raiz + u"servidor/leitura/"_s, u"https://127.0.0.1:9"_s);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
    p.setProcessEnvironment(env);
    QByteArray tela;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] { tela += p.readAllStandardOutput(); });
    p.start(script, { u"-qec"_s, u"'"_s + programa.pasta() + u"Gerenciador' --chave-api"_s, u"/dev/null"_s });
    ASSERT_TRUE(p.waitForStarted(60000));
    ASSERT_TRUE(espera([&] {
        p.waitForReadyRead(100);
        return tela.contains("Chave do backend: ");
    })) << tela.constData();
    p.write(kChave + "\r");
    ASSERT_TRUE(espera([&] {
        p.waitForReadyRead(100);
        return p.state() == QProcess::NotRunning;
    })) << tela.constData();
    tela += p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << tela.constData();
    EXPECT_TRUE(tela.contains("Chave do backend gravada")) << tela.constData();
    EXPECT_FALSE(tela.contains(kChave.left(20))) << tela.constData();
    TFuncGerais::AtribuiTabelasConfiguracao();
    EXPECT_TRUE(le(programa.pasta() + u"Config_Corvane.Ini"_s)
                    .contains(TFuncGerais::EncryptSTR2(QString::fromLatin1(kChave), 16).toLatin1()));
}

TEST(ProgramaBackend, TheTerminalsGoOutInTheirOrderAndTheKeyInNoLogLineNoOutputAndNoFileInTheClear)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RestBackendStandIn backend(kChave);
    QString erro;
    ASSERT_TRUE(backend.start(&erro)) << erro.toStdString();

    const QString raiz = dir.path() + u'/';
    const QString gravacao = raiz + u"servidor/gravacao/"_s;
    // No document waits: SEFAZ is never asked.
    ProgramaGerenciador programa(
        raiz + u"programa"_s, gravacao, raiz + u"servidor/leitura/"_s, u"https://127.0.0.1:9"_s);
    const QString configuracao = programa.pasta() + u"Config_Corvane.Ini"_s;
    ProgramaGerenciador::grava(configuracao,
        le(configuracao) + "[SERVIDORWEB]\r\nURL_API=" + backend.baseUrl().toLatin1()
            + "\r\nCA_API=" + QFile::encodeName(RestBackendStandIn::caFile()) + "\r\n");
    // The technician's way in: the key on the standard input, stored scrambled.
    const Entrada chave = comChave(programa, "  " + kChave + "\n");
    ASSERT_EQ(chave.codigo, 0) << chave.saida.constData();
    EXPECT_FALSE(chave.saida.contains(kChave));
    EXPECT_FALSE(le(configuracao).contains(kChave));
    TFuncGerais::AtribuiTabelasConfiguracao();
    const QByteArray guardada
        = "Chave_API=" + TFuncGerais::EncryptSTR2(QString::fromLatin1(kChave), 16).toLatin1();
    EXPECT_TRUE(le(configuracao).contains(guardada));
    // The program's clock reads 10:30, inside the sales window, of tomorrow: the
    // test certificates made today are valid by then.
    const QDateTime quando(QDate::currentDate().addDays(1), QTime(10, 30));
    programa.relogio(quando);
    const QString hoje = quando.toString(u"yyMMdd"_s);
    QDir().mkpath(gravacao + hoje);
    // Three terminals, read side by side and sent in their order.
    for (const QByteArray pdv : { "001", "002", "003" })
        ASSERT_TRUE(
            diapdv::grava(gravacao + hoje + u"/Cupons_"_s + hoje + u'_' + QLatin1StringView(pdv) + u".Log"_s,
                { diapdv::cabecalhoCupom({ .serie = pdv, .total = "9,90" }),
                    diapdv::itemCupom({ .valor = "9,90" }), diapdv::pagamentoCupom("Dinheiro", "9,90") }));

    QProcess &p = programa.inicia();
    ASSERT_TRUE(espera([&] { return !programa.log().isEmpty(); })) << "the start line";
    EXPECT_TRUE(espera([&] { return !backend.calls("upsert_finalizadoras").isEmpty(); }))
        << programa.erros().constData();
    std::vector<std::string> terminais;
    for (const RestBackendStandIn::Call &c : backend.calls("upsert_vendas_pdv"))
        terminais.push_back(c.body.mid(c.body.indexOf("\"id_chave\":\"") + 12, 23).toStdString());
    const std::string idChave = "11222333000181" + hoje.toStdString();
    terminais.resize(std::min<size_t>(terminais.size(), 3));
    EXPECT_EQ(terminais, (std::vector<std::string> { idChave + "001", idChave + "002", idChave + "003" }));
    EXPECT_EQ(programa.encerra(), 0);

    for (const RestBackendStandIn::Call &c : backend.calls())
        EXPECT_TRUE(c.authorized) << c.procedure.toStdString();
    EXPECT_FALSE(le(programa.pasta() + u"Log_Gerenciador.Log"_s).contains(kChave));
    EXPECT_FALSE(programa.erros().contains(kChave));
    EXPECT_FALSE(p.readAllStandardOutput().contains(kChave));
    for (const QString &arquivo : QDir(programa.pasta()).entryList(QDir::Files))
        EXPECT_FALSE(le(programa.pasta() + arquivo).contains(kChave)) << arquivo.toStdString();
}
