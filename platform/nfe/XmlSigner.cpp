/*
 * Signs elements of NF-e documents through xmlsec and checks the signatures of received ones.
 * Signing hangs an empty signature template in the tree, registers the Id attributes, attaches a
 * key built from the certificate and lets xmlsec fill in the digest and signature values. Checking
 * parses the bytes, loads the trusted CAs into a keys manager, and takes the signatures in
 * document order; each must pass the form check before an xmlsec context, limited to the same
 * algorithms, computes anything. The first failure ends the walk. Signing reports failure by
 * exception, checking through the returned result.
 */
#include "platform/nfe/XmlSigner.h"

#include <QFile>
#include <QList>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/list.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/strings.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include "platform/nfe/NFeException.h"
#include "platform/nfe/XmlDocument.h"

namespace nfe {

namespace {

// Ends with a null pointer because xmlSecAddIDs walks the list until it finds one. Signing and
// checking share it, so both resolve "#..." references through the same attribute, whose name is
// case-sensitive.
const xmlChar *kIdAttrs[] = { BAD_CAST "Id", nullptr };

// Joins the private key and its certificate in one xmlsec key, which belongs to the caller. Each
// failing step must release what has not yet been handed over, since ownership moves from one
// object to the next.
xmlSecKeyPtr makeKey(const Certificado &cert)
{
    EVP_PKEY *pkey = cert.chavePrivada();
    if (!pkey || !cert.x509())
        throw EACBrNFeException(QStringLiteral("Certificado Digital sem chave privada"));
    // xmlsec adopts one reference to the key and frees it later. The extra one taken here leaves
    // the certificate object's own reference valid.
    EVP_PKEY_up_ref(pkey);
    xmlSecKeyDataPtr data = xmlSecOpenSSLEvpKeyAdopt(pkey);
    if (!data) {
        // Nothing was adopted, so the extra reference is still ours to drop.
        EVP_PKEY_free(pkey);
        throw EACBrNFeException(QStringLiteral("Falha ao preparar a chave do Certificado Digital"));
    }
    xmlSecKeyPtr key = xmlSecKeyCreate();
    // The key owns the data only once this succeeds; until then both must be destroyed separately.
    if (!key || xmlSecKeySetValue(key, data) < 0) {
        xmlSecKeyDataDestroy(data);
        if (key)
            xmlSecKeyDestroy(key);
        throw EACBrNFeException(QStringLiteral("Falha ao preparar a chave do Certificado Digital"));
    }
    // Only the store's certificate goes into X509Data, never the chain.
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(key, xmlSecOpenSSLKeyDataX509Id);
    // Two copies, because each adopt call below takes ownership of its argument and one shared
    // pointer would be freed twice. One becomes the certificate matching the key, the other joins
    // the certificate list.
    X509 *keyCert = X509_dup(cert.x509());
    X509 *listCert = X509_dup(cert.x509());
    if (!x509 || xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, keyCert) < 0
        || xmlSecOpenSSLKeyDataX509AdoptCert(x509, listCert) < 0) {
        xmlSecKeyDestroy(key);
        throw EACBrNFeException(QStringLiteral("Falha ao preparar o Certificado Digital para a assinatura"));
    }
    return key;
}

// Element children of `parent` named `name` in the signature's namespace.
QList<xmlNodePtr> dsigChildren(xmlNodePtr parent, const char *name)
{
    // A null parent gives an empty list, so the form check can chain lookups through missing
    // elements without testing each level.
    QList<xmlNodePtr> out;
    for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name) && n->ns
            && xmlStrEqual(n->ns->href, xmlSecDSigNs))
            out.append(n);
    return out;
}

// Null for a repeated element as well as for a missing one: with two SignedInfo, neither is chosen
// and the form is refused.
xmlNodePtr dsigChild(xmlNodePtr parent, const char *name)
{
    const QList<xmlNodePtr> all = dsigChildren(parent, name);
    return all.size() == 1 ? all.first() : nullptr;
}

// Counts elements of any name and namespace. Compared with the size of a dsigChildren list it
// reveals strangers: one X509Certificate beside one X509IssuerSerial counts 2 here against 1
// there.
qsizetype elementChildren(xmlNodePtr parent)
{
    qsizetype count = 0;
    for (xmlNodePtr n = parent ? parent->children : nullptr; n; n = n->next)
        count += n->type == XML_ELEMENT_NODE;
    return count;
}

