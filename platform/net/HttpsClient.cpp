/*
 * Runs a blocking HTTPS POST and turns every outcome it meets into an HttpsResponse. post() takes
 * the thread's busy flag, checks the address, sets up TLS and proxy from the settings, then waits
 * in a local event loop while handlers gather the answer or abort it. Afterwards the outcome is
 * judged in a fixed order: size, time limit, HTTP status, transport error, success. The network
 * manager lives only as long as the call, so no connection or cookie passes to the next one.
 */
#include "platform/net/HttpsClient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace net {

namespace {

// One call per thread: a timer that fires inside the wait must not open a second
// exchange on top of the first.
thread_local bool t_busy = false;

QSslConfiguration sslConfiguration(const HttpsSettings &s)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    // Two outcomes only: TlsV1_3 widens to TlsV1_3OrLater, and any other value, AnyProtocol
    // included, becomes TlsV1_2OrLater.
    conf.setProtocol(s.protocol == QSsl::TlsV1_3OrLater || s.protocol == QSsl::TlsV1_3
            ? QSsl::TlsV1_3OrLater
            : QSsl::TlsV1_2OrLater);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!s.caCertificates.isEmpty())
        conf.setCaCertificates(s.caCertificates);
    if (!s.localCertificate.isNull()) {
        conf.setLocalCertificate(s.localCertificate);
        conf.setPrivateKey(s.privateKey);
        // Must follow setLocalCertificate(), which would cut the chain back to that single
        // certificate.
        if (!s.localChain.isEmpty())
            conf.setLocalCertificateChain(s.localChain);
    }
    return conf;
}

QNetworkProxy proxyOf(const HttpsSettings &s)
{
    // A host of blanks counts as empty. NoProxy is set explicitly so that an application-wide
    // proxy does not apply.
    if (s.proxyHost.trimmed().isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(
        QNetworkProxy::HttpProxy, s.proxyHost.trimmed(), s.proxyPort, s.proxyUser, s.proxyPassword);
}

HttpsResponse failed(Failure kind, const QString &host, const QString &detail = {}, int status = 0,
    const QByteArray &body = {})
{
    // ok stays false and timeoutMs stays 0; the time-out branch of post() fills in the latter.
    HttpsResponse r;
    r.failure = kind;
    r.host = host;
    r.detail = detail;
    r.httpStatus = status;
    r.body = body;
    return r;
}

} // namespace

Failure failureOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return Failure::None;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return Failure::HostNotFound;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return Failure::NoAnswer;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return Failure::Refused;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return Failure::Closed;
    case QNetworkReply::SslHandshakeFailedError:
        return Failure::Tls;
    // Codes for HTTP error statuses would land here too, but post() judges the status before it
    // asks for the kind.
    default:
        return Failure::Network;
    }
}

QList<QSslCertificate> loadCaBundle(const QString &path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    QList<QSslCertificate> certs = QSslCertificate::fromData(data, QSsl::Pem);
    // A DER file yields nothing when parsed as PEM, so an empty first result leads to the second
    // attempt.
    if (certs.isEmpty())
        certs = QSslCertificate::fromData(data, QSsl::Der);
    return certs;
}

void waitWithoutInput(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int HttpsClient::effectiveTimeoutMs() const
{
    return m_settings.timeoutMs > 0 ? m_settings.timeoutMs : kDefaultTimeoutMs;
}

HttpsResponse HttpsClient::post(const QUrl &url, const QByteArray &body, const QByteArray &contentType) const
{
    const QString host = url.host();
    // Tested before the release guard exists: a refused inner call that owned a guard would clear
    // the flag of the outer call still waiting.
    if (t_busy)
        return failed(Failure::Busy, host);
    t_busy = true;
    const auto release = qScopeGuard([] { t_busy = false; });

    if (!url.isValid() || url.scheme().compare(u"https"_s, Qt::CaseInsensitive) != 0 || host.isEmpty())
        return failed(Failure::InvalidAddress, host, url.toDisplayString());

    QNetworkAccessManager nam;
    nam.setProxy(proxyOf(m_settings));
    // A redirect is not followed: a 302 comes back as Failure::HttpStatus and the body is not sent
    // to another address.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (const auto &[name, value] : m_settings.headers)
        request.setRawHeader(name, value);
    request.setSslConfiguration(sslConfiguration(m_settings));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    const int timeoutMs = effectiveTimeoutMs();
    QNetworkReply *reply = nam.post(request, body);
    // Declared after nam, so the reply is deleted first, while the manager that owns it is still
    // alive.
    const auto dispose = qScopeGuard([reply] { delete reply; });

    QStringList sslErrors;
    // The errors are only collected for the detail; without ignoreSslErrors() the handshake still
    // fails.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&sslErrors](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            sslErrors << e.errorString();
    });

    // The answer is read as it arrives and cut off at kMaxAnswerBytes, so that
    // nothing beyond that is ever held, whatever the server sends or declares.
    QByteArray answer;
    bool tooLarge = false;
    reply->setReadBufferSize(256 * 1024);

    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // Set before abort(), whose cancellation error would otherwise read as a plain network
        // failure after the loop.
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    const auto refuseTooLarge = [&] {
        tooLarge = true;
        reply->abort();
        loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses on the declared length before the body is taken in: 1 GiB is 1073741824, above
        // the cap of 16777216.
        if (!tooLarge && declared.isValid() && declared.toLongLong() > kMaxAnswerBytes)
            refuseTooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (tooLarge)
            return;
        // Counts the waiting bytes before copying them: 16777000 held plus 300 waiting is
        // 16777300, which is refused, while exactly 16777216 passes.
        if (answer.size() + reply->bytesAvailable() > kMaxAnswerBytes)
            refuseTooLarge();
        else
            answer += reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished will not signal again, and the loop would then run until
    // the timer.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    if (tooLarge)
        return failed(Failure::TooLarge, host);
    if (timedOut) {
        HttpsResponse r = failed(Failure::TimedOut, host);
        r.timeoutMs = timeoutMs;
        return r;
    }

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    // Bytes may still wait in the reply once it has finished, so the cap is checked again before
    // the last read.
    if (answer.size() + reply->bytesAvailable() > kMaxAnswerBytes)
        return failed(Failure::TooLarge, host);
    answer += reply->readAll();
    // Comes before the error() test because Qt also reports a status such as 503 as a reply error,
    // which would hide the HTTP status.
    if (status >= 300) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return failed(Failure::HttpStatus, host, reason, status, answer);
    }
    if (reply->error() != QNetworkReply::NoError || status == 0) {
        // Qt's text already names the first TLS error: each reason is told once.
        QString detail = reply->errorString();
        QStringList more;
        for (const QString &e : std::as_const(sslErrors))
            if (!detail.contains(e) && !more.contains(e))
                more << e;
        if (!more.isEmpty())
            detail += u"; "_s + more.join(u"; "_s);
        // No Qt error but no status either still counts as a failure, so None is replaced by
        // Network. An answer broken off midway keeps its status and partial body.
        const Failure kind = failureOf(reply->error());
        return failed(kind == Failure::None ? Failure::Network : kind, host, detail, status, answer);
    }

    HttpsResponse ok;
    ok.ok = true;
    ok.host = host;
    ok.httpStatus = status;
    ok.body = answer;
    ok.timeoutMs = timeoutMs;
    return ok;
}

} // namespace net
