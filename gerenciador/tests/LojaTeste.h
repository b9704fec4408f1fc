#pragma once

// A store in a temporary folder for the tests of Gerenciador's logic: the
// program folder, the write folder "gravacao/" with its contingency folder and
// the read folder "leitura/", a configuration object pointing at them, the
// dialogs recorder, and, for the road, a local SEFAZ with the motor's NF-e
// component set up for it and the test certificate.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include "foundation/ObjetoIni.h"
#include "gerenciador/MotorGerenciador.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"
#include "testing/dialogs/RecordingDialogs.h"
#include "testing/nfce/NfceBuilder.h"
#include "testing/pki/TestPki.h"
#include "testing/sefaz-sim/SefazSim.h"

// Texts in the failure messages as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

class LojaTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const QString &p : { programa(), contingencia(), leitura() })
            ASSERT_TRUE(QDir().mkpath(p));
        rtl::setProgramFolder(programa());
        m_ini = std::make_unique<TObjetoIni>();
        m_ini->Gravacao = gravacao();
        m_ini->Leitura = leitura();
        m_anterior = ClObjetoIni;
        ClObjetoIni = m_ini.get();
        // A day of the certificate's validity, at a known hour.
        rtl::Clock::setFixed(QDateTime(QDate::currentDate(), QTime(11, 30, 0)));
    }

    void TearDown() override
    {
        rtl::Clock::reset();
        ClObjetoIni = m_anterior;
        rtl::setProgramFolder({});
    }

    QString raiz() const { return m_dir.path() + QLatin1Char('/'); }
    QString programa() const { return raiz() + QStringLiteral("programa/"); }
    QString gravacao() const { return raiz() + QStringLiteral("gravacao/"); }
    QString leitura() const { return raiz() + QStringLiteral("leitura/"); }
    QString contingencia() const { return gravacao() + QStringLiteral("Contingencia/"); }
    QString naoAprovados() const { return gravacao() + QStringLiteral("Nao_Aprovados/"); }
    QString pastaDia(const QString &dia) const { return gravacao() + dia + QLatin1Char('/'); }
    static QString hoje() { return rtl::FormatDateTime(QStringLiteral("yymmdd"), rtl::Now()); }

    TObjetoIni &ini() { return *m_ini; }

    static void grava(const QString &caminho, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(caminho).path());
        QFile file(caminho);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(caminho);
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // A file the terminal finished writing a while ago.
    static void envelhece(const QString &caminho)
    {
        QFile file(caminho);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }

    // A document dropped into the contingency folder some time ago.
    void naContingencia(const QString &nome, const QByteArray &bytes)
    {
        grava(contingencia() + nome, bytes);
        envelhece(contingencia() + nome);
    }

    static QByteArray le(const QString &caminho)
    {
        QFile file(caminho);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<ausente>");
    }

    static QStringList nomes(const QString &pasta)
    {
        return QDir(pasta).entryList(
            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // The event log's lines.
    QStringList log() const
    {
        return rtl::readTextLines(programa() + QStringLiteral("Log_Gerenciador.Log")).lines;
    }
    // Columns of a note line: day, note number, series, status, key, message.
    struct Linha
    {
        QString dia, numero, serie, status, chave, mensagem;
    };
    static Linha colunas(const QString &linha)
    {
        return { linha.mid(18, 6), linha.mid(24, 9), linha.mid(33, 3), linha.mid(36, 3), linha.mid(39, 44),
            linha.mid(83) };
    }
    // The messages of the event log, in order.
    QStringList mensagens() const
    {
        QStringList out;
        for (const QString &l : log())
            out << l.mid(83);
        return out;
    }

    RecordingDialogs dialogos;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TObjetoIni> m_ini;
    TObjetoIni *m_anterior = nullptr;
};

// The same store with a local SEFAZ and a motor whose component is set up for
// it; the cycle's pauses are recorded instead of waited.
class LojaComSefaz : public LojaTeste
{
protected:
    void SetUp() override
    {
        LojaTeste::SetUp();
        if (HasFatalFailure())
            return;
        const TestPki &pki = TestPki::shared();
        sefazsim::SefazSim::Options o;
        o.serverCertPem = pki.serverCertPem;
        o.serverKeyPem = pki.serverKeyPem;
        o.clientCaPem = pki.caCertPem;
        o.schemaFolder = schemas();
        o.onRequest = [this](const sefazsim::Record &r) {
            if (aoReceber)
                aoReceber(r);
        };
        m_sim = std::make_unique<sefazsim::SefazSim>(o);
        QString error;
        ASSERT_TRUE(m_sim->start(0, &error)) << qPrintable(error);

        motor = std::make_unique<TMotorGerenciador>();
        motor->Pausa = [this](int ms) { pausas << ms; };
        TConfiguracoes &c = motor->ACBrNFe1.Configuracoes;
        c.Certificados.ArquivoPFX = pki.storePfx;
        c.Certificados.Senha = pki.storePassword;
        c.Geral.IdCSC = QStringLiteral("000001");
        c.Geral.CSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        c.Geral.Salvar = true;
        c.Arquivos.PathSchemas = schemas();
        c.Arquivos.ArquivoServicos = servicos();
        c.Arquivos.PathSalvar = programa() + QStringLiteral("XML/");
        c.Arquivos.PathNFe = programa() + QStringLiteral("XML/");
        c.Arquivos.PathEvento = programa() + QStringLiteral("XML/Cancelados/");
        c.WebServices.UF = QStringLiteral("SP");
        c.WebServices.Ambiente = taHomologacao;
        c.WebServices.TimeOut = 4000;
        c.WebServices.AguardarConsultaRet = 50;
        c.WebServices.IntervaloTentativas = 50;
        c.WebServices.Tentativas = 3;
    }

    void TearDown() override
    {
        motor.reset();
        if (m_sim)
            m_sim->stop();
        LojaTeste::TearDown();
    }

    static QString schemas() { return QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/schemas"); }

    // The services table of SP homologation pointing at the simulator, with the
    // test CA as the roots its server must chain to.
    QString servicos()
    {
        const QString caminho = programa() + QStringLiteral("servicos-nfce.ini");
        QByteArray ini
            = "[TLS]\r\nArquivoCAs=" + TestPki::shared().caCertPem.toUtf8() + "\r\n[SP_Homologacao]\r\n";
        for (auto s : { sefazsim::Service::Autorizacao, sefazsim::Service::RetAutorizacao,
                 sefazsim::Service::ConsultaProtocolo, sefazsim::Service::RecepcaoEvento,
                 sefazsim::Service::Inutilizacao, sefazsim::Service::StatusServico })
            ini += sefazsim::serviceName(s).toUtf8() + '=' + m_sim->url(s).toUtf8() + "\r\n";
        ini += "QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\r\n"
               "urlChave=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\r\n";
        grava(caminho, ini);
        return caminho;
    }

    // A terminal's contingency NFC-e of today (series and number as given).
    NfceBuilder nota(int numero, int serie = 1) const
    {
        NfceBuilder b;
        b.serie(serie).numero(numero).itens(3);
        return b;
    }
    QByteArray documento(const NfceBuilder &b) { return b.build(motor->ACBrNFe1); }
    static QString nome(const NfceBuilder &b, const QString &token = QStringLiteral("CT.XML"),
        const QString &terminal = QStringLiteral("001"))
    {
        return b.chave() + QLatin1Char('_') + terminal + QLatin1Char('-') + token;
    }
    // Builds the document and drops it into the contingency folder; returns its name.
    QString poe(const NfceBuilder &b)
    {
        const QString n = nome(b);
        naContingencia(n, documento(b));
        return n;
    }

    int enviados() const { return int(m_sim->requests(sefazsim::Service::Autorizacao).size()); }
    sefazsim::SefazSim &sim() { return *m_sim; }

    std::unique_ptr<TMotorGerenciador> motor;
    QList<int> pausas;
    // Runs on the simulator's thread once a request has arrived and before it
    // is answered: what happens around the store while a note is on its way.
    std::function<void(const sefazsim::Record &)> aoReceber;

private:
    std::unique_ptr<sefazsim::SefazSim> m_sim;
};
