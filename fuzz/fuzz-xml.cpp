// The parser of outside XML (documents, SEFAZ answers): any bytes either parse
// or raise the component's error, within the size and attribute limits.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include <sanitizer/lsan_interface.h>

#include "platform/nfe/NFeException.h"
#include "platform/nfe/XmlDocument.h"

// libxml2, xmlsec and OpenSSL set up once for the process and keep it to the
// end: not a leak of any input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    __lsan_disable();
    nfe::initXmlLibraries();
    __lsan_enable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const nfe::XmlDocument doc = nfe::XmlDocument::parse(bytes);
        // What the component does with a parsed document: look up, read, write out.
        xmlNodePtr infNFe = nfe::findDescendant(doc.root(), "infNFe");
        (void)nfe::attribute(infNFe, "Id");
        (void)nfe::childText(doc.root(), "cStat");
        (void)nfe::serialize(doc.doc(), doc.root());
    } catch (const EACBrNFeException &) {
    }
    return 0;
}
