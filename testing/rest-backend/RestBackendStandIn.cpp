/*
 * Answers HTTPS calls in place of a REST backend and records what arrived. The server runs the
 * handler on its own thread while the test sets answers and reads calls; both sides meet in State,
 * whose mutex guards the recorded calls, the answers and the callback. A request is recorded,
 * given an answer (401 for a wrong key, else the next queued one, else the standing one) and shown
 * to the callback before the answer goes out. Call start before baseUrl, which needs the chosen
 * port.
 */
#include "testing/rest-backend/RestBackendStandIn.h"

#include <QFile>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslKey>

#include "testing/pki/TestPki.h"
#include "testing/sefaz-sim/HttpsTestServer.h"

using sefazsim::HttpAnswer;
using sefazsim::HttpRequest;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kPrefix = "/rest/v1/rpc/";

} // namespace

// Shared with the server's thread, which answers the calls.
struct RestBackendStandIn::State
{
    // Set before the server is created and not changed afterwards, so handle reads it without the
    // lock.
    QByteArray apiKey;
    mutable QMutex mutex;
    QList<Call> calls;
    QList<Answer> next;
    Answer all = Answer::success();
    std::function<void(const Call &)> onCall;

    HttpAnswer handle(const HttpRequest &r)
    {
        Call c;
        c.method = r.method;
        c.path = r.path;
        // /rest/v1/rpc/foo gives foo; a path without the prefix leaves the procedure empty.
        c.procedure = r.path.startsWith(kPrefix) ? r.path.mid(kPrefix.size()) : QByteArray();
        c.apikey = r.headers.value("apikey");
        c.authorization = r.headers.value("authorization");
        c.contentType = r.headers.value("content-type");
        c.body = r.body;
        c.json = QJsonDocument::fromJson(r.body);
        // Both headers must carry the key; with no key set, no call is authorised.
        c.authorized = !apiKey.isEmpty() && c.apikey == apiKey && c.authorization == "Bearer " + apiKey;

        Answer a;
        std::function<void(const Call &)> callback;
        {
            QMutexLocker lock(&mutex);
            calls.append(c);
            // An unauthorised call is recorded too, but leaves the queued answers for later calls.
            if (!c.authorized)
                a = Answer::httpError(401, R"({"message":"Invalid API key","hint":"apikey"})");
            else if (!next.isEmpty())
                a = next.takeFirst();
            else
                a = all;
            callback = onCall;
        }
        // Runs after the lock is released, so that the callback may use calls() or answerNext()
        // without a deadlock. The answer is already chosen; a change made here serves later calls.
        if (callback)
            callback(c);
        HttpAnswer h;
        h.status = a.status;
        h.reason = a.status == 200 ? "OK" : "Error";
        h.contentType = "application/json; charset=utf-8";
        h.body = a.body;
        h.delayMs = a.delayMs;
        h.drop = a.drop;
        return h;
    }
};

RestBackendStandIn::Answer RestBackendStandIn::Answer::success()
{
    return { 200, R"([{"success":true}])" };
}

RestBackendStandIn::Answer RestBackendStandIn::Answer::successObject()
{
    return { 200, R"({"success":true})" };
}

RestBackendStandIn::Answer RestBackendStandIn::Answer::refused(const QByteArray &message)
{
    // A refusal arrives with status 200, so the client has to look at success in the body.
    return { 200, R"({"success":false,"message":")" + message + R"("})" };
}

RestBackendStandIn::Answer RestBackendStandIn::Answer::httpError(int status, const QByteArray &body)
{
    return { status, body };
}

RestBackendStandIn::Answer RestBackendStandIn::Answer::empty()
{
    return { 200, {} };
}

RestBackendStandIn::Answer RestBackendStandIn::Answer::delayed(int ms)
{
    Answer a = success();
    a.delayMs = ms;
    return a;
}

RestBackendStandIn::Answer RestBackendStandIn::Answer::dropped()
{
    Answer a;
    a.drop = true;
    return a;
}

RestBackendStandIn::RestBackendStandIn(const QByteArray &apiKey)
    : RestBackendStandIn(apiKey, TestPki::shared().serverCertPem, TestPki::shared().serverKeyPem)
{
}

RestBackendStandIn::RestBackendStandIn(
    const QByteArray &apiKey, const QString &certPem, const QString &keyPem)
    : m_state(std::make_shared<State>())
{
    m_state->apiKey = apiKey;
    sefazsim::TlsServerSettings s;
    s.certificate = QSslCertificate(readFile(certPem));
    // TestPki makes RSA keys; a key file passed in by the caller must be RSA too.
    s.privateKey = QSslKey(readFile(keyPem), QSsl::Rsa);
    s.requireClientCertificate = false;
    // The handler holds its own reference to the state and does not depend on this.
    std::shared_ptr<State> state = m_state;
    m_server = std::make_unique<sefazsim::HttpsTestServer>(
        s, [state](const HttpRequest &r) { return state->handle(r); });
}

RestBackendStandIn::~RestBackendStandIn()
{
    m_server->stop();
}

bool RestBackendStandIn::start(QString *error)
{
    return m_server->start(0, error);
}

QString RestBackendStandIn::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_server->port());
}

QString RestBackendStandIn::caFile()
{
    return TestPki::shared().caCertPem;
}

void RestBackendStandIn::answerAll(const Answer &answer)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->all = answer;
}

void RestBackendStandIn::answerNext(const Answer &answer)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->next.append(answer);
}

void RestBackendStandIn::onCall(std::function<void(const Call &)> callback)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->onCall = std::move(callback);
}

QList<RestBackendStandIn::Call> RestBackendStandIn::calls() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->calls;
}

QList<RestBackendStandIn::Call> RestBackendStandIn::calls(const QByteArray &procedure) const
{
    QList<Call> out;
    // calls() takes the lock and returns a copy; holding the lock here as well would deadlock.
    for (const Call &c : calls())
        if (c.procedure == procedure)
            out.append(c);
    return out;
}

void RestBackendStandIn::clearCalls()
{
    QMutexLocker lock(&m_state->mutex);
    // Queued and standing answers stay as they are.
    m_state->calls.clear();
}
