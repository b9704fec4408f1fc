/*
 * Draws and navigates a grid of text cells with fixed leading rows and columns. Texts are stored
 * apart from the row and column counts, which govern what is painted and selectable. The current
 * cell changes through moveCurrent(), which scrolls it into view and emits cellSelected(). The
 * scroll bars count rows and columns, not pixels, and mirror m_topRow and m_leftCol, the first
 * cells shown after the fixed ones. Setters that change the geometry correct the current cell or
 * scroll position where needed, refresh the bars and repaint.
 */
#include "platform/vcl/StringGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace vcl {
namespace {

constexpr int kLine = 1; // grid line between cells
const QColor kEvenRow(166, 242, 245);
const QColor kOddRow(223, 248, 249);
const QColor kTtInk(111, 0, 55);
const QColor kLineColour(192, 192, 192);

} // namespace

StringGrid::StringGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

QString StringGrid::cell(int col, int row) const
{
    // The bounds are those of the stored texts, not of the grid, so a cell that was never written
    // reads as empty.
    if (col < 0 || col >= m_cells.size() || row < 0 || row >= m_cells[col].size())
        return {};
    return m_cells[col][row];
}

void StringGrid::clearCells()
{
    m_cells.clear();
    viewport()->update();
}

void StringGrid::setCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0)
        return;
    if (col >= m_cells.size())
        m_cells.resize(col + 1);
    QStringList &column = m_cells[col];
    // Each column list grows just as far as its last written row. Clearing a cell beyond that end
    // needs no storage, since it already reads as empty.
    if (row >= column.size()) {
        if (text.isEmpty())
            return;
        column.resize(row + 1);
    }
    column[row] = text;
    const QRect shown = viewportCellRect(col, row);
    if (!shown.isEmpty())
        viewport()->update(shown);
    // Bold rows follow their first cell.
    if (col == 0 && m_painting == Painting::Totals)
        viewport()->update();
}

void StringGrid::setRowCount(int count)
{
    m_rowCount = std::max(1, count);
    // Leaves at least one row that is not fixed, which also keeps the clamp below valid. Reducing
    // a grid with 2 fixed rows to 2 rows leaves 1 fixed, and the current row becomes 1.
    m_fixedRows = std::min(m_fixedRows, m_rowCount - 1);
    moveCurrent(m_col, std::clamp(m_row, m_fixedRows, m_rowCount - 1));
    // Fewer rows lower the largest allowed top row, so the old one is clamped again.
    setTopRow(m_topRow);
    updateScrollBars();
    viewport()->update();
}

void StringGrid::setColCount(int count)
{
    m_colCount = std::max(1, count);
    m_fixedCols = std::min(m_fixedCols, m_colCount - 1);
    moveCurrent(std::clamp(m_col, m_fixedCols, m_colCount - 1), m_row);
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
    updateScrollBars();
    viewport()->update();
}

void StringGrid::setFixedRows(int count)
{
    m_fixedRows = std::clamp(count, 0, m_rowCount - 1);
    moveCurrent(m_col, std::max(m_row, m_fixedRows));
    m_topRow = std::max(m_topRow, m_fixedRows);
    setTopRow(m_topRow);
    updateScrollBars();
    viewport()->update();
}

void StringGrid::setFixedCols(int count)
{
    m_fixedCols = std::clamp(count, 0, m_colCount - 1);
    moveCurrent(std::max(m_col, m_fixedCols), m_row);
    m_leftCol = std::clamp(m_leftCol, m_fixedCols, std::max(m_fixedCols, maxLeftCol()));
    updateScrollBars();
    viewport()->update();
}

void StringGrid::setDefaultRowHeight(int height)
{
    m_rowHeight = std::max(1, height);
    setTopRow(m_topRow);
    updateScrollBars();
    viewport()->update();
}

