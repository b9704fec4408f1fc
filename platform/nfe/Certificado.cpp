/*
 * Reads a PKCS#12 file with OpenSSL into a private key, its certificate and the issuers'
 * certificates, and gives them back as readable details, DER, PEM or a new PKCS#12 file.
 * fromPkcs12 turns the outcome of tryPkcs12 into a certificate or an exception. Shared pointers
 * with OpenSSL's own free functions hold the objects, and the output methods copy OpenSSL's
 * buffers into Qt types before freeing them. Without a loaded certificate these methods return
 * empty results.
 */
#include "platform/nfe/Certificado.h"

#include <mutex>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/nfe/NFeException.h"
#include "platform/rtl/Strings.h"

namespace nfe {

void carregarProvedoresOpenSsl()
{
    // OpenSSL 3 keeps old ciphers found in many PKCS#12 files, such as 40-bit RC2, in the legacy
    // provider. The flag makes later calls, also from other threads, do nothing.
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading "legacy" alone would hide the default algorithms.
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
    });
}

namespace {

QDateTime fromAsn1(const ASN1_TIME *t)
{
    struct tm tm
    {
    };
    // ASN1_TIME_to_tm takes a null time to mean the present moment, so null is caught first and
    // gives an invalid date instead.
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    // struct tm counts years from 1900 and months from 0: 126 and 11 stand for December 2026.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
        QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

QString nameText(X509_NAME *name)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // With ASN1_STRFLGS_ESC_MSB cleared, accented letters stay UTF-8 for fromUtf8 below instead of
    // turning into escapes such as \C3\A3.
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    const QString result = QString::fromUtf8(data, int(len));
    BIO_free(bio);
    return result;
}

QString commonName(X509 *cert)
{
    X509_NAME *name = X509_get_subject_name(cert);
    const int idx = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (idx < 0)
        return {};
    ASN1_STRING *data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, idx));
    unsigned char *utf8 = nullptr;
    const int len = ASN1_STRING_to_UTF8(&utf8, data);
    if (len < 0)
        return {};
    const QString result = QString::fromUtf8(reinterpret_cast<char *>(utf8), len);
    OPENSSL_free(utf8);
    return result;
}

// The file's other certificates from the store certificate's issuer up, then
// any that are not on that path, so that a server reads them in the usual order.
std::vector<std::shared_ptr<X509>> emOrdem(X509 *cert, STACK_OF(X509) * chain)
{
    std::vector<X509 *> resto;
    // sk_X509_num gives -1 for a null chain, so a file without other certificates yields an empty
    // list.
    for (int i = 0; i < sk_X509_num(chain); ++i)
        resto.push_back(sk_X509_value(chain, i));
    sk_X509_free(chain); // the certificates now belong to `resto`
    std::vector<std::shared_ptr<X509>> ordem;
    X509 *atual = cert;
    // Each pass looks for the issuer of atual and moves it to ordem. If the file holds a root and
    // an intermediate, the first pass takes the intermediate and the second the root, which issued
    // itself and so stops the search. Each hit leaves resto, so the loop ends.
    for (bool achou = true; achou && !resto.empty();) {
        achou = false;
        for (auto it = resto.begin(); it != resto.end(); ++it) {
            if (X509_check_issued(*it, atual) != X509_V_OK)
                continue;
            atual = *it;
            ordem.emplace_back(*it, X509_free);
            resto.erase(it);
            achou = X509_check_issued(atual, atual) != X509_V_OK; // a root ends the path
            break;
        }
    }
    for (X509 *c : resto)
        ordem.emplace_back(c, X509_free);
    return ordem;
}

QByteArray derDe(X509 *cert)
{
    unsigned char *buf = nullptr;
    const int len = i2d_X509(cert, &buf);
    if (len <= 0)
        return {};
    QByteArray result(reinterpret_cast<char *>(buf), len);
    OPENSSL_free(buf);
    return result;
}

