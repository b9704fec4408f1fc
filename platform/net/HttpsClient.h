#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <utility>

// Blocking HTTPS POST for the SEFAZ web services.
//
// The call waits in a local event loop that excludes user input, so the window
// keeps painting but no click or key can start anything. Timers still fire: a
// caller that runs on a cycle timer stops it before calling and starts it again
// after. A timer that fires inside the wait and calls post() again is refused
// as Failure::Busy (one call at a time per thread).
//
// A failure comes back as its kind and Qt's own detail, never as a text of the
// roads: the caller's layer words it (platform/nfe/Falhas.h for SEFAZ).
namespace net {

inline constexpr int kDefaultTimeoutMs = 5000;

// The largest answer read. No SEFAZ or backend answer comes near it; a server,
// or whatever answers in its place, that sends more is cut off there, so it
// cannot make the program hold what it sends.
inline constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

enum class Failure {
    None,
    TimedOut, // the whole-call limit passed (HttpsResponse::timeoutMs)
    NoAnswer, // the socket or the proxy gave up waiting
    HostNotFound, // the server's or the proxy's name does not resolve
    Refused, // by the server or the proxy
    Closed, // by the server or the proxy before the answer ended
    Tls, // handshake, server certificate or client certificate
    Network, // any other failure of the exchange
    HttpStatus, // an answer with a status of 300 or above (detail: the reason phrase)
    Busy, // another call of this thread is waiting
    InvalidAddress, // not an https address with a host (detail: the address)
    TooLarge, // the answer passed kMaxAnswerBytes
};

// The kind of a failure Qt reports by its code.
Failure failureOf(QNetworkReply::NetworkError error);

struct HttpsSettings
{
    // Roots the server's chain must lead to (SEFAZ's ICP-Brasil chain is not in
    // the system bundle). Empty means the system's bundle. The server is always
    // verified, name included; nothing turns that off.
    QList<QSslCertificate> caCertificates;

    // The client certificate presented to the server (mutual TLS); a null
    // certificate sends none. localChain, when not empty, is what is presented
    // instead: the local certificate first, then the CAs above it.
    QSslCertificate localCertificate;
    QSslKey privateKey;
    QList<QSslCertificate> localChain;

    // Whole-call limit in milliseconds; 0 or less means kDefaultTimeoutMs, so a
    // call never waits for ever.
    int timeoutMs = 0;

    // TLS 1.2 or later; TlsV1_3OrLater may be asked for. Anything older is
    // raised to TlsV1_2OrLater.
    QSsl::SslProtocol protocol = QSsl::TlsV1_2OrLater;

    // Header fields sent with every request, name and value exactly as given
    // (an API key in a header of its own is not encoded).
    QList<std::pair<QByteArray, QByteArray>> headers;

    // HTTP proxy; an empty host means a direct connection.
    QString proxyHost;
    quint16 proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
};

struct HttpsResponse
{
    bool ok = false; // an HTTP answer with a 2xx status arrived
    int httpStatus = 0; // 0 when no HTTP answer came
    QByteArray body; // the answer's body (also for an HTTP error status)
    Failure failure = Failure::None; // None when ok
    QString host; // the server asked
    QString detail; // what Qt or the server said of the failure, each reason once
    int timeoutMs = 0; // the whole-call limit that applied
};

class HttpsClient final
{
public:
    explicit HttpsClient(const HttpsSettings &settings)
        : m_settings(settings)
    {
    }

    // POSTs `body` with the given Content-Type header value and waits for the
    // answer, at most the configured time-out and kMaxAnswerBytes. Never throws.
    HttpsResponse post(const QUrl &url, const QByteArray &body, const QByteArray &contentType) const;

    int effectiveTimeoutMs() const;

private:
    HttpsSettings m_settings;
};

// Waits `ms` milliseconds in a local event loop that excludes user input, as
// post() does (the window keeps painting); returns at once for 0 or less.
void waitWithoutInput(int ms);

// Certificates of a PEM (or DER) bundle file; an empty list when the file
// cannot be read or holds none.
QList<QSslCertificate> loadCaBundle(const QString &path);

} // namespace net