void StringGrid::setDefaultColWidth(int width)
{
    m_defaultColWidth = std::max(0, width);
    // Widths set for single columns are dropped, so setColWidth() has to be called after this
    // method.
    m_colWidths.clear();
    updateScrollBars();
    viewport()->update();
}

int StringGrid::colWidth(int col) const
{
    return col >= 0 && col < m_colWidths.size() ? m_colWidths[col] : m_defaultColWidth;
}

void StringGrid::setColWidth(int col, int width)
{
    if (col < 0)
        return;
    // Columns skipped on the way get the present default: setting column 3 first stores that width
    // for columns 0 to 2.
    while (m_colWidths.size() <= col)
        m_colWidths.append(m_defaultColWidth);
    m_colWidths[col] = std::max(0, width);
    updateScrollBars();
    viewport()->update();
}

void StringGrid::setColWidths(const QList<int> &widths)
{
    for (int c = 0; c < widths.size(); ++c)
        setColWidth(c, widths[c]);
}

void StringGrid::setRow(int row)
{
    moveCurrent(m_col, std::clamp(row, m_fixedRows, m_rowCount - 1));
}

void StringGrid::setCol(int col)
{
    moveCurrent(std::clamp(col, m_fixedCols, m_colCount - 1), m_row);
}

void StringGrid::setTopRow(int row)
{
    scrollTo(verticalScrollBar(), m_topRow, std::clamp(row, m_fixedRows, std::max(m_fixedRows, maxTopRow())));
}

// The reference is m_topRow or m_leftCol. Signals are blocked because a value change would run
// scrollContentsBy(), which copies both bars back into these fields; a bar whose range is still
// the old one could then overwrite the new value with a clamped one.
void StringGrid::scrollTo(QScrollBar *bar, int &first, int value)
{
    if (value == first)
        return;
    first = value;
    QSignalBlocker block(bar);
    bar->setValue(first);
    viewport()->update();
}

void StringGrid::setPainting(Painting painting)
{
    m_painting = painting;
    viewport()->update();
}

int StringGrid::visibleRows() const
{
    const int fixedHeight = m_fixedRows * (m_rowHeight + kLine);
    // Counts whole rows only and never less than 1, which keeps paging moving. With a height of
    // 200, rows of 19 and one fixed row, the result is (200 - 20) / 20 = 9.
    return std::max(1, (viewport()->height() - fixedHeight) / (m_rowHeight + kLine));
}

int StringGrid::maxTopRow() const
{
    // With 50 rows and 9 visible ones the last top row is 41, which shows rows 41 to 49.
    return std::max(m_fixedRows, m_rowCount - visibleRows());
}

int StringGrid::leftColShowing(int col) const
{
    int width = viewport()->width();
    for (int c = 0; c < m_fixedCols; ++c)
        width -= colWidth(c) + kLine;
    int left = col;
    int used = colWidth(col) + kLine;
    // Walks left from the column while its neighbours still fit beside the fixed columns. With 300
    // pixels, no fixed columns and columns of 99 plus the line, column 5 gives 3: columns 3, 4 and
    // 5 fill the width. A column too wide to fit gives itself.
    while (left > m_fixedCols && used + colWidth(left - 1) + kLine <= width) {
        used += colWidth(left - 1) + kLine;
        --left;
    }
    return std::max(m_fixedCols, left);
}

int StringGrid::maxLeftCol() const
{
    return leftColShowing(m_colCount - 1);
}

void StringGrid::setLeftCol(int col)
{
    scrollTo(
        horizontalScrollBar(), m_leftCol, std::clamp(col, m_fixedCols, std::max(m_fixedCols, maxLeftCol())));
}

void StringGrid::updateScrollBars()
{
    QScrollBar *vertical = verticalScrollBar();
    // Narrowing a range can change the bar's value, which comes back through scrollContentsBy()
    // and rewrites m_topRow and m_leftCol from the bars.
    vertical->setRange(m_fixedRows, maxTopRow());
    vertical->setPageStep(visibleRows());
    vertical->setValue(m_topRow);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(m_fixedCols, maxLeftCol());
    horizontal->setPageStep(1);
    horizontal->setValue(m_leftCol);
}

