#pragma once

#include <QString>

// Test certificates made at test time with the openssl command: a test root CA,
// an intermediate CA under it, the store's certificate issued by the
// intermediate (an ICP-Brasil-like e-CNPJ with the company name and CNPJ, whose
// PKCS#12 files carry the intermediate and the root), a server certificate for
// 127.0.0.1/localhost issued by the root, and a second CA that trusts nothing of
// ours. No key is ever committed.
struct TestPki
{
    QString dir; // folder holding every file below

    QString caCertPem; // the test root CA's certificate (PEM)
    QString caKeyPem;
    QString intermediateCaCertPem; // the CA between the root and the store's certificate

    QString companyName; // "LOJA TESTE COMERCIO LTDA"
    QString cnpj; // "11222333000181"
    QString storeCertPem; // the store's certificate and key (PEM)
    QString storeKeyPem;
    QString storePfx; // PKCS#12 (AES, modern) with storePassword
    QString storePfxLegacy; // the same as a legacy RC2-40/3DES PKCS#12, as Windows exports
    QString storePassword; // "senha123"
    QString storeSerialHex; // the certificate's serial number in upper-case hex, no separators
    QString storeNotAfter; // expiry as "yyyy-MM-dd"

    QString expiredPfx; // a store certificate that expired yesterday, same password
    QString expiredSerialHex;

    QString serverCertPem; // for 127.0.0.1 and localhost, signed by the test CA
    QString serverKeyPem;

    QString otherCaCertPem; // a CA that signed none of the above
    QString otherServerCertPem; // 127.0.0.1 certificate signed by the other CA
    QString otherServerKeyPem;

    // Makes everything in `dir` (created when missing). Throws std::runtime_error
    // with openssl's output when a step fails.
    static TestPki create(const QString &dir);

    // One set per test run: made once in a temporary folder on first use and kept
    // until the process ends.
    static const TestPki &shared();
};
