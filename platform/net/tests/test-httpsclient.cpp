#include <gtest/gtest.h>

#include <atomic>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include "platform/net/HttpsClient.h"
#include "testing/pki/TestPki.h"
#include "testing/sefaz-sim/HttpsTestServer.h"

using namespace Qt::StringLiterals;
using sefazsim::HttpAnswer;
using sefazsim::HttpRequest;
using sefazsim::HttpsTestServer;
using sefazsim::TlsServerSettings;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kSoap = "application/soap+xml; charset=utf-8";

TlsServerSettings serverSettings(bool otherCa = false)
{
    const TestPki &pki = TestPki::shared();
    TlsServerSettings s;
    s.certificate = QSslCertificate(readFile(otherCa ? pki.otherServerCertPem : pki.serverCertPem));
    s.privateKey = QSslKey(readFile(otherCa ? pki.otherServerKeyPem : pki.serverKeyPem), QSsl::Rsa);
    s.clientCas = QSslCertificate::fromData(readFile(pki.caCertPem));
    return s;
}

net::HttpsSettings clientSettings(int timeoutMs = 5000)
{
    const TestPki &pki = TestPki::shared();
    net::HttpsSettings s;
    s.caCertificates = net::loadCaBundle(pki.caCertPem);
    s.localCertificate = QSslCertificate(readFile(pki.storeCertPem));
    s.privateKey = QSslKey(readFile(pki.storeKeyPem), QSsl::Rsa);
    // The store certificate comes from an intermediate CA; the servers hold the root.
    s.localChain = { s.localCertificate, QSslCertificate(readFile(pki.intermediateCaCertPem)) };
    s.timeoutMs = timeoutMs;
    return s;
}

QUrl urlOf(const HttpsTestServer &server)
{
    return QUrl(u"https://127.0.0.1:%1/ws/Servico4.asmx"_s.arg(server.port()));
}

// Answers every request with a fixed answer and counts them.
struct Fixture
{
    explicit Fixture(HttpAnswer answer, bool otherCa = false)
        : server(serverSettings(otherCa), [this, answer](const HttpRequest &r) {
            ++calls;
            last = r;
            return answer;
        })
    {
        QString error;
        started = server.start(0, &error);
        EXPECT_TRUE(started) << error.toStdString();
    }
    std::atomic<int> calls { 0 };
    HttpRequest last; // read only after the client returned
    HttpsTestServer server;
    bool started = false;
};

// True when no reason of Qt's detail is told twice ("X: X").
bool eachReasonOnce(const QString &detail)
{
    QStringList seen;
    for (const QString &part : detail.split(QRegularExpression(u"[:;] "_s), Qt::SkipEmptyParts)) {
        if (seen.contains(part.trimmed()))
            return false;
        seen << part.trimmed();
    }
    return true;
}

HttpAnswer okAnswer(const QByteArray &body = "<ok/>")
{
    HttpAnswer a;
    a.body = body;
    return a;
}

} // namespace

TEST(HttpsClient, PostsOverMutualTlsAndReturnsTheBody)
{
    Fixture f(okAnswer("<retConsStatServ/>"));
    const net::HttpsResponse r
        = net::HttpsClient(clientSettings()).post(urlOf(f.server), "<consStatServ/>", kSoap);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(r.body, "<retConsStatServ/>");
    EXPECT_EQ(r.failure, net::Failure::None);
    EXPECT_EQ(f.calls.load(), 1);
    EXPECT_EQ(f.last.method, "POST");
    EXPECT_EQ(f.last.path, "/ws/Servico4.asmx");
    EXPECT_EQ(f.last.body, "<consStatServ/>");
    EXPECT_EQ(f.last.headers.value("content-type"), kSoap);
    EXPECT_EQ(f.last.peerCertificate, QSslCertificate(readFile(TestPki::shared().storeCertPem)));
}

// The extra header fields reach the server byte for byte, not encoded.
TEST(HttpsClient, SendsTheExtraHeadersAsGiven)
{
    Fixture f(okAnswer());
    net::HttpsSettings s = clientSettings();
    s.headers = { { "apikey", "eyJ.a+b/c=%20" }, { "Authorization", "Bearer eyJ.a+b/c=%20" } };
    const net::HttpsResponse r = net::HttpsClient(s).post(urlOf(f.server), "{}", "application/json");
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(f.last.headers.value("apikey"), "eyJ.a+b/c=%20");
    EXPECT_EQ(f.last.headers.value("authorization"), "Bearer eyJ.a+b/c=%20");
    EXPECT_EQ(f.last.headers.value("content-type"), "application/json");
}

