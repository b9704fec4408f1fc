// The base form: hooks, colours, navigation, key filters, field validators and
// its two dialogs, driven through the widgets by object name.
#include "foundation/FormPadrao.h"

#include "foundation/ColorButton.h"
#include "foundation/ObjetoIni.h"
#include "platform/vcl/ControlEvents.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"
#include "platform/vcl/WidgetDialogs.h"
#include "testing/dialogs/RecordingDialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace, where QString lives; inside the unnamed namespace below it would not be found and a
// failed comparison would not print as plain quoted text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Both colours are compared exactly, with rendered pixels in shownColour and with vcl::color
// elsewhere, so a new shade in the form has to be followed here.
const QColor kEntry(220, 241, 230);
const QColor kExit(174, 222, 240);

// A descendant as the programs write them: controls and the handlers its
// resource binds, then the base's creation handler at the first show.
class TFormTeste final : public TFormBase
{
public:
    // All bindings are in place before the first show, because the base's creation handler runs
    // then and decides which exit handlers survive. The order in which controls are added is also
    // the focus order that the navigation tests walk through.
    TFormTeste()
    {
        auto *layout = new QVBoxLayout(this);
        // Hands the box back so that the call can be nested inside bindExit. Adding it to the
        // layout makes the form its parent, which then owns it.
        auto add = [&](vcl::Edit *edit, const char *name, int limit, bool numbersOnly) {
            edit->setObjectName(QLatin1String(name));
            edit->setTypingLimit(limit);
            edit->setNumbersOnly(numbersOnly);
            layout->addWidget(edit);
            return edit;
        };
        add(new vcl::Edit, "edtNome", 30, false);
        // The limit of 6 holds for typing alone: the validator itself writes ten characters, such
        // as 01/02/2024, into this box.
        bindExit(add(new vcl::Edit, "edtData", 6, true), &TFormBase::Datas);
        bindKeyPress(findChild<vcl::Edit *>(u"edtData"_s), &TFormBase::SoNumeros);
        bindExit(add(new vcl::Edit, "edtPDV", 3, true), &TFormBase::RotZer);
        // Bound by the resource but not digits-only: the base replaces it.
        bindExit(add(new vcl::Edit, "edtCodigo", 3, false), &TFormBase::RotZer);
        // Disabled so that two things can be seen: creation paints it in the exit colour without
        // it ever having had the focus, and arrow navigation steps over it.
        add(new vcl::Edit, "edtLeitura", 100, false)->setEnabled(false);
        auto *combo = new QComboBox;
        combo->setObjectName(u"cbSelecao"_s);
        combo->addItems({ u"O-Operador"_s, u"S-Supervisor"_s, u"G-Gerente"_s });
        layout->addWidget(combo);
        // The list and the grid need Up and Down for themselves, so they get this handler, under
        // which Left and Right alone move the focus.
        bindKeyDown(combo, &TFormBase::keydown2);
        auto *button = new TColorButton(u"Consulta"_s);
        button->setObjectName(u"Color_Acesso"_s);
        layout->addWidget(button);
        auto *grid = new vcl::StringGrid;
        grid->setObjectName(u"StringFlash"_s);
        grid->setColCount(3);
        grid->setRowCount(10);
        layout->addWidget(grid);
        bindKeyDown(grid, &TFormBase::keydown2);
        resize(300, 420);
    }

    // Searches the whole tree below the form by exact object name and gives null when the name or
    // the type does not match.
    template <class T = vcl::Edit> T *get(const QString &name) { return findChild<T *>(name); }
};

// A form on screen with the keyboard focus. The wait matters because QApplication::focusWidget()
// is null while no window of the program is active. Tests declare their RecordingDialogs first, so
// it outlives the form and still receives whatever the form says while closing.
struct Shown
{
    TFormTeste form;
    Shown()
    {
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
    }
    vcl::Edit *edit(const char *name) { return form.get(QLatin1String(name)); }
    QWidget *focus() { return QApplication::focusWidget(); }
};

