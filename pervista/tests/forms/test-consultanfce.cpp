// The NF-e/NFC-e viewer on screen: its controls, the tree it shows for a
// document (golden dumps), and the files it refuses without touching the tree.
#include "pervista/ConsultaNFCe.h"

#include "platform/nfe/tests/NfeTestSupport.h"
#include "posfiles/tests/ServidorTemporario.h"
#include "testing/dialogs/RecordingDialogs.h"
#include "testing/nfce/NfceAutorizada.h"
#include "testing/nfce/NfceBuilder.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

// GoogleTest finds this printer by argument-dependent lookup in the global namespace, where
// QString lives. Moved into the unnamed namespace below it would no longer be found, and a failed
// comparison would lose its readable text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << s.toStdString();
}

namespace {

QString documentos()
{
    return QStringLiteral(STORE_SOURCE_DIR "/testing/documentos-nfe/");
}

// The tree as text: one line per node, two blanks of indent per level.
void despeja(const QTreeWidgetItem *item, int nivel, QString &saida)
{
    // Only column 0 enters the dump. A node at level 2 gets four blanks; its children follow it at
    // level 3, so the order of lines is the order of the tree from top to bottom.
    saida += QString(nivel * 2, u' ') + item->text(0) + u'\n';
    for (int i = 0; i < item->childCount(); ++i)
        despeja(item->child(i), nivel + 1, saida);
}

// Each top-level item starts at level 0. An empty tree gives an empty string, which is why a test
// that compares two dumps first checks that the earlier one has text.
QString despejo(const QTreeWidget *arvore)
{
    QString saida;
    for (int i = 0; i < arvore->topLevelItemCount(); ++i)
        despeja(arvore->topLevelItem(i), 0, saida);
    return saida;
}

class ConsultaNFCeTest : public ServidorTemporario
{
protected:
    void SetUp() override
    {
        // The base prepares its part before the form is created and shown. The controls are then
        // looked up by object name, and a missing one fails an ASSERT here, so the test body does
        // not run with a null pointer.
        ServidorTemporario::SetUp();
        form = std::make_unique<TConsulta_NFCe>();
        form->show();
        arvore = form->findChild<QTreeWidget *>(u"trvwNFe"_s);
        botao = form->findChild<QPushButton *>(u"btnImportarXML"_s);
        ASSERT_NE(arvore, nullptr);
        ASSERT_NE(botao, nullptr);
    }

    // Chooses `arquivo` in the file dialog (cancels for "") and presses the button.
    void importa(const QString &arquivo)
    {
        // Clearing first makes `dialogs.shown` hold this import alone: entry 0 is the file dialog,
        // and a message would be entry 1. The click is delivered synchronously, so the result can
        // be checked as soon as this returns.
        dialogs.clear();
        dialogs.fileAnswers = { arquivo };
        QTest::mouseClick(botao, Qt::LeftButton);
    }

    // Returns the full path, ready for importa(). The name is appended without a separator, so
    // gravacao() has to end in a slash.
    QString gravaNaGravacao(const QString &nome, const QByteArray &conteudo)
    {
        const QString caminho = gravacao() + nome;
        grava(caminho, conteudo);
        return caminho;
    }

    // Compares the tree with the golden dump `nome`; on a difference the tree
    // as shown is left beside the build for a look.
    void confere(const QString &nome)
    {
        // The golden dump is UTF-8, as is the copy written on a difference; the two can be
        // compared directly.
        const QString esperado = QString::fromUtf8(le(QStringLiteral(STORE_TEST_DATA "/") + nome));
        const QString atual = despejo(arvore);
        if (atual != esperado) {
            // The copy bears the golden file's own name, and a second difference under that name
            // in one test overwrites the first. If it cannot be opened the failure is still
            // reported, and being non-fatal it lets the test go on.
            QFile f(QStringLiteral(STORE_BINARY_DIR "/") + nome);
            if (f.open(QIODevice::WriteOnly))
                f.write(atual.toUtf8());
            ADD_FAILURE() << "the tree differs from " << nome.toStdString()
                          << "; as shown: " << f.fileName().toStdString();
        }
    }