QString digitsOnly(const QString &s)
{
    QString d;
    for (QChar c : s)
        if (rtl::isAsciiDigit(c))
            d += c;
    return d;
}

// ICP-Brasil puts the company's CNPJ in the SAN as otherName 2.16.76.1.3.3.
QString cnpjFromSan(X509 *cert)
{
    auto *names
        = static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    if (!names)
        return {};
    QString result;
    ASN1_OBJECT *oid = OBJ_txt2obj("2.16.76.1.3.3", 1);
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && result.isEmpty(); ++i) {
        GENERAL_NAME *gn = sk_GENERAL_NAME_value(names, i);
        if (gn->type != GEN_OTHERNAME || OBJ_cmp(gn->d.otherName->type_id, oid) != 0)
            continue;
        ASN1_TYPE *value = gn->d.otherName->value;
        if (!value)
            continue;
        // Issuers disagree on the string type (OCTET STRING, PrintableString, UTF8String).
        if (value->type == V_ASN1_OCTET_STRING || value->type == V_ASN1_PRINTABLESTRING
            || value->type == V_ASN1_UTF8STRING || value->type == V_ASN1_IA5STRING) {
            const ASN1_STRING *s = value->value.asn1_string;
            result = digitsOnly(QString::fromLatin1(
                reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s)));
        }
    }
    ASN1_OBJECT_free(oid);
    GENERAL_NAMES_free(names);
    // A CNPJ has 14 digits; any other length counts as none, which lets info try the common name.
    return result.size() == 14 ? result : QString();
}

QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(len));
}

} // namespace

QString normalizarNumeroSerie(const QString &serial)
{
    QString s;
    for (QChar c : serial)
        if (c.isLetterOrNumber())
            s += c.toUpper();
    // Leading zeros go, so that "00:1a:2b" and "1A2B" compare equal; the last character stays, and
    // "00" gives "0".
    while (s.size() > 1 && s.startsWith(u'0'))
        s.remove(0, 1);
    return s;
}

// Tells an unreadable file from a wrong password: d2i_PKCS12 needs no password, so its failure
// means Invalido, while a failed PKCS12_parse counts as SenhaIncorreta. The object in out is
// changed only on success.
Certificado::Leitura Certificado::tryPkcs12(
    const QByteArray &data, const QByteArray &password, Certificado &out)
{
    carregarProvedoresOpenSsl();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(data.constData());
    PKCS12 *p12 = d2i_PKCS12(nullptr, &p, long(data.size()));
    if (!p12) {
        ERR_clear_error();
        return Leitura::Invalido;
    }
    EVP_PKEY *key = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *chain = nullptr;
    const int ok = PKCS12_parse(p12, password.constData(), &key, &cert, &chain);
    PKCS12_free(p12);
    // Empties the thread's OpenSSL error queue, where leftovers could be taken for the failure of
    // a later call.
    ERR_clear_error();
    // Parsing can succeed on a file that lacks a key or a certificate. What did come out is freed
    // here, as no shared pointer owns it yet.
    if (ok != 1 || !key || !cert) {
        EVP_PKEY_free(key);
        X509_free(cert);
        sk_X509_pop_free(chain, X509_free);
        return ok != 1 ? Leitura::SenhaIncorreta : Leitura::Invalido;
    }
    out.m_key.reset(key, EVP_PKEY_free);
    out.m_cert.reset(cert, X509_free);
    out.m_cadeia = emOrdem(cert, chain);
    return Leitura::Ok;
}

Certificado Certificado::fromPkcs12(const QByteArray &data, const QByteArray &password)
{
    Certificado c;
    switch (tryPkcs12(data, password, c)) {
    case Leitura::Ok:
        return c;
    case Leitura::SenhaIncorreta:
        throw EACBrNFeException(QStringLiteral("Senha do Certificado Digital incorreta"));
    case Leitura::Invalido:
        break;
    }
    throw EACBrNFeException(QStringLiteral("Arquivo do Certificado Digital inválido (PKCS#12 esperado)"));
}

