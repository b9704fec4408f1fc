// SEFAZ web services over real TLS against the local simulator.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/net/HttpsClient.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/Falhas.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/tests/NfeTestSupport.h"
#include "testing/dialogs/RecordingDialogs.h"
#include "testing/nfce/NfceBuilder.h"
#include "testing/sefaz-sim/SefazSim.h"

using namespace Qt::StringLiterals;
using namespace nfetest;
using sefazsim::SefazSim;
using sefazsim::Service;
using sefazsim::Step;

namespace {

using nfe::falhas::falhaDeCertificado;
using nfe::falhas::tentarNoProximoCiclo;

// What the send raised (empty when it returned).
template <typename F> QString raised(F &&call)
{
    try {
        call();
    } catch (const EACBrNFeException &e) {
        return e.message();
    }
    return {};
}

SefazSim::Options simOptions(bool otherCa = false)
{
    const TestPki &pki = TestPki::shared();
    SefazSim::Options o;
    o.serverCertPem = otherCa ? pki.otherServerCertPem : pki.serverCertPem;
    o.serverKeyPem = otherCa ? pki.otherServerKeyPem : pki.serverKeyPem;
    o.clientCaPem = pki.caCertPem;
    o.schemaFolder = schemas();
    return o;
}

class WebServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(sim.start(0, &error)) << error.toStdString();
        nfe = component();
        nfe->Configuracoes.Arquivos.ArquivoServicos = writeTable(sim, u"servicos.ini"_s);
        nfe->Configuracoes.Arquivos.PathSalvar = salvar();
        nfe->Configuracoes.Arquivos.PathNFe = salvar();
        nfe->Configuracoes.Arquivos.PathEvento = cancelados();
        nfe->Configuracoes.Arquivos.PathInu = cancelados();
        nfe->Configuracoes.Geral.Salvar = true;
        nfe->Configuracoes.WebServices.TimeOut = 4000;
        nfe->Configuracoes.WebServices.AguardarConsultaRet = 50;
        nfe->Configuracoes.WebServices.IntervaloTentativas = 50;
        nfe->Configuracoes.WebServices.Tentativas = 3;
        nfe->OnStatusChange = [this] { statuses << int(nfe->Status()); };
    }

    // The services table of a simulator for SP homologation, with the test CA
    // as the bundle the servers must chain to.
    QString writeTable(const SefazSim &s, const QString &name) { return writeTable(s.port(), name); }
    QString writeTable(quint16 port, const QString &name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, sefazsim::servicesTable(port, TestPki::shared().caCertPem)));
        return path;
    }

    // A server that answers every request with `answer` inside a SOAP 1.2
    // envelope, for answers the simulator never gives; the table points at it.
    std::unique_ptr<sefazsim::HttpsTestServer> forge(const QByteArray &answer)
    {
        const TestPki &pki = TestPki::shared();
        sefazsim::TlsServerSettings tls;
        tls.certificate = QSslCertificate(readFile(pki.serverCertPem));
        tls.privateKey = QSslKey(readFile(pki.serverKeyPem), QSsl::Rsa);
        tls.clientCas = QSslCertificate::fromData(readFile(pki.caCertPem));
        auto server = std::make_unique<sefazsim::HttpsTestServer>(
            tls, [answer](const sefazsim::HttpRequest &) {
                sefazsim::HttpAnswer a;
                a.body = R"(<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope"><soap:Body>)"
                         "<nfeResultMsg>"
                    + answer + "</nfeResultMsg></soap:Body></soap:Envelope>";
                return a;
            });
        QString error;
        EXPECT_TRUE(server->start(0, &error)) << error.toStdString();
        nfe->Configuracoes.Arquivos.ArquivoServicos = writeTable(server->port(), u"forjado.ini"_s);
        return server;
    }

    QString salvar() const { return dir.filePath(u"XML"_s); }
    QString cancelados() const { return dir.filePath(u"XML/Cancelados"_s); }
    bool saved(const QString &relative) const { return QFile::exists(dir.filePath(u"XML/"_s + relative)); }

    // Loads a fresh contingency NFC-e into the component; returns its key.
    QString load(qint64 numero = 1)
    {
        builder.numero(numero);
        const QByteArray xml = builder.build(*nfe);
        nfe->NotasFiscais.Clear();
        nfe->NotasFiscais.LoadFromString(xml);
        return builder.chave();
    }

    QString send()
    {
        return raised([this] { nfe->Enviar(u"1"_s, true, true, false); });
    }

    QString cancel(const QString &key, const QString &nProt)
    {
        nfe->EventoNFe.Evento.Clear();
        TEventoItem &ev = nfe->EventoNFe.Evento.Add();
        ev.InfEvento.CNPJ = TestPki::shared().cnpj;
        ev.InfEvento.chNFe = key;
        ev.InfEvento.dhEvento = QDateTime::currentDateTime();
        ev.InfEvento.tpEvento = teCancelamento;
        ev.InfEvento.detEvento.nProt = nProt;
        ev.InfEvento.detEvento.xJust = u"Cancelado pelo Cliente p Operadora"_s;
        return raised([this] { nfe->EnviarEvento(1); });
    }

    QTemporaryDir dir;
    SefazSim sim { simOptions() };
    std::unique_ptr<TACBrNFe> nfe;
    NfceBuilder builder;
    QList<int> statuses;
};

} // namespace

