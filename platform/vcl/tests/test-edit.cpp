// The edit box's typing limit and the control events (entry, exit, keys) that
// the forms bind by name.
#include "platform/vcl/ControlEvents.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/WidgetDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// Googletest finds this overload by argument-dependent lookup, which is why it sits in the global
// namespace beside QString. Failed comparisons then print readable text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

TEST(Edit, TypingStopsAtTheLimitButTextSetByCodeStaysWhole)
{
    vcl::Edit edit;
    edit.setTypingLimit(3);
    QTest::keyClicks(&edit, u"12345"_s);
    EXPECT_EQ(edit.text(), u"123"_s);

    // Seven characters set by code stay although the limit is 3. The "8" typed next is refused
    // because there is no room, and Backspace then leaves six, still above the limit.
    edit.setText(u"1234567"_s);
    EXPECT_EQ(edit.text(), u"1234567"_s);
    QTest::keyClicks(&edit, u"8"_s);
    EXPECT_EQ(edit.text(), u"1234567"_s);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), u"123456"_s) << "deleting still works above the limit";

    // The selected characters count as room: all six are replaced, so the two typed ones fit
    // within the limit of 3.
    edit.selectAll();
    QTest::keyClicks(&edit, u"ab"_s);
    EXPECT_EQ(edit.text(), u"ab"_s) << "typing over a selection replaces it";
}

TEST(Edit, PasteIsCutToTheRoomLeft)
{
    vcl::Edit edit;
    edit.setTypingLimit(5);
    edit.setText(u"12"_s);
    // Puts the cursor after "12" without selecting, so the paste is appended. With a limit of 5
    // there is room for three characters, and "abcdef" is cut to "abc".
    edit.end(false);
    QGuiApplication::clipboard()->setText(u"abcdef"_s);
    // Some platforms do not give back what was put on the clipboard; the test is then skipped
    // rather than failed.
    if (QGuiApplication::clipboard()->text() != u"abcdef"_s)
        GTEST_SKIP() << "no clipboard on this platform";
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), u"12abc"_s);
}

TEST(Edit, NumbersOnlyRefusesOtherCharacters)
{
    vcl::Edit edit;
    edit.setNumbersOnly(true);
    QTest::keyClicks(&edit, u"1a2-3 "_s);
    EXPECT_EQ(edit.text(), u"123"_s);
}

// A password box shows every character as the one it was given, and still
// paints the entry and exit colours the forms give it.
TEST(Edit, PasswordCharacterStandsForEachCharacterTyped)
{
    vcl::Edit edit;
    edit.setPasswordChar(u'*');
    edit.setTypingLimit(5);
    // Six characters are typed against a limit of 5, so the "d" is dropped. text() keeps the real
    // characters while displayText() gives one "*" for each.
    QTest::keyClicks(&edit, u"ab12cd"_s);
    EXPECT_EQ(edit.text(), u"ab12c"_s);
    EXPECT_EQ(edit.displayText(), u"*****"_s);

    const QColor entrada(220, 241, 230);
    vcl::setColor(&edit, entrada);
    edit.resize(120, 24);
    // x = 110 is near the right edge of the 120 pixel wide box, clear of the five masked
    // characters, so the pixel shows the background colour.
    EXPECT_EQ(edit.grab().toImage().pixelColor(110, 12), entrada);

    // A null character switches the masking off again and leaves the text as it was.
    edit.setPasswordChar(QChar());
    EXPECT_EQ(edit.displayText(), u"ab12c"_s);
}

TEST(Edit, MaxLengthAsTheFieldHandlersReadIt)
{
    vcl::Edit own;
    own.setTypingLimit(14);
    QLineEdit plain;
    QLineEdit limited;
    limited.setMaxLength(6);
    EXPECT_EQ(vcl::maxLength(&own), 14);
    // A plain QLineEdit has a built-in maximum of 32767, which is reported as 0, meaning that no
    // limit was set.
    EXPECT_EQ(vcl::maxLength(&plain), 0);
    EXPECT_EQ(vcl::maxLength(&limited), 6);
}

namespace {

// A window with two edit boxes and a button, shown and active, and a log of
// what the hooks and the button saw.
struct Window
{
    QWidget window;
    // Created without a parent; addWidget in the constructor hands the boxes and the button to
    // window, which deletes them with itself.
    vcl::Edit *first = new vcl::Edit;
    vcl::Edit *second = new vcl::Edit;
    QPushButton *button = new QPushButton(u"Consulta"_s);
    QStringList log;

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(button);
        first->setObjectName(u"first"_s);
        second->setObjectName(u"second"_s);
        for (vcl::Edit *edit : { first, second }) {
            vcl::setOnEnter(edit, [this](QObject *s) { log << "enter " + s->objectName(); });
            vcl::setOnExit(edit, [this](QObject *s) {
                auto *e = static_cast<QLineEdit *>(s);
                log << "exit " + s->objectName() + " " + e->text();
                // Changing the text after logging it lets a test tell the order apart: the exit
                // entry has the text as typed, and whatever reads the box later sees it in upper
                // case.
                e->setText(e->text().toUpper());
            });
        }
        QObject::connect(button, &QPushButton::clicked, [this] { log << "click " + second->text(); });
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        first->setFocus(Qt::OtherFocusReason);
        // Drops the entries made while the window came up, so each test starts with an empty log
        // and the focus in first.
        log.clear();
        first->setFocus(Qt::OtherFocusReason); // already focused: no second entry
    }
};

} // namespace

