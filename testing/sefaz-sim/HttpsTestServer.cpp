/*
 * Answers HTTPS requests on a thread of its own, one request per connection. start() launches a
 * ServerThread and waits on its semaphore until the thread has either a bound port or an error;
 * the thread then runs an event loop until stop() ends it. A socket's bytes collect in a buffer
 * until parseRequest finds a whole request, the handler turns that into an HttpAnswer, and
 * writeAnswer sends it and closes the connection. The failure and byte counters belong to
 * HttpsTestServer, and the thread updates them through references.
 */
#include "testing/sefaz-sim/HttpsTestServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

namespace sefazsim {

namespace {

// Largest request the server reads; SEFAZ lots are far smaller.
constexpr qsizetype kMaxRequest = 8 * 1024 * 1024;

void writeAnswer(QSslSocket *socket, const HttpAnswer &a, std::atomic<qint64> &streamed)
{
    const qint64 length = a.streamedBytes > 0 ? a.streamedBytes : a.body.size();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\n";
    if (!a.contentType.isEmpty())
        out += "Content-Type: " + a.contentType + "\r\n";
    if (a.declareLength)
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // An empty body takes this way even when streaming is asked for: repeating nothing would never
    // reach streamedBytes, and the loop in pump would not end.
    if (a.streamedBytes <= 0 || a.body.isEmpty()) {
        out += a.body;
        socket->write(out);
        socket->disconnectFromHost();
        return;
    }
    socket->write(out);
    // Topped up as the client reads: at most about a megabyte waits in the socket.
    auto sent = std::make_shared<qint64>(0);
    // The signal connection keeps its own copy of pump, so the count of sent bytes is shared
    // through a pointer. With a body of 1000 bytes and streamedBytes 2500 the chunks are 1000,
    // 1000 and 500.
    const auto pump = [socket, a, sent, &streamed] {
        while (*sent < a.streamedBytes && socket->bytesToWrite() < 1024 * 1024) {
            const QByteArray chunk
                = a.body.left(qsizetype(std::min<qint64>(a.body.size(), a.streamedBytes - *sent)));
            socket->write(chunk);
            *sent += chunk.size();
            streamed += chunk.size();
        }
        if (*sent >= a.streamedBytes)
            socket->disconnectFromHost();
    };
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, pump);
    pump();
}

// Returns true when `buffer` holds a whole request, parsed into `req`.
// `bad` is set for a request that cannot be understood.
bool parseRequest(const QByteArray &buffer, HttpRequest &req, bool &bad)
{
    bad = false;
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // The header may still be arriving, so the caller waits for more; past 64 KiB without the
        // blank line the request is given up as bad.
        bad = buffer.size() > 64 * 1024;
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() < 3) {
        bad = true;
        return false;
    }
    req.method = first[0];
    req.path = first[1];
    req.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    bool ok = true;
    // A request without Content-Length counts as having no body. With the blank line found at 100
    // and a length of 20, the request is whole from 124 bytes on, and bytes after that are
    // ignored.
    const qsizetype length = req.headers.value("content-length", "0").toLongLong(&ok);
    if (!ok || length < 0 || length > kMaxRequest) {
        bad = true;
        return false;
    }
    if (buffer.size() - (headerEnd + 4) < length)
        return false;
    req.body = buffer.mid(headerEnd + 4, length);
    return true;
}

// Carries the server from listening to shutdown. boundPort and error are written before `ready` is
// released, so start() may read them once it has acquired it; a boundPort still 0 means that
// listening failed.
class ServerThread final : public QThread
{
public:
    ServerThread(const TlsServerSettings &settings, const HttpHandler &handler, quint16 port,
        std::atomic<int> &failures, std::atomic<qint64> &streamed)
        : m_settings(settings)
        , m_handler(handler)
        , m_port(port)
        , m_failures(failures)
        , m_streamed(streamed)
    {
    }