TEST_F(WebServices, EnviarAuthorisesAndAttachesTheProtocol)
{
    const QString key = load();
    ASSERT_EQ(send(), QString());
    EXPECT_EQ(nfe->WebServices.Enviar.cStat, 100);
    EXPECT_EQ(nfe->WebServices.Enviar.xMotivo, u"Autorizado o uso da NF-e"_s);
    NotaFiscal &n = nfe->NotasFiscais.Items[0];
    EXPECT_TRUE(n.Processada);
    const auto held = sim.note(key);
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(n.NFe.procNFe.nProt, held->nProt);
    EXPECT_EQ(n.NFe.procNFe.digVal, held->digVal);

    // GravarXML now writes the authorised document.
    const QString out = dir.filePath(u"nota-OK.Xml"_s);
    nfe->NotasFiscais.GravarXML(out);
    const QByteArray written = readFile(out);
    EXPECT_TRUE(written.contains("<nfeProc")) << written.left(200).toStdString();
    EXPECT_TRUE(written.contains(QByteArray("<nProt>" + held->nProt.toLatin1() + "</nProt>")));

    // One synchronous lot "1" in a SOAP 1.2 envelope under the store certificate.
    const QList<sefazsim::Record> reqs = sim.requests(Service::Autorizacao);
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_TRUE(reqs[0].clientCertificate);
    EXPECT_TRUE(reqs[0].contentType.startsWith("application/soap+xml; charset=utf-8; action=\""))
        << reqs[0].contentType.toStdString();
    EXPECT_TRUE(reqs[0].contentType.contains("NFeAutorizacao4/nfeAutorizacaoLote"));
    EXPECT_TRUE(reqs[0].body.contains("http://www.w3.org/2003/05/soap-envelope"));
    EXPECT_TRUE(reqs[0].message.contains("<idLote>1</idLote><indSinc>1</indSinc>"));
    EXPECT_EQ(sim.requests(Service::RetAutorizacao).size(), 0);

    EXPECT_TRUE(saved(u"1-env-lot.XML"_s));
    EXPECT_TRUE(saved(u"1-pro-lot.XML"_s));
    EXPECT_EQ(statuses, (QList<int> { stNFeRecepcao, stIdle }));
}

// The texts and codes the transmission and cancellation roads act on.
TEST_F(WebServices, EnviarRaisesSefazRefusalsWithTheirReason)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &key)> arrange;
        int cStat;
        QString fragment;
    };
    QString twin;
    const std::vector<Case> cases = {
        { "duplicate", [&](const QString &k) { sim.seedAuthorised(k, u"ZGlnZXN0"_s); }, 204,
            u"Duplicidade"_s },
        { "duplicate under the twin key",
            [&](const QString &k) {
                twin = nfe::chaveGemea(k);
                sim.seedAuthorised(twin, u"ZGlnZXN0"_s);
            },
            539, u"Duplicidade"_s },
        { "already cancelled", [&](const QString &k) { sim.seedCancelled(k); }, 218, u"ancelada"_s },
        { "scripted refusal",
            [&](const QString &) {
                sim.push(Service::Autorizacao,
                    Step::refuse(704, u"Rejeicao: NFC-e com Data-Hora de emissao atrasada"_s));
            },
            704, u"Data-Hora de emissao atrasada"_s },
        { "539 in the published form, a blank before the key",
            [&](const QString &k) {
                twin = nfe::chaveGemea(k);
                sim.push(Service::Autorizacao,
                    Step::refuse(539,
                        u"Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [chNFe: "_s + twin
                            + u"][nRec:351000000000001]"_s));
            },
            539, u"Duplicidade"_s },
    };
    qint64 numero = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = load(++numero);
        c.arrange(key);
        const QString error = send();
        EXPECT_TRUE(error.contains(c.fragment)) << error.toStdString();
        EXPECT_FALSE(tentarNoProximoCiclo(error)) << error.toStdString();
        EXPECT_EQ(nfe->WebServices.Enviar.cStat, c.cStat);
        EXPECT_EQ(QString(nfe->WebServices.Enviar.xMotivo).remove(u' '), QString(error).remove(u' '));
        EXPECT_FALSE(nfe->NotasFiscais.Items[0].Processada);
        if (c.cStat == 539) {
            EXPECT_EQ(nfe::falhas::chaveRegistradaNaSefaz(error), twin);
            EXPECT_TRUE(error.contains(u"[chNFe:"_s + twin + u"]"_s));
        }
    }
}

// The send's fields start afresh: a time-out after a refusal leaves no stale code.
TEST_F(WebServices, EnviarResetsItsAnswerAtEachSend)
{
    load(20);
    sim.push(Service::Autorizacao, Step::refuse(999, u"Rejeicao: Erro nao catalogado"_s));
    EXPECT_FALSE(send().isEmpty());
    EXPECT_EQ(nfe->WebServices.Enviar.cStat, 999);
    sim.push(Service::Autorizacao, Step::drop());
    const QString error = send();
    EXPECT_TRUE(tentarNoProximoCiclo(error)) << error.toStdString();
    EXPECT_EQ(nfe->WebServices.Enviar.cStat, 0);
    EXPECT_EQ(nfe->WebServices.Enviar.xMotivo, QString());
}

