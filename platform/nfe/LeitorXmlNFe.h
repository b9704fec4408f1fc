#pragma once

#include <QByteArray>

#include "platform/nfe/DocumentoNFe.h"

class NotaFiscal;

namespace nfe {

// Every group and field of an NF-e/NFC-e XML that the document model holds:
// an NFe, or an nfeProc with its protocol, parsed by the component's safe
// loader (XmlDocument). Raises EACBrNFeException when the bytes are no such
// document or a field is not of its type.
DocumentoNFe lerDocumentoNFe(const QByteArray &xml);

// The same of a note the component loaded (NotasFiscais.LoadFromFile), which
// has already refused files that are no NF-e of layout 4.00.
DocumentoNFe lerDocumentoNFe(const NotaFiscal &nota);

} // namespace nfe
