/*
 * Builds a small certificate hierarchy by running the openssl command in one folder. Maker wraps
 * the steps: a CA gets its config, database and serial files first, then its key and certificate,
 * and only then can issue sign with it. create follows that order, from the two roots through the
 * intermediate to the store, expired and server certificates, and returns paths, serial numbers
 * and dates in a TestPki. The steps hand data to each other through files named after one base
 * name, such as store.key, store.csr and store.pem.
 */
#include "testing/pki/TestPki.h"

#include <stdexcept>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Runs openssl with `args` in `dir`; throws with its output when it fails.
QByteArray openssl(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    // openssl writes its diagnostics to stderr; merged into stdout they reach the text of the
    // exception.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(10000))
        throw std::runtime_error("openssl could not be started");
    // If openssl reads its standard input, it meets end of file instead of waiting for an answer.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QByteArray out = p.readAll();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(
            QString("openssl " + args.join(u' ') + " failed:\n").toStdString() + out.toStdString());
    return out;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A short write counts as a failure. Empty data passes, as 0 bytes written equal the size 0,
    // and leaves an empty file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error(QString("cannot write " + path).toStdString());
}

QString randomSerial()
{
    // 16 bytes, top bit clear so that the DER integer stays positive and
    // openssl prints it at full length.
    QByteArray b(16, '\0');
    for (auto &c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    // Clearing 0x80 keeps the number positive, and setting 0x10 keeps the first hex digit from
    // being 0: a random 0x83 becomes 0x03 and then 0x13. The text thus has 32 significant digits.
    b[0] = char((uchar(b[0]) & 0x7F) | 0x10);
    return QString::fromLatin1(b.toHex().toUpper());
}

// openssl ca wants its small database; dates given explicitly let us make an
// already expired certificate, which openssl x509 -req cannot.
const char *caConfig = R"([ ca ]
default_ca = test_ca
[ test_ca ]
dir = .
database = $dir/%1-index.txt
new_certs_dir = $dir/%1-issued
serial = $dir/%1-serial
certificate = $dir/%1.pem
private_key = $dir/%1.key
default_md = sha256
policy = any_policy
unique_subject = no
email_in_dn = no
preserve = yes
copy_extensions = none
[ any_policy ]
countryName = optional
stateOrProvinceName = optional
localityName = optional
organizationName = optional
organizationalUnitName = optional
commonName = supplied
[ ca_ext ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[ intermediate_ext ]
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ ecnpj_ext ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation, keyEncipherment
extendedKeyUsage = clientAuth, emailProtection
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = otherName:2.16.76.1.3.3;PRINTABLESTRING:%2
[ server_ext ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = IP:127.0.0.1, DNS:localhost
)";

// The form openssl ca takes for its dates, in UTC: 14:07:09 on 5 March 2031 at UTC-3 gives
// 20310305170709Z.
QString asn1Time(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + u'Z';
}

// Keeps the folder and the CNPJ common to all steps. A name passed to its methods is the base name
// of a set of files in that folder, so reusing one overwrites the earlier key and certificate.
class Maker
{
public:
    Maker(const QString &dir, const QString &cnpj)
        : m_dir(dir)
        , m_cnpj(cnpj)
    {
    }

    QString path(const QString &name) const { return m_dir + u'/' + name; }

    void makeCa(const QString &name, const QString &subject)
    {
        prepareCa(name);
        openssl(m_dir,
            { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "3650", "-keyout",
                name + ".key", "-out", name + ".pem", "-subj", subject, "-config", name + ".cnf",
                "-extensions", "ca_ext" });
    }

    // A CA issued by `parent`, which issues certificates in its turn.
    void makeIntermediateCa(const QString &parent, const QString &name, const QString &subject)
    {
        // Sets up the new CA's own files; issue then signs with the parent's and leaves name.pem
        // and name.key where the new config expects them.
        prepareCa(name);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Starts 400 days back so that the expired store certificate, valid from 366 days ago,
        // lies within its issuer's lifetime.
        issue(
            parent, name, subject, QStringLiteral("intermediate_ext"), now.addDays(-400), now.addDays(3650));
    }

    // Issues `name`.pem / `name`.key from the CA `ca`, valid between the two times.
    QString issue(const QString &ca, const QString &name, const QString &subject, const QString &ext,
        const QDateTime &from, const QDateTime &to)
    {
        // openssl ca takes the next serial from this file. Writing a fresh random one before each
        // signing keeps a CA's certificates from getting consecutive numbers.
        writeFile(path(ca + QStringLiteral("-serial")), randomSerial().toLatin1() + '\n');
        // The request supplies the key and the subject. The extensions come from the ext section
        // of the CA's config, which sets copy_extensions = none.
        openssl(m_dir,
            { "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
                "-subj", subject });
        // -batch signs without asking for confirmation, and -notext keeps the readable dump out of
        // the PEM file.
        openssl(m_dir,
            { "ca", "-batch", "-config", ca + ".cnf", "-extensions", ext, "-notext", "-startdate",
                asn1Time(from), "-enddate", asn1Time(to), "-in", name + ".csr", "-out", name + ".pem" });
        // The serial is read back from the finished certificate: the output serial=1A2B becomes
        // 1A2B.
        QString serial
            = QString::fromLatin1(openssl(m_dir, { "x509", "-in", name + ".pem", "-noout", "-serial" }))
                  .trimmed();
        serial = serial.mid(serial.indexOf(u'=') + 1).toUpper();
        return serial;
    }

    // `chainFile` holds the CAs above the certificate, as a store's export carries them.
    void pfx(const QString &name, const QString &chainFile, const QString &password, bool legacy)
    {
        // The legacy file gets its own suffix, so both variants can be made from one name:
        // store.pfx and store-legacy.pfx.
        QStringList args { "pkcs12", "-export", "-inkey", name + ".key", "-in", name + ".pem", "-certfile",
            chainFile, "-name", name, "-passout", "pass:" + password, "-out",
            name + (legacy ? "-legacy.pfx" : ".pfx") };
        if (legacy)
            args << "-legacy";
        openssl(m_dir, args);
    }

private:
    void prepareCa(const QString &name)
    {
        QDir(m_dir).mkpath(name + QStringLiteral("-issued"));
        // openssl ca needs the index file to exist, empty for a CA that has issued nothing.
        writeFile(path(name + QStringLiteral("-index.txt")), {});
        writeFile(path(name + QStringLiteral("-serial")), randomSerial().toLatin1() + '\n');
        // The two-argument arg fills %1 with the CA's name and %2 with the CNPJ in one pass, so
        // the inserted name is not searched for markers.
        writeFile(
            path(name + QStringLiteral(".cnf")), QString::fromLatin1(caConfig).arg(name, m_cnpj).toUtf8());
    }

    QString m_dir;
    QString m_cnpj;
};

} // namespace

TestPki TestPki::create(const QString &dirIn)
{
    if (!QDir().mkpath(dirIn))
        throw std::runtime_error(QString("cannot create " + dirIn).toStdString());
    TestPki p;
    p.dir = QDir(dirIn).absolutePath();
    p.companyName = QStringLiteral("LOJA TESTE COMERCIO LTDA");
    p.cnpj = QStringLiteral("11222333000181");
    p.storePassword = QStringLiteral("senha123");

    Maker m(p.dir, p.cnpj);
    const QDateTime now = QDateTime::currentDateTimeUtc();

    m.makeCa(QStringLiteral("ca"), QStringLiteral("/C=BR/O=ICP-Brasil Teste/CN=AC TESTE LOJA"));
    m.makeCa(QStringLiteral("otherca"), QStringLiteral("/C=BR/O=Outra AC/CN=AC ESTRANHA"));
    // The store's certificate comes from an intermediate CA, as an e-CNPJ does.
    m.makeIntermediateCa(QStringLiteral("ca"), QStringLiteral("intermediaria"),
        QStringLiteral("/C=BR/O=ICP-Brasil Teste/CN=AC TESTE INTERMEDIARIA"));
    const QString chain = QStringLiteral("cadeia.pem");
    QFile root(m.path(QStringLiteral("ca.pem")));
    QFile intermediate(m.path(QStringLiteral("intermediaria.pem")));
    if (!root.open(QIODevice::ReadOnly) || !intermediate.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test CAs");
    // The issuer of the store's certificate comes first, then the root above it.
    writeFile(m.path(chain), intermediate.readAll() + root.readAll());

    const QString ecnpjSubject
        = QStringLiteral("/C=BR/O=ICP-Brasil/OU=Certificado PJ A1/CN=") + p.companyName + u':' + p.cnpj;
    // Kept in a variable because storeNotAfter must state the same moment that goes into the
    // certificate.
    const QDateTime validTo = now.addDays(365);
    p.storeSerialHex = m.issue(QStringLiteral("intermediaria"), QStringLiteral("store"), ecnpjSubject,
        QStringLiteral("ecnpj_ext"), now.addDays(-1), validTo);
    p.storeNotAfter = validTo.date().toString(QStringLiteral("yyyy-MM-dd"));
    m.pfx(QStringLiteral("store"), chain, p.storePassword, false);
    m.pfx(QStringLiteral("store"), chain, p.storePassword, true);

    // Has the same subject and issuer as the store's certificate, which unique_subject = no
    // allows, but ran out one day ago.
    p.expiredSerialHex = m.issue(QStringLiteral("intermediaria"), QStringLiteral("expired"), ecnpjSubject,
        QStringLiteral("ecnpj_ext"), now.addDays(-366), now.addDays(-1));
    m.pfx(QStringLiteral("expired"), chain, p.storePassword, false);

    // Signed by the root directly, so a client that trusts ca.pem needs no intermediate to verify
    // it.
    m.issue(QStringLiteral("ca"), QStringLiteral("server"), QStringLiteral("/C=BR/CN=127.0.0.1"),
        QStringLiteral("server_ext"), now.addDays(-1), now.addDays(365));
    // Subject and extensions match the server certificate above, but the issuer does not: a client
    // that trusts only ca.pem refuses it.
    m.issue(QStringLiteral("otherca"), QStringLiteral("otherserver"), QStringLiteral("/C=BR/CN=127.0.0.1"),
        QStringLiteral("server_ext"), now.addDays(-1), now.addDays(365));

    p.caCertPem = m.path(QStringLiteral("ca.pem"));
    p.caKeyPem = m.path(QStringLiteral("ca.key"));
    p.intermediateCaCertPem = m.path(QStringLiteral("intermediaria.pem"));
    p.storeCertPem = m.path(QStringLiteral("store.pem"));
    p.storeKeyPem = m.path(QStringLiteral("store.key"));
    p.storePfx = m.path(QStringLiteral("store.pfx"));
    p.storePfxLegacy = m.path(QStringLiteral("store-legacy.pfx"));
    p.expiredPfx = m.path(QStringLiteral("expired.pfx"));
    p.serverCertPem = m.path(QStringLiteral("server.pem"));
    p.serverKeyPem = m.path(QStringLiteral("server.key"));
    p.otherCaCertPem = m.path(QStringLiteral("otherca.pem"));
    p.otherServerCertPem = m.path(QStringLiteral("otherserver.pem"));
    p.otherServerKeyPem = m.path(QStringLiteral("otherserver.key"));
    return p;
}

const TestPki &TestPki::shared()
{
    // Declared before pki because create needs the folder, and so destroyed after it. Static
    // locals are initialised once even when several threads call; if the lambda throws, the next
    // call tries again.
    static QTemporaryDir tmp;
    static const TestPki pki = [] {
        if (!tmp.isValid())
            throw std::runtime_error("cannot create a temporary folder for the test certificates");
        return create(tmp.path() + QStringLiteral("/pki"));
    }();
    return pki;
}