TEST_F(WebServices, ReceiptQueryAfter103HonoursWaitAndAttempts)
{
    nfe->Configuracoes.WebServices.AguardarConsultaRet = 300;
    nfe->Configuracoes.WebServices.IntervaloTentativas = 200;
    nfe->Configuracoes.WebServices.Tentativas = 3;

    const QString key = load(30);
    sim.push(Service::Autorizacao, Step::async(2)); // "in process" twice, then processed
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(send(), QString());
    EXPECT_GE(clock.elapsed(), 300 + 2 * 200 - 30);
    EXPECT_EQ(nfe->WebServices.Enviar.cStat, 100);
    EXPECT_FALSE(nfe->WebServices.Enviar.Recibo.isEmpty());
    EXPECT_EQ(nfe->WebServices.Retorno.cStat, 104);
    EXPECT_TRUE(nfe->NotasFiscais.Items[0].Processada);
    const QList<sefazsim::Record> queries = sim.requests(Service::RetAutorizacao);
    ASSERT_EQ(queries.size(), 3);
    EXPECT_TRUE(queries[0].message.contains(
        QByteArray("<nRec>" + nfe->WebServices.Enviar.Recibo.toLatin1() + "</nRec>")));
    EXPECT_EQ(statuses, (QList<int> { stNFeRecepcao, stNFeRetRecepcao, stIdle }));
    EXPECT_TRUE(sim.note(key).has_value());

    // Still in process after the last attempt: try again later, not a refusal.
    load(31);
    sim.push(Service::Autorizacao, Step::async(5));
    const QString error = send();
    EXPECT_TRUE(error.contains(u"TimeOut"_s)) << error.toStdString();
    EXPECT_EQ(sim.requests(Service::RetAutorizacao).size(), 3 + 3);

    // A receipt SEFAZ no longer knows: the note was not judged, so not refused.
    load(32);
    sim.push(Service::Autorizacao, Step::async(0));
    sim.push(Service::RetAutorizacao, Step::refuse(106, u"Rejeicao: Lote nao localizado"_s));
    const QString lost = send();
    EXPECT_TRUE(tentarNoProximoCiclo(lost)) << lost.toStdString();
    EXPECT_EQ(nfe->WebServices.Enviar.cStat, 106);
}

// Whatever goes wrong on the way, the roads see a text they retry on and the
// document is not taken as refused.
TEST_F(WebServices, TransportFailuresAreTryAgain)
{
    struct Case
    {
        const char *name;
        Step step;
        QString fragment; // shows the step was the one met
    };
    nfe->Configuracoes.WebServices.TimeOut = 800;
    qint64 numero = 40;
    for (const Case &c : {
             Case { "dropped connection", Step::drop(), u"encerrada"_s },
             Case { "HTTP error", Step::httpError(503), u"HTTP 503"_s },
             Case { "answer after the time-out", Step::delay(3000), u"TimeOut"_s },
             Case { "HTTP error whose fault says something is missing",
                 Step::httpError(404, u"Serviço não encontrado"_s), u"HTTP 404"_s },
             Case { "service stopped",
                 Step::refuseLot(108, u"Servico Paralisado Momentaneamente (curto prazo)"_s), u"(108"_s },
             Case { "consumption limit", Step::refuseLot(656, u"Rejeicao: Consumo Indevido"_s), u"(656"_s },
         }) {
        SCOPED_TRACE(c.name);
        load(++numero); // another document each time: a resend of a dropped one is dropped too
        sim.push(Service::Autorizacao, c.step);
        QElapsedTimer clock;
        clock.start();
        const QString error = send();
        EXPECT_LT(clock.elapsed(), 800 + 1500);
        EXPECT_TRUE(error.contains(c.fragment)) << error.toStdString();
        EXPECT_TRUE(tentarNoProximoCiclo(error)) << error.toStdString();
        EXPECT_FALSE(falhaDeCertificado(error)) << error.toStdString();
        EXPECT_FALSE(nfe->NotasFiscais.Items[0].Processada);
    }
}

TEST_F(WebServices, ServerWithAnotherCaIsATryAgainFailure)
{
    SefazSim impostor(simOptions(true));
    QString error;
    ASSERT_TRUE(impostor.start(0, &error)) << error.toStdString();
    nfe->Configuracoes.Arquivos.ArquivoServicos = writeTable(impostor, u"impostor.ini"_s);
    load(50);
    error = send();
    EXPECT_TRUE(tentarNoProximoCiclo(error)) << error.toStdString();
    EXPECT_TRUE(impostor.requests().isEmpty());
}

TEST_F(WebServices, ServiceMissingFromTheTableIsTryAgain)
{
    nfe->Configuracoes.WebServices.UF = u"AC"_s; // no section for it in the test table
    load(51);
    const QString error = send();
    EXPECT_TRUE(error.contains(u"12007"_s)) << error.toStdString();
    EXPECT_FALSE(falhaDeCertificado(error)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"NFeAutorizacao4"_s));
    EXPECT_TRUE(sim.requests().isEmpty());
}

// A key or a lot number with a digit of another script is refused before it is
// sent or names a file: written out it would be "?".
TEST_F(WebServices, DigitsOfAnotherScriptAreNoDigits)
{
    const QString key = load(52);
    QString foreign = key;
    foreign[43] = QChar(u'\u0663'); // Arabic-Indic three
    const QStringList raisedTexts = {
        raised([&] {
            nfe->WebServices.Consulta.NFeChave = foreign;
            nfe->WebServices.Consulta.Executar();
        }),
        raised([&] { nfe->Consultar(foreign); }),
        raised([this] { nfe->Enviar(u"1\u0663"_s, true, true, false); }),
    };
    for (const QString &text : raisedTexts) {
        EXPECT_TRUE(text.contains(u"inválid"_s)) << text.toStdString();
        EXPECT_FALSE(tentarNoProximoCiclo(text)) << text.toStdString();
    }
    EXPECT_TRUE(sim.requests().isEmpty());
    EXPECT_TRUE(QDir(salvar()).entryList(QDir::Files).isEmpty());
}

