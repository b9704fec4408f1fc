// The owner-drawn button: face, outlines, pressed offset, embossed disabled
// caption and the hover colour, checked in grabbed images.
#include "foundation/ColorButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QColor kBack(189, 215, 213);
const QColor kFore(73, 118, 114);
const QColor kHover(252, 251, 194);

// Palette colours may carry more than 8 bits a channel; images do not.
QColor rgb(const QColor &c)
{
    return QColor(c.rgb());
}

void enter(QWidget *w)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(w, &event);
}

void leave(QWidget *w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

// Pixels in frame colour along the top of the dotted focus rectangle (4
// pixels in) of a button 100 pixels wide.
int focusDots(const QImage &image, const QColor &frame)
{
    int dots = 0;
    for (int x = 4; x < 96; ++x)
        dots += image.pixelColor(x, 4) == frame;
    return dots;
}

// The bounding box of the pixels of area that are not in the face colour.
QRect inkBox(const QImage &image, const QRect &area, const QColor &face)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != face)
                box |= QRect(x, y, 1, 1);
    return box;
}

QColor face(TColorButton &b)
{
    return b.grab().toImage().pixelColor(b.width() / 2, 5);
}

// A form of the window kind W (a dialog, or the plain window of a main form)
// holding an edit box and two buttons of 100 x 30, shown with the focus in the
// edit box; Gravar counts its clicks.
template <class W> struct Form
{
    W window;
    QLineEdit *edit = new QLineEdit;
    TColorButton *gravar = new TColorButton(u"Gravar"_s);
    TColorButton *fechar = new TColorButton(u"Fechar"_s);
    int clicks = 0;

    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        for (TColorButton *b : { gravar, fechar }) {
            layout->addWidget(b);
            b->setFixedSize(100, 30);
            b->SetBackColor(kBack);
            b->SetForeColor(kFore);
            b->SetHoverColor(kHover);
        }
        QObject::connect(gravar, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        edit->setFocus(Qt::TabFocusReason);
    }
};

} // namespace

TEST(TColorButton, StartsWithTheButtonColoursAndWordWrap)
{
    TColorButton b;
    EXPECT_EQ(b.BackColor(), b.palette().color(QPalette::Button));
    EXPECT_EQ(b.ForeColor(), b.palette().color(QPalette::ButtonText));
    EXPECT_EQ(b.HoverColor(), b.palette().color(QPalette::Button));
    EXPECT_TRUE(b.WordWrap());
}

TEST(TColorButton, HoverRestoresTheColourSavedOnEntry)
{
    TColorButton b(u"Fechar"_s);
    b.resize(100, 30);
    b.SetBackColor(QColor(247, 197, 166));
    b.SetHoverColor(kHover);
    b.show();

    enter(&b);
    EXPECT_EQ(b.BackColor(), kHover);
    EXPECT_EQ(face(b), kHover);
    leave(&b);
    EXPECT_EQ(b.BackColor(), QColor(247, 197, 166));
    EXPECT_EQ(face(b), QColor(247, 197, 166));

    // Changed while the mouse was elsewhere: that colour comes back.
    b.SetBackColor(kBack);
    enter(&b);
    leave(&b);
    EXPECT_EQ(b.BackColor(), kBack);

    // Set while the mouse is over it: replaced by the colour saved on entry.
    enter(&b);
    b.SetBackColor(Qt::red);
    leave(&b);
    EXPECT_EQ(b.BackColor(), kBack);

    // A leave with no entry before it changes nothing.
    leave(&b);
    EXPECT_EQ(b.BackColor(), kBack);
}

