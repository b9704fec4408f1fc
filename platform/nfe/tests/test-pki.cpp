// The test certificates that every TLS and signature test relies on: if they
// are subtly wrong (a server certificate another CA accepts, a "legacy" file
// that is in fact modern) those tests would pass for the wrong reason.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>

#include "testing/pki/TestPki.h"

namespace {

struct Outcome
{
    int code;
    QString out;
};

Outcome openssl(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    p.waitForFinished(60000);
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()) };
}

} // namespace

TEST(TestPki, StoreCertificateLooksLikeAnEcnpj)
{
    const TestPki &pki = TestPki::shared();
    const Outcome subject = openssl({ "x509", "-in", pki.storeCertPem, "-noout", "-subject", "-serial",
        "-enddate", "-nameopt", "RFC2253" });
    ASSERT_EQ(subject.code, 0) << subject.out.toStdString();
    EXPECT_TRUE(subject.out.contains("CN=LOJA TESTE COMERCIO LTDA:11222333000181"))
        << subject.out.toStdString();
    EXPECT_TRUE(subject.out.contains("serial=" + pki.storeSerialHex)) << subject.out.toStdString();
    EXPECT_EQ(pki.storeNotAfter, QDate::currentDate().addDays(365).toString("yyyy-MM-dd"));

    // The CNPJ sits in the SAN's otherName 2.16.76.1.3.3 as ICP-Brasil puts it.
    const Outcome der = openssl({ "x509", "-in", pki.storeCertPem, "-noout", "-ext", "subjectAltName" });
    ASSERT_EQ(der.code, 0) << der.out.toStdString();
    EXPECT_TRUE(der.out.contains("2.16.76.1.3.3")) << der.out.toStdString();
    const Outcome parse = openssl({ "asn1parse", "-in", pki.storeCertPem });
    // openssl prints the extension as hex: a PrintableString (13) of 14 bytes.
    const QString printable = "130E" + QString::fromLatin1(pki.cnpj.toLatin1().toHex().toUpper());
    EXPECT_TRUE(parse.out.contains(printable)) << parse.out.toStdString();
}

TEST(TestPki, ChainsAndExpiry)
{
    const TestPki &pki = TestPki::shared();
    struct Case
    {
        QString cert, ca, untrusted;
        bool ok;
    } cases[] = {
        // The store's certificate reaches the root only through the intermediate.
        { pki.storeCertPem, pki.caCertPem, pki.intermediateCaCertPem, true },
        { pki.storeCertPem, pki.caCertPem, {}, false },
        { pki.intermediateCaCertPem, pki.caCertPem, {}, true },
        { pki.serverCertPem, pki.caCertPem, {}, true },
        { pki.serverCertPem, pki.otherCaCertPem, {}, false },
        { pki.otherServerCertPem, pki.otherCaCertPem, {}, true },
        { pki.otherServerCertPem, pki.caCertPem, {}, false },
    };
    for (const Case &c : cases) {
        QStringList args { "verify", "-CAfile", c.ca };
        if (!c.untrusted.isEmpty())
            args << "-untrusted" << c.untrusted;
        const Outcome r = openssl(args << c.cert);
        EXPECT_EQ(r.code == 0, c.ok) << c.cert.toStdString() << " / " << c.ca.toStdString() << ": "
                                     << r.out.toStdString();
    }
    const Outcome srv = openssl({ "x509", "-in", pki.serverCertPem, "-noout", "-ext", "subjectAltName" });
    EXPECT_TRUE(srv.out.contains("IP Address:127.0.0.1")) << srv.out.toStdString();
    EXPECT_TRUE(srv.out.contains("DNS:localhost")) << srv.out.toStdString();

    const Outcome expired = openssl(
        { "pkcs12", "-in", pki.expiredPfx, "-passin", "pass:" + pki.storePassword, "-nokeys", "-clcerts" });
    ASSERT_EQ(expired.code, 0) << expired.out.toStdString();
    QFile tmp(pki.dir + "/expired-check.pem");
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
    tmp.write(expired.out.toUtf8());
    tmp.close();
    EXPECT_NE(openssl({ "x509", "-in", tmp.fileName(), "-noout", "-checkend", "0" }).code, 0);
    EXPECT_TRUE(
        openssl({ "x509", "-in", tmp.fileName(), "-noout", "-serial" }).out.contains(pki.expiredSerialHex));
}

TEST(TestPki, PfxFilesOpenWithTheirPasswordOnly)
{
    const TestPki &pki = TestPki::shared();
    const QString pass = "pass:" + pki.storePassword;
    EXPECT_EQ(openssl({ "pkcs12", "-in", pki.storePfx, "-passin", pass, "-noout" }).code, 0);
    EXPECT_NE(openssl({ "pkcs12", "-in", pki.storePfx, "-passin", "pass:errada", "-noout" }).code, 0);
    // The legacy file must really need the legacy provider, as a Windows export does.
    EXPECT_NE(openssl({ "pkcs12", "-in", pki.storePfxLegacy, "-passin", pass, "-noout" }).code, 0);
    EXPECT_EQ(openssl({ "pkcs12", "-legacy", "-in", pki.storePfxLegacy, "-passin", pass, "-noout" }).code, 0);
}
