#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <openssl/types.h>

namespace nfe {

// OpenSSL's legacy provider (RC2-40 and 3DES PKCS#12 as Windows exports them)
// beside the default one; loaded once, before anything reads a PKCS#12.
void carregarProvedoresOpenSsl();

// What the programs show of a certificate.
struct CertificadoInfo
{
    QString numeroSerie; // upper-case hex, no separators
    QDateTime validoDe; // UTC
    QDateTime validade; // notAfter, UTC
    QString razaoSocial; // company name (the ICP-Brasil CN before ":")
    QString cnpj; // 14 digits, from the otherName 2.16.76.1.3.3 or the CN
    QString subject;
    QString emissor;
};

// A certificate with its private key, as read from a PKCS#12 file.
class Certificado final
{
public:
    Certificado() = default;

    // Throws EACBrNFeException when the data is not a PKCS#12 or the password is
    // wrong (the text says which). The other certificates the file carries (the
    // CAs above the store's) are kept as its chain.
    static Certificado fromPkcs12(const QByteArray &pkcs12, const QByteArray &password);
    // The same, telling the two failures apart without an exception.
    enum class Leitura { Ok, SenhaIncorreta, Invalido };
    static Leitura tryPkcs12(const QByteArray &pkcs12, const QByteArray &password, Certificado &out);

    bool isNull() const { return !m_cert; }
    CertificadoInfo info() const;
    bool expirado(const QDateTime &nowUtc) const;

    EVP_PKEY *chavePrivada() const { return m_key.get(); }
    X509 *x509() const { return m_cert.get(); }
    QByteArray der() const;
    QByteArray pem() const;
    QByteArray chavePem() const; // unencrypted PKCS#8 PEM, for callers that need a file (tests)

    // The chain the file carried, DER, from the store certificate's issuer up:
    // a server that does not hold the intermediate CAs needs them to trust it.
    QList<QByteArray> cadeiaDer() const;

    // A modern PKCS#12 (AES-256, PBKDF2) holding this certificate, its key and its chain.
    QByteArray toPkcs12(const QByteArray &password) const;

private:
    std::shared_ptr<EVP_PKEY> m_key;
    std::shared_ptr<X509> m_cert;
    std::vector<std::shared_ptr<X509>> m_cadeia;
};

// Serial numbers compare without case, separators or leading zeros.
QString normalizarNumeroSerie(const QString &serial);

} // namespace nfe