TEST(TColorButton, PaintingByState)
{
    // Probes from the button's corner: (0,0) the outer pixel, (1,1) the next,
    // (3,3) well inside the face, (4,4) where the dotted focus rectangle runs.
    struct Case
    {
        const char *state;
        bool pressed;
        bool isDefault;
        bool focused;
        QColor at00, at11, at33;
        bool dots;
    };
    Form<QDialog> d;
    const QPalette pal = d.gravar->palette();
    const QColor frame = rgb(pal.color(QPalette::Shadow)), shadow = rgb(pal.color(QPalette::Dark)),
                 btnFace = rgb(pal.color(QPalette::Button)), light = rgb(pal.color(QPalette::Light));
    const Case cases[] = {
        { "normal", false, false, false, light, btnFace, kBack, false },
        { "default, focus elsewhere", false, true, false, frame, light, kBack, false },
        { "default with the focus", false, true, true, frame, light, kBack, true },
        { "pressed", true, false, false, shadow, btnFace, kBack, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        if (c.focused)
            d.gravar->setFocus(Qt::OtherFocusReason);
        else
            d.edit->setFocus(Qt::OtherFocusReason);
        d.gravar->setDefault(c.isDefault);
        d.gravar->setDown(c.pressed);
        ASSERT_EQ(d.gravar->hasFocus(), c.focused);
        ASSERT_EQ(d.gravar->isDefault(), c.isDefault || c.focused);
        const QImage image = d.gravar->grab().toImage();
        EXPECT_EQ(image.pixelColor(0, 0), c.at00);
        EXPECT_EQ(image.pixelColor(1, 1), c.at11);
        EXPECT_EQ(image.pixelColor(3, 3), c.at33);
        if (c.dots)
            EXPECT_GT(focusDots(image, frame), 30);
        else
            EXPECT_EQ(focusDots(image, frame), 0);
    }
}

TEST(TColorButton, OnlyTheFocusedButtonOrTheFormsDefaultIsActive)
{
    Form<QDialog> f;
    const QColor frame = rgb(f.gravar->palette().color(QPalette::Shadow));
    auto outlined = [&](TColorButton *b) { return b->grab().toImage().pixelColor(0, 0) == frame; };

    EXPECT_FALSE(outlined(f.gravar)) << "opening the form makes no button active";
    QTest::keyClick(f.edit, Qt::Key_Return);
    EXPECT_EQ(f.clicks, 0);

    f.fechar->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(outlined(f.fechar));
    f.edit->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(outlined(f.fechar)) << "a button once focused does not stay active";

    // The form's own default is active but while another button has the focus.
    f.gravar->setDefault(true);
    EXPECT_TRUE(outlined(f.gravar));
    f.fechar->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(outlined(f.gravar));
    EXPECT_TRUE(outlined(f.fechar));
    QTest::keyClick(f.fechar, Qt::Key_Return);
    EXPECT_EQ(f.clicks, 0) << "Enter presses the focused button, not the default";
    f.edit->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(outlined(f.gravar));
    EXPECT_FALSE(outlined(f.fechar));
    QTest::keyClick(f.edit, Qt::Key_Return);
    EXPECT_EQ(f.clicks, 1);
}

TEST(TColorButton, TheFocusedButtonIsTheActiveOneAlsoOutsideDialogs)
{
    Form<QWidget> f;
    f.gravar->setFocus(Qt::TabFocusReason);
    const QColor frame = rgb(f.gravar->palette().color(QPalette::Shadow));
    QImage image = f.gravar->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 0), frame) << "the dark outline";
    EXPECT_GT(focusDots(image, frame), 30) << "the dotted focus rectangle";
    QTest::keyClick(f.gravar, Qt::Key_Return);
    EXPECT_EQ(f.clicks, 1) << "Enter presses the focused button";

    f.edit->setFocus(Qt::TabFocusReason);
    image = f.gravar->grab().toImage();
    EXPECT_NE(image.pixelColor(0, 0), frame);
    EXPECT_EQ(focusDots(image, frame), 0);
}

TEST(TColorButton, PressedCaptionMovesOnePixelRightAndDown)
{
    TColorButton b(u"Gravar"_s);
    b.resize(100, 30);
    b.SetBackColor(kBack);
    b.SetForeColor(Qt::black);
    b.show();
    const QRect inside(4, 4, 92, 22);
    const QRect up = inkBox(b.grab().toImage(), inside, kBack);
    b.setDown(true);
    const QRect down = inkBox(b.grab().toImage(), inside, kBack);
    ASSERT_FALSE(up.isEmpty());
    EXPECT_EQ(down.topLeft(), up.topLeft() + QPoint(1, 1));
}