// What a server answers never becomes a path unchecked: a receipt or an event
// key that is not the layout's digits names no saved file, inside the save
// folder or outside it; and an answer about another key is no answer about ours.
TEST_F(WebServices, AnswerValuesNeverNameFilesOutsideTheLayout)
{
    const QByteArray ns = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    const QByteArray head = "<tpAmb>2</tpAmb><verAplic>FORJADO</verAplic>";
    struct Case
    {
        const char *name;
        QByteArray answer;
        std::function<QString()> call;
        QString escaped; // the file a faulty component would write
        bool tryAgain; // the call must then raise a try-again text
    };
    const QString key = load(120);
    const std::vector<Case> cases = {
        { "receipt with a path",
            "<retEnviNFe versao=\"4.00\"" + ns + '>' + head
                + "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>35</cUF>"
                  "<dhRecbto>2026-12-21T10:00:00-03:00</dhRecbto><infRec><nRec>../../fora</nRec>"
                  "<tMed>1</tMed></infRec></retEnviNFe>",
            [this] { return send(); }, u"fora-ped-rec.XML"_s, true },
        { "event key with a path",
            "<retEnvEvento versao=\"1.00\"" + ns + "><idLote>1</idLote>" + head
                + "<cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
                  "<retEvento versao=\"1.00\"><infEvento>"
                + head
                + "<cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
                  "<chNFe>../../evento</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento>"
                  "<nSeqEvento>1</nSeqEvento><dhRegEvento>2026-12-21T10:00:00-03:00</dhRegEvento>"
                  "<nProt>135260000000001</nProt></infEvento></retEvento></retEnvEvento>",
            [&] { return cancel(key, u"135260000000000"_s); }, u"evento1-eve.XML"_s, true },
    };
    const QString outside = QFileInfo(dir.path()).absolutePath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto forged = forge(c.answer);
        const QString raisedText = c.call();
        const QString escaped = outside + u'/' + c.escaped;
        EXPECT_FALSE(QFile::exists(escaped)) << raisedText.toStdString();
        QFile::remove(escaped);
        if (c.tryAgain) {
            EXPECT_TRUE(tentarNoProximoCiclo(raisedText)) << raisedText.toStdString();
        }
        QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            EXPECT_FALSE(files.next().contains(u".."_s));
    }
}

// A synchronous answer whose only protocol is another note's says nothing of
// this one: it is neither authorised nor refused, but tried again.
TEST_F(WebServices, ProtocolOfAnotherNoteIsNoAuthorisation)
{
    const QString key = load(130);
    const QString other = nfe::chaveGemea(key);
    const auto forged
        = forge("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                "<tpAmb>2</tpAmb><verAplic>FORJADO</verAplic><cStat>104</cStat>"
                "<xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                "<dhRecbto>2026-12-21T10:00:00-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt>"
                "<tpAmb>2</tpAmb><verAplic>FORJADO</verAplic><chNFe>"
            + other.toLatin1()
            + "</chNFe><dhRecbto>2026-12-21T10:00:00-03:00</dhRecbto><nProt>135260000000009</nProt>"
              "<digVal>ZGlnZXN0</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
              "</infProt></protNFe></retEnviNFe>");
    const QString error = send();
    EXPECT_TRUE(tentarNoProximoCiclo(error)) << error.toStdString();
    EXPECT_NE(nfe->WebServices.Enviar.cStat, 100);
    EXPECT_FALSE(nfe->NotasFiscais.Items[0].Processada);
}

// Certificate failures keep their own texts (the road stops the program on
// them) and a locally refused structure says "Schema"; nothing reaches SEFAZ.
TEST_F(WebServices, CertificateAndSchemaFailuresKeepTheirTexts)
{
    load(60);
    nfe->Configuracoes.Certificados.ArquivoPFX = TestPki::shared().expiredPfx;
    nfe->SSL.DescarregarCertificado();
    EXPECT_TRUE(falhaDeCertificado(send()));

    nfe->Configuracoes.Certificados.ArquivoPFX = dir.filePath(u"Certificados"_s);
    QDir().mkpath(nfe->Configuracoes.Certificados.ArquivoPFX);
    nfe->Configuracoes.Certificados.NumeroSerie = u"0123456789ABCDEF"_s;
    nfe->SSL.DescarregarCertificado();
    EXPECT_TRUE(falhaDeCertificado(send()));

    nfe->Configuracoes.Certificados.ArquivoPFX = TestPki::shared().storePfx;
    nfe->Configuracoes.Certificados.NumeroSerie.clear();
    nfe->SSL.DescarregarCertificado();
    load(61);
    nfe->NotasFiscais.Items[0].NFe.Ide.xJust = u"curta"_s; // below the 15 characters of the layout
    const QString error = send();
    EXPECT_TRUE(nfe::falhas::recusadoPelaEstrutura(error)) << error.toStdString();
    EXPECT_FALSE(tentarNoProximoCiclo(error)) << error.toStdString();
    EXPECT_TRUE(sim.requests().isEmpty());
}

