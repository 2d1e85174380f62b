/*
 * Presents a table whose callers number rows from the top of the grid, header row included, while
 * the Qt view numbers only the rows beneath the header; rowOffset() converts between the two. Cell
 * text, kinds, fonts and colours go to the model, while merges, sizes and the current cell are
 * handled here. Merges are kept in grid rows, and applyMerges() rebuilds the view's spans from
 * them. Scrolling, moving the current cell and laying out the view can each emit nearEnd(), so an
 * owner that reads its list in parts can add rows.
 */
#include "platform/grid/grid_control.h"

#include "platform/host.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

namespace {

// One hook shared by all grids, created on first use and returned by reference so that
// SetPreviewHook() can replace it in place.
GridControl::PreviewHook &PreviewHookSlot() {
    static GridControl::PreviewHook hook;
    return hook;
}

} // namespace

GridControl::GridControl(QWidget *parent) : QTableView(parent), model_(new GridModel(this)) {
    // Installing a model gives the view a new selection model, so this must come before the
    // connections to selectionModel() below; otherwise they would listen to the wrong object.
    setModel(model_);
    verticalHeader()->hide();
    // The headers raise smaller sizes to their minimum, so it is lowered to let callers set very
    // low rows and narrow columns.
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    fitRowsToFont();

    // Signals carry grid rows: with an offset of 1, model row 4 goes out as 5. An invalid index,
    // such as the previous one when nothing was current, goes out as 0.
    auto rowOf = [this](const QModelIndex &index) {
        return index.isValid() ? index.row() + model_->rowOffset() : 0;
    };
    auto columnOf = [](const QModelIndex &index) { return index.isValid() ? index.column() : 0; };
    connect(this, &QAbstractItemView::clicked, this,
            [=, this](const QModelIndex &index) { emit cellClicked(rowOf(index), columnOf(index)); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [=, this](const QModelIndex &index) { emit cellDoubleClicked(rowOf(index), columnOf(index)); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [=, this](const QModelIndex &current, const QModelIndex &previous) {
                emit currentCellChanged(rowOf(current), columnOf(current), rowOf(previous), columnOf(previous));
            });
    connect(model_, &GridModel::edited, this, &GridControl::cellEdited);
    auto reportNearEnd = [this] {
        const QScrollBar *bar = verticalScrollBar();
        // Fires within one page of the end: with a maximum of 100 and a page step of 20, from
        // value 80 on. A maximum of 0 means there is nothing to scroll, which updateGeometries()
        // handles.
        if (bar->maximum() > 0 && bar->value() >= bar->maximum() - bar->pageStep()) emit nearEnd();
    };
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, reportNearEnd);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // Moving by the keys past the last screenful, as the scroll bar would.
        const int visibleRows = std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
        // The default row height gives an estimate of the rows in view: 300 pixels at 30 each make
        // 10, so in 50 model rows this fires from row 40 on.
        if (current.isValid() && current.row() >= model_->rowCount() - visibleRows) emit nearEnd();
    });
}

GridControl::~GridControl() = default;

// Merges are cut to the new size rather than lost: one over rows 2 to 6 ends at row 4 once the
// grid has 5 rows. One left empty or with a single cell is dropped.
void GridControl::SetSize(int rows, int columns) {
    model_->resize(rows, columns);
    std::vector<GridRange> kept;
    for (GridRange m : merges_) {
        m.bottom = std::min(m.bottom, RowCount() - 1);
        m.right = std::min(m.right, ColumnCount() - 1);
        if (!m.isEmpty() && !m.isSingleCell()) kept.push_back(m);
    }
    merges_ = std::move(kept);
    applyMerges();
}

// Goes through LoadColumns() so that merges, header height and hidden columns are reset together
// with the contents.
void GridControl::ResetView() { LoadColumns(0, {}); }

// Old merges are dropped, not cut as in SetSize(), since they belonged to the old contents. The
// look is reset after the load because it walks the new columns.
void GridControl::LoadColumns(int rows, std::vector<GridColumn> columns, const QFont &font) {
    model_->load(rows, std::move(columns));
    merges_.clear();
    applyMerges();
    resetLook(font);
}

