#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace sefazsim {
class HttpsTestServer;
}

// The REST backend that Gerenciador pushes the day's sales and the low-stock
// products to: HTTPS on 127.0.0.1 with a test certificate of TestPki, remote
// procedures under "/rest/v1/rpc/". It checks the API key in both headers
// ("apikey" and "Authorization: Bearer"), records every call, and answers as
// the test says.
class RestBackendStandIn final
{
public:
    // How the next calls are answered.
    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0; // answer only after this long
        bool drop = false; // close the connection without answering

        static Answer success(); // 200 [{"success":true}], the procedures' own form
        static Answer successObject(); // 200 {"success":true}
        static Answer refused(const QByteArray &message); // 200 {"success":false,"message":...}
        static Answer httpError(int status, const QByteArray &body);
        static Answer empty(); // 200 without a body
        static Answer delayed(int ms); // success, late
        static Answer dropped();
    };

    // One call as it arrived.
    struct Call
    {
        QByteArray method;
        QByteArray path; // "/rest/v1/rpc/upsert_abc"
        QByteArray procedure; // "upsert_abc"
        QByteArray apikey;
        QByteArray authorization;
        QByteArray contentType;
        QByteArray body; // the raw JSON text
        QJsonDocument json; // null when the body is no JSON
        bool authorized = false; // both headers carried the key
    };

    // The key the backend accepts; a call without it in both headers is answered
    // 401 (and recorded, authorized false).
    explicit RestBackendStandIn(const QByteArray &apiKey);
    // The same with the server certificate and key of these PEM files (the
    // demo's, made apart from this process).
    RestBackendStandIn(const QByteArray &apiKey, const QString &certPem, const QString &keyPem);
    ~RestBackendStandIn();
    RestBackendStandIn(const RestBackendStandIn &) = delete;
    RestBackendStandIn &operator=(const RestBackendStandIn &) = delete;

    // Starts listening on a free loopback port; false with the reason.
    bool start(QString *error = nullptr);

    // "https://127.0.0.1:<port>" (no path), and the CA file its certificate chains to.
    QString baseUrl() const;
    static QString caFile();

    // Every authorized call is answered so from now on (success at first).
    void answerAll(const Answer &answer);
    // The next authorized calls are answered so, in order, before answerAll's.
    void answerNext(const Answer &answer);

    // Called on the server's thread after each call is recorded.
    void onCall(std::function<void(const Call &)> callback);

    QList<Call> calls() const;
    QList<Call> calls(const QByteArray &procedure) const;
    void clearCalls();

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<sefazsim::HttpsTestServer> m_server;
};
