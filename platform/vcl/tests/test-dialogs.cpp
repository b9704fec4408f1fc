// The real boxes behind the dialogs seam, answered the way a user would.
#include "platform/vcl/WidgetDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs act on the modal box once it is up (the box's own event loop runs it).
void whenModal(std::function<void(QWidget *)> act)
{
    // The timer has no parent and deletes itself once it has finished. It must be started before
    // the call that opens the box, because that call blocks until the box is answered.
    auto *poll = new QTimer;
    // Shared, so the count can be changed from inside the lambda, whose own captures are const.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, act] {
        QWidget *modal = QApplication::activeModalWidget();
        // One try every 10 ms and at most 500 tries, so the wait gives up after about five seconds
        // without running act.
        if (!modal && ++*tries < 500)
            return;
        // Stopped before act runs, so that an act which spins the event loop cannot be started a
        // second time. deleteLater is used because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        if (modal)
            act(modal);
    });
    poll->start(10);
}

struct SeenBox
{
    QString title;
    QString text;
    QStringList buttons;
};

// Copies what the box shows while it is still open, since the box is destroyed before the dialog
// call returns. Anything but a QMessageBox gives an empty SeenBox, which then fails the caller's
// comparisons.
SeenBox look(QWidget *modal)
{
    SeenBox seen;
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    for (QAbstractButton *b : box->buttons())
        seen.buttons << b->text();
    // The order of the buttons depends on the platform's style; sorting makes the comparison
    // independent of it.
    seen.buttons.sort();
    return seen;
}

// Picks an entry of the chooser's folder the way a user types it into the name
// box, and confirms. The chooser's own selectFile leaves the name box alone once
// it has the focus, and the focus comes with the window's activation, which
// may or may not have happened yet.
void pick(QWidget *modal, const QString &name)
{
    auto *chooser = qobject_cast<QFileDialog *>(modal);
    // This is the object name of the name box in Qt's own file dialog; a native chooser has no
    // such child and takes the failure branch below.
    auto *nameBox = chooser ? chooser->findChild<QLineEdit *>(u"fileNameEdit"_s) : nullptr;
    if (!nameBox) {
        ADD_FAILURE() << "no file chooser with a name box";
        // Without this the chooser would stay open and the test would hang in its exec().
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        return;
    }
    nameBox->setText(name);
    // accept is a protected slot of QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(chooser, "accept");
}

// The text must match in full, including the "&" of the shortcut. The result is null when no
// button matches, and modal must be a QMessageBox.
QAbstractButton *buttonNamed(QWidget *modal, const QString &text)
{
    for (QAbstractButton *b : qobject_cast<QMessageBox *>(modal)->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(WidgetDialogs, InformationShowsTextAndCaptionWithOk)
{
    vcl::WidgetDialogs dialogs;
    SeenBox seen;
    // Capturing by reference is fine here: the lambda runs while information() below is blocking,
    // so the locals are still alive.
    whenModal([&](QWidget *modal) {
        seen = look(modal);
        QTest::keyClick(modal, Qt::Key_Return);
    });
    dialogs.information(u"Data Inválida"_s, u"Validação Data"_s);
    EXPECT_EQ(seen.title, u"Validação Data"_s);
    EXPECT_EQ(seen.text, u"Data Inválida"_s);
    EXPECT_EQ(seen.buttons.size(), 1);
}

TEST(WidgetDialogs, ConfirmationHasSimAndNaoAndOnlySimIsYes)
{
    // Each way of answering the box, with the result confirm must give; only the first one is a
    // yes.
    struct Case
    {
        const char *name;
        std::function<void(QWidget *)> answer;
        bool expected;
    };
    const Case cases[] = {
        { "Sim clicked", [](QWidget *m) { buttonNamed(m, u"&Sim"_s)->click(); }, true },
        { "Não clicked", [](QWidget *m) { buttonNamed(m, u"&Não"_s)->click(); }, false },
        { "closed", [](QWidget *m) { m->close(); }, false },
        { "Escape", [](QWidget *m) { QTest::keyClick(m, Qt::Key_Escape); }, false },
    };
    vcl::WidgetDialogs dialogs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        whenModal([&](QWidget *modal) {
            seen = look(modal);
            c.answer(modal);
        });
        EXPECT_EQ(
            dialogs.confirm(u"Deseja Gravar e Exportar esse Arquivo ?"_s, rtl::kConfirmCaption), c.expected);
        EXPECT_EQ(seen.title, u"Confirmação"_s);
        EXPECT_EQ(seen.text, u"Deseja Gravar e Exportar esse Arquivo ?"_s);
        EXPECT_EQ(seen.buttons, (QStringList { u"&Não"_s, u"&Sim"_s }));
    }
}

TEST(WidgetDialogs, FileAndFolderChoiceReturnThePickOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The chooser accepts only an existing file, so one is created before it is asked for.
    QFile file(dir.filePath(u"Config_Corvane.Ini"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"XML"_s));

    vcl::WidgetDialogs dialogs;
    QString caption;
    whenModal([&](QWidget *modal) {
        caption = modal->windowTitle();
        pick(modal, u"Config_Corvane.Ini"_s);
    });
    EXPECT_EQ(dialogs.chooseFile(u"Arquivo"_s, dir.path(), u"*.Ini"_s), file.fileName());
    EXPECT_EQ(caption, u"Arquivo"_s);

    whenModal([&](QWidget *modal) { pick(modal, u"XML"_s); });
    // cleanPath evens out separators and a trailing slash before the paths are compared.
    EXPECT_EQ(QDir::cleanPath(dialogs.chooseFolder(u"Pasta"_s, dir.path())), dir.filePath(u"XML"_s));

    whenModal([](QWidget *modal) { qobject_cast<QFileDialog *>(modal)->reject(); });
    EXPECT_EQ(dialogs.chooseFolder(u"Pasta"_s, dir.path()), QString());
}

TEST(WidgetDialogs, PasswordBoxHidesWhatIsTypedAndCancelGivesNothing)
{
    vcl::WidgetDialogs dialogs;
    QString title;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    whenModal([&](QWidget *modal) {
        title = modal->windowTitle();
        auto *box = modal->findChild<QLineEdit *>();
        if (!box) {
            ADD_FAILURE() << "no text box";
            qobject_cast<QDialog *>(modal)->reject();
            return;
        }
        echo = box->echoMode();
        // Typed into the box itself, so the result also proves that masking changes only what is
        // displayed, not the value returned.
        QTest::keyClicks(box, u"senha123"_s);
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.password(u"Senha do Certificado Digital"_s, u"Certificado"_s), u"senha123"_s);
    EXPECT_EQ(title, u"Certificado"_s);
    EXPECT_EQ(echo, QLineEdit::Password);

    // The second round cancels, and must give no value rather than an empty string.
    whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_FALSE(dialogs.password(u"Senha do Certificado Digital"_s, u"Certificado"_s).has_value());
}

TEST(WidgetDialogs, InstallerPutsTheBoxesInForce)
{
    vcl::installWidgetDialogs();
    EXPECT_NE(dynamic_cast<vcl::WidgetDialogs *>(&rtl::dialogs()), nullptr);
    // The installed dialogs are global state that would otherwise carry over into later tests in
    // the same process.
    rtl::setDialogs(nullptr);
}
