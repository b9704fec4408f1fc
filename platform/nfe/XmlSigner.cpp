#include "platform/nfe/XmlSigner.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include "platform/nfe/NFeException.h"
#include "platform/nfe/XmlDocument.h"

namespace nfe {

namespace {

const xmlChar *kIdAttrs[] = { BAD_CAST "Id", nullptr };

xmlSecKeyPtr makeKey(const Certificado &cert)
{
    EVP_PKEY *pkey = cert.chavePrivada();
    if (!pkey || !cert.x509())
        throw EACBrNFeException(QStringLiteral("Certificado Digital sem chave privada"));
    EVP_PKEY_up_ref(pkey);
    xmlSecKeyDataPtr data = xmlSecOpenSSLEvpKeyAdopt(pkey);
    if (!data) {
        EVP_PKEY_free(pkey);
        throw EACBrNFeException(QStringLiteral("Falha ao preparar a chave do Certificado Digital"));
    }
    xmlSecKeyPtr key = xmlSecKeyCreate();
    if (!key || xmlSecKeySetValue(key, data) < 0) {
        xmlSecKeyDataDestroy(data);
        if (key)
            xmlSecKeyDestroy(key);
        throw EACBrNFeException(QStringLiteral("Falha ao preparar a chave do Certificado Digital"));
    }
    // Only the store's certificate goes into X509Data, never the chain.
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(key, xmlSecOpenSSLKeyDataX509Id);
    X509 *keyCert = X509_dup(cert.x509());
    X509 *listCert = X509_dup(cert.x509());
    if (!x509 || xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, keyCert) < 0
        || xmlSecOpenSSLKeyDataX509AdoptCert(x509, listCert) < 0) {
        xmlSecKeyDestroy(key);
        throw EACBrNFeException(QStringLiteral("Falha ao preparar o Certificado Digital para a assinatura"));
    }
    return key;
}

} // namespace

void XmlSigner::sign(xmlDocPtr doc, xmlNodePtr signedElement, xmlNodePtr parent, const Certificado &cert)
{
    initXmlLibraries();
    const QString id = attribute(signedElement, "Id");
    if (id.isEmpty())
        throw EACBrNFeException(
            QStringLiteral("Elemento a assinar sem atributo Id: ") + localName(signedElement));

    xmlNodePtr signNode
        = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!signNode)
        throw EACBrNFeException(QStringLiteral("Falha ao montar a assinatura XML"));
    xmlAddChild(parent, signNode);
    const QByteArray uri = "#" + id.toUtf8();
    xmlNodePtr ref = xmlSecTmplSignatureAddReference(
        signNode, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.constData(), nullptr);
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signNode, nullptr);
    xmlNodePtr x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId)
        || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId) || !x509Data
        || !xmlSecTmplX509DataAddCertificate(x509Data)) {
        xmlUnlinkNode(signNode);
        xmlFreeNode(signNode);
        throw EACBrNFeException(QStringLiteral("Falha ao montar a assinatura XML"));
    }
    xmlSecAddIDs(doc, xmlDocGetRootElement(doc), kIdAttrs);

    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    ctx->signKey = makeKey(cert);
    const int rc = xmlSecDSigCtxSign(ctx, signNode);
    xmlSecDSigCtxDestroy(ctx);
    if (rc < 0) {
        xmlUnlinkNode(signNode);
        xmlFreeNode(signNode);
        throw EACBrNFeException(QStringLiteral("Falha ao assinar o XML (") + id + u')');
    }
}

QByteArray XmlSigner::signDocument(const QByteArray &xml, const char *elementName, const Certificado &cert)
{
    XmlDocument doc = XmlDocument::parse(xml);
    xmlNodePtr element = findDescendant(doc.root(), elementName);
    if (!element)
        // Not "não encontrado": the transmission road reads that as a missing
        // certificate and stops the program, for what is only a bad document.
        throw EACBrNFeException(
            QStringLiteral("Elemento a assinar ausente do documento: ") + QString::fromLatin1(elementName));
    xmlNodePtr parent
        = element->parent && element->parent->type == XML_ELEMENT_NODE ? element->parent : element;
    sign(doc.doc(), element, parent, cert);
    return QByteArray(kXmlDeclaration) + serialize(doc.doc(), doc.root());
}

