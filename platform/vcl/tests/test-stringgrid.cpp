// The painted string grid: cells, fixed rows, row colours and text position in
// a grabbed image, and the bold rows of the totals painting.
#include "platform/vcl/StringGrid.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The backgrounds expected on even and odd rows. ink() and inkCount() must be given the one that
// matches the row, or the whole cell counts as ink.
const QColor kEven(166, 242, 245);
const QColor kOdd(223, 248, 249);

// A grid of 3 columns (30, 40, 90 pixels) and rows 20 pixels high, no frame,
// shown without the focus.
struct Grid
{
    vcl::StringGrid grid;

    explicit Grid(int rows = 4)
    {
        grid.setFrameShape(QFrame::NoFrame);
        grid.setColCount(3);
        grid.setRowCount(rows);
        grid.setFixedCols(0);
        grid.setFixedRows(1);
        grid.setDefaultRowHeight(20);
        grid.setColWidths({ 30, 40, 90 });
        // With neither bars nor frame the viewport is the full 200 x 120 pixels, which the
        // scrolling arithmetic of the tests relies on.
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont font(u"DejaVu Sans"_s);
        // A size in pixels keeps the glyphs independent of the screen's resolution.
        font.setPixelSize(13);
        grid.setFont(font);
        grid.resize(200, 120);
        grid.show();
    }

    // The image has the viewport's coordinates, while cellRect() answers in the grid's; the tests
    // subtract the viewport's origin before comparing the two.
    QImage image() { return grid.viewport()->grab().toImage(); }
};

// The bounding box of the pixels of a rectangle that differ from colour.
QRect ink(const QImage &image, const QRect &area, const QColor &background)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel, so an area of pure
    // background returns an empty box.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Measures the weight of a text: bold strokes cover more pixels than regular ones, so counts of
// the same text can be compared even between rows of different background.
int inkCount(const QImage &image, const QRect &area, const QColor &background)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) != background;
    return n;
}

} // namespace

TEST(StringGrid, CellsKeepTheirTextUntilWrittenOrClearedAcrossSizeChanges)
{
    vcl::StringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(3);
    grid.setCell(1, 2, u"Dinheiro"_s);
    // Column 4 and row 9 lie outside the 2 x 3 grid; the text is kept all the same and can be read
    // back.
    grid.setCell(4, 9, u"fora"_s);
    // Row 2 drops out of the grid and comes back, and its text must survive that.
    grid.setRowCount(1);
    grid.setRowCount(10);
    EXPECT_EQ(grid.cell(1, 2), u"Dinheiro"_s);
    EXPECT_EQ(grid.cell(4, 9), u"fora"_s);
    EXPECT_EQ(grid.cell(0, 2), QString());
    EXPECT_EQ(grid.cell(-1, 0), QString());
    grid.setCell(1, 2, QString());
    EXPECT_EQ(grid.cell(1, 2), QString());
    grid.setCell(0, 1, u"Troco"_s);
    grid.clearCells();
    EXPECT_EQ(grid.cell(0, 1), QString());
    EXPECT_EQ(grid.cell(4, 9), QString()) << "outside the counts too";
}

TEST(StringGrid, RowsArePaintedByParityWithTheTextAtOneAndSix)
{
    Grid g;
    g.grid.setCell(2, 0, u" Valor"_s);
    g.grid.setCell(2, 1, u"W"_s);
    const QImage image = g.image();

    // Row r starts at 21 * r (20 pixels and a grid line); columns at 0, 31, 72.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const QColor expected = row % 2 == 0 ? kEven : kOdd;
        EXPECT_EQ(image.pixelColor(1, 21 * row + 1), expected);
        EXPECT_EQ(image.pixelColor(29, 21 * row + 19), expected);
        EXPECT_EQ(image.pixelColor(50, 21 * row + 2), expected);
    }

    const QRect cell = g.grid.cellRect(2, 1).translated(-g.grid.viewport()->geometry().topLeft());
    ASSERT_EQ(cell, QRect(72, 21, 90, 20));
    QFontMetrics metrics(g.grid.font());
    // tightBoundingRect() is relative to the baseline. The text starts 1 pixel right of the cell's
    // left edge and 6 below its top, so the origin is x = 73 and the baseline y = 27 plus the
    // ascent.
    const QRect glyph = metrics.tightBoundingRect(u"W"_s).translated(72 + 1, 21 + 6 + metrics.ascent());
    const QRect drawn = ink(image, cell, kOdd);
    EXPECT_EQ(drawn.left(), glyph.left());
    EXPECT_EQ(drawn.top(), glyph.top());
    EXPECT_FALSE(ink(image, QRect(72, 0, 90, 20), kEven).isEmpty()) << "the header row is painted too";
}