// The colour an edit box shows inside its frame.
QColor shownColour(QWidget *edit)
{
    // Samples near the right edge at half height, clear of the frame and of short text at the
    // left: a box 200 wide and 24 high is read at (194, 12). Widget coordinates index the image
    // directly, so this counts on a device pixel ratio of 1.
    return edit->grab().toImage().pixelColor(edit->width() - 6, edit->height() / 2);
}

// Types text as a keyboard would, accented letters included (QTest's own
// typing knows only ASCII).
void typeText(QWidget *w, const QString &text)
{
    for (QChar ch : text) {
        // Qt's codes for ASCII keys equal the upper-case character, so 'a' (0x61) is sent as Key_A
        // (0x41) while the event's text keeps the lower case. An accented letter has no such code
        // here and travels in the text alone.
        const Qt::Key key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, QString(ch), Qt::NoModifier);
    }
}

// A refused value brings up exactly one information with the validator's text
// and caption; an accepted one brings up none.
void expectRefusal(const RecordingDialogs &dialogs, bool refused, const QString &text, const QString &caption)
{
    if (!refused) {
        EXPECT_TRUE(dialogs.shown.isEmpty());
        return;
    }
    // Guards the index below. In a helper, ASSERT leaves only the helper, so the calling test goes
    // on to its next case.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Shown::Information);
    EXPECT_EQ(dialogs.shown[0].text, text);
    EXPECT_EQ(dialogs.shown[0].caption, caption);
}

// A seam that notes what an edit box holds while each information is up.
class BoxBehindMessage final : public rtl::DialogSeam
{
public:
    // The previous seam is read in the initialiser list, before this object takes its place;
    // reading it afterwards would store this object as its own predecessor. Neither pointer is
    // owned, so the box and the previous seam must both outlive this object.
    explicit BoxBehindMessage(const QLineEdit *box)
        : m_box(box)
        , m_previous(&rtl::dialogs())
    {
        rtl::setDialogs(this);
    }
    ~BoxBehindMessage() override { rtl::setDialogs(m_previous); }

    QStringList seen;

    // Reads the box during the call, while the validator is still waiting for the message to
    // return; read after the validator had finished, the text would already be the final one.
    void information(const QString &, const QString &) override { seen << m_box->text(); }
    bool confirm(const QString &, const QString &) override { return false; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseFile(const QString &, const QString &, const QString &) override { return {}; }

private:
    const QLineEdit *m_box;
    rtl::DialogSeam *m_previous;
};

// An edit box alone, for the validators called as handlers.
struct Box
{
    // The form is not shown, so its creation handler does not run and a colour found on the box
    // comes from the validator under test or from the test itself. The box has no parent and is
    // destroyed before the form.
    TFormTeste form;
    vcl::Edit edit;
    explicit Box(int maxLength, const QString &text = {})
    {
        // The limit does not cut text set by the program: the cases below put 12345 into a box of
        // 3 and 12/03/24 into a box of 6, and both arrive whole.
        edit.setTypingLimit(maxLength);
        edit.setText(text);
    }
};

} // namespace

TEST(TFormBase, BaseLook)
{
    TFormBase form;
    EXPECT_EQ(form.windowTitle(), u"FormBase"_s);
    EXPECT_EQ(form.size(), QSize(243, 166));
    form.show();
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "a single fixed border";
}