XmlSigner::Verification XmlSigner::verify(const QByteArray &xml, const QStringList &trustedPemFiles)
{
    Verification v;
    XmlDocument doc;
    try {
        doc = XmlDocument::parse(xml);
    } catch (const EACBrNFeException &e) {
        v.error = e.message();
        return v;
    }
    xmlSecKeysMngrPtr mngr = xmlSecKeysMngrCreate();
    if (!mngr || xmlSecCryptoAppDefaultKeysMngrInit(mngr) < 0) {
        if (mngr)
            xmlSecKeysMngrDestroy(mngr);
        v.error = QStringLiteral("Falha ao iniciar a verificação da assinatura");
        return v;
    }
    for (const QString &pem : trustedPemFiles) {
        if (xmlSecCryptoAppKeysMngrCertLoad(
                mngr, QFile::encodeName(pem).constData(), xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted)
            < 0) {
            xmlSecKeysMngrDestroy(mngr);
            v.error = QStringLiteral("Certificado confiável ilegível: ") + pem;
            return v;
        }
    }
    xmlSecAddIDs(doc.doc(), doc.root(), kIdAttrs);
    v.ok = true;
    for (xmlNodePtr node = xmlSecFindNode(doc.root(), xmlSecNodeSignature, xmlSecDSigNs); node;) {
        xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(mngr);
        const int rc = xmlSecDSigCtxVerify(ctx, node);
        ++v.signatures;
        if (rc < 0) {
            v.ok = false;
            v.error = QStringLiteral("Assinatura em ") + localName(node->parent)
                + QStringLiteral(" não verificada: certificado não confiável ou assinatura malformada");
        } else if (ctx->status != xmlSecDSigStatusSucceeded) {
            v.ok = false;
            v.error = QStringLiteral("Assinatura inválida em ") + localName(node->parent)
                + QStringLiteral(": o conteúdo foi alterado depois de assinado");
        } else if (ctx->signKey) {
            xmlSecKeyDataPtr x509 = xmlSecKeyGetData(ctx->signKey, xmlSecOpenSSLKeyDataX509Id);
            X509 *signer = x509 ? xmlSecOpenSSLKeyDataX509GetKeyCert(x509) : nullptr;
            if (signer) {
                unsigned char *buf = nullptr;
                const int len = i2d_X509(signer, &buf);
                if (len > 0)
                    v.signerDer = QByteArray(reinterpret_cast<char *>(buf), len);
                OPENSSL_free(buf);
            }
        }
        xmlSecDSigCtxDestroy(ctx);
        if (!v.ok)
            break;
        // Next signature in document order, outside the one just checked.
        xmlNodePtr next = nullptr;
        for (xmlNodePtr up = node; up && !next; up = up->parent) {
            for (xmlNodePtr sib = up->next; sib && !next; sib = sib->next)
                if (sib->type == XML_ELEMENT_NODE)
                    next = xmlSecFindNode(sib, xmlSecNodeSignature, xmlSecDSigNs);
        }
        node = next;
    }
    xmlSecKeysMngrDestroy(mngr);
    if (v.signatures == 0) {
        v.ok = false;
        v.error = QStringLiteral("Documento sem assinatura");
    }
    return v;
}

QString digestValue(xmlNodePtr anyNode)
{
    if (!anyNode || !anyNode->doc)
        return {};
    xmlNodePtr sig = xmlSecFindNode(xmlDocGetRootElement(anyNode->doc), xmlSecNodeSignature, xmlSecDSigNs);
    return text(findDescendant(sig, "DigestValue")).trimmed();
}

} // namespace nfe
