// Signature verification against forged signatures: what it refuses, and that
// it reads, fetches and waits for nothing outside the document while refusing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmltree.h>

#include "platform/nfe/Certificado.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/nfe/tests/NfeTestSupport.h"
#include "testing/nfce/NfceBuilder.h"

using namespace nfetest;
using Verification = nfe::XmlSigner::Verification;

namespace {

// Expected wherever the reference names something other than infNFe, be it the whole document, a
// file or an address.
const QString kNotTheSignedElement
    = QStringLiteral("Assinatura em NFe recusada: a referência não é o Id de infNFe");

// How a forger signs infNFe: with the store's own certificate (which chains to
// the trusted CA) in every form but the first, outside the layouts' form.
enum class Forgery {
    BareKey, // a fresh key of his that no CA certified, in KeyValue
    WholeDocument, // URI="" instead of infNFe's Id
    XPath, // an XPath filter among the transforms
    ExclusiveC14n, // exclusive canonicalisation of SignedInfo
    // The proper reference to infNFe stays first; one with an empty URI follows it.
    SecondReference,
    File, // the file named by `uri`, without transforms
};

// Loading the PKCS#12 file brings the certificates along with the private key, which lets the
// signing fill in X509Data. The caller owns the key; null means it could not be loaded, and forge
// then returns an empty text.
xmlSecKeyPtr storeKey()
{
    const TestPki &pki = TestPki::shared();
    return xmlSecCryptoAppKeyLoad(QFile::encodeName(pki.storePfx).constData(), xmlSecKeyDataFormatPkcs12,
        pki.storePassword.toUtf8().constData(), nullptr, nullptr);
}

xmlSecKeyPtr freshKey()
{
    EVP_PKEY *pkey = EVP_RSA_gen(2048);
    // Ownership moves along the chain: the key data adopts the EVP_PKEY, and the xmlsec key then
    // takes the data. Each step runs only if the one before succeeded, so a failure comes out as
    // null.
    xmlSecKeyDataPtr data = pkey ? xmlSecOpenSSLEvpKeyAdopt(pkey) : nullptr;
    xmlSecKeyPtr key = data ? xmlSecKeyCreate() : nullptr;
    if (key)
        xmlSecKeySetValue(key, data);
    return key;
}

// The unsigned document, signed as `f` says; empty when xmlsec refuses to sign.
QByteArray forge(const QByteArray &unsignedXml, Forgery f, const QByteArray &fileUri = {})
{
    nfe::XmlDocument doc = nfe::XmlDocument::parse(unsignedXml);
    xmlNodePtr infNFe = nfe::findDescendant(doc.root(), "infNFe");
    // Only this value decides what gets digested: "" is the whole document, "#" with the Id is
    // infNFe, and a file URI leads outside the document.
    const QByteArray uri = f == Forgery::WholeDocument ? QByteArray("")
        : f == Forgery::File                           ? fileUri
                             : QByteArray("#" + nfe::attribute(infNFe, "Id").toUtf8());
    // This builds only a template: digest, signature value and key information stay empty until
    // xmlSecDSigCtxSign fills them in.
    xmlNodePtr sig = xmlSecTmplSignatureCreate(doc.doc(),
        f == Forgery::ExclusiveC14n ? xmlSecTransformExclC14NId : xmlSecTransformInclC14NId,
        xmlSecTransformRsaSha1Id, nullptr);
    // The signature has to be in the tree before signing, because the reference is resolved in
    // this document and the enveloped transform looks for the Signature around it.
    xmlAddChild(doc.root(), sig);
    xmlNodePtr ref = xmlSecTmplSignatureAddReference(
        sig, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.constData(), nullptr);
    // Canonicalisation is added last, after the filters, because it turns the selected nodes into
    // the bytes that the digest reads.
    if (f != Forgery::File) {
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
        if (f == Forgery::XPath) {
            // Pairs of prefix and namespace, closed by a null, so that "ds" can be resolved inside
            // the expression.
            const xmlChar *ns[] = { BAD_CAST "ds", xmlSecDSigNs, nullptr };
            xmlSecTmplTransformAddXPath(xmlSecTmplReferenceAddTransform(ref, xmlSecTransformXPathId),
                BAD_CAST "not(ancestor-or-self::ds:Signature)", ns);
        }
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
    }
    // The enveloped transform is needed here too: the empty URI takes in the Signature itself, and
    // its digest would otherwise cover the very value being written.
    if (f == Forgery::SecondReference)
        xmlSecTmplReferenceAddTransform(
            xmlSecTmplSignatureAddReference(sig, xmlSecTransformSha1Id, nullptr, BAD_CAST "", nullptr),
            xmlSecTransformEnvelopedId);
    // Again empty elements that signing fills in: the public key itself for BareKey, the signer's
    // certificate for the others.
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(sig, nullptr);
    if (f == Forgery::BareKey)
        xmlSecTmplKeyInfoAddKeyValue(keyInfo);
    else
        xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(keyInfo));
    // Without a DTD libxml2 does not know that Id is an identifier, and "#..." would find nothing.
    // The attribute must therefore be registered before the signing call.
    static const xmlChar *ids[] = { BAD_CAST "Id", nullptr };
    xmlSecAddIDs(doc.doc(), doc.root(), ids);
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    // The context takes the key over and frees it when destroyed. A null key skips the signing and
    // counts as a failure.
    ctx->signKey = f == Forgery::BareKey ? freshKey() : storeKey();
    const int rc = ctx->signKey ? xmlSecDSigCtxSign(ctx, sig) : -1;
    xmlSecDSigCtxDestroy(ctx);
    // The result is written from the tree, which signing has filled in, so the context may already
    // be gone. The tests check for the empty result, so a forgery that failed to form cannot pass
    // for one that was refused.
    return rc < 0 ? QByteArray() : QByteArray(nfe::kXmlDeclaration) + nfe::serialize(doc.doc(), doc.root());
}

