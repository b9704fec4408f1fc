#pragma once

// The real Gerenciador, run as a store runs it: its executable copied into a
// temporary program folder with the schemas, a services table pointing at the
// simulator's executable, the test certificate in the store and a
// configuration file, started offscreen with a short tick (the setting meant
// for tests), watched through its folders, its event log and its standard
// error, and stopped by a signal.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/rtl/TextFile.h"
#include "testing/nfce/NfceBuilder.h"
#include "testing/pki/TestPki.h"

// Polls cond until it holds or the deadline passes, keeping the event loop
// running (the processes' output is read meanwhile). True when it held.
inline bool espera(const std::function<bool()> &cond, int ms = 120000)
{
    QDeadlineTimer prazo(ms);
    while (!cond()) {
        if (prazo.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The simulator's executable on a free loopback port.
class SefazSimExe final
{
public:
    bool inicia()
    {
        const TestPki &pki = TestPki::shared();
        m_processo.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_processo, &QProcess::readyReadStandardOutput,
            [this] { m_saida += m_processo.readAllStandardOutput(); });
        m_processo.start(QStringLiteral(SEFAZ_SIM_EXE),
            { QStringLiteral("--cert"), pki.serverCertPem, QStringLiteral("--key"), pki.serverKeyPem,
                QStringLiteral("--ca"), pki.caCertPem, QStringLiteral("--schemas"),
                QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/schemas") });
        if (!m_processo.waitForStarted(60000))
            return false;
        return espera([this] { return m_saida.contains('\n'); }, 60000);
    }
    ~SefazSimExe()
    {
        if (m_processo.state() != QProcess::NotRunning) {
            m_processo.kill();
            m_processo.waitForFinished(30000);
        }
    }
    QString url() const { return QString::fromLatin1(m_saida.left(m_saida.indexOf('\n')).trimmed()); }
    // One line per request it answered.
    int pedidos() const { return int(m_saida.count('\n')) - 1; }
    QByteArray saida() const { return m_saida; }

private:
    QProcess m_processo;
    QByteArray m_saida;
};

class ProgramaGerenciador final
{
public:
    // Lays out the program folder `pasta` for the server folders gravacao and
    // leitura (created when missing) and the simulator at urlSefaz. With
    // comCertificado false the configuration names no certificate.
    ProgramaGerenciador(const QString &pasta, const QString &gravacao, const QString &leitura,
        const QString &urlSefaz, bool comCertificado = true)
        : m_pasta(QDir(pasta).absolutePath() + QLatin1Char('/'))
    {
        QDir().mkpath(m_pasta);
        QDir().mkpath(gravacao);
        QDir().mkpath(leitura);
        const QString exe = QStringLiteral(GERENCIADOR_EXE);
        const QString origem = QFileInfo(exe).path() + QLatin1Char('/');
        QFile::copy(exe, m_pasta + QStringLiteral("Gerenciador"));
        QFile::setPermissions(
            m_pasta + QStringLiteral("Gerenciador"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        copiaPasta(origem + QStringLiteral("Schemas"), m_pasta + QStringLiteral("Schemas"));

        const TestPki &pki = TestPki::shared();
        QByteArray tabela = "[TLS]\r\nArquivoCAs=" + pki.caCertPem.toUtf8() + "\r\n[SP_Homologacao]\r\n";
        for (const char *s : { "NFeAutorizacao4", "NFeRetAutorizacao4", "NFeConsultaProtocolo4",
                 "NFeRecepcaoEvento4", "NFeInutilizacao4", "NFeStatusServico4" })
            tabela += QByteArray(s) + '=' + urlSefaz.toUtf8() + "/ws/" + s + ".asmx\r\n";
        tabela += "QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\r\n"
                  "urlChave=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\r\n";
        grava(m_pasta + QStringLiteral("servicos-nfce.ini"), tabela);

        nfe::CertificateStore(m_pasta + QStringLiteral("Certificados"))
            .importPkcs12(
                pki.storePfx, [&pki]() -> std::optional<QByteArray> { return pki.storePassword.toUtf8(); });

        QByteArray ini = "[SERVIDORLOCAL]\r\nLeitura=" + QFile::encodeName(leitura)
            + "\r\nGravacao=" + QFile::encodeName(gravacao)
            + "\r\n[SERVIDOR]\r\nIpServidor=\r\n[NFCe]\r\nTipoAbiente=1\r\nUF_Destino=24\r\n"
              "IdCSC=000001\r\nCSC=0123456789ABCDEF0123456789ABCDEF\r\nTimeOut=8000\r\nAguardar=50\r\n"
              "Tentativas=3\r\nIntervalo=50\r\nModeloDF=1\r\nVersaoDF=3\r\nSSLType=5\r\n";
        if (comCertificado)
            ini += "NumSerieCertificado=" + pki.storeSerialHex.toLatin1() + "\r\n";
        grava(m_pasta + QStringLiteral("Config_Corvane.Ini"), ini);
    }

    ~ProgramaGerenciador() { mata(); }

    QString pasta() const { return m_pasta; }

    // The copies started from now on read their clock from `quando` on (through
    // libfaketime, which scripts/setup installs); their timer keeps the real pace.
    void relogio(const QDateTime &quando) { m_relogio = quando; }

    // Starts a copy; the tick lasts `intervalo` milliseconds.
    QProcess &inicia(int intervalo = 300)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("GERENCIADOR_INTERVALO_TESTE_MS"), QString::number(intervalo));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        if (m_relogio.isValid()) {
            const QString biblioteca = libfaketime();
            EXPECT_FALSE(biblioteca.isEmpty()) << "libfaketime is missing (scripts/setup installs it)";
            env.insert(QStringLiteral("LD_PRELOAD"), biblioteca);
            env.insert(
                QStringLiteral("FAKETIME"), u'@' + m_relogio.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));
            // The sanitizer runtime no longer comes first among the libraries.
            env.insert(
                QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
        }
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(QDir::tempPath()); // anything but the program folder
        QProcess *raw = p.get();
        const qsizetype i = m_copias.size();
        m_erros.append(QByteArray());
        QObject::connect(raw, &QProcess::readyReadStandardError,
            [this, raw, i] { m_erros[i] += raw->readAllStandardError(); });
        p->start(m_pasta + QStringLiteral("Gerenciador"), {});
        EXPECT_TRUE(p->waitForStarted(60000)) << qPrintable(p->errorString());
        m_copias.push_back(std::move(p));
        return *raw;
    }

    // The latest copy started.
    QProcess &processo() { return *m_copias.back(); }
    QByteArray erros(qsizetype copia = -1) const
    {
        return m_erros.value(copia < 0 ? m_erros.size() - 1 : copia);
    }

    // SIGTERM, then the end of the process; its exit code (-1 when it did not end).
    int encerra(int sinal = SIGTERM)
    {
        QProcess &p = processo();
        if (p.state() == QProcess::NotRunning)
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        ::kill(pid_t(p.processId()), sinal);
        if (!p.waitForFinished(120000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // SIGKILL: nothing of the program runs any more.
    void mata()
    {
        for (auto &p : m_copias)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(60000);
            }
    }

    QStringList log() const
    {
        return rtl::readTextLines(m_pasta + QStringLiteral("Log_Gerenciador.Log")).lines;
    }

    static void grava(const QString &caminho, const QByteArray &bytes)
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(caminho);
        f.write(bytes);
    }

private:
    static QString libfaketime()
    {
        QStringList candidatas { QStringLiteral("/usr/lib/faketime/libfaketimeMT.so.1") };
        for (const QString &d : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            candidatas.append(
                QStringLiteral("/usr/lib/") + d + QStringLiteral("/faketime/libfaketimeMT.so.1"));
        for (const QString &c : std::as_const(candidatas))
            if (QFileInfo::exists(c))
                return c;
        return {};
    }

    static void copiaPasta(const QString &de, const QString &para)
    {
        QDir().mkpath(para);
        for (const QString &f : QDir(de).entryList(QDir::Files))
            QFile::copy(de + QLatin1Char('/') + f, para + QLatin1Char('/') + f);
    }

    QString m_pasta;
    QDateTime m_relogio;
    std::vector<std::unique_ptr<QProcess>> m_copias;
    QList<QByteArray> m_erros;
};

// Signs documents as the terminals do, with the test certificate.
class Terminal final
{
public:
    Terminal()
    {
        const TestPki &pki = TestPki::shared();
        m_nfe.Configuracoes.Certificados.ArquivoPFX = pki.storePfx;
        m_nfe.Configuracoes.Certificados.Senha = pki.storePassword;
        m_nfe.Configuracoes.Geral.IdCSC = QStringLiteral("000001");
        m_nfe.Configuracoes.Geral.CSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        m_nfe.Configuracoes.Geral.ModeloDF = moNFCe;
        m_nfe.Configuracoes.Geral.VersaoQRCode = veqr200;
        m_nfe.Configuracoes.Arquivos.PathSchemas = QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/schemas");
        m_nfe.Configuracoes.Arquivos.ArquivoServicos
            = QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/servicos-nfce.ini");
        m_nfe.Configuracoes.WebServices.UF = QStringLiteral("SP");
        m_nfe.Configuracoes.WebServices.Ambiente = taHomologacao;
    }
    QByteArray documento(const NfceBuilder &b) { return b.build(m_nfe); }
    static QString nome(const NfceBuilder &b, const QString &token = QStringLiteral("CT.XML"))
    {
        return b.chave() + QStringLiteral("_001-") + token;
    }

private:
    TACBrNFe m_nfe;
};
