// One contingency NFC-e of 10 items: the component loads it, regenerates and
// signs it (key, QR code, XML-DSig) and serialises it; the xmlsec1 command
// signs the same document from a template in the same run. Medians per
// document; xmlsec1's figure includes starting the process, as a program
// calling it would pay.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include "platform/nfe/TACBrNFe.h"
#include "platform/nfe/XmlDocument.h"
#include "testing/nfce/NfceBuilder.h"
#include "testing/pki/TestPki.h"

namespace {

// Set up by main before the benchmarks run. Both signers use the same PFX file and password from
// here, so they sign with the same key.
TestPki g_pki;
QByteArray g_unsigned;
QString g_template;
QString g_dir;
std::unique_ptr<TACBrNFe> g_nfe;

// Times the whole road from text to signed text. Clearing the list first makes Items[0] the
// document just loaded, not one signed in an earlier iteration.
void componentSign(benchmark::State &state)
{
    for (auto _ : state) {
        g_nfe->NotasFiscais.Clear();
        g_nfe->NotasFiscais.LoadFromString(g_unsigned);
        NotaFiscal &n = g_nfe->NotasFiscais.Items[0];
        n.Assinar();
        QByteArray out = n.XML();
        benchmark::DoNotOptimize(out);
    }
}

void xmlsec1Sign(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess p;
        // The --id-attr option declares infNFe's Id attribute as an XML ID; without it, and with
        // no DTD, the "#NFe..." reference in the template would not resolve. Every iteration signs
        // the same template and writes over the same output file.
        p.start(QStringLiteral("xmlsec1"),
            { "--sign", "--pkcs12", g_pki.storePfx, "--pwd", g_pki.storePassword, "--id-attr:Id",
                "http://www.portalfiscal.inf.br/nfe:infNFe", "--output", g_dir + "/xmlsec1-out.xml",
                g_template });
        p.waitForFinished(60000);
        if (p.exitCode() != 0) {
            state.SkipWithError("xmlsec1 --sign failed");
            break;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = dir.path();
    // The certificate store comes first, since the component's settings below take its path and
    // password.
    g_pki = TestPki::create(g_dir + "/pki");
    g_nfe = std::make_unique<TACBrNFe>();
    g_nfe->Configuracoes.Certificados.ArquivoPFX = g_pki.storePfx;
    g_nfe->Configuracoes.Certificados.Senha = g_pki.storePassword;
    g_nfe->Configuracoes.Geral.IdCSC = "000001";
    g_nfe->Configuracoes.Geral.CSC = "0123456789ABCDEF0123456789ABCDEF";
    g_nfe->Configuracoes.Arquivos.ArquivoServicos = STORE_SOURCE_DIR "/platform/nfe/servicos-nfce.ini";
    g_unsigned = NfceBuilder().itens(10).xmlSemAssinatura();

    // The same document with an empty signature template for xmlsec1.
    QByteArray tmpl = g_unsigned;
    // A second builder set up the same way has to give the same key as g_unsigned, because this
    // reference must name that document's Id.
    const QByteArray key = "#NFe" + NfceBuilder().itens(10).chave().toLatin1();
    // The signature goes inside NFe, right after infNFe, and xmlsec1 fills in the empty digest,
    // signature value and certificate. The replacement needs the two closing tags side by side; if
    // they were apart, the template would stay without a signature to fill.
    tmpl.replace(QByteArray("</infNFe></NFe>"),
        QByteArray(
            "</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
            "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
            "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\""
            + key
            + "\">"
              "<Transforms><Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
              "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
              "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue/></Reference>"
              "</SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo>"
              "</Signature></NFe>"));
    g_template = g_dir + "/template.xml";
    QFile f(g_template);
    if (!f.open(QIODevice::WriteOnly) || f.write(tmpl) != tmpl.size())
        return 1;
    // Flushes the template to disk before another process reads it; f itself lives until main
    // ends.
    f.close();

    // Each benchmark is repeated five times and only the aggregates, the median among them, are
    // reported. Registration has to come before RunSpecifiedBenchmarks, which runs what is
    // registered by then.
    benchmark::RegisterBenchmark("nfe/component_load_sign_serialize", componentSign)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("nfe/xmlsec1_sign_command", xmlsec1Sign)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Destroys the component while the application object still exists; left to the global's own
    // destructor, it would go after main had returned.
    g_nfe.reset();
    return 0;
}