    QSemaphore ready;
    quint16 boundPort = 0;
    QString error;

protected:
    void run() override
    {
        // Created inside run() so that the server and its sockets belong to this thread and their
        // signals arrive in its event loop.
        QSslServer server;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(m_settings.certificate);
        conf.setPrivateKey(m_settings.privateKey);
        conf.setProtocol(QSsl::TlsV1_2OrLater);
        conf.setCaCertificates(m_settings.clientCas);
        // QueryPeer asks for a client certificate but goes on without one; VerifyPeer ends the
        // handshake when it is missing or does not chain to clientCas.
        conf.setPeerVerifyMode(
            m_settings.requireClientCertificate ? QSslSocket::VerifyPeer : QSslSocket::QueryPeer);
        server.setSslConfiguration(conf);
        server.setHandshakeTimeout(10000);

        QObject::connect(&server, &QSslServer::errorOccurred, &server,
            [this](QSslSocket *, QAbstractSocket::SocketError) { ++m_failures; });
        QObject::connect(&server, &QSslServer::peerVerifyError, &server,
            [this](QSslSocket *, const QSslError &) { ++m_failures; });
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
            while (QTcpSocket *tcp = server.nextPendingConnection())
                serve(qobject_cast<QSslSocket *>(tcp));
        });

        if (!server.listen(QHostAddress::LocalHost, m_port)) {
            error = server.errorString();
            ready.release();
            return;
        }
        boundPort = server.serverPort();
        ready.release();
        exec();
    }

private:
    void serve(QSslSocket *socket)
    {
        if (!socket)
            return;
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // Held by pointer because the lambda's captures are constant: the buffer grows over
        // several readyRead signals, and `handled` keeps a second request on the same connection
        // from reaching the handler.
        auto buffer = std::make_shared<QByteArray>();
        auto handled = std::make_shared<bool>(false);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer, handled] {
            if (*handled) {
                socket->readAll();
                return;
            }
            *buffer += socket->readAll();
            HttpRequest req;
            bool bad = false;
            if (!parseRequest(*buffer, req, bad)) {
                if (bad) {
                    *handled = true;
                    HttpAnswer a;
                    a.status = 400;
                    a.reason = "Bad Request";
                    a.contentType = "text/plain";
                    writeAnswer(socket, a, m_streamed);
                }
                return;
            }
            *handled = true;
            req.peerCertificate = socket->peerCertificate();
            req.peerChain = socket->peerCertificateChain();
            const HttpAnswer a = m_handler(req);
            if (a.drop) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            if (a.delayMs > 0) {
                QPointer<QSslSocket> guarded(socket);
                // The socket is the timer's context, so when a client leaves during the delay and
                // its socket is deleted, the pending answer goes with it.
                QTimer::singleShot(a.delayMs, socket, [this, guarded, a] {
                    if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                        writeAnswer(guarded, a, m_streamed);
                });
                return;
            }
            writeAnswer(socket, a, m_streamed);
        });
        // Bytes that arrived before the connect above raised their signal unheard, so it is raised
        // once more, from the event loop.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(
                socket, [socket] { emit socket->readyRead(); }, Qt::QueuedConnection);
    }

    TlsServerSettings m_settings;
    HttpHandler m_handler;
    quint16 m_port;
    std::atomic<int> &m_failures;
    std::atomic<qint64> &m_streamed;
};

} // namespace

HttpsTestServer::HttpsTestServer(const TlsServerSettings &settings, HttpHandler handler)
    : m_settings(settings)
    , m_handler(std::move(handler))
{
}

HttpsTestServer::~HttpsTestServer()
{
    stop();
}

bool HttpsTestServer::start(quint16 port, QString *error)
{
    stop();
    auto thread
        = std::make_unique<ServerThread>(m_settings, m_handler, port, m_handshakeFailures, m_bytesStreamed);
    thread->start();
    if (!thread->ready.tryAcquire(1, 10000)) {
        if (error)
            *error = QStringLiteral("the server thread did not start");
        thread->quit();
        thread->wait(10000);
        return false;
    }
    if (thread->boundPort == 0) {
        if (error)
            *error = thread->error;
        // run() returns right after a failed listen, but a QThread must have finished before it is
        // destroyed.
        thread->wait(10000);
        return false;
    }
    m_port = thread->boundPort;
    m_thread = std::move(thread);
    return true;
}

void HttpsTestServer::stop()
{
    if (!m_thread)
        return;
    // quit() ends exec(), and the QSslServer is then destroyed on the thread that made it.
    m_thread->quit();
    if (!m_thread->wait(10000)) {
        // A handler stuck for 10 s is a fault of the test; leave the thread
        // rather than hang the test run.
        qWarning("sefaz-sim: server thread did not stop in time");
        (void)m_thread.release();
        return;
    }
    m_thread.reset();
    m_port = 0;
}

} // namespace sefazsim