// Runs verify (trusting the test root and its intermediate CA) on a thread of
// its own while this thread's Qt events go on (a listener here must be able to
// see a connection), until it returns or the deadline passes; false then, and
// the thread is left to the process.
bool verifyWithin(const QByteArray &xml, int seconds, Verification &out)
{
    struct State
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        Verification v;
    };
    // Shared ownership, because after a timeout the detached thread still writes its result here
    // when this function has already returned. The lambda copies `state` and `xml` for the same
    // reason.
    auto state = std::make_shared<State>();
    std::thread([state, xml] {
        const TestPki &pki = TestPki::shared();
        // The verification runs before the lock is taken; holding it meanwhile would block the
        // waiting thread and stop its events.
        Verification v = nfe::XmlSigner::verify(xml, { pki.caCertPem, pki.intermediateCaCertPem });
        std::lock_guard lock(state->m);
        state->v = v;
        state->done = true;
        state->cv.notify_all();
    }).detach();
    const QDeadlineTimer deadline(seconds * 1000);
    while (!deadline.hasExpired()) {
        // Events are handled without the lock, then the wait lasts at most 20 ms, so a connection
        // to a listener on this thread is noticed while the verification is still running.
        QCoreApplication::processEvents();
        std::unique_lock lock(state->m);
        // The predicate is tested before waiting as well, so a result that arrived while events
        // were being handled is not missed.
        if (state->cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return state->done; })) {
            out = state->v;
            return true;
        }
    }
    return false;
}

class XmlSignerForgery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto component = nfetest::component();
        // Both texts come from the same builder, so the forgeries start from the same note as the
        // genuine signature, and ownUri can name it by the builder's chave.
        signedXml = builder.build(*component);
        ASSERT_FALSE(signedXml.isEmpty());
        unsignedXml = builder.xmlSemAssinatura();
        ASSERT_TRUE(dir.isValid());
    }

    // `xml` with the URI of its Reference changed from `from` to `to`.
    static QByteArray repointed(QByteArray xml, const QByteArray &from, const QByteArray &to)
    {
        // Digest and signature value stay as they were; only the address changes. If `from` is not
        // written exactly as in the document, the text comes back unchanged, and a case would then
        // test something other than its name says.
        return xml.replace(QByteArray("URI=\"" + from + "\""), QByteArray("URI=\"" + to + "\""));
    }

    QByteArray ownUri() const { return "#NFe" + builder.chave().toLatin1(); }

    NfceBuilder builder;
    QByteArray signedXml;
    QByteArray unsignedXml;
    QTemporaryDir dir;
};

} // namespace

