// The certificate list over a store of test certificates: what it shows, the
// choice, and the import of a PKCS#12 file with its password asked once.
#include "foundation/SelecionaCertificado.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "testing/dialogs/RecordingDialogs.h"
#include "testing/pki/TestPki.h"

using namespace Qt::StringLiterals;

// In the global namespace because QString is there; GoogleTest looks for PrintTo in the namespace
// of the type it prints.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Turns 2026-12-21 into 21/12/2026, the form the list shows. Text that is not such a date gives an
// empty string.
QString dataBr(const QString &iso)
{
    return QDate::fromString(iso, u"yyyy-MM-dd"_s).toString(u"dd/MM/yyyy"_s);
}

// The store starts with one expired certificate, so these tests also show that the list does not
// hide expired ones.
class SelecionaCertificado : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_store = std::make_unique<nfe::CertificateStore>(m_dir.filePath(u"Certificados"_s));
        const TestPki &pki = TestPki::shared();
        m_store->importPkcs12(
            pki.expiredPfx, [&] { return std::optional<QByteArray>(pki.storePassword.toUtf8()); });
    }

    // Shown without a modal loop, so the test can click and look in turn. The form works on the
    // fixture's store by reference and must be destroyed before it.
    std::unique_ptr<TSeleciona_Certificado> abre()
    {
        auto form = std::make_unique<TSeleciona_Certificado>(*m_store, nullptr);
        form->show();
        return form;
    }

    static QTableWidget *lista(QWidget *form)
    {
        return form->findChild<QTableWidget *>(u"lstCertificados"_s);
    }
    // Needs an item in every cell of the row; an empty cell without one would be a null pointer.
    static QStringList linha(QTableWidget *t, int row)
    {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << t->item(row, c)->text();
        return cells;
    }
    static void clica(QWidget *form, const char *nome)
    {
        QTest::mouseClick(form->findChild<QAbstractButton *>(QLatin1String(nome)), Qt::LeftButton);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<nfe::CertificateStore> m_store;
    RecordingDialogs m_dialogos;
};

} // namespace

TEST_F(SelecionaCertificado, ImportAsksThePasswordOnceAndListsTheNewCertificate)
{
    const TestPki &pki = TestPki::shared();
    auto form = abre();
    EXPECT_EQ(form->windowTitle(), u" Seleciona Certificado Digital"_s);
    QTableWidget *t = lista(form.get());
    ASSERT_NE(t, nullptr);
    QStringList cabecalhos;
    for (int c = 0; c < t->columnCount(); ++c)
        cabecalhos << t->horizontalHeaderItem(c)->text();
    EXPECT_EQ(cabecalhos, (QStringList { u"Empresa"_s, u"CNPJ"_s, u"Número de Série"_s, u"Validade"_s }));
    ASSERT_EQ(t->rowCount(), 1);
    // Nothing was clicked: the only row is already current when the form opens.
    EXPECT_EQ(form->NumeroSerie(), pki.expiredSerialHex);

    // A wrong password: told, asked only once, nothing added.
    m_dialogos.fileAnswers = { pki.storePfxLegacy };
    // Only the wrong password is used by the first import. The right one stays queued, survives
    // the clear() below and serves the second import, which is why none is set there.
    m_dialogos.passwordAnswers = { u"errada"_s, pki.storePassword };
    clica(form.get(), "btnImporta");
    // File, password, error. A fourth entry would mean that the password was asked again.
    ASSERT_EQ(m_dialogos.shown.size(), 3);
    EXPECT_EQ(m_dialogos.shown[0].kind, RecordingDialogs::Shown::File);
    EXPECT_EQ(m_dialogos.shown[1].kind, RecordingDialogs::Shown::Password);
    EXPECT_EQ(m_dialogos.shown[1].text, u"Senha do Certificado Digital"_s);
    EXPECT_EQ(m_dialogos.shown[2].kind, RecordingDialogs::Shown::Information);
    EXPECT_EQ(m_dialogos.shown[2].text, u"Senha do Certificado Digital incorreta"_s);
    EXPECT_EQ(m_dialogos.shown[2].caption, u"Importa Certificado Digital"_s);
    EXPECT_EQ(t->rowCount(), 1);

    // The right one: the legacy file Windows exports goes into the store and
    // becomes the current row.
    m_dialogos.clear();
    m_dialogos.fileAnswers = { pki.storePfxLegacy };
    clica(form.get(), "btnImporta");
    // The file dialog is recorded without text. Nothing follows the password, so a successful
    // import is silent.
    EXPECT_EQ(m_dialogos.texts(), (QStringList { QString(), u"Senha do Certificado Digital"_s }));
    ASSERT_EQ(t->rowCount(), 2);
    EXPECT_EQ(form->NumeroSerie(), pki.storeSerialHex);
    // The row is taken from the selection, so the test does not depend on the order of the list.
    const int nova = t->currentRow();
    EXPECT_EQ(linha(t, nova),
        (QStringList {
            pki.companyName, u"11.222.333/0001-81"_s, pki.storeSerialHex, dataBr(pki.storeNotAfter) }));
    EXPECT_EQ(m_store->list().size(), 2);

    // Giving up the file or the password changes nothing.
    m_dialogos.clear();
    // No file answer is left, so this stops at the file dialog. The next import has a file but no
    // password left and stops one step later, with a message.
    clica(form.get(), "btnImporta");
    m_dialogos.fileAnswers = { pki.storePfx };
    clica(form.get(), "btnImporta");
    EXPECT_EQ(m_dialogos.shown.last().text, u"Importação do certificado cancelada"_s);
    EXPECT_EQ(t->rowCount(), 2);

    clica(form.get(), "btnSeleciona");
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(SelecionaCertificado, ChosenSerialOrNothing)
{
    const TestPki &pki = TestPki::shared();
    // Escolhe blocks until its dialog closes, so the action has to be queued before the call, and
    // each one must close the dialog.
    const auto quandoModal = [](std::function<void(QWidget *)> act) {
        QTimer::singleShot(0, [act] {
            if (QWidget *modal = QApplication::activeModalWidget())
                act(modal);
        });
    };
    quandoModal([](QWidget *modal) { clica(modal, "btnCancela"); });
    EXPECT_EQ(TSeleciona_Certificado::Escolhe(*m_store, nullptr), QString());

    quandoModal([](QWidget *modal) {
        QTableWidget *t = lista(modal);
        // The signal is emitted directly, which spares the test the pixel position of the cell.
        emit t->cellDoubleClicked(0, 0);
    });
    EXPECT_EQ(TSeleciona_Certificado::Escolhe(*m_store, nullptr), pki.expiredSerialHex);

    // An empty store: nothing to choose, and "Seleciona" says so.
    nfe::CertificateStore vazio(m_dir.filePath(u"Vazio"_s));
    QString texto;
    // Choosing with nothing listed leaves the dialog open, so the cancel at the end is needed for
    // Escolhe to return.
    quandoModal([&](QWidget *modal) {
        clica(modal, "btnSeleciona");
        // The two earlier choices showed no message, so the first one recorded is this one.
        // value(0) gives an empty text instead of failing when there is none.
        texto = m_dialogos.texts().value(0);
        clica(modal, "btnCancela");
    });
    EXPECT_EQ(TSeleciona_Certificado::Escolhe(vazio, nullptr), QString());
    EXPECT_EQ(texto, u"Selecione um Certificado Digital da lista ou importe um arquivo"_s);
}