bool algorithmIs(xmlNodePtr node, const xmlChar *href)
{
    // xmlGetProp returns a copy that has to be freed. A missing node or attribute leaves it null
    // and compares as different.
    xmlChar *algorithm = node ? xmlGetProp(node, BAD_CAST "Algorithm") : nullptr;
    const bool same = algorithm && xmlStrEqual(algorithm, href);
    xmlFree(algorithm);
    return same;
}

// Why `signature` is not in the layouts' form, empty when it is. In every
// layout the signed element is the first element beside ds:Signature: the one
// Reference names its Id, through the C14N and enveloped-signature transforms,
// and the key comes only from the signer's X509 certificate. Anything else
// could point the check at other content (another element, a file, an
// address) than the one the programs read. The texts quote nothing of the
// document, whose words the programs would read as a time-out or a missing
// certificate.
QString formRefusal(xmlDocPtr doc, xmlNodePtr signature)
{
    // Whitespace between elements is made of text nodes, which are passed over to reach the first
    // real element.
    xmlNodePtr signedElement = signature->parent ? signature->parent->children : nullptr;
    while (signedElement && signedElement->type != XML_ELEMENT_NODE)
        signedElement = signedElement->next;
    // The attribute node itself is kept beside its text, because two elements can carry the same
    // text and only the pointer tells them apart.
    xmlAttrPtr idAttr = signedElement ? xmlHasProp(signedElement, BAD_CAST "Id") : nullptr;
    const QString id = attribute(signedElement, "Id");
    xmlNodePtr signedInfo = dsigChild(signature, "SignedInfo");
    const QList<xmlNodePtr> references = dsigChildren(signedInfo, "Reference");
    if (!signedElement || signedElement == signature || !idAttr || id.isEmpty())
        return QStringLiteral("não há elemento assinado com Id antes dela");
    if (references.size() != 1)
        return QStringLiteral("deve haver uma só referência, ao Id de ") + localName(signedElement);
    xmlNodePtr reference = references.first();
    // For an Id of "NFe35" only "#NFe35" passes. An empty URI, which means the whole document, is
    // refused like any other address.
    if (attribute(reference, "URI") != u'#' + id)
        return QStringLiteral("a referência não é o Id de ") + localName(signedElement);
    // With the Id twice, the check would follow the first in the document.
    if (xmlGetID(doc, BAD_CAST id.toUtf8().constData()) != idAttr)
        return QStringLiteral("o Id de ") + localName(signedElement)
            + QStringLiteral(" se repete no documento");

    // A missing Transforms leaves the list empty and is refused. The count comparison refuses
    // children that are not ds:Transform: two transforms and one stranger give 2 against 3.
    const QList<xmlNodePtr> transforms = dsigChildren(dsigChild(reference, "Transforms"), "Transform");
    bool transformsOk
        = !transforms.isEmpty() && transforms.size() == elementChildren(dsigChild(reference, "Transforms"));
    // A transform with child elements carries parameters, such as an XPath filter, that could
    // change what is digested, so even a permitted algorithm must have none.
    for (xmlNodePtr t : transforms)
        transformsOk = transformsOk && elementChildren(t) == 0
            && (algorithmIs(t, xmlSecHrefEnveloped) || algorithmIs(t, xmlSecHrefC14N));
    if (!transformsOk || !algorithmIs(dsigChild(signedInfo, "CanonicalizationMethod"), xmlSecHrefC14N)
        || !algorithmIs(dsigChild(signedInfo, "SignatureMethod"), xmlSecHrefRsaSha1)
        || !algorithmIs(dsigChild(reference, "DigestMethod"), xmlSecHrefSha1))
        return QStringLiteral("algoritmo ou transformação fora do leiaute (só C14N, enveloped-signature, "
                              "RSA-SHA1 e SHA-1)");

    // KeyInfo must hold X509Data alone, so a bare KeyValue or a KeyName beside it is refused too.
    xmlNodePtr keyInfo = dsigChild(signature, "KeyInfo");
    xmlNodePtr x509Data = dsigChild(keyInfo, "X509Data");
    const qsizetype certificados = x509Data ? dsigChildren(x509Data, "X509Certificate").size() : 0;
    // Anything else in X509Data (an issuer's name and serial) would be looked up by
    // xmlsec and quoted in its messages.
    if (!x509Data || elementChildren(keyInfo) != 1 || certificados == 0
        || elementChildren(x509Data) != certificados)
        return QStringLiteral("a chave deve vir só do certificado X509 do signatário");
    return {};
}

