#pragma once
// The cell grid of the windows: rows and columns count from 0 and row 0 is the header, read and
// written like any other row. A QTableView over GridModel; by default row 0 is shown as the
// view's header, so it stays in sight while the rows scroll.

#include "platform/grid/grid_format.h"
#include "platform/grid/grid_model.h"

#include <QFont>
#include <QTableView>
#include <functional>
#include <vector>

class QPagedPaintDevice;

class GridControl : public QTableView {
    Q_OBJECT
public:
    explicit GridControl(QWidget *parent = nullptr);
    ~GridControl() override;

    int RowCount() const { return model_->gridRows(); }
    int ColumnCount() const { return model_->gridColumns(); }
    // Keeps the cells, widths and styles that fit the new size.
    void SetSize(int rows, int columns);
    // Empties the grid: no rows, no columns, no merges, styles, kinds or row heights.
    void ResetView();
    // Appends empty rows; returns the number of the first one.
    int AppendRows(int count = 1);
    // Removes one row; the header row stays.
    void DeleteRow(int row);
    // Replaces the whole grid in one step, as ResetView then filling every cell, but without a
    // signal per cell: each column holds `rows` texts, row 0 the header.
    // font: the grid's font afterwards (default: inherited again). A refill that keeps its font
    // spares the header the measuring of every section again.
    void LoadColumns(int rows, std::vector<GridColumn> columns, const QFont &font = QFont());
    // Appends `rows` rows below the last one, each column giving one text per row, in one step;
    // column kinds, widths and the grid's font stay.
    void AppendColumns(int rows, const std::vector<GridColumn> &columns);

    // The stored text; "" outside the grid. A formatted cell gives what was stored ("12.5"),
    // not what it shows ("12.50").
    QString CellText(int row, int column) const;
    // The text as the cell shows it.
    QString DisplayText(int row, int column) const;
    void SetCell(int row, int column, const QString &text);

    // A width of 0 hides the column; CellText still reads it.
    void SetColumnWidth(int column, int width);
    // 0 for a hidden column.
    int ColumnWidth(int column) const;
    void SetRowHeight(int row, int height);
    int RowHeight(int row) const;

    // The column's cell kind (GridKind): 2 and 7 show two decimals, 3 a date, 5 a check box.
    void SetColumnKind(int column, int kind);
    int ColumnKind(int column) const;
    // Cells are read-only unless their column is made editable; a check cell of an editable
    // column can be ticked by the user.
    void SetColumnEditable(int column, bool editable);
    // The picture that every data cell of a GridKind::Picture column shows.
    void SetColumnPicture(int column, const QPixmap &picture);
    bool IsChecked(int row, int column) const;
    void SetChecked(int row, int column, bool checked);

    // Ranges are inclusive and clamped to the grid. Colours are Windows values (0x00BBGGRR).
    // A size of 0 keeps the grid's size; a range over the whole grid sets the grid's font.
    void SetRangeFont(int top, int left, int bottom, int right, const QString &family, int pointSize = 0);
    void SetRangeFont(int top, int left, int bottom, int right, const QFont &font);
    void SetRangeTextColour(int top, int left, int bottom, int right, quint32 bgr);
    void SetRangeBackColour(int top, int left, int bottom, int right, quint32 bgr);
    void SetRangeAlignment(int top, int left, int bottom, int right, Qt::Alignment alignment);
    // The top-left cell's text shows over the whole range; the other cells keep their texts.
    // A merge that overlaps earlier ones replaces them.
    void MergeRange(int top, int left, int bottom, int right);
    const std::vector<GridRange> &Merges() const { return merges_; }
    // Row 0 (or a cell outside the data rows) clears the current cell.
    void SetFocusCell(int row, int column);
    // The current cell's row, 0 when no data row is current.
    int CurrentRow() const;
    int CurrentColumn() const;

    // Row 0 as the view's header (the default) or as an ordinary first row, as on a paper form.
    void SetFirstRowAsHeader(bool header);

    void SetPrintTitle(const QString &title, const QString &fontFamily, int pointSize);
    QString PrintTitle() const { return printTitle_; }
    // Shows the print preview (through the preview hook).
    void PrintPreview();
    // Paints the grid onto pages: the title on the first page, the header row on every page,
    // the visible columns scaled to the page width. Returns the number of pages.
    int PrintTo(QPagedPaintDevice &device) const;

    // What PrintPreview does; the default opens a QPrintPreviewDialog through the UI host.
    // Returns the previous hook. An empty hook restores the default.
    using PreviewHook = std::function<void(GridControl &)>;
    static PreviewHook SetPreviewHook(PreviewHook hook);

    GridModel *gridModel() const { return model_; }

signals:
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    void currentCellChanged(int row, int column, int previousRow, int previousColumn);
    // The user changed a cell's text or tick.
    void cellEdited(int row, int column);
    // Every key pressed in the grid; Enter is kept in the grid, not passed to the window.
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    // The user scrolled or moved within a screenful of the last row: a list that is read a
    // part at a time reads its next part.
    void nearEnd();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void updateGeometries() override;

private:
    GridRange clamp(int top, int left, int bottom, int right) const;
    QModelIndex indexOf(int row, int column) const;
    void applyMerges();
    void resetLook(const QFont &font);
    void showDefaultPreview();
    void fitRowsToFont();

    GridModel *model_;
    std::vector<GridRange> merges_;
    int headerHeight_ = 0;  // 0: the header's own height
    QString printTitle_;
    QString printFontFamily_;
    int printFontSize_ = 0;
};
