// The certificate store that stands in for the Windows one, and how the
// component picks its certificate from the settings.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSslCertificate>
#include <QTemporaryDir>

#include "platform/nfe/CertificateStore.h"
#include "platform/rtl/FileNames.h"
#include "platform/nfe/tests/NfeTestSupport.h"

using namespace nfetest;

TEST(CertificateStore, ImportsModernAndLegacyFilesAskingThePasswordOnce)
{
    const TestPki &pki = TestPki::shared();
    for (const QString &pfx : { pki.storePfx, pki.storePfxLegacy }) {
        QTemporaryDir dir;
        nfe::CertificateStore store(dir.path() + "/Certificados");
        int asked = 0;
        const nfe::CertificadoInfo info = store.importPkcs12(pfx, [&]() -> std::optional<QByteArray> {
            ++asked;
            return pki.storePassword.toUtf8();
        });
        EXPECT_EQ(asked, 1) << pfx.toStdString();
        EXPECT_EQ(info.numeroSerie, pki.storeSerialHex);
        EXPECT_EQ(info.cnpj, pki.cnpj);
        EXPECT_EQ(info.razaoSocial, pki.companyName);
        EXPECT_EQ(info.validade.date().toString("yyyy-MM-dd"), pki.storeNotAfter);

        // Owner-only folder and file, found again without a password, by a serial
        // written in any case and with separators.
        EXPECT_EQ(QFileInfo(store.folder()).permissions() & 0x077, 0) << "folder open to others";
        const QString stored = store.folder() + "/" + pki.storeSerialHex + ".pfx";
        EXPECT_EQ(QFileInfo(stored).permissions() & 0x077, 0) << "file open to others";
        // The key is stored encrypted under the store's passphrase, itself owner-only.
        EXPECT_EQ(QFileInfo(store.folder() + "/.armazem").permissions() & 0x077, 0) << "passphrase open";
        nfe::Certificado bare;
        EXPECT_NE(
            nfe::Certificado::tryPkcs12(readFile(stored), QByteArray(), bare), nfe::Certificado::Leitura::Ok);
        QString spaced = pki.storeSerialHex.toLower();
        spaced.insert(2, ':');
        const nfe::Certificado c = store.find(spaced);
        EXPECT_EQ(c.info().numeroSerie, pki.storeSerialHex);
        EXPECT_FALSE(c.chavePrivada() == nullptr);
        // The stored copy still carries the CAs above the certificate, issuer
        // first, for a server that does not hold them.
        const QList<QByteArray> cadeia = c.cadeiaDer();
        ASSERT_EQ(cadeia.size(), 2) << pfx.toStdString();
        EXPECT_EQ(
            QSslCertificate(cadeia[0], QSsl::Der), QSslCertificate(readFile(pki.intermediateCaCertPem)));
        EXPECT_EQ(QSslCertificate(cadeia[1], QSsl::Der), QSslCertificate(readFile(pki.caCertPem)));
        ASSERT_EQ(store.list().size(), 1);
    }
}

TEST(CertificateStore, RefusesAWrongPasswordAndACancel)
{
    const TestPki &pki = TestPki::shared();
    QTemporaryDir dir;
    nfe::CertificateStore store(dir.path());
    int asked = 0;
    const QString wrong = errorOf([&] {
        store.importPkcs12(pki.storePfxLegacy, [&]() -> std::optional<QByteArray> {
            ++asked;
            return QByteArray("errada");
        });
    });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(wrong.contains("Senha")) << wrong.toStdString();
    EXPECT_TRUE(errorOf([&] {
        store.importPkcs12(pki.storePfx, [] { return std::optional<QByteArray>(); });
    }).contains("cancelada"));
    EXPECT_TRUE(store.list().isEmpty());
    EXPECT_TRUE(errorOf([&] { store.importPkcs12(pki.caCertPem, {}); }).contains("inválido"));
}