// Every way the exchange can fail comes back as a failure of its kind, never as
// an answer the caller would read as the server's.
TEST(HttpsClient, TransportFailuresComeBackByKind)
{
    using net::Failure;
    struct Case
    {
        const char *name;
        HttpAnswer answer;
        bool otherCa;
        std::function<void(net::HttpsSettings &)> tweak;
        Failure expected;
        bool reachesHandler;
    };
    HttpAnswer drop;
    drop.drop = true;
    HttpAnswer http503 = okAnswer("<soap:Fault/>");
    http503.status = 503;
    http503.reason = "Service Unavailable";
    const std::vector<Case> cases = {
        { "server certificate from another CA", okAnswer(), true, nullptr, Failure::Tls, false },
        { "server chain not in the configured bundle (system bundle)", okAnswer(), false,
            [](net::HttpsSettings &s) { s.caCertificates.clear(); }, Failure::Tls, false },
        { "no client certificate", okAnswer(), false,
            [](net::HttpsSettings &s) {
                s.localCertificate = QSslCertificate();
                s.privateKey = QSslKey();
                s.localChain.clear();
            },
            Failure::Closed, false }, // TLS 1.3 tells it after the handshake
        { "client certificate without its intermediate CA", okAnswer(), false,
            [](net::HttpsSettings &s) { s.localChain.clear(); }, Failure::Closed, false },

        { "connection dropped by the server", drop, false, nullptr, Failure::Closed, true },
        { "HTTP error status", http503, false, nullptr, Failure::HttpStatus, true },
        { "proxy that refuses", okAnswer(), false,
            [](net::HttpsSettings &s) {
                QTcpServer probe;
                probe.listen(QHostAddress::LocalHost, 0);
                s.proxyHost = u"127.0.0.1"_s;
                s.proxyPort = probe.serverPort(); // closed again when the probe goes
            },
            Failure::Network, false }, // Qt names no code for it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.answer, c.otherCa);
        net::HttpsSettings s = clientSettings();
        if (c.tweak)
            c.tweak(s);
        const net::HttpsResponse r = net::HttpsClient(s).post(urlOf(f.server), "<x/>", kSoap);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, c.expected) << r.detail.toStdString();
        EXPECT_EQ(r.host, u"127.0.0.1"_s);
        EXPECT_FALSE(r.detail.isEmpty());
        EXPECT_TRUE(eachReasonOnce(r.detail)) << r.detail.toStdString();
        EXPECT_EQ(f.calls.load() > 0, c.reachesHandler);
    }
}

// An answer no SEFAZ or backend answer comes near, declared or not, is cut off
// at the cap: the call returns a failure at once and reads no further.
TEST(HttpsClient, AnswerBeyondTheCapIsCutOff)
{
    struct Case
    {
        const char *name;
        qint64 bytes;
        bool declared;
        bool read;
    };
    const qint64 cap = net::kMaxAnswerBytes;
    const qint64 huge = qint64(1) << 30;
    for (const Case &c :
        { Case { "1 GiB declared", huge, true, false }, Case { "1 GiB undeclared", huge, false, false },
            Case { "exactly the cap, declared", cap, true, true } }) {
        SCOPED_TRACE(c.name);
        HttpAnswer a = okAnswer(QByteArray(64 * 1024, 'x'));
        a.streamedBytes = c.bytes;
        a.declareLength = c.declared;
        Fixture f(a);
        const net::HttpsResponse r
            = net::HttpsClient(clientSettings(60000)).post(urlOf(f.server), "<x/>", kSoap);
        if (c.read) {
            ASSERT_TRUE(r.ok) << int(r.failure) << ' ' << r.detail.toStdString();
            EXPECT_EQ(r.body.size(), cap);
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, net::Failure::TooLarge) << r.detail.toStdString();
        EXPECT_TRUE(r.body.isEmpty());
        // What the server managed to hand over before the client stopped: the
        // cap, what the sockets buffer and whatever a loaded machine lets through
        // before the abort reaches the connection, but far from the whole answer.
        EXPECT_LT(f.server.bytesStreamed(), huge / 4) << f.server.bytesStreamed();
    }
}

TEST(HttpsClient, ClientWithoutCertificateIsRefusedDuringTheHandshake)
{
    Fixture f(okAnswer());
    net::HttpsSettings s = clientSettings();
    s.localCertificate = QSslCertificate();
    s.privateKey = QSslKey();
    s.localChain.clear();
    const net::HttpsResponse r = net::HttpsClient(s).post(urlOf(f.server), "<x/>", kSoap);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_EQ(f.calls.load(), 0);
    EXPECT_GT(f.server.handshakeFailures(), 0);
}

