#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class QThread;

namespace sefazsim {

struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QSslCertificate peerCertificate; // the client's certificate, null when none
    QList<QSslCertificate> peerChain; // what the client presented with it, verified to a trusted root
};

struct HttpAnswer
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray contentType = "application/soap+xml; charset=utf-8";
    QByteArray body;
    int delayMs = 0; // answer only after this long (the server keeps serving others meanwhile)
    bool drop = false; // close the connection without answering
    // A body of this many bytes, `body` over and over, written only as fast as
    // the client takes it (an answer too large to hold); 0 sends `body` once.
    qint64 streamedBytes = 0;
    // Content-Length is sent; without it the body ends when the connection does.
    bool declareLength = true;
};

using HttpHandler = std::function<HttpAnswer(const HttpRequest &)>;

struct TlsServerSettings
{
    QSslCertificate certificate;
    QSslKey privateKey;
    QList<QSslCertificate> clientCas; // roots a client certificate must chain to
    bool requireClientCertificate = true;
};

// An HTTPS/1.1 server on 127.0.0.1 only, running on a thread of its own so that a
// test thread blocked in a client's local event loop still gets its answer. Each
// request is handed to the handler on the server's thread (the handler guards
// its own state); one request per connection.
class HttpsTestServer final
{
public:
    HttpsTestServer(const TlsServerSettings &settings, HttpHandler handler);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer &) = delete;
    HttpsTestServer &operator=(const HttpsTestServer &) = delete;

    // Listens on 127.0.0.1:port (0 = any free port); waits at most 10 s for the
    // thread to be ready. False with a reason when it cannot listen.
    bool start(quint16 port = 0, QString *error = nullptr);
    // Stops the thread; waits at most 10 s.
    void stop();

    quint16 port() const { return m_port; }
    // TLS handshakes that failed on the server's side (no or untrusted client
    // certificate, unsupported protocol...).
    int handshakeFailures() const { return m_handshakeFailures.load(); }
    // Body bytes of streamed answers handed to the sockets so far.
    qint64 bytesStreamed() const { return m_bytesStreamed.load(); }

private:
    TlsServerSettings m_settings;
    HttpHandler m_handler;
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
    std::atomic<int> m_handshakeFailures { 0 };
    std::atomic<qint64> m_bytesStreamed { 0 };
};

} // namespace sefazsim