TEST(CertificateStore, ComponentReportsTheChosenCertificateAndItsFailures)
{
    const TestPki &pki = TestPki::shared();
    QTemporaryDir dir;
    const QString folder = dir.path() + "/Certificados";
    nfe::CertificateStore store(folder);
    auto password = [&]() -> std::optional<QByteArray> { return pki.storePassword.toUtf8(); };
    store.importPkcs12(pki.storePfxLegacy, password);
    store.importPkcs12(pki.expiredPfx, password);

    TACBrNFe nfe;
    nfe.Configuracoes.Certificados.ArquivoPFX = folder; // the store, as the invalidation program gives it
    nfe.Configuracoes.Certificados.Senha.clear();
    nfe.Configuracoes.Certificados.NumeroSerie = pki.storeSerialHex;
    EXPECT_EQ(nfe.SSL.CertCNPJ(), pki.cnpj);
    EXPECT_EQ(nfe.SSL.CertRazaoSocial(), pki.companyName);
    EXPECT_EQ(nfe.SSL.CertDataVenc().toUTC().date().toString("yyyy-MM-dd"), pki.storeNotAfter);
    EXPECT_NO_THROW(nfe.SSL.certificadoValido());

    // The expired one is still described (the parameters form shows it) but
    // cannot be used.
    nfe.Configuracoes.Certificados.NumeroSerie = pki.expiredSerialHex;
    nfe.SSL.DescarregarCertificado();
    EXPECT_LT(nfe.SSL.CertDataVenc(), QDateTime::currentDateTime());
    EXPECT_TRUE(errorOf([&] { nfe.SSL.certificadoValido(); }).contains("Data de Validade do Certificado"));

    nfe.Configuracoes.Certificados.NumeroSerie = "0123456789ABCDEF";
    nfe.SSL.DescarregarCertificado();
    EXPECT_TRUE(errorOf([&] { nfe.SSL.CertCNPJ(); }).contains("não encontrado"));
    nfe.Configuracoes.Certificados.NumeroSerie.clear();
    EXPECT_TRUE(errorOf([&] { nfe.SSL.certificadoValido(); }).contains("não encontrado"));

    // The certificate list goes through the seam the forms supply.
    nfe.SSL.Seletor = [&](const QList<nfe::CertificadoInfo> &list) {
        EXPECT_EQ(list.size(), 2);
        return pki.storeSerialHex;
    };
    EXPECT_EQ(nfe.SSL.SelecionarCertificado(), pki.storeSerialHex);
    EXPECT_EQ(nfe.Configuracoes.Certificados.NumeroSerie, pki.storeSerialHex);
    EXPECT_EQ(nfe.SSL.CertCNPJ(), pki.cnpj);
}

// Without a file or folder in the settings the certificate is looked up in the
// program folder's "Certificados", where the programs import it.
TEST(CertificateStore, DefaultStoreIsTheProgramFoldersCertificados)
{
    const TestPki &pki = TestPki::shared();
    QTemporaryDir dir;
    rtl::setProgramFolder(dir.path());
    nfe::CertificateStore(dir.path() + "/Certificados").importPkcs12(pki.storePfx, [&] {
        return std::optional<QByteArray>(pki.storePassword.toUtf8());
    });
    TACBrNFe nfe;
    nfe.Configuracoes.Certificados.NumeroSerie = pki.storeSerialHex;
    const QString folder = nfe.SSL.repositorio().folder();
    const QString cnpj = errorOf([&] { EXPECT_EQ(nfe.SSL.CertCNPJ(), pki.cnpj); });
    rtl::setProgramFolder({});
    EXPECT_EQ(folder, dir.path() + "/Certificados");
    EXPECT_EQ(cnpj, "<no error>");
}

TEST(CertificateStore, PkcsFileNamedInTheSettingsNeedsItsPassword)
{
    const TestPki &pki = TestPki::shared();
    TACBrNFe nfe;
    nfe.Configuracoes.Certificados.ArquivoPFX = pki.storePfxLegacy;
    nfe.Configuracoes.Certificados.Senha = "errada";
    EXPECT_TRUE(errorOf([&] { nfe.SSL.CertCNPJ(); }).contains("Senha"));
    nfe.Configuracoes.Certificados.Senha = pki.storePassword;
    nfe.SSL.DescarregarCertificado();
    EXPECT_EQ(nfe.SSL.CertNumeroSerie(), pki.storeSerialHex);
    // The TLS client certificate for the services: a PKCS#12 that opens again.
    const QByteArray p12 = nfe.SSL.certificadoValido().toPkcs12("outra");
    nfe::Certificado again;
    EXPECT_EQ(nfe::Certificado::tryPkcs12(p12, "outra", again), nfe::Certificado::Leitura::Ok);
    EXPECT_EQ(again.info().numeroSerie, pki.storeSerialHex);
}