TEST(HttpsClient, ConnectionRefusedIsTryAgain)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const net::HttpsResponse r = net::HttpsClient(clientSettings())
                                     .post(QUrl(u"https://127.0.0.1:%1/ws"_s.arg(port)), "<x/>", kSoap);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, net::Failure::Refused) << r.detail.toStdString();
}

// The caller is back within its time-out even when the server never answers in
// time, and a time-out of 0 still ends (at the short default).
TEST(HttpsClient, TimeOutReturnsWithinTheSetting)
{
    struct Case
    {
        int timeoutMs;
        int serverDelayMs;
        int expectedMs;
    };
    for (const Case c : { Case { 400, 4000, 400 }, Case { 0, 9000, net::kDefaultTimeoutMs } }) {
        SCOPED_TRACE(c.timeoutMs);
        HttpAnswer slow = okAnswer();
        slow.delayMs = c.serverDelayMs;
        Fixture f(slow);
        QElapsedTimer clock;
        clock.start();
        const net::HttpsResponse r
            = net::HttpsClient(clientSettings(c.timeoutMs)).post(urlOf(f.server), "<x/>", kSoap);
        const qint64 elapsed = clock.elapsed();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failure, net::Failure::TimedOut) << r.detail.toStdString();
        EXPECT_EQ(r.timeoutMs, c.expectedMs);
        EXPECT_GE(elapsed, c.expectedMs - 50);
        EXPECT_LT(elapsed, c.expectedMs + 1500);
    }
}

// A timer that fires while the call waits (the window's own timers keep running)
// cannot start a second exchange; the first one completes normally.
TEST(HttpsClient, SecondCallInsideTheWaitIsRefused)
{
    HttpAnswer slow = okAnswer("<first/>");
    slow.delayMs = 600;
    Fixture f(slow);
    const net::HttpsClient client(clientSettings());
    net::HttpsResponse inner;
    bool fired = false;
    QTimer::singleShot(100, [&] {
        fired = true;
        inner = client.post(urlOf(f.server), "<second/>", kSoap);
    });
    const net::HttpsResponse outer = client.post(urlOf(f.server), "<first/>", kSoap);
    ASSERT_TRUE(fired);
    EXPECT_FALSE(inner.ok);
    EXPECT_EQ(inner.failure, net::Failure::Busy);
    ASSERT_TRUE(outer.ok) << outer.detail.toStdString();
    EXPECT_EQ(outer.body, "<first/>");
    EXPECT_EQ(f.calls.load(), 1);

    // The guard is released afterwards.
    slow.delayMs = 0;
    EXPECT_TRUE(client.post(urlOf(f.server), "<third/>", kSoap).ok);
}

// Failures that a loopback test cannot provoke (a name that does not resolve
// would ask a real resolver) are told apart by their Qt code.
TEST(HttpsClient, EveryQtFailureCodeHasAKind)
{
    using net::Failure;
    struct Case
    {
        QNetworkReply::NetworkError error;
        Failure kind;
    };
    const Case cases[] = {
        { QNetworkReply::NoError, Failure::None },
        { QNetworkReply::HostNotFoundError, Failure::HostNotFound },
        { QNetworkReply::ProxyNotFoundError, Failure::HostNotFound },
        { QNetworkReply::TimeoutError, Failure::NoAnswer },
        { QNetworkReply::ProxyTimeoutError, Failure::NoAnswer },
        { QNetworkReply::ConnectionRefusedError, Failure::Refused },
        { QNetworkReply::ProxyConnectionRefusedError, Failure::Refused },
        { QNetworkReply::RemoteHostClosedError, Failure::Closed },
        { QNetworkReply::ProxyConnectionClosedError, Failure::Closed },
        { QNetworkReply::SslHandshakeFailedError, Failure::Tls },
        { QNetworkReply::TemporaryNetworkFailureError, Failure::Network },
        { QNetworkReply::ProxyAuthenticationRequiredError, Failure::Network },
        { QNetworkReply::UnknownNetworkError, Failure::Network },
        { QNetworkReply::ProtocolFailure, Failure::Network },
    };
    for (const Case &c : cases)
        EXPECT_EQ(net::failureOf(c.error), c.kind) << int(c.error);
}

TEST(HttpsClient, RefusesAnAddressThatIsNotHttps)
{
    Fixture f(okAnswer());
    const net::HttpsResponse r
        = net::HttpsClient(clientSettings())
              .post(QUrl(u"http://127.0.0.1:%1/ws"_s.arg(f.server.port())), "<x/>", kSoap);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, net::Failure::InvalidAddress);
    EXPECT_TRUE(r.detail.startsWith(u"http://127.0.0.1"_s)) << r.detail.toStdString();
    EXPECT_EQ(f.calls.load(), 0);
}
