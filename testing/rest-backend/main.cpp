// rest-backend: the REST backend stand-in for the demo.
//
//   rest-backend --cert server.pem --key server.key --chave key-file
//
// Listens on a free port of 127.0.0.1 only, prints "https://127.0.0.1:<port>"
// once it is ready, then one line per call: the procedure, "autorizada" or
// "recusada" (the key was missing from a header), the number of rows in
// p_dados and the body as compact JSON. Runs until it is terminated. The key
// comes from a file so that it never shows in the list of processes.
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "testing/rest-backend/RestBackendStandIn.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption cert(
        QStringLiteral("cert"), QStringLiteral("server certificate (PEM)"), QStringLiteral("file"));
    const QCommandLineOption key(
        QStringLiteral("key"), QStringLiteral("server key (PEM)"), QStringLiteral("file"));
    const QCommandLineOption chave(
        QStringLiteral("chave"), QStringLiteral("file holding the API key"), QStringLiteral("file"));
    parser.addOptions({ cert, key, chave });
    parser.process(app);
    if (!parser.isSet(cert) || !parser.isSet(key) || !parser.isSet(chave)) {
        std::fprintf(stderr, "rest-backend: --cert, --key and --chave are required\n");
        return 2;
    }
    QFile arquivoChave(parser.value(chave));
    if (!arquivoChave.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "rest-backend: %s: %s\n", qPrintable(parser.value(chave)),
            qPrintable(arquivoChave.errorString()));
        return 2;
    }
    const QByteArray apiKey = arquivoChave.readAll().trimmed();
    if (apiKey.isEmpty()) {
        std::fprintf(stderr, "rest-backend: the key file is empty\n");
        return 2;
    }

    RestBackendStandIn backend(apiKey, parser.value(cert), parser.value(key));
    backend.onCall([](const RestBackendStandIn::Call &c) {
        const QByteArray corpo
            = c.json.isNull() ? c.body.simplified() : c.json.toJson(QJsonDocument::Compact);
        const qsizetype linhas = c.json.object().value(QStringLiteral("p_dados")).toArray().size();
        std::printf("%s %s %lld %s\n", c.procedure.isEmpty() ? c.path.constData() : c.procedure.constData(),
            c.authorized ? "autorizada" : "recusada", static_cast<long long>(linhas), corpo.constData());
        std::fflush(stdout);
    });
    QString error;
    if (!backend.start(&error)) {
        std::fprintf(stderr, "rest-backend: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(backend.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
