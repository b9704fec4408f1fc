#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "testing/sefaz-sim/HttpsTestServer.h"

namespace sefazsim {

// The SEFAZ NFC-e 4.00 services, by the names of the services table.
enum class Service {
    Autorizacao, // NFeAutorizacao4, enviNFe
    RetAutorizacao, // NFeRetAutorizacao4, consReciNFe
    ConsultaProtocolo, // NFeConsultaProtocolo4, consSitNFe
    RecepcaoEvento, // NFeRecepcaoEvento4, envEvento
    Inutilizacao, // NFeInutilizacao4, inutNFe
    StatusServico, // NFeStatusServico4, consStatServ
    Unknown
};
QString serviceName(Service s);

// A services table (the component's servicos-nfce.ini) whose SP homologation
// services are those of a server on 127.0.0.1:port, trusted through the CA
// bundle caPem: how a test points the component at the simulator.
QByteArray servicesTable(quint16 port, const QString &caPem);

// What the next request of a service gets instead of the answer its state gives.
struct Step
{
    enum class Kind {
        // Answer cStat/xMotivo; for a note or an event inside protNFe / retEvento.
        Refuse,
        // enviNFe, envEvento: the lot itself refused, without protNFe / retEvento.
        RefuseLot,
        // enviNFe: 103 with a receipt; the lot is processed as usual and
        // consReciNFe answers 105 `pending` times before the result.
        Async,
        // Answer as usual, after delayMs.
        Delay,
        // Close the connection without answering; Qt resends a request whose
        // connection closed before any answer, and that resend is dropped too.
        Drop,
        // Answer the HTTP status with a SOAP fault (its text in xMotivo).
        HttpError,
    };
    Kind kind = Kind::Refuse;
    int cStat = 0;
    QString xMotivo;
    int delayMs = 0;
    int httpStatus = 500;
    int pending = 0;

    static Step refuse(int cStat, const QString &xMotivo)
    {
        return { Kind::Refuse, cStat, xMotivo, 0, 500, 0 };
    }
    static Step refuseLot(int cStat, const QString &xMotivo)
    {
        return { Kind::RefuseLot, cStat, xMotivo, 0, 500, 0 };
    }
    static Step async(int pending = 0) { return { Kind::Async, 0, {}, 0, 500, pending }; }
    static Step delay(int ms) { return { Kind::Delay, 0, {}, ms, 500, 0 }; }
    static Step drop() { return { Kind::Drop, 0, {}, 0, 500, 0 }; }
    // `fault` is the SOAP fault's text ("Erro simulado" when empty).
    static Step httpError(int status, const QString &fault = {})
    {
        return { Kind::HttpError, 0, fault, 0, status, 0 };
    }
};

// One request as the simulator received it.
struct Record
{
    QByteArray path;
    QByteArray contentType;
    Service service = Service::Unknown;
    QByteArray body; // the whole SOAP envelope
    QByteArray message; // the message element (enviNFe, consSitNFe...) serialised alone
    bool clientCertificate = false;
    int cStat = 0; // what it answered (0: no SOAP answer)
    QString xMotivo;
};

// What the simulator holds of a note.
struct NoteState
{
    QString key;
    QString nProt;
    QString digVal;
    QString dhRecbto;
    bool cancelled = false;
    QString cancelProtocol;
};

struct InvalidatedRange
{
    QString cnpj;
    QString ano;
    QString mod;
    int serie = 0;
    int first = 0;
    int last = 0;
    QString nProt;
};

// A local SEFAZ: an HTTPS server on 127.0.0.1 that requires a client certificate
// from the test CA, checks each message's schema and XML signature (answering
// SEFAZ's rejection codes when they fail), keeps the notes it authorised, the
// cancelled ones and the invalidated ranges, answers from a per-test script, and
// records every request. Runs on its own thread; every call is thread-safe.
class SefazSim final
{
public:
    struct Options
    {
        QString serverCertPem; // files
        QString serverKeyPem;
        QString clientCaPem; // root CA of the client certificates and of the signatures
        QString schemaFolder; // empty: no schema check
        bool requireClientCertificate = true;
        // How the answers write the NF-e namespace: as their default namespace
        // (the published layouts), or as the prefix "ns2" declared on the answer
        // element or on the SOAP envelope, as some servers do.
        enum class Namespace { Padrao, PrefixoNaResposta, PrefixoNoEnvelope };
        Namespace namespaceDasRespostas = Namespace::Padrao;
        int cUF = 35;
        int tpAmb = 2;
        // Called on the server thread after each request (the demo prints it).
        std::function<void(const Record &)> onRequest;
    };

    explicit SefazSim(const Options &options);
    ~SefazSim();

    bool start(quint16 port = 0, QString *error = nullptr);
    void stop();
    quint16 port() const;
    // "https://127.0.0.1:<port>"
    QString baseUrl() const;
    // The address of a service in the simulator, as a services table gives it.
    QString url(Service s) const;

    // Script: the next requests of `s` get these steps, in order.
    void push(Service s, const Step &step);
    void clearScript();

    // State, for a test to arrange or inspect.
    void seedAuthorised(const QString &key, const QString &digVal, const QString &nProt = {});
    void seedCancelled(const QString &key);
    std::optional<NoteState> note(const QString &key) const;
    QList<InvalidatedRange> invalidated() const;

    QList<Record> requests() const;
    QList<Record> requests(Service s) const;
    int handshakeFailures() const;

private:
    HttpAnswer handle(const HttpRequest &req);

    struct Lot
    {
        QByteArray retBody; // the protNFe elements of the processed lot
        int pending = 0;
    };

    Options m_options;
    std::unique_ptr<HttpsTestServer> m_server;
    mutable QMutex m_mutex;
    QMap<Service, QList<Step>> m_script;
    QMap<QString, NoteState> m_notes;
    QList<InvalidatedRange> m_ranges;
    QMap<QString, Lot> m_lots;
    QList<Record> m_records;
    qint64 m_counter = 0;
    // The last dropped request: the HTTP client resends a request whose
    // connection closed before any answer (Qt tries twice more); a resend within
    // a short while is the same exchange and is dropped as well. So is a test's
    // own second send of the very same message within that while.
    QByteArray m_droppedBody;
    qint64 m_droppedUntil = 0;

    friend struct SimLogic;
};

} // namespace sefazsim