TEST_F(WebServices, ConsultarFindsTheNoteOrTheDigestMismatch)
{
    // Held by SEFAZ with the same digest: the protocol is attached.
    const QString key = load(70);
    ASSERT_EQ(send(), QString());
    load(70);
    ASSERT_FALSE(nfe->NotasFiscais.Items[0].Processada);
    EXPECT_EQ(raised([this] { nfe->Consultar(); }), QString());
    EXPECT_TRUE(nfe->NotasFiscais.Items[0].Processada);
    EXPECT_EQ(nfe->WebServices.Consulta.cStat, 100);
    EXPECT_EQ(nfe->WebServices.Consulta.Protocolo, sim.note(key)->nProt);
    EXPECT_TRUE(saved(key + u"-ped-sit.XML"_s));
    EXPECT_TRUE(saved(key + u"-sit.XML"_s));

    // Held with another digest.
    const QString other = load(71);
    sim.seedAuthorised(other, u"b3V0cm8gZGlnZXN0IGRhIFNFRkFa"_s);
    const QString error = raised([this] { nfe->Consultar(); });
    EXPECT_TRUE(nfe::falhas::digestDiferente(error)) << error.toStdString();
    EXPECT_FALSE(nfe->NotasFiscais.Items[0].Processada);

    // Unknown to SEFAZ: no error, not processed.
    load(72);
    EXPECT_EQ(raised([this] { nfe->Consultar(); }), QString());
    EXPECT_EQ(nfe->WebServices.Consulta.cStat, 217);
    EXPECT_FALSE(nfe->NotasFiscais.Items[0].Processada);

    // An answer that says nothing about the note is not taken for "not there".
    sim.push(Service::ConsultaProtocolo, Step::refuse(656, u"Rejeicao: Consumo Indevido"_s));
    EXPECT_TRUE(raised([this] { nfe->Consultar(); }).contains(u"Consumo Indevido"_s));

    // A failed exchange raises.
    sim.push(Service::ConsultaProtocolo, Step::drop());
    EXPECT_TRUE(tentarNoProximoCiclo(raised([this] { nfe->Consultar(); })));
    EXPECT_EQ(statuses.mid(statuses.size() - 2), (QList<int> { stNFeConsulta, stIdle }));
}

TEST_F(WebServices, ConsultaByKeyGivesProtocolAndRetornoWS)
{
    const QString key = load(80);
    ASSERT_EQ(send(), QString());
    nfe->NotasFiscais.Clear();
    nfe->WebServices.Consulta.NFeChave = u" "_s + key + u" "_s;
    ASSERT_EQ(raised([this] { nfe->WebServices.Consulta.Executar(); }), QString());
    const TNFeConsulta &c = nfe->WebServices.Consulta;
    EXPECT_EQ(c.cStat, 100);
    EXPECT_EQ(c.XMotivo, u"Autorizado o uso da NF-e"_s);
    EXPECT_EQ(c.Protocolo, sim.note(key)->nProt);

    // What the digest rebuild cuts out of the answer.
    const QString ret = c.RetornoWS;
    const qsizetype a = ret.indexOf(u"<protNFe"_s);
    const qsizetype b = ret.indexOf(u"</protNFe>"_s);
    ASSERT_GE(a, 0);
    ASSERT_GT(b, a);
    const QString prot = ret.mid(a, b + 10 - a);
    const qsizetype d = prot.indexOf(u"<dhRecbto>"_s);
    ASSERT_GE(d, 0);
    const QString reception = prot.mid(d + 10, 19); // year-month-day T hours:minutes:seconds
    EXPECT_TRUE(QDateTime::fromString(reception, u"yyyy-MM-ddTHH:mm:ss"_s).isValid())
        << reception.toStdString();
    const qsizetype v = ret.indexOf(u"<digVal>"_s);
    const qsizetype w = ret.indexOf(u"</digVal>"_s);
    ASSERT_GE(v, 0);
    EXPECT_EQ(ret.mid(v + 8, w - v - 8), sim.note(key)->digVal);

    // An unknown key: an answer without protocol, not an error.
    nfe->WebServices.Consulta.NFeChave = nfe::chaveGemea(key);
    ASSERT_EQ(raised([this] { nfe->WebServices.Consulta.Executar(); }), QString());
    EXPECT_EQ(nfe->WebServices.Consulta.cStat, 217);
    EXPECT_EQ(nfe->WebServices.Consulta.Protocolo, QString());

    // SEFAZ not serving the query says nothing of the note: the cancellation
    // road must retry rather than file its event as without protocol.
    for (const int cStat : { 108, 656 }) {
        SCOPED_TRACE(cStat);
        sim.push(Service::ConsultaProtocolo, Step::refuse(cStat, u"Rejeicao: nao atendido"_s));
        nfe->WebServices.Consulta.NFeChave = key;
        const QString error = raised([this] { nfe->WebServices.Consulta.Executar(); });
        EXPECT_TRUE(tentarNoProximoCiclo(error)) << error.toStdString();
        EXPECT_EQ(nfe->WebServices.Consulta.cStat, cStat);
        EXPECT_EQ(nfe->WebServices.Consulta.Protocolo, QString());
    }
}