// The same rules inside xmlsec, should anything above let a form through.
void restrictToLayout(xmlSecDSigCtxPtr ctx)
{
    // References inside a ds:Manifest are not processed; only those of SignedInfo count.
    ctx->flags |= XMLSEC_DSIG_FLAGS_IGNORE_MANIFESTS;
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    // An empty list of enabled transforms means no restriction in xmlsec, and the first entry
    // turns it into a list of what is permitted. SHA-1 belongs here as well, because xmlsec runs
    // the digest method as a transform of the reference.
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformEnvelopedId);
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformInclC14NId);
    xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformSha1Id);
    xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformInclC14NId);
    xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformRsaSha1Id);
    // The same kind of list for KeyInfo: with this one entry, xmlsec reads keys from X509 data and
    // no other form.
    xmlSecPtrListAdd(&ctx->keyInfoReadCtx.enabledKeyData,
        const_cast<void *>(static_cast<const void *>(xmlSecOpenSSLKeyDataX509Id)));
    ctx->keyInfoReadCtx.retrievalMethodCtx.enabledUris = xmlSecTransformUriTypeNone;
}

} // namespace

// The order matters: the signature must stand in its final place before xmlsec runs, because
// inclusive C14N of SignedInfo takes in the namespaces declared on its ancestors. Moving it
// elsewhere afterwards could make it invalid.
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
    // From here the tree owns the signature node, so the failure paths below unlink it before
    // freeing it; otherwise the tree would keep a dangling pointer.
    xmlAddChild(parent, signNode);
    const QByteArray uri = "#" + id.toUtf8();
    xmlNodePtr ref = xmlSecTmplSignatureAddReference(
        signNode, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.constData(), nullptr);
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signNode, nullptr);
    xmlNodePtr x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // Enveloped-signature goes first because it works on nodes, taking the signature out of them,
    // while C14N turns what remains into the bytes to digest.
    if (!ref || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId)
        || !xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId) || !x509Data
        || !xmlSecTmplX509DataAddCertificate(x509Data)) {
        xmlUnlinkNode(signNode);
        xmlFreeNode(signNode);
        throw EACBrNFeException(QStringLiteral("Falha ao montar a assinatura XML"));
    }
    // Without a DTD libxml2 does not know that "Id" is an identifier. Unless registered here, the
    // "#..." reference would find no element and signing would fail.
    xmlSecAddIDs(doc, xmlDocGetRootElement(doc), kIdAttrs);

    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
    // The context takes over the key and destroys it along with itself, so it is not freed
    // separately.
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
    // The root element's parent is the document node, which cannot hold the signature as a sibling
    // of the root; in that case it goes inside the signed element.
    xmlNodePtr parent
        = element->parent && element->parent->type == XML_ELEMENT_NODE ? element->parent : element;
    sign(doc.doc(), element, parent, cert);
    // Serialised without reformatting, because whitespace added within the signed element or
    // SignedInfo would change the digested bytes.
    return QByteArray(kXmlDeclaration) + serialize(doc.doc(), doc.root());
}

