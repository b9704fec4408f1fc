// The road of one contingency NFC-e as a tick takes it (TrataDocumento: its
// day, the day folder's versions, load, send, the authorised file written, the
// contingency file deleted, the log line), against the local SEFAZ answering at
// once, with 100 and with 20,000 other notes' files already in the day folder.
// The documents are signed by the "terminal" beforehand and copied into the
// contingency folder outside the measure.
//
// Beside it, the cancellation road of one pending cancellation
// (TrataCancelamento: the day folder's cancellation files, the emission found
// there, sent again and answered 204, the status query, the event, the
// accepted event filed and the component's files removed, the log line), with
// the same day folders; its emission and file are written outside the measure.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "foundation/ObjetoIni.h"
#include "gerenciador/MotorGerenciador.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/TextoSefaz.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "testing/nfce/NfceBuilder.h"
#include "testing/pki/TestPki.h"
#include "testing/sefaz-sim/SefazSim.h"

namespace {

QTemporaryDir *g_dir = nullptr;
sefazsim::SefazSim *g_sim = nullptr;
TObjetoIni g_ini;
qint64 g_numero = 1;

QString raiz()
{
    return g_dir->path() + QLatin1Char('/');
}

void grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(caminho));
}

void configura(TACBrNFe &nfe)
{
    const TestPki &pki = TestPki::shared();
    TConfiguracoes &c = nfe.Configuracoes;
    c.Certificados.ArquivoPFX = pki.storePfx;
    c.Certificados.Senha = pki.storePassword;
    c.Geral.IdCSC = QStringLiteral("000001");
    c.Geral.CSC = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    c.Geral.ModeloDF = moNFCe;
    c.Geral.VersaoQRCode = veqr200;
    c.Arquivos.PathSchemas = QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/schemas");
    c.Arquivos.ArquivoServicos = raiz() + QStringLiteral("servicos-nfce.ini");
    c.Arquivos.PathSalvar = raiz() + QStringLiteral("XML/");
    c.Arquivos.PathEvento = raiz() + QStringLiteral("XML/Cancelados/");
    c.WebServices.UF = QStringLiteral("SP");
    c.WebServices.Ambiente = taHomologacao;
    c.WebServices.TimeOut = 10000;
}

// The write folder `gravacao` in use, with its contingency folder and today's
// folder already holding `outros` other notes' files, as the terminals and
// earlier ticks left them; returns today's folder.
QString preparaLoja(const QString &gravacao, int outros)
{
    const QString pastaDia
        = gravacao + rtl::FormatDateTime(QStringLiteral("yymmdd"), rtl::Now()) + QLatin1Char('/');
    QDir().mkpath(pastaDia);
    QDir().mkpath(gravacao + QStringLiteral("Contingencia/"));
    g_ini.Gravacao = gravacao;
    for (int i = 0; i < outros; ++i) {
        const QString chave = nfe::montarChave(35, rtl::Date().year(), rtl::Date().month(),
            QStringLiteral("11222333000181"), 65, 2 + i % 20, 500000 + i, 9, QStringLiteral("12345678"));
        grava(pastaDia + chave + QStringLiteral("_002-OK.Xml"), "<nfeProc/>");
    }
    return pastaDia;
}

void road(benchmark::State &state)
{
    const int outros = int(state.range(0));
    const QString gravacao = raiz() + QStringLiteral("g%1/").arg(outros);
    const QString pastaDia = preparaLoja(gravacao, outros);
    const QString contingencia = gravacao + QStringLiteral("Contingencia/");

    TMotorGerenciador motor;
    configura(motor.ACBrNFe1);
    motor.ACBrNFe1.Configuracoes.Geral.Salvar = false;
    TACBrNFe terminal;
    configura(terminal);

    for (auto _ : state) {
        state.PauseTiming();
        NfceBuilder b;
        b.numero(g_numero++).itens(10);
        const QString nome = b.chave() + QStringLiteral("_001-CT.XML");
        grava(contingencia + nome, b.build(terminal));
        const TEntradaContingencia entrada { contingencia + nome, nome, QFile(contingencia + nome).size() };
        state.ResumeTiming();

        const TDesfecho d = motor.TrataDocumento(entrada);

        state.PauseTiming();
        if (d != TDesfecho::Segue || !QFile::exists(pastaDia + nome.left(49) + QStringLiteral("OK.Xml"))) {
            state.SkipWithError("the document was not authorised");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["day_folder_files"] = outros;
}

void cancelamento(benchmark::State &state)
{
    const int outros = int(state.range(0));
    const QString gravacao = raiz() + QStringLiteral("c%1/").arg(outros);
    const QString pastaDia = preparaLoja(gravacao, outros);
    const QString contingencia = gravacao + QStringLiteral("Contingencia/");

    TMotorGerenciador motor;
    configura(motor.ACBrNFe1);
    motor.ACBrNFe1.Configuracoes.Geral.Salvar = true;
    TACBrNFe terminal;
    configura(terminal);

    for (auto _ : state) {
        state.PauseTiming();
        NfceBuilder b;
        b.numero(g_numero++).itens(10);
        const QString chave = b.chave();
        const QByteArray doc = b.build(terminal);
        grava(pastaDia + chave + QStringLiteral("_001-OK.Xml"), doc);
        g_sim->seedAuthorised(chave, nfe::digestValue(nfe::XmlDocument::parse(doc).root()));
        const QString nome = chave + QStringLiteral("_001-OK-CAN-CT.XML");
        grava(contingencia + nome,
            "<evento><infEvento><chNFe>" + chave.toLatin1() + "</chNFe><dhEvento>"
                + nfe::formatarDataHoraUTC(rtl::Now()).toLatin1() + "</dhEvento></infEvento></evento>");
        const TEntradaContingencia entrada { contingencia + nome, nome, QFile(contingencia + nome).size() };
        state.ResumeTiming();

        const TDesfecho d = Etapa::TrataCancelamento(motor, entrada);

        state.PauseTiming();
        if (d != TDesfecho::Segue
            || !QFile::exists(pastaDia + nome.left(49) + QStringLiteral("OK-CAN-OK.XML"))) {
            state.SkipWithError("the cancellation was not filed");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["day_folder_files"] = outros;
}

} // namespace

BENCHMARK(road)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(150);
BENCHMARK(cancelamento)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    rtl::setProgramFolder(raiz());
    ClObjetoIni = &g_ini;
    g_ini.Emit_Cnpj = QStringLiteral("11222333000181");

    const TestPki &pki = TestPki::shared();
    sefazsim::SefazSim::Options o;
    o.serverCertPem = pki.serverCertPem;
    o.serverKeyPem = pki.serverKeyPem;
    o.clientCaPem = pki.caCertPem;
    o.schemaFolder = QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/schemas");
    sefazsim::SefazSim sim(o);
    QString error;
    if (!sim.start(0, &error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    g_sim = &sim;
    QByteArray tabela = "[TLS]\r\nArquivoCAs=" + pki.caCertPem.toUtf8() + "\r\n[SP_Homologacao]\r\n";
    for (auto s : { sefazsim::Service::Autorizacao, sefazsim::Service::RetAutorizacao,
             sefazsim::Service::ConsultaProtocolo, sefazsim::Service::RecepcaoEvento })
        tabela += sefazsim::serviceName(s).toUtf8() + '=' + sim.url(s).toUtf8() + "\r\n";
    tabela += "QRCode=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\r\n"
              "urlChave=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\r\n";
    grava(raiz() + QStringLiteral("servicos-nfce.ini"), tabela);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sim.stop();
    ClObjetoIni = nullptr;
    return 0;
}