TEST_F(XmlSignerForgery, TheStoresSignatureVerifiesWithItsCertificate)
{
    // The counterpart of the refusals below: it shows that the same builder, certificates and
    // trusted roots give a valid result when nothing is forged.
    Verification v;
    ASSERT_TRUE(verifyWithin(signedXml, 120, v));
    EXPECT_TRUE(v.ok) << v.error.toStdString();
    EXPECT_EQ(v.signatures, 1);
    const nfe::Certificado cert = nfe::Certificado::fromPkcs12(
        readFile(TestPki::shared().storePfx), TestPki::shared().storePassword.toUtf8());
    // A null pointer makes i2d_X509 allocate the buffer, which must go back through OPENSSL_free.
    // The comparison copies the bytes before that.
    unsigned char *der = nullptr;
    const int len = i2d_X509(cert.x509(), &der);
    EXPECT_EQ(v.signerDer, QByteArray(reinterpret_cast<char *>(der), len));
    OPENSSL_free(der);
}

TEST_F(XmlSignerForgery, SignaturesOutsideTheLayoutsFormAreRefused)
{
    // A copy of the signed infNFe ahead of the real one, whose total is then
    // changed: with the Id twice, xmlsec checks the first.
    QByteArray wrapped = signedXml;
    {
        const qsizetype a = wrapped.indexOf("<infNFe ");
        // The 9 is the length of "</infNFe>", so the copy includes its closing tag.
        const qsizetype b = wrapped.indexOf("</infNFe>") + 9;
        // Taken before the total is changed, so the copy keeps the content that was signed.
        const QByteArray copy = wrapped.mid(a, b - a);
        const qsizetype vNF = wrapped.indexOf("<vNF>");
        // The range stops before "</vNF>", which stays in place. This must come before the copy is
        // inserted, or the search would find the copy's total first.
        wrapped.replace(vNF, wrapped.indexOf("</vNF>") - vNF, "<vNF>0.01");
        // The declaration has to remain the first thing in the document, so the wrapper and the
        // copy go right behind it.
        wrapped.replace(QByteArray(nfe::kXmlDeclaration),
            QByteArray(nfe::kXmlDeclaration
                + QByteArray("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><x>")
                + copy + "</x>"));
        wrapped += "</nfeProc>";
    }
    // Each text names the rule that was broken, so a row cannot pass by being refused for another
    // reason. The last two rows edit only text outside infNFe and SignedInfo: what was signed is
    // unchanged there, and the refusal can rest on the form alone.
    const struct
    {
        const char *name;
        QByteArray xml;
        QString expected;
    } cases[] = {
        { "a fresh key that no CA certified, in KeyValue", forge(unsignedXml, Forgery::BareKey),
            "Assinatura em NFe recusada: a chave deve vir só do certificado X509 do signatário" },
        { "the whole document instead of infNFe", forge(unsignedXml, Forgery::WholeDocument),
            kNotTheSignedElement },
        { "the Id twice", wrapped, "Assinatura em NFe recusada: o Id de infNFe se repete no documento" },
        { "an XPath filter among the transforms", forge(unsignedXml, Forgery::XPath),
            "Assinatura em NFe recusada: algoritmo ou transformação fora do leiaute (só C14N, "
            "enveloped-signature, RSA-SHA1 e SHA-1)" },
        { "exclusive canonicalisation", forge(unsignedXml, Forgery::ExclusiveC14n),
            "Assinatura em NFe recusada: algoritmo ou transformação fora do leiaute (só C14N, "
            "enveloped-signature, RSA-SHA1 e SHA-1)" },
        { "a second reference", forge(unsignedXml, Forgery::SecondReference),
            "Assinatura em NFe recusada: deve haver uma só referência, ao Id de infNFe" },
        { "an issuer's name and serial beside the certificate",
            QByteArray(signedXml).replace("<X509Certificate>",
                "<X509IssuerSerial><X509IssuerName>CN=Emissor Forjado</X509IssuerName>"
                "<X509SerialNumber>1</X509SerialNumber></X509IssuerSerial><X509Certificate>"),
            "Assinatura em NFe recusada: a chave deve vir só do certificado X509 do signatário" },
        { "a signature with nothing signed before it",
            QByteArray(signedXml).replace(
                "<infNFe ", "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/><infNFe "),
            "Assinatura em NFe recusada: não há elemento assinado com Id antes dela" },
    };
    for (const auto &c : cases) {
        ASSERT_FALSE(c.xml.isEmpty()) << c.name << ": the forgery could not be made";
        Verification v;
        // ASSERT_TRUE inside the lambda leaves just the lambda, so after a timeout the checks
        // below still run and fail under the same name.
        const QByteArray printed = stderrOf([&] { ASSERT_TRUE(verifyWithin(c.xml, 120, v)) << c.name; });
        EXPECT_FALSE(v.ok) << c.name;
        EXPECT_EQ(v.error.toStdString(), c.expected.toStdString()) << c.name;
        // A refused signature must not hand out a signer that a caller could take as verified.
        EXPECT_TRUE(v.signerDer.isEmpty()) << c.name;
        EXPECT_EQ(printed.toStdString(), "") << c.name;
    }
}

