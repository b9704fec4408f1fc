#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

// Blocking HTTPS POST for the SEFAZ web services.
//
// The call waits in a local event loop that excludes user input, so the window
// keeps painting but no click or key can start anything. Timers still fire: a
// caller that runs on a cycle timer stops it before calling and starts it again
// after. A timer that fires inside the wait and calls post() again is refused
// with an error text (one call at a time per thread).
//
// Every transport failure comes back as a text that the roads treat as "try
// again at the next tick": a time-out contains "TimeOut" and "12002", an unknown
// host name "12007", every other failure (refused, reset, TLS handshake or
// server certificate, proxy, HTTP error status) "12004" and "Interno".
namespace net {

inline constexpr int kDefaultTimeoutMs = 5000;

struct HttpsSettings
{
    // Roots the server's chain must lead to (SEFAZ's ICP-Brasil chain is not in
    // the system bundle). Empty means the system's bundle. The server is always
    // verified, name included; nothing turns that off.
    QList<QSslCertificate> caCertificates;

    // The client certificate presented to the server (mutual TLS); a null
    // certificate sends none.
    QSslCertificate localCertificate;
    QSslKey privateKey;
    QList<QSslCertificate> localChain;

    // Whole-call limit in milliseconds; 0 or less means kDefaultTimeoutMs, so a
    // call never waits for ever.
    int timeoutMs = 0;

    // TLS 1.2 or later; TlsV1_3OrLater may be asked for. Anything older is
    // raised to TlsV1_2OrLater.
    QSsl::SslProtocol protocol = QSsl::TlsV1_2OrLater;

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
    QString errorText; // empty when ok; otherwise the try-again text above
};

class HttpsClient final
{
public:
    explicit HttpsClient(const HttpsSettings &settings)
        : m_settings(settings)
    {
    }

    // POSTs `body` with the given Content-Type header value and waits for the
    // answer, at most the configured time-out. Never throws.
    HttpsResponse post(const QUrl &url, const QByteArray &body, const QByteArray &contentType) const;

    int effectiveTimeoutMs() const;

private:
    HttpsSettings m_settings;
};

// The text of a transport failure, by Qt's error code; `detail` (Qt's error
// string, the TLS errors) is appended for the technician.
QString transportErrorText(QNetworkReply::NetworkError error, const QString &host, const QString &detail);

// Texts of the failures that have no Qt error code.
QString timeoutErrorText(const QString &host, int timeoutMs);
QString httpStatusErrorText(int status, const QString &reason);
QString busyErrorText();

// Waits `ms` milliseconds in a local event loop that excludes user input, as
// post() does (the window keeps painting); returns at once for 0 or less.
void waitWithoutInput(int ms);

// Certificates of a PEM (or DER) bundle file; an empty list when the file
// cannot be read or holds none.
QList<QSslCertificate> loadCaBundle(const QString &path);

} // namespace net