    // Declared before the form, so it is destroyed after it: the recorder is still there while the
    // form closes.
    RecordingDialogs dialogs;
    std::unique_ptr<TConsulta_NFCe> form;
    // Both pointers are borrowed from the form, which owns the controls; they are valid as long as
    // `form` is.
    QTreeWidget *arvore = nullptr;
    QPushButton *botao = nullptr;
};

TEST_F(ConsultaNFCeTest, ControlsAsLaidOut)
{
    EXPECT_EQ(form->windowTitle(), u" Consulta NFCe"_s);
    EXPECT_EQ(form->size(), QSize(609, 425));
    EXPECT_EQ(botao->text(), u"Importar XML"_s);
    EXPECT_EQ(botao->geometry(), QRect(8, 8, 177, 25));
    EXPECT_EQ(arvore->geometry(), QRect(3, 38, 604, 379));
    EXPECT_EQ(arvore->palette().color(QPalette::Base), QColor(230, 247, 255));
    EXPECT_EQ(arvore->palette().color(QPalette::Text), QColor(0, 128, 192));
    EXPECT_EQ(arvore->font().family(), u"Arial"_s);
    EXPECT_EQ(arvore->font().pixelSize(), 13);
    EXPECT_TRUE(arvore->font().bold());
    EXPECT_EQ(arvore->indentation(), 19);
    EXPECT_NE(form->findChild<QWidget *>(u"img1"_s), nullptr);
    // A new form shows no document; the tree is filled by an import.
    EXPECT_EQ(arvore->topLevelItemCount(), 0);
}

TEST_F(ConsultaNFCeTest, AnAuthorisedNfceWithItsProtocol)
{
    auto componente = nfetest::component();
    NfceBuilder b;
    // The offset is given in seconds: -3 * 3600 is three hours behind UTC. The builder is complete
    // before chave() is taken for the file name, so the name and the generated note agree.
    b.emissao(QDateTime(QDate(2026, 12, 21), QTime(10, 15, 0), Qt::OffsetFromUTC, -3 * 3600))
        .numero(1234)
        .serie(3)
        .itens(3);
    const QString arquivo = gravaNaGravacao(b.chave() + u"-003-OK.Xml"_s, nfceAutorizada(*componente, b));

    importa(arquivo);
    // One dialog means the file dialog and no refusal after it. The texts are printed on failure
    // to show which message came up.
    ASSERT_EQ(dialogs.shown.size(), 1) << dialogs.texts().join(u" | ").toStdString();
    EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Shown::File);
    EXPECT_EQ(dialogs.shown[0].caption, u"Selecione a NFCe"_s);
    EXPECT_EQ(dialogs.shown[0].startFolder, gravacao());
    EXPECT_TRUE(dialogs.shown[0].filter.contains(u"*.Xml"_s)); // the day folders' own spelling
    confere(u"nfce-autorizada.txt"_s);
    // The tree is left collapsed, nothing selected.
    ASSERT_EQ(arvore->topLevelItemCount(), 1);
    EXPECT_FALSE(arvore->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(arvore->selectedItems().isEmpty());
    EXPECT_EQ(form->Documentos().size(), 1);
}

TEST_F(ConsultaNFCeTest, ANoteWithEveryGroupReadsTheSameFromXmlAndTxt)
{
    importa(documentos() + u"nfe-completa.xml"_s);
    // The file dialog is recorded too, but with an empty text, so joined texts that are empty mean
    // that no message followed it.
    EXPECT_TRUE(dialogs.texts().join(QString()).isEmpty()) << "no message";
    confere(u"nfe-completa.txt"_s);

    // The second import goes over the first one's tree. Matching the same golden dump proves both
    // that the two formats read alike and that the old nodes are replaced, not added to.
    importa(documentos() + u"nfe-completa.txt"_s);
    EXPECT_TRUE(dialogs.texts().join(QString()).isEmpty()) << "no message";
    confere(u"nfe-completa.txt"_s);
}

TEST_F(ConsultaNFCeTest, RefusedFilesLeaveTheTreeAsItWas)
{
    importa(documentos() + u"nfe-completa.xml"_s);
    const QString antes = despejo(arvore);
    // With an empty tree the comparisons below would hold even if nothing had ever been loaded.
    ASSERT_FALSE(antes.isEmpty());

    QByteArray txt = le(documentos() + u"nfe-completa.txt"_s);
    const QByteArray xml = le(documentos() + u"nfe-completa.xml"_s);
    // Apart from the inserted declaration this is the XML that was just imported without trouble,
    // so the declaration alone accounts for the refusal.
    QByteArray doctype = xml;
    doctype.insert(doctype.indexOf("<NFe"), "<!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>");
    // The first byte is a zero, so the array is passed on with its sizeof; taken as a C string it
    // would be empty. It also holds '|' and '<', the characters that the TXT and XML formats are
    // built on.
    const char lixo[] = { '\0', '\x01', 'P', 'K', '\x03', '\x04', '|', '<', '\xff' };
    // `nome` serves twice: as the trace in a failure and, with blanks turned into underscores, as
    // the file name.
    struct Caso
    {
        const char *nome;
        QByteArray conteudo;
    };
    // The first two are well-formed XML in the NF-e namespace, but with another root than a note.
    // In the cut TXT the marker takes 10 characters, so 15 more of that record remain after it.
    const Caso casos[] = {
        { "cancellation event",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\" "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><evento versao=\"1.00\"><infEvento "
            "Id=\"ID1101113526031122233300018155001000004321187654321001\"><cOrgao>35</cOrgao><tpAmb>2</"
            "tpAmb>"
            "<CNPJ>11222333000181</CNPJ><chNFe>35260311222333000181550010000043211876543210</chNFe>"
            "<dhEvento>2026-03-10T15:00:00-03:00</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>1</"
            "nSeqEvento>"
            "<verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento>"
            "<nProt>135260000012345</nProt><xJust>Venda cancelada pelo "
            "cliente</xJust></detEvento></infEvento>"
            "</evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cStat>135</cStat></infEvento>"
            "</retEvento></procEventoNFe>" },
        { "invalidation",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe versao=\"4.00\" "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><inutNFe versao=\"4.00\"><infInut "
            "Id=\"ID35261122233300018165003000000010000000010\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>"
            "<cUF>35</cUF><ano>26</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>3</serie>"
            "<nNFIni>1</nNFIni><nNFFin>10</nNFFin><xJust>Rejeitada pelo Fisco - SEFAZ</xJust></infInut>"
            "</inutNFe></ProcInutNFe>" },
        { "garbage", QByteArray(lixo, sizeof lixo) },
        { "TXT cut in the middle of a record", txt.left(txt.indexOf("I|VEI-001|") + 25) },
        { "DOCTYPE", doctype },
    };
    // `antes` is never taken again, so each case is held against the tree of the first import, and
    // damage done by one case would show.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        importa(gravaNaGravacao(QString::fromLatin1(c.nome).replace(u' ', u'_') + u".xml"_s, c.conteudo));
        // File dialog, then message. It is an ASSERT because the next lines index entry 1; when it
        // fails, the remaining cases are not run.
        ASSERT_EQ(dialogs.shown.size(), 2);
        EXPECT_EQ(dialogs.shown[1].kind, RecordingDialogs::Shown::Information);
        EXPECT_EQ(dialogs.shown[1].text, u"Arquivo NFe Inválido"_s);
        EXPECT_EQ(despejo(arvore), antes);
        // A refusal empties the document list although the tree stays, unlike a cancelled dialog,
        // which leaves the list as it was.
        EXPECT_TRUE(form->Documentos().isEmpty());
    }
}

TEST_F(ConsultaNFCeTest, CancellingTheDialogChangesNothing)
{
    importa(documentos() + u"nfe-completa.txt"_s);
    const QString antes = despejo(arvore);
    // The empty name makes the recorded file dialog answer as cancelled.
    importa(QString());
    ASSERT_EQ(dialogs.shown.size(), 1); // the file dialog alone
    EXPECT_EQ(despejo(arvore), antes);
    // The document of the first import is still held, so cancelling comes before the form lets go
    // of anything.
    EXPECT_EQ(form->Documentos().size(), 1);
}

} // namespace
