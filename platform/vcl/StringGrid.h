#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QStringList>

namespace vcl {

// The result grid of the query forms and editors: cells addressed by column and
// row, fixed rows and columns that stay in place while the rest scrolls, and
// every cell painted by the grid itself: even rows (row 0 included) in
// RGB(166, 242, 245), odd rows in RGB(223, 248, 249), the text 1 pixel right of
// and 6 pixels below the cell's corner. Cells keep their text until written or
// cleared, also across changes of the row and column counts.
class StringGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Painting {
        Plain, // the grid's font and text colour
        Totals, // rows whose column 0 reads "Total" bold black, "Tt" bold RGB(111, 0, 55), others black
    };

    explicit StringGrid(QWidget *parent = nullptr);

    // Outside the grid's counts a cell still holds what was written there.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);
    // Empties every cell, inside the counts and outside them.
    void clearCells();

    int rowCount() const { return m_rowCount; }
    void setRowCount(int count);
    int colCount() const { return m_colCount; }
    void setColCount(int count);
    // At most one less than the row (column) count.
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int count);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int count);

    int defaultRowHeight() const { return m_rowHeight; }
    void setDefaultRowHeight(int height);
    int defaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int width);
    int colWidth(int col) const;
    void setColWidth(int col, int width);
    void setColWidths(const QList<int> &widths);

    // The current cell; it is never a fixed one.
    int row() const { return m_row; }
    int col() const { return m_col; }
    void setRow(int row);
    void setCol(int col);
    // The first scrolling row shown below the fixed rows.
    int topRow() const { return m_topRow; }
    void setTopRow(int row);

    // A cell's rectangle in the grid's coordinates; empty when it is not shown.
    QRect cellRect(int col, int row) const;

    Painting painting() const { return m_painting; }
    void setPainting(Painting painting);

signals:
    // The current cell changed, by the user or by the program, or the user
    // clicked the current cell.
    void cellSelected(int col, int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Cell
    {
        int col;
        int row;
    };

    QRect viewportCellRect(int col, int row) const;
    Cell cellAt(const QPoint &viewportPos) const;
    int maxTopRow() const;
    int maxLeftCol() const;
    // The leftmost scrolling column with which col is still wholly in view.
    int leftColShowing(int col) const;
    void setLeftCol(int col);
    // Makes value the first scrolling row or column shown, and the bar's value.
    void scrollTo(class QScrollBar *bar, int &first, int value);
    int visibleRows() const;
    void moveCurrent(int col, int row);
    void updateScrollBars();
    void paintCell(class QPainter &painter, int col, int row, const QRect &rect) const;

    QList<QStringList> m_cells; // [col][row], grown on write, never shrunk
    QList<int> m_colWidths;
    int m_rowCount = 5;
    int m_colCount = 5;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_rowHeight = 24;
    int m_defaultColWidth = 64;
    int m_row = 1;
    int m_col = 1;
    int m_topRow = 1;
    int m_leftCol = 1;
    Painting m_painting = Painting::Plain;
};

} // namespace vcl
