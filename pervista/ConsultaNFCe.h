#pragma once

#include "foundation/FormPadrao.h"
#include "platform/nfe/DocumentoNFe.h"
#include "platform/nfe/TACBrNFe.h"

#include <QList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct NoArvore;

namespace vcl {
class ClickableImage;
}

// The NF-e/NFC-e viewer: "Importar XML" asks for a document file (XML, or the
// TXT layout) and shows every group and field of it as a tree, one root per
// document. Read-only: nothing is written, sent or changed.
class TConsulta_NFCe final : public TFormBase
{
    Q_OBJECT

public:
    explicit TConsulta_NFCe(QWidget *AOwner = nullptr);

    void btnImportarXMLClick();

    // The documents of the last file shown; empty after a refused one.
    const QList<nfe::DocumentoNFe> &Documentos() const { return m_documentos; }

private:
    void adiciona(QTreeWidgetItem *pai, const NoArvore &no);

    vcl::ClickableImage *img1;
    QPushButton *btnImportarXML;
    QTreeWidget *trvwNFe;
    // Only the holder of the notes the XML loader reads; no setting is changed.
    TACBrNFe ACBrNFe1;
    QList<nfe::DocumentoNFe> m_documentos;
};