TEST(StringGrid, TotalsPaintingMakesTotalAndTtRowsBold)
{
    Grid g(5);
    for (int row : { 1, 2, 3 }) {
        g.grid.setCell(0, row, row == 1 ? u"Venda"_s : row == 2 ? u"Total"_s : u"Tt"_s);
        // The same word in each row makes the ink counts of column 2 comparable; the word in
        // column 0 is what tells the rows apart.
        g.grid.setCell(2, row, u"Saldo"_s);
    }
    const QRect regular(72, 21 * 1, 90, 20), total(72, 21 * 2, 90, 20), tt(72, 21 * 3, 90, 20);

    const QImage plain = g.image();
    EXPECT_EQ(inkCount(plain, regular, kOdd), inkCount(plain, total, kEven))
        << "the plain painting makes no row bold";

    g.grid.setPainting(vcl::StringGrid::Painting::Totals);
    const QImage totals = g.image();
    // An ordinary row must keep exactly the ink it had in the image taken before the switch.
    EXPECT_EQ(inkCount(totals, regular, kOdd), inkCount(plain, regular, kOdd));
    EXPECT_GT(inkCount(totals, total, kEven), inkCount(plain, total, kEven));
    EXPECT_GT(inkCount(totals, tt, kOdd), inkCount(plain, tt, kOdd));

    // One pixel of the pure colour is enough, since the edges of smoothed glyphs blend with the
    // background: the Tt row is written in (111, 0, 55), the Total row in black.
    bool ttInk = false, totalBlack = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x) {
            ttInk |= totals.pixelColor(tt.left() + x, tt.top() + y) == QColor(111, 0, 55);
            totalBlack |= totals.pixelColor(total.left() + x, total.top() + y) == QColor(Qt::black);
        }
    EXPECT_TRUE(ttInk);
    EXPECT_TRUE(totalBlack);
}

TEST(StringGrid, FixedRowsStayWhileTheRestScrolls)
{
    Grid g(30);
    g.grid.setTopRow(10);
    EXPECT_EQ(g.grid.topRow(), 10);
    const QPoint origin = g.grid.viewport()->geometry().topLeft();
    EXPECT_EQ(g.grid.cellRect(0, 0).translated(-origin).top(), 0);
    // The top row sits right below the fixed row, whose 20 pixels and grid line end at 21; row 5
    // is scrolled away and has no rectangle.
    EXPECT_EQ(g.grid.cellRect(0, 10).translated(-origin).top(), 21);
    EXPECT_TRUE(g.grid.cellRect(0, 5).isEmpty());
    // The top row goes no further than the last rows filling the view.
    g.grid.setTopRow(100);
    // Below the fixed row 99 pixels remain, room for 4 whole rows of 21, so the top row stops at
    // 26 and rows 26 to 29 fill the view.
    EXPECT_EQ(g.grid.topRow(), 30 - (120 - 21) / 21);
}

TEST(StringGrid, FixedColumnsStayWhileTheRestScrollsToTheCurrentCell)
{
    // Six columns of 60 pixels in a view of 200: column 0 fixed, about two
    // more columns fit beside it.
    vcl::StringGrid grid;
    grid.setFrameShape(QFrame::NoFrame);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setColCount(6);
    grid.setRowCount(3);
    grid.setDefaultColWidth(60);
    grid.resize(200, 80);
    grid.show();
    const QPoint origin = grid.viewport()->geometry().topLeft();
    // The left edge of a column in viewport coordinates, or -1 when it is scrolled out of view.
    auto left = [&](int col) {
        const QRect r = grid.cellRect(col, 1);
        return r.isEmpty() ? -1 : r.translated(-origin).left();
    };

    // Four steps take the current column from 1 to 5, the last one.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.col(), 5);
    EXPECT_EQ(left(0), 0) << "the fixed column stays";
    ASSERT_NE(left(5), -1) << "the current cell is scrolled into view";
    // The cell has to be visible in its full width, not just by its left edge.
    EXPECT_LE(left(5) + 60, 200);
    EXPECT_EQ(left(1), -1);

    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.col(), 1);
    EXPECT_EQ(left(0), 0);
    // Scrolled all the way back, column 1 follows the fixed column's 60 pixels and its grid line.
    EXPECT_EQ(left(1), 61);
}

TEST(StringGrid, ClicksAndArrowsMoveTheCurrentCellButNeverOntoFixedOnes)
{
    Grid g(6);
    QSignalSpy selected(&g.grid, &vcl::StringGrid::cellSelected);
    const QPoint origin = g.grid.viewport()->geometry().topLeft();
    auto click = [&](int col, int row) {
        // mouseClick() takes positions in the viewport, hence the subtraction of its origin.
        QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.grid.cellRect(col, row).center() - origin);
    };

    // The cell that is current from the start is selected by a click too.
    ASSERT_EQ(g.grid.col(), 1);
    ASSERT_EQ(g.grid.row(), 1);
    click(1, 1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.last(), (QVariantList { 1, 1 }));

    click(1, 3);
    EXPECT_EQ(g.grid.col(), 1);
    EXPECT_EQ(g.grid.row(), 3);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.last(), (QVariantList { 1, 3 }));

    click(2, 0);
    EXPECT_EQ(g.grid.row(), 3) << "the header is not selectable";
    EXPECT_EQ(selected.count(), 2);

    QTest::keyClick(&g.grid, Qt::Key_Down);
    EXPECT_EQ(g.grid.row(), 4);
    // Three steps would lead from row 4 to row 1; the other five must stop there instead of
    // entering the header.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&g.grid, Qt::Key_Up);
    EXPECT_EQ(g.grid.row(), 1);

    g.grid.setRowCount(3);
    // Of 3 rows the last is row 2, so a request for row 5 ends there.
    g.grid.setRow(5);
    EXPECT_EQ(g.grid.row(), 2);
}