void StringGrid::scrollContentsBy(int, int)
{
    m_topRow = verticalScrollBar()->value();
    m_leftCol = horizontalScrollBar()->value();
    viewport()->update();
}

QRect StringGrid::viewportCellRect(int col, int row) const
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount)
        return {};
    // Cells scrolled away behind the fixed rows or columns have no rectangle.
    if ((row >= m_fixedRows && row < m_topRow) || (col >= m_fixedCols && col < m_leftCol))
        return {};
    int x = 0;
    for (int c = 0; c < m_fixedCols && c < col; ++c)
        x += colWidth(c) + kLine;
    // For a fixed column this loop does not run, because m_leftCol is never below m_fixedCols.
    for (int c = m_leftCol; c < col; ++c)
        x += colWidth(c) + kLine;
    // With 1 fixed row and top row 10, row 12 has 1 + (12 - 10) = 3 rows above it.
    const int shownRowsAbove = row < m_fixedRows ? row : m_fixedRows + (row - m_topRow);
    const int y = shownRowsAbove * (m_rowHeight + kLine);
    const QRect rect(x, y, colWidth(col), m_rowHeight);
    // A partly visible cell returns its full rectangle, not the clipped one.
    return rect.intersects(viewport()->rect()) ? rect : QRect();
}

QRect StringGrid::cellRect(int col, int row) const
{
    const QRect rect = viewportCellRect(col, row);
    // Shifts the result from viewport coordinates to those of the grid widget, which also holds
    // the frame.
    return rect.isEmpty() ? rect : rect.translated(viewport()->geometry().topLeft());
}

StringGrid::Cell StringGrid::cellAt(const QPoint &pos) const
{
    // Row and column are searched separately, so a point right of the last column can have a valid
    // row and column -1. The line after a cell belongs to that cell, and the walk skips
    // scrolled-off cells as painting does.
    Cell found { -1, -1 };
    int y = 0;
    for (int r = 0; r < m_rowCount && y <= pos.y(); ++r) {
        if (r >= m_fixedRows && r < m_topRow)
            continue;
        if (pos.y() >= y && pos.y() < y + m_rowHeight + kLine)
            found.row = r;
        y += m_rowHeight + kLine;
    }
    int x = 0;
    for (int c = 0; c < m_colCount && x <= pos.x(); ++c) {
        if (c >= m_fixedCols && c < m_leftCol)
            continue;
        if (pos.x() >= x && pos.x() < x + colWidth(c) + kLine)
            found.col = c;
        x += colWidth(c) + kLine;
    }
    return found;
}

void StringGrid::moveCurrent(int col, int row)
{
    // Only the lower bounds are enforced here; callers must pass a column and row below the
    // counts.
    col = std::max(col, m_fixedCols);
    row = std::max(row, m_fixedRows);
    if (col == m_col && row == m_row)
        return;
    m_col = col;
    m_row = row;
    // Scrolls no further than needed. Moving down to row 20 with 9 visible rows sets the top row
    // to 12, so row 20 becomes the last whole row shown.
    if (m_row < m_topRow)
        setTopRow(m_row);
    else if (m_row >= m_topRow + visibleRows())
        setTopRow(m_row - visibleRows() + 1);
    if (m_col < m_leftCol)
        setLeftCol(m_col);
    else if (m_leftCol < leftColShowing(m_col))
        setLeftCol(leftColShowing(m_col));
    viewport()->update();
    // Emitted after scrolling, so a slot that asks for cellRect() gets the position the cell has
    // after the move.
    emit cellSelected(m_col, m_row);
}