// Walks the focus through four boxes in one go, so each step depends on the one before: every key
// goes to whichever control has the focus at that moment.
TEST(TFormBase, CreationHooksTheEditBoxes)
{
    RecordingDialogs dialogs;
    Shown s;
    EXPECT_EQ(shownColour(s.edit("edtLeitura")), kExit) << "a disabled box starts in the exit colour";

    // The first box has the focus and the entry colour.
    ASSERT_EQ(s.focus(), s.edit("edtNome"));
    EXPECT_EQ(shownColour(s.edit("edtNome")), kEntry);

    QTest::keyClick(s.focus(), Qt::Key_Return);
    EXPECT_EQ(shownColour(s.edit("edtNome")), kExit);
    ASSERT_EQ(s.focus(), s.edit("edtData"));
    EXPECT_EQ(shownColour(s.edit("edtData")), kEntry);

    // The digits-only box kept its date validator.
    QTest::keyClicks(s.focus(), u"01a0224"_s);
    // The letter was dropped on the way in, so the box holds 010224, exactly its limit of 6. Down
    // leaves the box as Return does, and the exit runs the date validator.
    QTest::keyClick(s.focus(), Qt::Key_Down);
    EXPECT_EQ(s.edit("edtData")->text(), u"01/02/2024"_s);
    EXPECT_EQ(shownColour(s.edit("edtData")), kExit);

    QTest::keyClicks(s.focus(), u"7"_s);
    QTest::keyClick(s.focus(), Qt::Key_Return);
    EXPECT_EQ(s.edit("edtPDV")->text(), u"007"_s);

    // The other box lost its resource's zero fill to the plain exit colour.
    QTest::keyClicks(s.focus(), u"5"_s);
    QTest::keyClick(s.focus(), Qt::Key_Return);
    // With the zero fill still bound, this box of limit 3 would read 005.
    EXPECT_EQ(s.edit("edtCodigo")->text(), u"5"_s);
    EXPECT_EQ(shownColour(s.edit("edtCodigo")), kExit);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

// The child dialog's box is a descendant of the form too, so a plain recursive search would reach
// it. Both boxes compared here are disabled, so no focus change could have coloured either of
// them.
TEST(TFormBase, CreationLeavesTheBoxesOfChildDialogsAlone)
{
    TFormTeste form;
    auto *child = new QDialog(&form);
    auto *childEdit = new vcl::Edit(child);
    childEdit->setEnabled(false);
    form.show();
    EXPECT_EQ(vcl::color(form.get(u"edtLeitura"_s)), kExit);
    EXPECT_NE(vcl::color(childEdit), kExit);
}

TEST(TFormBase, EnterAndArrowsMoveBetweenControls)
{
    RecordingDialogs dialogs;
    Shown s;
    vcl::Edit *nome = s.edit("edtNome");
    QTest::keyClick(nome, Qt::Key_Down);
    EXPECT_EQ(s.focus(), s.edit("edtData"));
    QTest::keyClick(s.focus(), Qt::Key_Up);
    EXPECT_EQ(s.focus(), nome);

    // Left and Right keep their meaning in an edit box.
    QTest::keyClicks(nome, u"abc"_s);
    // The caret goes from 3 to 2, so X lands between b and c; had Left moved the focus, the X
    // would not be in the text.
    QTest::keyClick(nome, Qt::Key_Left);
    QTest::keyClicks(nome, u"X"_s);
    EXPECT_EQ(nome->text(), u"abXc"_s);
    EXPECT_EQ(s.focus(), nome);

    // In the list, Left and Right move, Up and Down scroll, letters do nothing.
    auto *combo = s.form.get<QComboBox>(u"cbSelecao"_s);
    combo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    // A plain combo box would jump to the entry starting with the typed letter, here G-Gerente at
    // index 2.
    QTest::keyClicks(combo, u"g"_s);
    EXPECT_EQ(combo->currentIndex(), 1);
    QTest::keyClick(combo, Qt::Key_Left);
    EXPECT_EQ(s.focus(), s.edit("edtCodigo")) << "the disabled box is passed over";
    combo->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(combo, Qt::Key_Right);
    EXPECT_EQ(s.focus(), s.form.get<QWidget>(u"Color_Acesso"_s));

    // The grid likewise: its own Left and Right would change the column.
    auto *grid = s.form.get<vcl::StringGrid>(u"StringFlash"_s);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Down);
    // One Down ends on row 2 because the selection starts on row 1, below the header row.
    EXPECT_EQ(grid->row(), 2);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(s.focus(), nome) << "past the last control the focus wraps round";
    EXPECT_EQ(grid->col(), 1);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(s.focus(), s.form.get<QWidget>(u"Color_Acesso"_s));
    EXPECT_EQ(grid->col(), 1);
    EXPECT_EQ(grid->row(), 2);
}