TEST_F(WebServices, CancellationEventAcceptedThenDuplicate)
{
    const QString key = load(90);
    ASSERT_EQ(send(), QString());
    const QString nProt = sim.note(key)->nProt;
    statuses.clear();

    ASSERT_EQ(cancel(key, nProt), QString());
    const TRetEventoNFe &ret = nfe->WebServices.EnvEvento.EventoRetorno;
    EXPECT_EQ(ret.cStat, 128);
    ASSERT_EQ(ret.retEvento.size(), 1);
    EXPECT_EQ(ret.retEvento[0].RetInfEvento.cStat, 135);
    EXPECT_EQ(ret.retEvento[0].RetInfEvento.nProt, sim.note(key)->cancelProtocol);
    EXPECT_TRUE(sim.note(key)->cancelled);
    EXPECT_EQ(statuses, (QList<int> { stNFeEvento, stIdle }));

    EXPECT_TRUE(saved(u"Cancelados/1-ped-eve.XML"_s));
    EXPECT_TRUE(saved(u"Cancelados/1-eve.XML"_s));
    EXPECT_TRUE(saved(key + u"1-eve.XML"_s));
    const QString procPath = dir.filePath(u"XML/Cancelados/110111"_s + key + u"01-procEventoNFe.XML"_s);
    const QByteArray proc = readFile(procPath);
    EXPECT_TRUE(proc.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?><procEventoNFe versao="1.00")"));
    EXPECT_TRUE(proc.contains("<evento"));
    EXPECT_TRUE(proc.contains("<retEvento"));
    EXPECT_TRUE(proc.contains("<cStat>135</cStat>"));
    EXPECT_EQ(nfe->ValidarSchema(proc, u"procEventoCancNFe_v1.00.xsd"_s), QString());

    // Sent again: SEFAZ's duplicate answer, raised with its reason.
    const QString error = cancel(key, nProt);
    EXPECT_TRUE(nfe::falhas::jaRegistradoNaSefaz(error)) << error.toStdString();
    EXPECT_EQ(nfe->WebServices.EnvEvento.EventoRetorno.retEvento[0].RetInfEvento.cStat, 573);
    EXPECT_FALSE(nfe::falhas::tentarNoProximoCicloCancelamento(error)) << error.toStdString();

    // A stopped service or a failed exchange is retried at the next tick (the
    // drop last: the simulator drops the same message again for a while).
    sim.push(Service::RecepcaoEvento, Step::refuseLot(109, u"Servico Paralisado sem Previsao"_s));
    const QString stopped = cancel(key, nProt);
    EXPECT_TRUE(stopped.contains(u"(109"_s)) << stopped.toStdString();
    EXPECT_TRUE(tentarNoProximoCiclo(stopped)) << stopped.toStdString();
    sim.push(Service::RecepcaoEvento, Step::drop());
    const QString dropped = cancel(key, nProt);
    EXPECT_TRUE(dropped.contains(u"encerrada"_s)) << dropped.toStdString();
    EXPECT_TRUE(tentarNoProximoCiclo(dropped)) << dropped.toStdString();
}

TEST_F(WebServices, InutilizaApprovesShowsTheSummaryAndRefusesTheSameRangeAgain)
{
    RecordingDialogs seam;
    nfe->Configuracoes.WebServices.Visualizar = true;
    const QString cnpj = TestPki::shared().cnpj;
    const QString just = u"Rejeitada pelo Fisco - SEFAZ"_s;

    ASSERT_EQ(raised([&] { nfe->WebServices.Inutiliza(cnpj, just, 26, 65, 1, 100, 110); }), QString());
    const TNFeInutilizacao &inu = nfe->WebServices.Inutilizacao;
    EXPECT_EQ(inu.cStat, 102);
    EXPECT_FALSE(inu.Protocolo.isEmpty());
    EXPECT_TRUE(inu.dhRecbto.isValid());
    ASSERT_EQ(sim.invalidated().size(), 1);
    EXPECT_EQ(sim.invalidated()[0].nProt, inu.Protocolo);
    ASSERT_EQ(seam.shown.size(), 1);
    EXPECT_EQ(seam.shown[0].kind, RecordingDialogs::Shown::Information);
    EXPECT_EQ(seam.shown[0].caption, u"Resposta da SEFAZ"_s);
    EXPECT_TRUE(seam.shown[0].text.contains(u"Status Código: 102"_s)) << seam.shown[0].text.toStdString();
    EXPECT_TRUE(seam.shown[0].text.contains(u"Ambiente: Homologação"_s));
    EXPECT_EQ(statuses, (QList<int> { stNFeInutilizacao, stIdle }));

    const QString base = inu.ID.mid(2);
    EXPECT_TRUE(saved(u"Cancelados/"_s + base + u"-ped-inu.xml"_s));
    EXPECT_TRUE(saved(u"Cancelados/"_s + base + u"-inu.xml"_s));
    const QByteArray proc = readFile(dir.filePath(u"XML/Cancelados/"_s + base + u"-procInutNFe.xml"_s));
    EXPECT_TRUE(proc.contains("<inutNFe"));
    EXPECT_TRUE(proc.contains("<retInutNFe"));
    EXPECT_EQ(nfe->ValidarSchema(proc, u"procInutNFe_v4.00.xsd"_s), QString());

    // The same range again: SEFAZ refuses, the box shows first, the call raises.
    const QString error = raised([&] { nfe->WebServices.Inutiliza(cnpj, just, 26, 65, 1, 105, 105); });
    EXPECT_TRUE(error.startsWith(u"Rejeicao"_s)) << error.toStdString();
    EXPECT_EQ(nfe->WebServices.Inutilizacao.cStat, 206);
    EXPECT_EQ(seam.shown.size(), 2);

    // The component's own checks raise before anything is sent.
    const int before = sim.requests().size();
    EXPECT_TRUE(raised([&] {
        nfe->WebServices.Inutiliza(u"11111111111111"_s, just, 26, 65, 1, 1, 1);
    }).contains(u"inválido"_s));
    EXPECT_EQ(sim.requests().size(), before);
}