TEST(ControlEvents, EntryAndExitFollowTheFocusBetweenControls)
{
    Window w;
    // Tab leaves first while it is still empty, hence the "exit first " entry with nothing after
    // the space.
    QTest::keyClick(w.first, Qt::Key_Tab);
    QTest::keyClicks(w.second, u"abc"_s);
    QTest::keyClick(w.second, Qt::Key_Backtab);
    EXPECT_EQ(
        w.log, (QStringList { u"exit first "_s, u"enter second"_s, u"exit second abc"_s, u"enter first"_s }));
    EXPECT_EQ(w.second->text(), u"ABC"_s);
}

TEST(ControlEvents, ClickOnAButtonRunsTheExitBeforeTheClick)
{
    Window w;
    w.second->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(w.second, u"xyz"_s);
    // Moving the focus to second has already logged an exit and an entry; only what the click
    // causes is of interest here.
    w.log.clear();
    QTest::mouseClick(w.button, Qt::LeftButton);
    // "click XYZ" proves that the exit hook had finished, upper-casing included, before the
    // button's handler read the text.
    EXPECT_EQ(w.log, (QStringList { u"exit second xyz"_s, u"click XYZ"_s }));
}

TEST(ControlEvents, AnotherWindowDoesNotExitOrReenterTheControl)
{
    Window w;
    {
        // The inner block destroys the other window only after the first one is active again, so
        // its closing does not take part in the switch.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        w.window.activateWindow();
        // A window manager gives the window back its activation; offscreen has none.
        w.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    }
    EXPECT_TRUE(w.first->hasFocus());
    EXPECT_EQ(w.log, QStringList());
}

TEST(ControlEvents, AMessageDuringTheClickLosesTheClickAndLeavesTheButtonUp)
{
    Window w;
    vcl::WidgetDialogs boxes;
    // Takes the place of the exit hook bound by Window, which is why the log below has no "exit
    // first" entry.
    vcl::setOnExit(w.first, [&](QObject *) {
        // The user releases the mouse inside the box and answers it.
        QTimer::singleShot(50, [] {
            // Runs inside the box's own event loop, since information() below does not return
            // until the box is answered. The ASSERT leaves only this lambda, not the test.
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QTest::mouseRelease(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_Return);
        });
        boxes.information(u"Data Inválida"_s, u"Validação Data"_s);
        w.log << u"exit shown"_s;
    });
    // The press moves the focus from first to the button, so the exit hook and its box run within
    // this call, which returns once the box has been answered.
    QTest::mousePress(w.button, Qt::LeftButton);
    // A window manager gives the window back its activation; offscreen has none.
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    EXPECT_TRUE(w.button->hasFocus()) << "the focus goes where the user sent it";
    EXPECT_FALSE(w.button->isDown());
    // The button is no longer down, so this late release makes no click and the log keeps its
    // single entry.
    QTest::mouseRelease(w.button, Qt::LeftButton);
    EXPECT_EQ(w.log, (QStringList { u"exit shown"_s }));
}

TEST(ControlEvents, KeyHandlersClearRefuseAndReplaceKeys)
{
    vcl::Edit edit;
    QStringList downs;
    // Handlers get the key by reference: setting it to 0 here, or to a null QChar in the key press
    // handler below, swallows the key, and another character replaces the typed one.
    vcl::setOnKeyDown(&edit, [&](QObject *, int &key, Qt::KeyboardModifiers) {
        downs << QString::number(key);
        if (key == Qt::Key_Q)
            key = 0;
    });
    vcl::setOnKeyPress(&edit, [](QObject *, QChar &key) {
        if (key == u'x')
            key = QChar();
        else if (key >= u'a' && key <= u'z')
            key = key.toUpper();
    });
    // "a" and "b" arrive in upper case, "q" is stopped at key down and "x" at key press, which
    // leaves "AB".
    QTest::keyClicks(&edit, u"aqxb"_s);
    EXPECT_EQ(edit.text(), u"AB"_s);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), u"A"_s);
    // Four typed keys and the Backspace: the key down handler also sees the keys that are refused.
    EXPECT_EQ(downs.size(), 5);

    // A later binding replaces the earlier one.
    vcl::setOnKeyPress(&edit, nullptr);
    QTest::keyClicks(&edit, u"x"_s);
    EXPECT_EQ(edit.text(), u"Ax"_s);
}