TEST_F(XmlSignerForgery, ReferencesOutsideTheDocumentReachNothing)
{
    // A file signed in place of infNFe: the store's key signed its bytes.
    const QString target = dir.filePath("conteudo.txt");
    ASSERT_TRUE(writeFile(target, "conteudo assinado no lugar da nota\n"));
    // Signing reads the file, so this must come before the inotify watch is set; otherwise the
    // forger's own reading would be counted.
    const QByteArray signedFile = forge(unsignedXml, Forgery::File, "file://" + QFile::encodeName(target));
    ASSERT_FALSE(signedFile.isEmpty());

    QTcpServer listener;
    // No port is given, so the system picks a free one and the address is built from it below.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    int connections = 0;
    // Runs only when this thread handles events, which verifyWithin does while it waits. Each
    // connection is counted and dropped at once, so a client would not hang waiting for an answer.
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = listener.nextPendingConnection()) {
            ++connections;
            s->abort();
            s->deleteLater();
        }
    });
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(listener.serverPort()) + "/x";

    // Non-blocking, so that the read at the end returns at once when nothing happened.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(target).constData(), IN_OPEN | IN_ACCESS), 0);

    // Without transforms the digest reads whatever the URI gives, to its end.
    const QByteArray fileUri = "file://" + QFile::encodeName(target);
    // The repointed rows keep a signature made for other content, yet they must fail with the text
    // about the reference: the URI is judged before anything is fetched. /dev/zero would keep a
    // digest reading until the deadline.
    const struct
    {
        const char *name;
        QByteArray xml;
    } cases[] = {
        { "a file signed as the content", signedFile },
        { "an address", repointed(signedFile, fileUri, address) },
        { "a device that never ends", repointed(signedFile, fileUri, "file:///dev/zero") },
        { "a system file, through the layouts' transforms",
            repointed(signedXml, ownUri(), "file:///etc/passwd") },
    };
    for (const auto &c : cases) {
        Verification v;
        // After a timeout `v` holds no result, so the failure is recorded and the next row is
        // tried.
        if (!verifyWithin(c.xml, 120, v)) {
            ADD_FAILURE() << c.name << ": verification did not return";
            continue;
        }
        EXPECT_FALSE(v.ok) << c.name;
        EXPECT_EQ(v.error.toStdString(), kNotTheSignedElement.toStdString()) << c.name;
    }
    // Anything queued on the listener is seen before counting.
    listener.waitForNewConnection(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(connections, 0);
    char events[4096];
    // With no event queued the read fails, so a negative result is the good one. The buffer must
    // hold at least one whole event, because a read into one too small fails as well and would
    // look the same.
    EXPECT_LT(read(watch, events, sizeof events), 0) << "the signed file was opened";
    close(watch);
}

TEST_F(XmlSignerForgery, XmlsecsReasonIsInTheTextNotOnStandardError)
{
    const QByteArray otherCa = readFile(TestPki::shared().otherCaCertPem);
    // An unreadable CA file could also make the verification fail, so its content is checked
    // first.
    ASSERT_FALSE(otherCa.isEmpty());
    Verification v;
    // Called directly, without a deadline: the reference is the note's own and leads nowhere
    // outside.
    const QByteArray printed
        = stderrOf([&] { v = nfe::XmlSigner::verify(signedXml, { TestPki::shared().otherCaCertPem }); });
    EXPECT_FALSE(v.ok);
    // "não verificada" instead of "recusada": the signature's form was accepted, and it was the
    // certificate chain that failed.
    EXPECT_TRUE(v.error.startsWith("Assinatura em NFe não verificada: certificado não confiável"))
        << v.error.toStdString();
    EXPECT_TRUE(v.error.contains("unable to get local issuer certificate")) << v.error.toStdString();
    // The certificate's names are the document's words, kept out of the text.
    EXPECT_FALSE(v.error.contains("LOJA TESTE")) << v.error.toStdString();
    EXPECT_EQ(printed.toStdString(), "");
}