CertificadoInfo Certificado::info() const
{
    CertificadoInfo i;
    if (!m_cert)
        return i;
    X509 *cert = m_cert.get();
    BIGNUM *bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
    if (bn) {
        char *hex = BN_bn2hex(bn);
        i.numeroSerie = normalizarNumeroSerie(QString::fromLatin1(hex));
        OPENSSL_free(hex);
        BN_free(bn);
    }
    i.validoDe = fromAsn1(X509_get0_notBefore(cert));
    i.validade = fromAsn1(X509_get0_notAfter(cert));
    i.subject = nameText(X509_get_subject_name(cert));
    i.emissor = nameText(X509_get_issuer_name(cert));
    // Company certificates write the common name as name, colon, CNPJ: "EMPRESA
    // LTDA:12345678000195" gives razaoSocial "EMPRESA LTDA" and, when the SAN has no CNPJ, cnpj
    // "12345678000195". The last colon counts, and a tail of another length, such as an 11-digit
    // CPF, leaves cnpj empty.
    const QString cn = commonName(cert);
    const qsizetype colon = cn.lastIndexOf(u':');
    i.razaoSocial = colon >= 0 ? cn.left(colon).trimmed() : cn.trimmed();
    i.cnpj = cnpjFromSan(cert);
    if (i.cnpj.isEmpty() && colon >= 0) {
        const QString tail = digitsOnly(cn.mid(colon + 1));
        if (tail.size() == 14)
            i.cnpj = tail;
    }
    return i;
}

// False without a certificate; the final instant itself still counts as valid.
bool Certificado::expirado(const QDateTime &nowUtc) const
{
    return m_cert && info().validade < nowUtc;
}

QByteArray Certificado::der() const
{
    return m_cert ? derDe(m_cert.get()) : QByteArray();
}

QList<QByteArray> Certificado::cadeiaDer() const
{
    QList<QByteArray> out;
    for (const auto &c : m_cadeia)
        out << derDe(c.get());
    return out;
}

QByteArray Certificado::pem() const
{
    if (!m_cert)
        return {};
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, m_cert.get());
    const QByteArray result = bioBytes(bio);
    BIO_free(bio);
    return result;
}

QByteArray Certificado::chavePem() const
{
    if (!m_key)
        return {};
    BIO *bio = BIO_new(BIO_s_mem());
    // The null arguments mean no cipher and no passphrase: the key comes out as PEM that loads
    // without a password.
    PEM_write_bio_PrivateKey(bio, m_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    const QByteArray result = bioBytes(bio);
    BIO_free(bio);
    return result;
}

QByteArray Certificado::toPkcs12(const QByteArray &password) const
{
    if (!m_cert || !m_key)
        return {};
    STACK_OF(X509) *cadeia = sk_X509_new_null();
    // The stack borrows these pointers without taking a reference, so sk_X509_pop_free in place of
    // sk_X509_free would destroy certificates that m_cadeia still owns.
    for (const auto &c : m_cadeia)
        sk_X509_push(cadeia, c.get());
    // AES-256 for both key and certificates comes from the default provider, so the new file needs
    // no legacy cipher, whatever the one read used.
    PKCS12 *p12 = PKCS12_create(password.constData(), "certificado", m_key.get(), m_cert.get(), cadeia,
        NID_aes_256_cbc, NID_aes_256_cbc, PKCS12_DEFAULT_ITER, PKCS12_DEFAULT_ITER, 0);
    sk_X509_free(cadeia); // the certificates stay ours
    if (!p12) {
        ERR_clear_error();
        throw EACBrNFeException(QStringLiteral("Falha ao gravar o Certificado Digital"));
    }
    unsigned char *buf = nullptr;
    const int len = i2d_PKCS12(p12, &buf);
    PKCS12_free(p12);
    QByteArray result(reinterpret_cast<char *>(buf), len > 0 ? len : 0);
    OPENSSL_free(buf);
    return result;
}

} // namespace nfe