void StringGrid::paintCell(QPainter &painter, int col, int row, const QRect &rect) const
{
    // The colour follows the row number, so a row keeps its stripe while scrolling.
    painter.fillRect(rect, row % 2 == 0 ? kEvenRow : kOddRow);
    QFont font = this->font();
    QColor ink = palette().color(QPalette::Text);
    if (m_painting == Painting::Totals) {
        // The text in column 0 decides the look of the whole row, whichever column is being
        // painted.
        const QString first = cell(0, row);
        ink = Qt::black;
        if (first == u"Tt"_s) {
            font.setBold(true);
            ink = kTtInk;
        } else if (first == u"Total"_s) {
            font.setBold(true);
        }
    }
    const QString text = cell(col, row);
    if (text.isEmpty())
        return;
    painter.save();
    // Keeps long text out of the neighbouring cells. The saved state is restored because
    // paintEvent() goes on drawing with the same painter.
    painter.setClipRect(rect);
    painter.setFont(font);
    painter.setPen(ink);
    // drawText() with a point takes the baseline, so the font's ascent is added to put the top of
    // the text 6 pixels below the cell's top.
    painter.drawText(QPoint(rect.left() + 1, rect.top() + 6 + QFontMetrics(font).ascent()), text);
    painter.restore();
}

void StringGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    int y = 0;
    for (int r = 0; r < m_rowCount && y < area.height(); ++r) {
        // Scrolled-off rows are skipped without advancing y, so the top row follows directly on
        // the fixed ones.
        if (r >= m_fixedRows && r < m_topRow)
            continue;
        int x = 0;
        for (int c = 0; c < m_colCount && x < area.width(); ++c) {
            if (c >= m_fixedCols && c < m_leftCol)
                continue;
            const QRect rect(x, y, colWidth(c), m_rowHeight);
            paintCell(painter, c, r, rect);
            // The lines lie just outside the cell's rectangle; this one is a line taller than the
            // cell and so fills the corner too.
            painter.fillRect(QRect(rect.right() + 1, y, kLine, m_rowHeight + kLine), kLineColour);
            painter.fillRect(QRect(x, rect.bottom() + 1, rect.width(), kLine), kLineColour);
            if (hasFocus() && c == m_col && r == m_row) {
                QPen dots(palette().color(QPalette::Text), 1, Qt::CustomDashLine);
                dots.setDashPattern({ 1, 1 });
                painter.setPen(dots);
                painter.setBrush(Qt::NoBrush);
                // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so
                // it is reduced to stay inside the cell.
                painter.drawRect(rect.adjusted(0, 0, -1, -1));
            }
            x += colWidth(c) + kLine;
        }
        y += m_rowHeight + kLine;
    }
}

void StringGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A taller viewport shows more rows and lowers the largest top row; clamping again avoids
    // blank space below the last row.
    setTopRow(m_topRow);
    updateScrollBars();
}

void StringGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Cell hit = cellAt(event->position().toPoint());
    // Also rejects clicks outside the cells, since cellAt() reports those as -1.
    if (hit.col < m_fixedCols || hit.row < m_fixedRows)
        return;
    // Clicking the current cell selects it again: an editor placed over the
    // cell on selection comes back.
    if (hit.col == m_col && hit.row == m_row)
        emit cellSelected(m_col, m_row);
    else
        moveCurrent(hit.col, hit.row);
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // setRow() and setCol() clamp their argument, so a key at the edge changes nothing and
        // emits no signal.
        setRow(m_row - 1);
        break;
    case Qt::Key_Down:
        setRow(m_row + 1);
        break;
    case Qt::Key_PageUp:
        setRow(m_row - visibleRows());
        break;
    case Qt::Key_PageDown:
        setRow(m_row + visibleRows());
        break;
    case Qt::Key_Left:
        setCol(m_col - 1);
        break;
    case Qt::Key_Right:
        setCol(m_col + 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void StringGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The dotted frame around the current cell depends on the focus, so both focus events repaint.
    viewport()->update();
}

void StringGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace vcl