TEST_F(WebServices, StatusServicoAnswersWithoutRaisingForAStoppedService)
{
    ASSERT_EQ(raised([this] { nfe->WebServices.StatusServico.Executar(); }), QString());
    EXPECT_EQ(nfe->WebServices.StatusServico.cStat, 107);
    EXPECT_EQ(nfe->WebServices.StatusServico.xMotivo, u"Servico em Operacao"_s);
    EXPECT_EQ(statuses, (QList<int> { stNFeStatusServico, stIdle }));
    // The call names the files it kept, which the parameters form removes.
    const auto kept = [this] {
        QStringList names;
        for (const QString &path : nfe->WebServices.StatusServico.ArquivosSalvos) {
            EXPECT_EQ(QFileInfo(path).absolutePath(), salvar());
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            names << QFileInfo(path).fileName();
        }
        return names;
    };
    const QStringList first = kept();
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0].endsWith(u"-ped-sta.xml"_s)) << first[0].toStdString();
    EXPECT_TRUE(first[1].endsWith(u"-sta.xml"_s)) << first[1].toStdString();
    EXPECT_EQ(QDir(salvar()).entryList(QDir::Files, QDir::Name), first);

    sim.push(Service::StatusServico, Step::refuse(109, u"Servico Paralisado sem Previsao"_s));
    ASSERT_EQ(raised([this] { nfe->WebServices.StatusServico.Executar(); }), QString());
    EXPECT_EQ(nfe->WebServices.StatusServico.cStat, 109);

    // A failed exchange still names the request it kept.
    sim.push(Service::StatusServico, Step::httpError(500));
    EXPECT_TRUE(tentarNoProximoCiclo(raised([this] { nfe->WebServices.StatusServico.Executar(); })));
    const QStringList failed = kept();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].endsWith(u"-ped-sta.xml"_s)) << failed[0].toStdString();

    nfe->Configuracoes.Geral.Salvar = false;
    ASSERT_EQ(raised([this] { nfe->WebServices.StatusServico.Executar(); }), QString());
    EXPECT_TRUE(nfe->WebServices.StatusServico.ArquivosSalvos.isEmpty());
}

// A SEFAZ server not written with the component may put the NF-e namespace
// under a prefix, declared on its answer or on the SOAP envelope. Every answer
// reads the same; every file the component writes from one parses alone,
// passes its schema and keeps the client's own signature; and the answer texts
// the roads cut hold the answer as the default namespace writes it.
TEST_F(WebServices, AnswersUnderANamespacePrefixReadAndSaveWhole)
{
    using Ns = SefazSim::Options::Namespace;
    struct Case
    {
        const char *name;
        Ns ns;
    };
    // Parses on its own, every prefix declared (an undeclared one leaves the
    // element outside any namespace, with the prefix in its name).
    const auto inteiro = [](const QByteArray &xml) {
        nfe::XmlDocument doc = nfe::XmlDocument::parse(xml);
        std::function<bool(xmlNodePtr)> ok = [&](xmlNodePtr n) {
            for (; n; n = n->next)
                if (n->type == XML_ELEMENT_NODE && (!n->ns || xmlStrchr(n->name, ':') || !ok(n->children)))
                    return false;
            return true;
        };
        return ok(doc.root());
    };
    const QString cnpj = TestPki::shared().cnpj;
    qint64 numero = 140;
    for (const Case &c :
        { Case { "default namespace", Ns::Padrao }, Case { "prefix on the answer", Ns::PrefixoNaResposta },
            Case { "prefix on the envelope", Ns::PrefixoNoEnvelope } }) {
        SCOPED_TRACE(c.name);
        SefazSim::Options o = simOptions();
        o.namespaceDasRespostas = c.ns;
        SefazSim server(o);
        QString error;
        ASSERT_TRUE(server.start(0, &error)) << error.toStdString();
        nfe->Configuracoes.Arquivos.ArquivoServicos = writeTable(server, u"prefixo.ini"_s);
        QDir(salvar()).removeRecursively();

        // Authorised: the note carries the protocol and writes an nfeProc that
        // passes its schema, keeps the terminal's signature and loads again.
        const QString key = load(++numero);
        ASSERT_EQ(send(), QString());
        ASSERT_TRUE(nfe->NotasFiscais.Items[0].Processada);
        const auto held = server.note(key);
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(nfe->NotasFiscais.Items[0].NFe.procNFe.nProt, held->nProt);
        const QString nota = dir.filePath(u"nota-OK.Xml"_s);
        nfe->NotasFiscais.GravarXML(nota);
        const QByteArray proc = readFile(nota);
        EXPECT_TRUE(inteiro(proc));
        EXPECT_EQ(nfe->ValidarSchema(proc, u"procNFe_v4.00.xsd"_s), QString());
        const CommandResult notaAssinada = xmlsecVerify(proc, u"infNFe"_s);
        EXPECT_EQ(notaAssinada.code, 0) << notaAssinada.output.toStdString();
        nfe->NotasFiscais.Clear();
        nfe->NotasFiscais.LoadFromString(proc);
        EXPECT_TRUE(nfe->NotasFiscais.Items[0].Processada);
        EXPECT_EQ(nfe->NotasFiscais.Items[0].NFe.procNFe.nProt, held->nProt);

        // The status query attaches the protocol to the same note loaded afresh.
        load(numero);
        ASSERT_EQ(raised([this] { nfe->Consultar(); }), QString());
        EXPECT_TRUE(nfe->NotasFiscais.Items[0].Processada);
        const QString ret = nfe->WebServices.Consulta.RetornoWS;
        EXPECT_TRUE(ret.contains(u"<protNFe"_s)) << ret.toStdString();
        EXPECT_TRUE(ret.contains(u"<digVal>"_s + held->digVal + u"</digVal>"_s)) << ret.toStdString();
        EXPECT_FALSE(ret.contains(u"ns2:"_s)) << ret.toStdString();

        // The accepted cancellation and the approved invalidation.
        ASSERT_EQ(cancel(key, held->nProt), QString());
        const QByteArray evento
            = readFile(dir.filePath(u"XML/Cancelados/110111"_s + key + u"01-procEventoNFe.XML"_s));
        EXPECT_TRUE(inteiro(evento));
        EXPECT_EQ(nfe->ValidarSchema(evento, u"procEventoCancNFe_v1.00.xsd"_s), QString());
        const CommandResult eventoAssinado = xmlsecVerify(evento, u"infEvento"_s);
        EXPECT_EQ(eventoAssinado.code, 0) << eventoAssinado.output.toStdString();

        ASSERT_EQ(raised([&] {
            nfe->WebServices.Inutiliza(cnpj, u"Rejeitada pelo Fisco - SEFAZ"_s, 26, 65, 1, 100, 110);
        }),
            QString());
        const QByteArray inutilizacao = readFile(dir.filePath(
            u"XML/Cancelados/"_s + nfe->WebServices.Inutilizacao.ID.mid(2) + u"-procInutNFe.xml"_s));
        EXPECT_TRUE(inteiro(inutilizacao));
        EXPECT_EQ(nfe->ValidarSchema(inutilizacao, u"procInutNFe_v4.00.xsd"_s), QString());
        const CommandResult inutAssinada = xmlsecVerify(inutilizacao, u"infInut"_s);
        EXPECT_EQ(inutAssinada.code, 0) << inutAssinada.output.toStdString();

        // Every message and answer the component kept parses on its own.
        QDirIterator files(salvar(), QDir::Files, QDirIterator::Subdirectories);
        int kept = 0;
        while (files.hasNext()) {
            const QString file = files.next();
            EXPECT_TRUE(inteiro(readFile(file))) << file.toStdString();
            ++kept;
        }
        EXPECT_GE(kept, 8);
    }
}

