/*
 * Builds a fixed-size window in code and shows one chosen document file as a tree. A click on the
 * button drives the whole path: a file is picked, parsed into a local list, and on success the
 * list replaces the held documents and the tree is rebuilt by a recursive add. The widgets are
 * children of the window, which deletes them.
 */
#include "pervista/ConsultaNFCe.h"

#include "foundation/ObjetoIni.h"
#include "pervista/ArvoreNFe.h"
#include "platform/rtl/Dialogs.h"
#include "platform/vcl/ClickableImage.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

TConsulta_NFCe::TConsulta_NFCe(QWidget *AOwner)
    : TFormBase(AOwner)
{
    setWindowTitle(u" Consulta NFCe"_s);
    resize(609, 425);

    // Created before the button and the tree, so that these stack above the picture.
    img1 = new vcl::ClickableImage(this);
    img1->setObjectName(u"img1"_s);
    img1->setGeometry(0, 0, 609, 425);
    img1->setPicture(QPixmap(u":/pervista/imagens/fundo.png"_s), true);

    btnImportarXML = new QPushButton(u"Importar XML"_s, this);
    btnImportarXML->setObjectName(u"btnImportarXML"_s);
    btnImportarXML->setGeometry(8, 8, 177, 25);
    connect(btnImportarXML, &QPushButton::clicked, this, &TConsulta_NFCe::btnImportarXMLClick);

    trvwNFe = new QTreeWidget(this);
    trvwNFe->setObjectName(u"trvwNFe"_s);
    trvwNFe->setGeometry(3, 38, 604, 379);
    trvwNFe->setHeaderHidden(true);
    trvwNFe->setColumnCount(1);
    trvwNFe->setIndentation(19);
    QFont fonte(u"Arial"_s);
    fonte.setPixelSize(13);
    fonte.setBold(true);
    trvwNFe->setFont(fonte);
    QPalette paleta = trvwNFe->palette();
    paleta.setColor(QPalette::Base, QColor(230, 247, 255));
    paleta.setColor(QPalette::Text, QColor(0, 128, 192));
    trvwNFe->setPalette(paleta);
}

void TConsulta_NFCe::btnImportarXMLClick()
{
    // Every case of ".xml" is offered: the day folders hold ".XML" and ".Xml".
    const QString arquivo = rtl::dialogs().chooseFile(u"Selecione a NFCe"_s, TFuncGerais::Gravacao(),
        u"Arquivos NFCe (*.XML *.Xml *.xml);;Todos os Arquivos (*)"_s);
    // An empty name leaves the documents and the tree on show untouched.
    if (arquivo.isEmpty())
        return;

    QList<nfe::DocumentoNFe> documentos;
    if (!CarregaDocumentosNFe(ACBrNFe1, arquivo, documentos).isEmpty()) {
        m_documentos.clear();
        rtl::dialogs().information(u"Arquivo NFe Inválido"_s, QGuiApplication::applicationDisplayName());
        return;
    }
    m_documentos = documentos;
    // Drops the roots of the last file, which would otherwise stay above the new ones.
    trvwNFe->clear();
    for (const nfe::DocumentoNFe &documento : std::as_const(m_documentos))
        adiciona(nullptr, ArvoreDocumentoNFe(documento));
}

// A null pai makes a root; a node with two children becomes one item with two below it. The tree
// owns the items, so they are not deleted here.
void TConsulta_NFCe::adiciona(QTreeWidgetItem *pai, const NoArvore &no)
{
    auto *item = pai ? new QTreeWidgetItem(pai, { no.texto }) : new QTreeWidgetItem(trvwNFe, { no.texto });
    for (const NoArvore &filho : no.filhos)
        adiciona(item, filho);
}