// The header and the rows go back to their own sizes and the grid to the font given.
void GridControl::resetLook(const QFont &font) {
    setFont(font);
    // While this is zero, RowHeight() answers with the header's size hint.
    headerHeight_ = 0;
    // SetRowHeight() fixes the header by setting both its minimum and maximum height, so both must
    // be released.
    horizontalHeader()->setMinimumHeight(0);
    horizontalHeader()->setMaximumHeight(QWIDGETSIZE_MAX);
    for (int c = 0; c < ColumnCount(); ++c)
        if (isColumnHidden(c)) setColumnHidden(c, false);
}

void GridControl::AppendColumns(int rows, const std::vector<GridColumn> &columns) {
    model_->append(rows, columns);
}

// Returns the grid row of the first added row, ready for SetCell(). A count of zero or less adds
// nothing and still returns the row count.
int GridControl::AppendRows(int count) {
    const int first = RowCount();
    if (count > 0) model_->resize(first + count, ColumnCount());
    return first;
}

// The header row cannot be deleted; a row there or past the end is ignored.
void GridControl::DeleteRow(int row) {
    if (row < model_->rowOffset() || row >= RowCount()) return;
    model_->removeGridRow(row);
    std::vector<GridRange> kept;
    for (GridRange m : merges_) {
        // Deleting row 3 turns a merge over rows 5 to 7 into 4 to 6, and one over 2 to 4 into 2 to
        // 3. A merge within row 3 alone gets bottom 2 above top 3 and is dropped.
        if (m.top > row) --m.top;
        if (m.bottom >= row) --m.bottom;
        if (!m.isEmpty() && !m.isSingleCell()) kept.push_back(m);
    }
    merges_ = std::move(kept);
    applyMerges();
}

QString GridControl::CellText(int row, int column) const { return model_->text(row, column); }

QString GridControl::DisplayText(int row, int column) const { return model_->shownText(row, column); }

void GridControl::SetCell(int row, int column, const QString &text) { model_->setText(row, column, text); }

// Zero or less hides the column and a positive width shows it again; ColumnWidth() reports a
// hidden column as 0 to match.
void GridControl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= ColumnCount()) return;
    if (width <= 0) {
        setColumnHidden(column, true);
        return;
    }
    setColumnHidden(column, false);
    setColumnWidth(column, width);
}

int GridControl::ColumnWidth(int column) const {
    if (column < 0 || column >= ColumnCount() || isColumnHidden(column)) return 0;
    return columnWidth(column);
}

void GridControl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= RowCount()) return;
    // The header row is drawn by the horizontal header, not as a view row, so its height is set
    // there and remembered for RowHeight().
    if (row < model_->rowOffset()) {
        headerHeight_ = std::max(0, height);
        horizontalHeader()->setFixedHeight(headerHeight_);
        return;
    }
    const int modelRow = row - model_->rowOffset();
    if (height <= 0) {
        setRowHidden(modelRow, true);
        return;
    }
    setRowHidden(modelRow, false);
    setRowHeight(modelRow, height);
}

int GridControl::RowHeight(int row) const {
    if (row < 0 || row >= RowCount()) return 0;
    if (row < model_->rowOffset()) return headerHeight_ ? headerHeight_ : horizontalHeader()->sizeHint().height();
    const int modelRow = row - model_->rowOffset();
    return isRowHidden(modelRow) ? 0 : rowHeight(modelRow);
}

void GridControl::SetColumnKind(int column, int kind) { model_->setKind(column, kind); }

int GridControl::ColumnKind(int column) const { return model_->kind(column); }

void GridControl::SetColumnEditable(int column, bool editable) { model_->setEditable(column, editable); }

void GridControl::SetColumnPicture(int column, const QPixmap &picture) { model_->setPicture(column, picture); }

bool GridControl::IsChecked(int row, int column) const { return model_->checked(row, column); }