// A timer that fires while a send waits, for the answer or between the receipt
// queries, cannot start a second SEFAZ call.
TEST_F(WebServices, CallInsideAWaitingCallIsRefused)
{
    struct Case
    {
        const char *name;
        Step step;
    };
    nfe->Configuracoes.WebServices.AguardarConsultaRet = 600;
    qint64 numero = 100;
    for (const Case &c : { Case { "waiting for the answer", Step::delay(600) },
             Case { "waiting before the receipt query", Step::async(0) } }) {
        SCOPED_TRACE(c.name);
        load(++numero);
        sim.push(Service::Autorizacao, c.step);
        QString inner = u"not run"_s;
        QTimer::singleShot(
            100, [&] { inner = raised([this] { nfe->WebServices.StatusServico.Executar(); }); });
        EXPECT_EQ(send(), QString());
        EXPECT_TRUE(nfe->NotasFiscais.Items[0].Processada);
        EXPECT_TRUE(tentarNoProximoCiclo(inner)) << inner.toStdString();
        EXPECT_TRUE(sim.requests(Service::StatusServico).isEmpty());
    }
    EXPECT_EQ(raised([this] { nfe->WebServices.StatusServico.Executar(); }), QString());
}

// The simulator checks what it receives: a signature that does not verify and a
// message that breaks the schema get SEFAZ's codes; a client without a
// certificate never gets a request through, nor one that presents the store's
// certificate without the intermediate CA (the simulator holds only the root,
// as a SEFAZ server may).
TEST_F(WebServices, SimulatorChecksSignatureSchemaAndClientCertificate)
{
    load(110);
    QByteArray xml = nfe->NotasFiscais.Items[0].XMLOriginal();
    const qsizetype at = xml.indexOf("<xProd>");
    ASSERT_GT(at, 0);
    xml.insert(at + 7, "X"); // changes signed content without signing again
    nfe->NotasFiscais.Clear();
    nfe->NotasFiscais.LoadFromString(xml);
    const QString error = send();
    EXPECT_EQ(nfe->WebServices.Enviar.cStat, 297) << error.toStdString();
    EXPECT_TRUE(error.contains(u"Assinatura"_s));
    EXPECT_FALSE(sim.note(builder.chave()).has_value());

    const TestPki &pki = TestPki::shared();
    net::HttpsSettings direct;
    direct.caCertificates = net::loadCaBundle(pki.caCertPem);
    direct.localCertificate = QSslCertificate(readFile(pki.storeCertPem));
    direct.privateKey = QSslKey(readFile(pki.storeKeyPem), QSsl::Rsa);
    direct.localChain = { direct.localCertificate, QSslCertificate(readFile(pki.intermediateCaCertPem)) };
    const QByteArray envelope
        = R"(<soap12:Envelope xmlns:soap12="http://www.w3.org/2003/05/soap-envelope">)"
          R"(<soap12:Body><nfeDadosMsg xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4">)"
          R"(<enviNFe xmlns="http://www.portalfiscal.inf.br/nfe" versao="4.00"><idLote>A</idLote>)"
          R"(<indSinc>1</indSinc></enviNFe></nfeDadosMsg></soap12:Body></soap12:Envelope>)";
    const QUrl url(sim.url(Service::Autorizacao));
    const QByteArray soap = "application/soap+xml; charset=utf-8";
    net::HttpsResponse r = net::HttpsClient(direct).post(url, envelope, soap);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_TRUE(r.body.contains("<cStat>225</cStat>")) << r.body.toStdString();

    const qsizetype before = sim.requests().size();
    for (const bool semCertificado : { false, true }) {
        SCOPED_TRACE(semCertificado ? "no certificate" : "the store certificate alone");
        direct.localChain.clear();
        if (semCertificado) {
            direct.localCertificate = QSslCertificate();
            direct.privateKey = QSslKey();
        }
        const int failures = sim.handshakeFailures();
        r = net::HttpsClient(direct).post(url, envelope, soap);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(tentarNoProximoCiclo(nfe::falhas::transporte(r))) << r.detail.toStdString();
        EXPECT_EQ(sim.requests().size(), before);
        EXPECT_GT(sim.handshakeFailures(), failures);
    }
}