XmlSigner::Verification XmlSigner::verify(const QByteArray &xml, const QStringList &trustedPemFiles)
{
    Verification v;
    XmlDocument doc;
    try {
        // Input that cannot be parsed becomes a failed result rather than an exception, so callers
        // handle it like a bad signature.
        doc = XmlDocument::parse(xml);
    } catch (const EACBrNFeException &e) {
        v.error = e.message();
        return v;
    }
    XmlErrorLines lines;
    xmlSecKeysMngrPtr mngr = xmlSecKeysMngrCreate();
    if (!mngr || xmlSecCryptoAppDefaultKeysMngrInit(mngr) < 0) {
        if (mngr)
            xmlSecKeysMngrDestroy(mngr);
        v.error = QStringLiteral("Falha ao iniciar a verificação da assinatura") + lines.suffix();
        return v;
    }
    // One unreadable CA file stops the whole check, even when another file would have been enough
    // for the chain.
    for (const QString &pem : trustedPemFiles) {
        if (xmlSecCryptoAppKeysMngrCertLoad(
                mngr, QFile::encodeName(pem).constData(), xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted)
            < 0) {
            xmlSecKeysMngrDestroy(mngr);
            v.error = QStringLiteral("Certificado confiável ilegível: ") + pem + lines.suffix();
            return v;
        }
    }
    // Must come before the loop: both the repeated-Id test in formRefusal and xmlsec's own
    // reference lookup use this table.
    xmlSecAddIDs(doc.doc(), doc.root(), kIdAttrs);
    // Starts as true and is only ever lowered; a document without signatures is caught after the
    // loop.
    v.ok = true;
    for (xmlNodePtr node = xmlSecFindNode(doc.root(), xmlSecNodeSignature, xmlSecDSigNs); node;) {
        ++v.signatures;
        const QString where = localName(node->parent);
        if (const QString refusal = formRefusal(doc.doc(), node); !refusal.isEmpty()) {
            v.ok = false;
            v.error = QStringLiteral("Assinatura em ") + where + QStringLiteral(" recusada: ") + refusal;
            break;
        }
        xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(mngr);
        restrictToLayout(ctx);
        const int rc = xmlSecDSigCtxVerify(ctx, node);
        // A negative result means the check could not be completed, for example because no key was
        // accepted from the certificate. A completed check that does not match shows in the status
        // instead.
        if (rc < 0) {
            v.ok = false;
            v.error = QStringLiteral("Assinatura em ") + where
                + QStringLiteral(" não verificada: certificado não confiável ou assinatura malformada")
                + lines.suffix();
        } else if (ctx->status != xmlSecDSigStatusSucceeded) {
            v.ok = false;
            v.error = QStringLiteral("Assinatura inválida em ") + where
                + QStringLiteral(": o conteúdo foi alterado depois de assinado");
        } else {
            xmlSecKeyDataPtr x509
                = ctx->signKey ? xmlSecKeyGetData(ctx->signKey, xmlSecOpenSSLKeyDataX509Id) : nullptr;
            X509 *signer = x509 ? xmlSecOpenSSLKeyDataX509GetKeyCert(x509) : nullptr;
            unsigned char *buf = nullptr;
            // With a null buffer pointer OpenSSL allocates the output itself, hence the
            // OPENSSL_free below, which also accepts null. The QByteArray holds its own copy.
            const int len = signer ? i2d_X509(signer, &buf) : 0;
            if (len > 0) {
                v.signerDer = QByteArray(reinterpret_cast<char *>(buf), len);
            } else {
                // A key that came with no certificate proves nothing about who signed.
                v.ok = false;
                v.error = QStringLiteral("Assinatura em ") + where
                    + QStringLiteral(" recusada: sem o certificado do signatário");
            }
            OPENSSL_free(buf);
        }
        xmlSecDSigCtxDestroy(ctx);
        if (!v.ok)
            break;
        // Next signature in document order, outside the one just checked.
        xmlNodePtr next = nullptr;
        // Looks through the later siblings, then those of each ancestor. In a lot of two notes,
        // the first signature has nothing after it, so the climb reaches its note, whose sibling
        // holds the second signature.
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
    // An earlier signature may have passed before a later one failed. Its certificate is dropped
    // so that a failed result never names a signer.
    if (!v.ok)
        v.signerDer.clear();
    return v;
}

QString digestValue(xmlNodePtr anyNode)
{
    if (!anyNode || !anyNode->doc)
        return {};
    // The search starts at the root whatever node was given, so any node of the document leads to
    // the same first signature.
    xmlNodePtr sig = xmlSecFindNode(xmlDocGetRootElement(anyNode->doc), xmlSecNodeSignature, xmlSecDSigNs);
    return text(findDescendant(sig, "DigestValue")).trimmed();
}

} // namespace nfe
