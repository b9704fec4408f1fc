// sefaz-sim: the local SEFAZ for the demo.
//
//   sefaz-sim --cert server.pem --key server.key --ca client-ca.pem
//             [--schemas folder] [--port N] [--autorizada document.xml]...
//
// Listens on 127.0.0.1 only, prints "https://127.0.0.1:<port>" once it is ready
// and one line per request, and runs until it is terminated. Each --autorizada
// document (a signed NFe, or an nfeProc whose protocol it keeps) is a note
// SEFAZ already holds when the simulator starts.
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include "platform/nfe/XmlDocument.h"
#include "testing/sefaz-sim/SefazSim.h"

namespace {

// Seeds the note of one document; false with the reason when it is no NF-e.
bool seed(sefazsim::SefazSim &sim, const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    try {
        const nfe::XmlDocument doc = nfe::XmlDocument::parse(f.readAll());
        const QString key = nfe::attribute(nfe::findDescendant(doc.root(), "infNFe"), "Id").mid(3);
        const QString digest = nfe::text(nfe::findDescendant(doc.root(), "DigestValue"));
        if (key.size() != 44 || digest.isEmpty()) {
            *error = path + QStringLiteral(": no signed infNFe");
            return false;
        }
        sim.seedAuthorised(key, digest, nfe::text(nfe::findDescendant(doc.root(), "nProt")));
        return true;
    } catch (const std::exception &e) {
        *error = path + QStringLiteral(": ") + QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace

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
    const QCommandLineOption autorizada(QStringLiteral("autorizada"),
        QStringLiteral("a note SEFAZ holds already (signed NFe or nfeProc)"), QStringLiteral("file"));
    parser.addOptions({ cert, key, ca, schemas, port, autorizada });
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
    for (const QString &path : parser.values(autorizada))
        if (!seed(sim, path, &error)) {
            std::fprintf(stderr, "sefaz-sim: %s\n", qPrintable(error));
            return 2;
        }
    if (!sim.start(quint16(parser.value(port).toUInt()), &error)) {
        std::fprintf(stderr, "sefaz-sim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(sim.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