// The check is stored as the cell's text, so it takes the same path as any other SetCell().
void GridControl::SetChecked(int row, int column, bool checked) {
    SetCell(row, column, checked ? QStringLiteral("1") : QStringLiteral("0"));
}

// Accepts corners in either order and cuts them to the grid: in 10 rows, 12 and 3 become 3 to 9. A
// range wholly outside, such as 12 to 15, becomes 12 to 9, which is why callers test isEmpty()
// before using the result.
GridRange GridControl::clamp(int top, int left, int bottom, int right) const {
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    GridRange r{std::max(0, top), std::max(0, left), std::min(RowCount() - 1, bottom),
                std::min(ColumnCount() - 1, right)};
    return r;
}

// Starts from the grid's own font, so an empty family or a size of zero or less keeps the grid's
// value.
void GridControl::SetRangeFont(int top, int left, int bottom, int right, const QString &family, int pointSize) {
    QFont f = font();
    if (!family.isEmpty()) f.setFamily(ResolveFontFamily(family));
    if (pointSize > 0) f.setPointSize(pointSize);
    SetRangeFont(top, left, bottom, right, f);
}

void GridControl::SetRangeFont(int top, int left, int bottom, int right, const QFont &font) {
    const GridRange range = clamp(top, left, bottom, right);
    if (range.isEmpty()) return;
    QFont f = font;
    f.setFamily(ResolveFontFamily(font.family()));
    if (range.covers({0, 0, RowCount() - 1, ColumnCount() - 1})) {
        // The whole grid: its own font, which the header and rows appended later share.
        model_->clearFonts();
        // A changed font comes back through changeEvent(), which refits the row height.
        setFont(f);
        return;
    }
    model_->setFont(range, f);
}

void GridControl::SetRangeTextColour(int top, int left, int bottom, int right, quint32 bgr) {
    const GridRange range = clamp(top, left, bottom, right);
    if (!range.isEmpty()) model_->setTextColour(range, ColourFromBgr(bgr));
}

void GridControl::SetRangeBackColour(int top, int left, int bottom, int right, quint32 bgr) {
    const GridRange range = clamp(top, left, bottom, right);
    if (!range.isEmpty()) model_->setBackColour(range, ColourFromBgr(bgr));
}

void GridControl::SetRangeAlignment(int top, int left, int bottom, int right, Qt::Alignment alignment) {
    const GridRange range = clamp(top, left, bottom, right);
    if (!range.isEmpty()) model_->setAlignment(range, alignment);
}

void GridControl::MergeRange(int top, int left, int bottom, int right) {
    const GridRange range = clamp(top, left, bottom, right);
    if (range.isEmpty()) return;
    // Any merge the new range touches is removed whole, so merges never overlap one another here.
    // Merging a single cell inside an existing merge therefore just undoes that merge.
    std::erase_if(merges_, [&](const GridRange &m) { return m.overlaps(range); });
    if (!range.isSingleCell()) merges_.push_back(range);
    applyMerges();
}

// The view's spans follow the merges; in the header row a merge cannot show.
void GridControl::applyMerges() {
    // setSpan() only adds or alters spans, so those of removed merges must be cleared first.
    clearSpans();
    const int offset = model_->rowOffset();
    for (const GridRange &m : merges_) {
        // With an offset of 1, a merge over rows 0 to 2 shows as two view rows starting at view
        // row 0. One lying only in the header is skipped but stays in merges_, so it shows once
        // the first row is an ordinary row.
        const int top = std::max(m.top, offset);
        if (top > m.bottom) continue;
        const int rowSpan = m.bottom - top + 1, columnSpan = m.right - m.left + 1;
        // Cutting off the header can leave one cell, which Qt does not accept as a new span.
        if (rowSpan * columnSpan > 1) setSpan(top - offset, m.left, rowSpan, columnSpan);
    }
}

QModelIndex GridControl::indexOf(int row, int column) const {
    return model_->index(row - model_->rowOffset(), column);
}