// The filters take the key by reference, which lets them swallow it or change it. The cases show
// more than the names tell: SoLetras also lets digits, comma, point, hyphen and space through and
// drops accented letters, and SoLetrasMaiusculas turns a into A but drops ç.
TEST(TFormBase, KeyFilters)
{
    struct Case
    {
        void (TFormBase::*filter)(QObject *, QChar &);
        QString before;
        QString typed;
        QString after;
    };
    const Case cases[] = {
        { &TFormBase::SoNumeros, u""_s, u"1a2 -3"_s, u"123"_s },
        { &TFormBase::SoLetras, u""_s, u"aB-ç,ã9.Z é"_s, u"aB-,9.Z "_s },
        { &TFormBase::SoLetrasMaiusculas, u""_s, u"açã b"_s, u"A B"_s },
        { &TFormBase::SoNumerosDecimais, u""_s, u"1a2,,5"_s, u"12,5"_s },
        { &TFormBase::SoNumerosDecimais, u"12,5"_s, u"0"_s, u"12,50"_s },
        { &TFormBase::SoNumerosDecimais, u"12,50"_s, u"1,"_s, u"12,50"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The box is a child of the form but lives on the stack as well, so it must be declared
        // after it: destroyed first, it takes itself off the form's list of children, which the
        // form would otherwise delete.
        TFormTeste form;
        vcl::Edit edit(&form);
        form.show();
        vcl::setOnKeyPress(&edit, [&](QObject *sender, QChar &key) { (form.*c.filter)(sender, key); });
        // Setting the text bypasses the filter and leaves the caret at the end, so what is typed
        // next is appended: 12,5 followed by 0 gives 12,50, and after that a further 1 is refused
        // as a third decimal.
        edit.setText(c.before);
        typeText(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.after);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        EXPECT_EQ(edit.text(), c.after.chopped(1)) << "backspace always passes";
    }

    // The decimal filter looks at the whole text, not at the caret.
    TFormTeste form;
    vcl::Edit edit(&form);
    vcl::setOnKeyPress(&edit, [&](QObject *sender, QChar &key) { form.SoNumerosDecimais(sender, key); });
    edit.setText(u"12,50"_s);
    // A 9 typed here would give 192,50, still with two decimals, yet it is refused because the
    // text already has two digits after the comma.
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, u"9"_s);
    EXPECT_EQ(edit.text(), u"12,50"_s);
}