TEST(TColorButton, DisabledCaptionIsEmbossedAtTheHalfDifference)
{
    TColorButton b(u"Consulta"_s);
    b.resize(120, 40);
    b.SetBackColor(kBack);
    b.SetForeColor(kFore);
    b.setEnabled(false);
    b.show();
    const QImage image = b.grab().toImage();
    EXPECT_EQ(image.pixelColor(3, 3), kBack) << "the face keeps BackColor";

    const QPalette pal = b.palette();
    const QColor shadow = rgb(pal.color(QPalette::Disabled, QPalette::Dark));
    const QColor light = rgb(pal.color(QPalette::Disabled, QPalette::Light));
    QRect shadowInk, lightInk;
    bool foreInk = false;
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 118; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == shadow)
                shadowInk |= QRect(x, y, 1, 1);
            if (c == light)
                lightInk |= QRect(x, y, 1, 1);
            foreInk |= c == kFore;
        }
    ASSERT_FALSE(shadowInk.isEmpty());
    ASSERT_FALSE(lightInk.isEmpty());
    EXPECT_FALSE(foreInk) << "ForeColor is not used for a disabled caption";

    // The face inside the 2-pixel frame is 116 x 36; the text is placed from the
    // button's corner at half of what it leaves.
    const QSize text = QFontMetrics(b.font()).size(Qt::TextSingleLine, u"Consulta"_s);
    const QRect expected(QPoint((116 - text.width()) / 2, (36 - text.height()) / 2), text);
    // Where the same caption's ink falls when drawn at that corner.
    QImage reference(b.size(), QImage::Format_RGB32);
    reference.fill(kBack);
    {
        QPainter p(&reference);
        p.setFont(b.font());
        p.setPen(shadow);
        p.drawText(expected, Qt::TextSingleLine, u"Consulta"_s);
    }
    QRect referenceInk;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            if (reference.pixelColor(x, y) == shadow)
                referenceInk |= QRect(x, y, 1, 1);
    EXPECT_EQ(shadowInk, referenceInk);
    EXPECT_TRUE(expected.translated(1, 1).contains(lightInk));
}

TEST(TColorButton, CaptionWithALineBreakIsDrawnOnOneLine)
{
    auto inkRows = [](const QString &caption, bool wordWrap) {
        TColorButton b(caption);
        b.resize(200, 60);
        b.SetBackColor(kBack);
        b.SetWordWrap(wordWrap);
        b.show();
        return inkBox(b.grab().toImage(), QRect(4, 4, 192, 52), kBack).height();
    };
    const int oneLine = inkRows(u"Consulta Log"_s, true);
    EXPECT_EQ(inkRows(u"Consulta\nLog"_s, true), oneLine);
    EXPECT_EQ(inkRows(u"Consulta\nLog"_s, false), oneLine);
}

// Every event posted so far has been delivered, a repaint request included,
// once a sentinel posted last at the lowest priority arrives.
bool deliverPostedEvents()
{
    struct Sentinel : QObject
    {
        bool arrived = false;
        bool event(QEvent *e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            arrived = true;
            return true;
        }
    } sentinel;
    QCoreApplication::postEvent(&sentinel, new QEvent(QEvent::User), Qt::LowEventPriority);
    return QTest::qWaitFor([&] { return sentinel.arrived; });
}

TEST(TColorButton, SettingAnEqualColourDoesNotRepaint)
{
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    TColorButton b(u"Consulta"_s);
    b.resize(100, 30);
    b.SetBackColor(kBack);
    b.SetHoverColor(kBack); // the pointer may rest over the new window
    b.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&b));
    b.installEventFilter(&counter);
    ASSERT_TRUE(deliverPostedEvents());
    counter.paints = 0;

    b.SetBackColor(kBack);
    b.SetForeColor(b.ForeColor());
    b.SetHoverColor(b.HoverColor());
    b.SetWordWrap(true);
    ASSERT_TRUE(deliverPostedEvents());
    EXPECT_EQ(counter.paints, 0);

    b.SetBackColor(kHover);
    ASSERT_TRUE(deliverPostedEvents());
    EXPECT_GT(counter.paints, 0);
}