void GridControl::SetFocusCell(int row, int column) {
    const QModelIndex index = indexOf(row, column);
    if (!index.isValid()) {
        selectionModel()->clearSelection();
        // Clearing the selection leaves the current cell in place, so it is unset separately;
        // CurrentRow() and CurrentColumn() then return 0.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    setCurrentIndex(index);
    scrollTo(index);
}

int GridControl::CurrentRow() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() + model_->rowOffset() : 0;
}

int GridControl::CurrentColumn() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() : 0;
}

void GridControl::SetFirstRowAsHeader(bool header) {
    if (header == model_->firstRowAsHeader()) return;
    model_->setFirstRowAsHeader(header);
    horizontalHeader()->setVisible(header);
    // Merges keep their grid rows, but their place in the view depends on rowOffset(), so the
    // spans are worked out again.
    applyMerges();
}

void GridControl::SetPrintTitle(const QString &title, const QString &fontFamily, int pointSize) {
    printTitle_ = title;
    printFontFamily_ = fontFamily;
    printFontSize_ = pointSize;
}

// Returns the hook that was in place so the caller can restore it later. An empty hook brings back
// the default preview.
GridControl::PreviewHook GridControl::SetPreviewHook(PreviewHook hook) {
    PreviewHook previous = std::move(PreviewHookSlot());
    PreviewHookSlot() = std::move(hook);
    return previous;
}

void GridControl::PrintPreview() {
    if (const PreviewHook &hook = PreviewHookSlot()) hook(*this);
    else showDefaultPreview();
}

void GridControl::showDefaultPreview() {
    // The dialog keeps a pointer to this printer, so the printer is declared first and outlives
    // it.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, window());
    dialog.setObjectName(QStringLiteral("打印预览"));
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // The dialog asks for the pages whenever it needs to redraw them, for instance after a change
    // of paper, so PrintTo() may run several times.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PrintTo(*p); });
    host().runModal(dialog);
}

void GridControl::keyPressEvent(QKeyEvent *event) {
    // Emitted before the view acts, so listeners still see the old current cell.
    emit keyPressed(event->key(), event->modifiers());
    // Outside editing, Enter stops here: left unaccepted, it would travel up to the dialog and
    // could press its default button. During editing it goes on to the view.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Qt's views make the first cell current when they get the focus; here a row is current only
// when the user or the window chose it, so a refilled list has no row to act on by accident.
void GridControl::focusInEvent(QFocusEvent *event) {
    if (currentIndex().isValid()) {
        QTableView::focusInEvent(event);
        return;
    }
    // Covers both steps, Qt's choice of a first cell and its removal, so neither
    // currentCellChanged() nor nearEnd() is emitted for a cell nobody chose.
    const QSignalBlocker blocker(selectionModel());
    QTableView::focusInEvent(event);
    if (currentIndex().isValid()) selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// A list read a part at a time whose rows do not fill the grid yet cannot be scrolled to its
// end: it is near its end already.
void GridControl::updateGeometries() {
    // The base call comes first because it sets the scroll bar's range, which the test below
    // reads.
    QTableView::updateGeometries();
    if (model_->rowCount() > 0 && verticalScrollBar()->maximum() == 0 && isVisible()) emit nearEnd();
}

void GridControl::changeEvent(QEvent *event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitRowsToFont();
}

// Rows as high as the grid's font needs, not the style's fixed 30 pixels. Chinese text falls back
// to the CJK font whatever the family, so its height counts; the grid's usual "宋体" then needs
// no new height, and a refill does not resize every row.
void GridControl::fitRowsToFont() {
    QFont cjk = font();
    cjk.setFamily(ResolveFontFamily(QStringLiteral("宋体")));
    // The taller of the two fonts decides, plus 6 pixels: heights of 14 and 17 give rows of 23.
    const int height = std::max(fontMetrics().height(), QFontMetrics(cjk).height()) + 6;
    if (height != verticalHeader()->defaultSectionSize()) verticalHeader()->setDefaultSectionSize(height);
}