TEST(TFormBase, RotZerFillsWithZerosToTheMaximumLength)
{
    struct Case
    {
        int maxLength;
        QString text;
        QString after;
    };
    // Everything but digits is removed first, then zeros are put in front up to the limit: " 1-2 "
    // becomes 12 and then 012. A limit of 0 strips without filling, and a text longer than the
    // limit is kept uncut.
    const Case cases[] = {
        { 3, u"7"_s, u"007"_s },
        { 3, u""_s, u"000"_s },
        { 3, u" 1-2 "_s, u"012"_s },
        { 0, u"a1b2"_s, u"12"_s },
        { 3, u"12345"_s, u"12345"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Box box(c.maxLength, c.text);
        box.form.RotZer(&box.edit);
        EXPECT_EQ(box.edit.text(), c.after);
        EXPECT_EQ(vcl::color(&box.edit), kExit);
    }
}

TEST(TFormBase, DatasTurnsDdmmaaIntoADateOrRefusesIt)
{
    struct Case
    {
        QString typed;
        QString after; // empty: refused with the message
    };
    // Separators are dropped before the digits are read, and six or eight digits are accepted. The
    // date must exist: 29 February passes for 2024, a leap year, and is refused for 2023. An empty
    // box is refused like a wrong date, not let through as optional.
    const Case cases[] = {
        { u"010224"_s, u"01/02/2024"_s },
        { u"310224"_s, u""_s },
        { u"290224"_s, u"29/02/2024"_s },
        { u"290223"_s, u""_s },
        { u"0102"_s, u""_s },
        { u"12/03/24"_s, u"12/03/2024"_s },
        { u"05122024"_s, u"05/12/2024"_s },
        { u""_s, u""_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        RecordingDialogs dialogs;
        Box box(6, c.typed);
        // Painted in the entry colour beforehand, so that a validator that stops early can be told
        // from one that reaches the exit colour.
        vcl::setColor(&box.edit, kEntry);
        box.form.Datas(&box.edit);
        EXPECT_EQ(box.edit.text(), c.after);
        expectRefusal(dialogs, c.after.isEmpty(), u"Data Inválida"_s, u"Validação Data"_s);
        // Too few digits stop before the box is coloured; all else ends in the exit colour.
        EXPECT_EQ(vcl::color(&box.edit), c.typed == u"0102"_s ? kEntry : kExit);
    }
}

TEST(TFormBase, CnpjCpfMasksAValidNumberOrRefusesIt)
{
    struct Case
    {
        int maxLength;
        QString typed;
        QString after;
    };
    // The refused number is the valid CPF 529.982.247-25 with its last check digit changed from 5
    // to 6. An empty box is refused as well.
    const Case cases[] = {
        { 14, u"529.982.247-25"_s, u"529.982.247-25"_s }, // a CPF, zero-filled to 14 first
        // A CPF whose 14 zero-filled digits also pass as a CNPJ: the CNPJ wins.
        { 14, u"00123456797"_s, u"00.000.123/4567-97"_s },
        { 14, u"11222333000181"_s, u"11.222.333/0001-81"_s },
        { 14, u"11.222.333/0001-81"_s, u"11.222.333/0001-81"_s },
        // Zero-filled beyond 14: the mask takes the last 14 or 11 digits.
        { 20, u"11222333000181"_s, u"11.222.333/0001-81"_s },
        { 20, u"52998224725"_s, u"529.982.247-25"_s },
        { 14, u"52998224726"_s, u""_s },
        { 14, u""_s, u""_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        RecordingDialogs dialogs;
        Box box(c.maxLength, c.typed);
        box.form.CnpjCpf(&box.edit);
        EXPECT_EQ(box.edit.text(), c.after);
        EXPECT_EQ(vcl::color(&box.edit), kExit);
        expectRefusal(dialogs, c.after.isEmpty(), u"CNPJ / CPF Inválidos"_s, u"Validação CPF / CNPJ"_s);
    }
}

TEST(TFormBase, InscricaoChecksTheStoresState)
{
    TObjetoIni config;
    // The validator reads the state through this global pointer. It is aimed at a local object
    // here, so the old value has to be put back before that object goes out of scope.
    TObjetoIni *before = ClObjetoIni;
    ClObjetoIni = &config;
    struct Case
    {
        QString estado;
        int maxLength;
        QString typed;
        QString after;
        int messages;
    };
    // The limit decides how far the first try is zero-filled, and with it the number of messages:
    // the same RO number passes silently at 14 but shows one message at 20, although it is
    // accepted both times.
    const Case cases[] = {
        { u"RJ"_s, 14, u"99999993"_s, u"99.999.99-3"_s, 0 },
        { u"RJ"_s, 14, u"99999994"_s, u""_s, 1 },
        // Tried as 14 digits first, then accepted on its last 9 and left unmasked.
        { u"RO"_s, 14, u"101625213"_s, u"101625213"_s, 0 },
        { u"RO"_s, 20, u"101625213"_s, u"101625213"_s, 1 }, // the RO length message of the first try
        { u"RO"_s, 14, u"101625214"_s, u""_s, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.estado + u' ' + c.typed).toStdString());
        config.Emit_Estado = c.estado;
        RecordingDialogs dialogs;
        Box box(c.maxLength, c.typed);
        box.form.Inscricao(&box.edit);
        EXPECT_EQ(box.edit.text(), c.after);
        // Stops before last() is called on an empty list, and also proves that accepted numbers
        // bring up exactly as many messages as the case allows.
        ASSERT_EQ(dialogs.shown.size(), c.messages);
        if (c.after.isEmpty()) {
            EXPECT_EQ(dialogs.shown.last().text, u"Inscrição Inválida para o Estado "_s + c.estado);
            EXPECT_EQ(dialogs.shown.last().caption, u"Validação Inscrição"_s);
        } else if (c.messages > 0) {
            EXPECT_FALSE(dialogs.shown.last().text.startsWith(u"Inscrição Inválida"_s));
        }
    }
    ClObjetoIni = before;
}

TEST(TFormBase, ValidatorMessagesComeBeforeOrAfterTheBoxIsCleared)
{
    TObjetoIni config;
    config.Emit_Estado = u"RJ"_s;
    TObjetoIni *before = ClObjetoIni;
    ClObjetoIni = &config;
    struct Case
    {
        void (TFormBase::*validator)(QObject *);
        int maxLength;
        QString typed;
        QString behindMessage;
    };
    // The CPF case shows that the zero fill has already reached the box when the message appears:
    // 11 digits have become 14 with three zeros in front. Datas leaves the typed text visible
    // behind its message.
    const Case cases[] = {
        { &TFormBase::Datas, 6, u"01-02"_s, u"01-02"_s }, // as typed: too short to be touched
        { &TFormBase::Datas, 6, u"310224"_s, u"310224"_s },
        { &TFormBase::CnpjCpf, 14, u"52998224726"_s, u"00052998224726"_s },
        { &TFormBase::Inscricao, 14, u"99999994"_s, u""_s }, // cleared first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Box box(c.maxLength, c.typed);
        // Declared after the box, so it is destroyed first and gives the seam back while the box
        // still exists.
        BoxBehindMessage seam(&box.edit);
        (box.form.*c.validator)(&box.edit);
        // Comparing the whole list also proves that the message came up exactly once.
        EXPECT_EQ(seam.seen, QStringList { c.behindMessage });
        EXPECT_EQ(box.edit.text(), QString());
    }
    ClObjetoIni = before;
}

TEST(TFormBase, ValidatorRunsWhenAClickMovesTheFocusToAButton)
{
    RecordingDialogs dialogs;
    Shown s;
    QString seenByClick;
    auto *button = s.form.get<TColorButton>(u"Color_Acesso"_s);
    // Captures the text at the moment of the click. The press moves the focus and so runs the date
    // validator, while clicked comes with the release; a button that did not take the focus would
    // see the raw 311299 here.
    QObject::connect(button, &QPushButton::clicked, [&] { seenByClick = s.edit("edtData")->text(); });
    s.edit("edtData")->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(s.edit("edtData"), u"311299"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    // A two-digit year is placed in the 2000s even when it is 99.
    EXPECT_EQ(seenByClick, u"31/12/2099"_s);
    EXPECT_EQ(s.focus(), button);
}

TEST(TFormBase, MensagemAndConfirmaGoThroughTheSeam)
{
    RecordingDialogs dialogs;
    // Used up in order, one answer for each Confirma call. Mensagem takes none, so the first
    // question gets true and the second false.
    dialogs.confirmAnswers = { true, false };
    TFormBase form;
    form.Mensagem(u"Arquivo de Permissões foi Gerado"_s, u"Gravação de Arquivos"_s);
    EXPECT_TRUE(form.Confirma(u"Deseja Gravar e Exportar esse Arquivo ?"_s));
    EXPECT_FALSE(form.Confirma(u"Deseja Gravar e Exportar esse Arquivo ?"_s));
    ASSERT_EQ(dialogs.shown.size(), 3);
    EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Shown::Information);
    EXPECT_EQ(dialogs.shown[0].caption, u"Gravação de Arquivos"_s);
    EXPECT_EQ(dialogs.shown[1].kind, RecordingDialogs::Shown::Confirm);
    EXPECT_EQ(dialogs.shown[1].caption, u"Confirmação"_s);
}

TEST(TFormBase, ConfirmaThroughARealBox)
{
    vcl::WidgetDialogs boxes;
    rtl::DialogSeam *before = &rtl::dialogs();
    rtl::setDialogs(&boxes);
    TFormBase form;
    // The first round presses Sim and expects true; the second closes the box without choosing,
    // which has to count as no.
    for (const bool close : { false, true }) {
        QString title;
        QStringList buttons;
        // Has to be set before Confirma is called, because that call blocks in the box's own event
        // loop; the timer fires inside that loop and answers from there.
        QTimer::singleShot(50, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            if (close)
                box->close();
            else
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == u"&Sim"_s)
                        b->click();
        });
        EXPECT_EQ(form.Confirma(u"Confirma ?"_s), !close);
        EXPECT_EQ(title, u"Confirmação"_s);
        // Sorted so that the comparison does not depend on the order in which the box lists its
        // buttons.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList { u"&Não"_s, u"&Sim"_s }));
    }
    // The seam must not keep pointing at the local boxes object once the test returns.
    rtl::setDialogs(before);
}
