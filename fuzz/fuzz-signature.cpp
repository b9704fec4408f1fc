// Signature verification of outside documents. An input that begins with "<"
// is the whole document; any other is a splice into an NFC-e signed at start
// with the test store's certificate (its root and intermediate CA trusted):
// two bytes of offset, two of length, and the bytes that replace that span.
// Most inputs are then near-valid signatures, which is where a forgery hides.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QFile>

#include <sanitizer/lsan_interface.h>

#include "platform/nfe/Certificado.h"
#include "platform/nfe/XmlSigner.h"
#include "testing/nfce/NfceBuilder.h"
#include "testing/pki/TestPki.h"

namespace {

QByteArray g_signed;

QByteArray splice(const uint8_t *data, size_t size)
{
    if (size < 4)
        return g_signed;
    const qsizetype at = qsizetype((data[0] << 8 | data[1]) % (g_signed.size() + 1));
    const qsizetype length = qsizetype(data[2] << 8 | data[3]) % 64;
    QByteArray doc = g_signed;
    doc.replace(at, std::min(length, doc.size() - at),
        QByteArray(reinterpret_cast<const char *>(data + 4), qsizetype(size - 4)));
    return doc;
}

} // namespace

// What is made here (the libraries' set-up, the test certificates) lives to
// the end: not a leak of any input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    __lsan_disable();
    const TestPki &pki = TestPki::shared();
    QFile pfx(pki.storePfx);
    if (!pfx.open(QIODevice::ReadOnly))
        std::abort();
    const nfe::Certificado cert = nfe::Certificado::fromPkcs12(pfx.readAll(), pki.storePassword.toUtf8());
    g_signed = nfe::XmlSigner::signDocument(NfceBuilder().xmlSemAssinatura(), "infNFe", cert);
    // The document as signed must verify, or every finding below means nothing.
    if (!nfe::XmlSigner::verify(g_signed, { pki.caCertPem, pki.intermediateCaCertPem }).ok)
        std::abort();
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml = size > 0 && data[0] == '<'
        ? QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))
        : splice(data, size);
    const TestPki &pki = TestPki::shared();
    const nfe::XmlSigner::Verification v
        = nfe::XmlSigner::verify(xml, { pki.caCertPem, pki.intermediateCaCertPem });
    // A verified document names its signer; a refused one never does.
    if (v.ok == v.signerDer.isEmpty())
        std::abort();
    return 0;
}
