// sefaz-sim: the local SEFAZ for the demo.
//
//   sefaz-sim --cert server.pem --key server.key --ca client-ca.pem
//             [--schemas folder] [--port N]
//
// Listens on 127.0.0.1 only, prints "https://127.0.0.1:<port>" once it is ready
// and one line per request, and runs until it is terminated.
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>

#include "testing/sefaz-sim/SefazSim.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption cert(
        QStringLiteral("cert"), QStringLiteral("server certificate (PEM)"), QStringLiteral("file"));
    const QCommandLineOption key(
        QStringLiteral("key"), QStringLiteral("server key (PEM)"), QStringLiteral("file"));
    const QCommandLineOption ca(
        QStringLiteral("ca"), QStringLiteral("CA of the client certificates (PEM)"), QStringLiteral("file"));
    const QCommandLineOption schemas(
        QStringLiteral("schemas"), QStringLiteral("schema folder"), QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port (0: any free one)"),
        QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({ cert, key, ca, schemas, port });
    parser.process(app);
    if (!parser.isSet(cert) || !parser.isSet(key) || !parser.isSet(ca)) {
        std::fprintf(stderr, "sefaz-sim: --cert, --key and --ca are required\n");
        return 2;
    }

    sefazsim::SefazSim::Options options;
    options.serverCertPem = parser.value(cert);
    options.serverKeyPem = parser.value(key);
    options.clientCaPem = parser.value(ca);
    options.schemaFolder = parser.value(schemas);
    options.onRequest = [](const sefazsim::Record &r) {
        std::printf("%s %s cStat=%d %s\n", qPrintable(sefazsim::serviceName(r.service)), r.path.constData(),
            r.cStat, qPrintable(r.xMotivo));
        std::fflush(stdout);
    };
    sefazsim::SefazSim sim(options);
    QString error;
    if (!sim.start(quint16(parser.value(port).toUInt()), &error)) {
        std::fprintf(stderr, "sefaz-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(sim.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
