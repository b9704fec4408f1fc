#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include "platform/nfe/Certificado.h"

namespace nfe {

// SEFAZ's enveloped XML signature: C14N 20010315, RSA-SHA1, SHA-1 digest, the
// enveloped-signature and C14N transforms, the signer's certificate alone in
// X509Data, and no line breaks anywhere inside ds:Signature.
class XmlSigner final
{
public:
    // Signs `signed_` (an element with an Id attribute) and appends ds:Signature as
    // the last child of `parent`. Throws EACBrNFeException on failure.
    static void sign(xmlDocPtr doc, xmlNodePtr signedElement, xmlNodePtr parent, const Certificado &cert);

    // Whole documents: parses `xml`, signs the first element named `elementName`,
    // puts the signature after it inside its parent, and returns the document
    // with the XML declaration and no other formatting.
    static QByteArray signDocument(const QByteArray &xml, const char *elementName, const Certificado &cert);

    struct Verification
    {
        bool ok = false;
        QString error; // why it failed
        int signatures = 0; // how many were checked
        QByteArray signerDer; // certificate of the last signature checked
    };

    // Checks every ds:Signature of the document in the layouts' form: one
    // Reference whose URI is "#" and the Id of the element the signature closes
    // (the first element beside it, that Id nowhere else), the C14N and
    // enveloped-signature transforms, RSA-SHA1 and SHA-1, and the key only from
    // the signer's certificate in X509Data, which must chain to one of the CA
    // certificates in trustedPemFiles. Anything else is refused before xmlsec
    // runs, so nothing outside the document is read or fetched. xmlsec's own
    // error lines are in `error`, not on standard error.
    static Verification verify(const QByteArray &xml, const QStringList &trustedPemFiles);
};

// DigestValue of the document's first signature (Base64 text), empty when absent.
QString digestValue(xmlNodePtr anyNodeInDocument);

} // namespace nfe
