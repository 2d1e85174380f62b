/*
 * Drives GridControl through its own calls and checks the result again through its Qt model, view
 * and signals. Grid rows count the header as row 0, while the model starts with the first data
 * row, so grid row 4 is model row 3 unless the header is switched off. Fill supplies predictable
 * texts, and CellRole translates grid rows into model or header reads. The tests share no grid;
 * the preview hook is static, so the test that sets it also puts the old one back. Printing is
 * checked from outside, by extracting the text of a finished PDF.
 */
#include "platform/grid/grid_control.h"
#include "platform/scripted_host.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iterator>
#include <string_view>

namespace {

// A grid of `rows` rows (row 0 the header "列0", "列1", ...) whose cell (r, c) holds "r-c".
void Fill(GridControl &grid, int rows, int columns) {
    // The data is built column by column: with rows = 3, column 1 holds "列1", "1-1", "2-1". The
    // header text is appended whatever `rows` is, so a column has exactly `rows` entries only if
    // `rows` is at least 1.
    std::vector<GridColumn> cells(columns);
    for (int c = 0; c < columns; ++c) {
        cells[c].append(u"列"_qs + QString::number(c));
        for (int r = 1; r < rows; ++r) cells[c].append(QStringLiteral("%1-%2").arg(r).arg(c));
    }
    // The load replaces the whole content, so calling Fill on a used grid also drops its column
    // kinds, colours and merges.
    grid.LoadColumns(rows, std::move(cells));
}

// Reads a role by grid row. Row 0 needs its own branch while it is the header: subtracting an
// offset of 1 would ask for model row -1, whose data is an invalid QVariant, and a check that a
// role is unset would then pass without looking at the header.
QVariant CellRole(const GridControl &grid, int row, int column, int role) {
    if (row == 0 && grid.gridModel()->firstRowAsHeader())
        return grid.gridModel()->headerData(column, Qt::Horizontal, role);
    return grid.gridModel()->index(row - grid.gridModel()->rowOffset(), column).data(role);
}

} // namespace

TEST(GridControlTest, RowZeroIsTheHeaderAndIsAddressedLikeAnyRow) {
    GridControl grid;
    grid.SetSize(3, 2);
    grid.SetCell(0, 0, u"编号"_qs);
    grid.SetCell(2, 1, u"阿莫西林"_qs);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.gridModel()->rowCount(), 2);  // the header row is the view's header
    EXPECT_EQ(grid.gridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"编号"_qs);
    EXPECT_EQ(grid.CellText(0, 0), u"编号"_qs);
    EXPECT_EQ(grid.CellText(2, 1), u"阿莫西林"_qs);
    // Model row 1 is grid row 2, since the header uses up grid row 0.
    EXPECT_EQ(grid.gridModel()->index(1, 1).data().toString(), u"阿莫西林"_qs);
    // Outside the grid: reads are empty and writes change nothing.
    grid.SetCell(3, 0, u"x"_qs);
    grid.SetCell(-1, 0, u"x"_qs);
    EXPECT_EQ(grid.CellText(3, 0), QString());
    EXPECT_EQ(grid.CellText(0, 5), QString());
    // Row 3 is one past the end, so an unchanged count shows that writing there does not grow the
    // grid.
    EXPECT_EQ(grid.RowCount(), 3);
}

TEST(GridControlTest, SetSizeKeepsWhatFitsAndResetViewEmptiesTheGrid) {
    GridControl grid;
    Fill(grid, 4, 3);
    grid.SetColumnWidth(0, 55);
    grid.SetRangeBackColour(3, 0, 3, 2, 0xECECEC);
    // Growing from 4x3 to 6x4 must keep texts, widths and colours. The old last cell (3, 2) and
    // the new last cell (5, 3) are both read to cover the two sides.
    grid.SetSize(6, 4);
    EXPECT_EQ(grid.CellText(3, 2), u"3-2"_qs);
    EXPECT_EQ(grid.CellText(5, 3), QString());
    EXPECT_EQ(grid.ColumnWidth(0), 55);
    EXPECT_TRUE(CellRole(grid, 3, 2, Qt::BackgroundRole).isValid());

    // Shrinking to 3x2 cuts off row 3 and column 2, so (3, 2) loses its text and colour for good,
    // while (2, 1), now the last cell, survives.
    grid.SetSize(3, 2);
    EXPECT_EQ(grid.CellText(2, 1), u"2-1"_qs);
    EXPECT_EQ(grid.CellText(3, 2), QString());
    grid.SetSize(5, 3);  // rows that come back are new, without the old styles
    EXPECT_FALSE(CellRole(grid, 3, 2, Qt::BackgroundRole).isValid());
    EXPECT_EQ(grid.CellText(3, 2), QString());

    // A kind, a merge and a hidden column are set so that the reset has something to clear. Sizing
    // the grid again afterwards shows that columns start from defaults and not from remembered
    // settings.
    grid.SetColumnKind(1, GridKind::Check);
    grid.MergeRange(1, 0, 1, 2);
    grid.SetColumnWidth(2, 0);
    grid.ResetView();
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_TRUE(grid.Merges().empty());
    grid.SetSize(3, 3);
    EXPECT_EQ(grid.ColumnKind(1), 0);
    EXPECT_GT(grid.ColumnWidth(2), 0);
    EXPECT_EQ(grid.CellText(1, 1), QString());
}

// One formatting case: `stored` in a column of `kind` must be displayed as `shown`. Where the two
// texts are equal, the kind has to leave the text alone.
struct KindCase {
    int kind;
    QString stored;
    QString shown;
};

TEST(GridControlTest, ColumnKindsFormatWhatIsShownButCellTextKeepsTheStoredText) {
    // 0.125 lies exactly halfway between 0.12 and 0.13, so it pins rounding the half up, and
    // -0.001 rounds to zero and must lose its sign. Text that is no number or no valid date, such
    // as month 13, is shown unchanged instead of blank. Dates may use slashes, single digits or a
    // time of day, which is dropped.
    const KindCase cases[] = {
        {GridKind::TwoDecimals, u"12.5"_qs, u"12.50"_qs},
        {GridKind::Decimal, u"3"_qs, u"3.00"_qs},
        {GridKind::TwoDecimals, u"0.125"_qs, u"0.13"_qs},
        {GridKind::TwoDecimals, u"-0.001"_qs, u"0.00"_qs},
        {GridKind::TwoDecimals, u""_qs, u""_qs},
        {GridKind::TwoDecimals, u"合计:3条记录"_qs, u"合计:3条记录"_qs},
        {GridKind::Date, u"2023-07-01 08:05:09"_qs, u"2023-07-01"_qs},
        {GridKind::Date, u"2023/7/1"_qs, u"2023-07-01"_qs},
        {GridKind::Date, u"2023-7-1 9:3:5"_qs, u"2023-07-01"_qs},
        {GridKind::Date, u"明天"_qs, u"明天"_qs},
        {GridKind::Date, u"2023-13-01"_qs, u"2023-13-01"_qs},
        {GridKind::Text, u"12.5"_qs, u"12.5"_qs},
        {0, u"2023-07-01 08:05:09"_qs, u"2023-07-01 08:05:09"_qs},
    };
    // A new grid per case keeps one case's kind from reaching the next, and the trace names the
    // stored text when a check fails.
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        GridControl grid;
        grid.SetSize(2, 1);
        grid.SetCell(0, 0, u"金额"_qs);
        grid.SetColumnKind(0, c.kind);
        grid.SetCell(1, 0, c.stored);
        EXPECT_EQ(grid.ColumnKind(0), c.kind);
        // The shown text is asked for by grid row 1 and then from model row 0, the route a view
        // paints from; both must format alike.
        EXPECT_EQ(grid.DisplayText(1, 0), c.shown);
        EXPECT_EQ(grid.gridModel()->index(0, 0).data(Qt::DisplayRole).toString(), c.shown);
        EXPECT_EQ(grid.CellText(1, 0), c.stored);
        EXPECT_EQ(grid.DisplayText(0, 0), u"金额"_qs);  // the header is never formatted
    }
}

TEST(GridControlTest, AWidthOfZeroHidesTheColumnAndItsCellsStayReadable) {
    GridControl grid;
    Fill(grid, 3, 3);
    grid.SetColumnWidth(0, 40);
    grid.SetColumnWidth(1, 0);
    grid.SetColumnWidth(2, 5);  // narrow widths are not clamped to a minimum
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.ColumnWidth(1), 0);
    EXPECT_EQ(grid.CellText(1, 1), u"1-1"_qs);
    EXPECT_EQ(grid.ColumnWidth(0), 40);
    EXPECT_EQ(grid.ColumnWidth(2), 5);
    // A positive width is enough to show the column again; no separate call is needed.
    grid.SetColumnWidth(1, 70);
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.ColumnWidth(1), 70);
    // Column 9 does not exist here. The answer 0 is the same as for a hidden column, so a width of
    // 0 alone does not prove that the column exists.
    EXPECT_EQ(grid.ColumnWidth(9), 0);
}

TEST(GridControlTest, ColoursAreWindowsValuesAndApplyToTheirRangeOnly) {
    // Red sits in the low byte and blue in the high one: 0xC06000 splits into blue C0, green 60,
    // red 00, and 255 is pure red. 0xECECEC reads the same in either order, so only the first two
    // values can reveal swapped channels.
    EXPECT_EQ(ColourFromBgr(255), QColor(255, 0, 0));
    EXPECT_EQ(ColourFromBgr(0xC06000), QColor(0x00, 0x60, 0xC0));
    EXPECT_EQ(ColourFromBgr(0xECECEC), QColor(0xEC, 0xEC, 0xEC));

    GridControl grid;
    Fill(grid, 5, 3);
    grid.SetRangeBackColour(2, 0, 2, 99, 0xECECEC);  // clamped to the last column
    // Ranges are given as top, left, bottom, right with both ends included, so repeating the pair
    // names a single cell.
    grid.SetRangeTextColour(2, 1, 2, 1, 255);
    grid.SetRangeTextColour(0, 0, 0, 0, 0xC06000);
    grid.SetRangeAlignment(3, 2, 3, 2, Qt::AlignCenter);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(CellRole(grid, 2, c, Qt::BackgroundRole).value<QColor>(), QColor(0xEC, 0xEC, 0xEC));
        EXPECT_FALSE(CellRole(grid, 1, c, Qt::BackgroundRole).isValid());
    }
    EXPECT_EQ(CellRole(grid, 2, 1, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(CellRole(grid, 2, 0, Qt::ForegroundRole).isValid());
    EXPECT_EQ(CellRole(grid, 0, 0, Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x60, 0xC0));
    EXPECT_EQ(CellRole(grid, 3, 2, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // An unset alignment reads as left and vertically centred, whereas an unset colour stays an
    // invalid value.
    EXPECT_EQ(CellRole(grid, 3, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));

    // A later colour over the same cells wins.
    grid.SetRangeTextColour(1, 0, 4, 2, 0xC06000);
    EXPECT_EQ(CellRole(grid, 2, 1, Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x60, 0xC0));
}

TEST(GridControlTest, FontsOverTheWholeGridBecomeTheGridFontAndRangesKeepTheirOwn) {
    GridControl grid;
    Fill(grid, 4, 2);
    // A range from (0, 0) to the last cell sets the widget's own font and stores nothing per cell,
    // which is why FontRole stays invalid below. A smaller range is stored on its cells.
    grid.SetRangeFont(0, 0, grid.RowCount() - 1, grid.ColumnCount() - 1, u"宋体"_qs);
    const QString family = grid.font().family();
    // The requested family may not be installed, so the test accepts a substitute, but it must be
    // an installed family and one of the expected Chinese-capable ones.
    EXPECT_TRUE(QFontDatabase::families().contains(family, Qt::CaseInsensitive)) << family.toStdString();
    EXPECT_TRUE(family.contains(u"CJK"_qs) || family.contains(u"WenQuanYi"_qs) || family == u"宋体"_qs)
        << family.toStdString();
    EXPECT_FALSE(CellRole(grid, 1, 0, Qt::FontRole).isValid());
    EXPECT_EQ(grid.horizontalHeader()->font().family(), family);

    grid.SetRangeFont(2, 1, 2, 1, u"新宋体"_qs, 20);
    const QFont cellFont = CellRole(grid, 2, 1, Qt::FontRole).value<QFont>();
    EXPECT_EQ(cellFont.pointSize(), 20);
    EXPECT_EQ(cellFont.family(), ResolveFontFamily(u"新宋体"_qs));
    EXPECT_FALSE(CellRole(grid, 2, 0, Qt::FontRole).isValid());
}

TEST(GridControlTest, MergesBecomeSpansAndMoveWithDeletedRows) {
    GridControl grid;
    Fill(grid, 6, 4);
    grid.MergeRange(4, 1, 4, 3);
    EXPECT_EQ(grid.columnSpan(3, 1), 3);  // model row 3 is grid row 4
    EXPECT_EQ(grid.rowSpan(3, 1), 1);
    EXPECT_EQ(grid.CellText(4, 2), u"4-2"_qs);  // covered cells keep their text

    // The two ranges share cell (4, 1). Column 2 belonged only to the old merge, so its span of 1
    // shows that the view dropped that merge too, not just the list.
    grid.MergeRange(4, 0, 5, 1);  // overlaps the first: replaces it
    ASSERT_EQ(grid.Merges().size(), 1u);
    EXPECT_EQ(grid.columnSpan(3, 2), 1);
    EXPECT_EQ(grid.rowSpan(3, 0), 2);
    EXPECT_EQ(grid.columnSpan(3, 0), 2);

    // Row 2 lies above the merge, which moves from grid rows 4-5 to 3-4. In the view its span
    // therefore starts at model row 2.
    grid.DeleteRow(2);
    ASSERT_EQ(grid.Merges().size(), 1u);
    EXPECT_EQ(grid.Merges()[0].top, 3);
    EXPECT_EQ(grid.rowSpan(2, 0), 2);
    // Row 4 is now the lower row of the merge: its height falls from 2 to 1, but it still spans
    // columns 0 and 1 and so remains a merge.
    grid.DeleteRow(4);  // the merge shrinks to one row
    EXPECT_EQ(grid.rowSpan(2, 0), 1);
    EXPECT_EQ(grid.columnSpan(2, 0), 2);

    grid.MergeRange(0, 0, 0, 3);  // the header row cannot span in the view
    EXPECT_EQ(grid.columnSpan(0, 0), 1);
    // After two deletions the grid has rows 0 to 3, so the range ends at (3, 3) instead of (9, 9).
    // It starts at column 2 and so does not touch the merge on columns 0 and 1.
    grid.MergeRange(2, 2, 9, 9);  // clamped
    EXPECT_EQ(grid.Merges().back().bottom, grid.RowCount() - 1);
    EXPECT_EQ(grid.Merges().back().right, 3);
}

TEST(GridControlTest, DeleteRowRemovesOneRowWithItsStylesAndKeepsTheHeader) {
    GridControl grid;
    Fill(grid, 5, 2);
    // The deleted row and the one below it carry different styles. After the delete, row 2 must
    // show the background that moved up with old row 3 and none of the text colour of old row 2.
    grid.SetRangeBackColour(3, 0, 3, 1, 0xECECEC);
    grid.SetRangeTextColour(2, 0, 2, 1, 255);
    grid.DeleteRow(2);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.CellText(2, 0), u"3-0"_qs);
    EXPECT_EQ(CellRole(grid, 2, 0, Qt::BackgroundRole).value<QColor>(), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_FALSE(CellRole(grid, 2, 0, Qt::ForegroundRole).isValid());
    // Row 3 is now the old, unstyled row 4; a background here would mean that styles stayed behind
    // while the texts moved.
    EXPECT_FALSE(CellRole(grid, 3, 0, Qt::BackgroundRole).isValid());

    // Four rows are left, so 0 is the header, 4 is one past the end and -1 lies before the start.
    // None of these calls may remove anything.
    grid.DeleteRow(0);
    grid.DeleteRow(4);
    grid.DeleteRow(-1);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.CellText(0, 1), u"列1"_qs);
    // Deleting from the bottom up keeps the remaining row numbers valid. Only the header is left,
    // which the grid counts as one row and the model as none.
    grid.DeleteRow(3);
    grid.DeleteRow(2);
    grid.DeleteRow(1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.gridModel()->rowCount(), 0);
}

TEST(GridControlTest, FocusCellSetsTheCurrentRowAndSignalsTheChange) {
    GridControl grid;
    Fill(grid, 5, 3);
    // With no data row chosen, the current row reads 0, the header's own number, so 0 doubles as
    // "none" while the header is on.
    EXPECT_EQ(grid.CurrentRow(), 0);
    QSignalSpy changed(&grid, &GridControl::currentCellChanged);
    grid.SetFocusCell(3, 1);
    EXPECT_EQ(grid.CurrentRow(), 3);
    EXPECT_EQ(grid.CurrentColumn(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 3);
    EXPECT_EQ(changed[0][1].toInt(), 1);
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 1);

    // Focusing the header row clears the selection, and it still signals, so listeners learn that
    // row 3 is no longer current.
    grid.SetFocusCell(0, 0);
    EXPECT_EQ(grid.CurrentRow(), 0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[1][0].toInt(), 0);
    EXPECT_EQ(changed[1][2].toInt(), 3);  // the previous row
    EXPECT_TRUE(grid.selectionModel()->selectedRows().isEmpty());

    grid.SetFocusCell(2, 2);
    Fill(grid, 5, 3);  // a refill leaves no data row current
    EXPECT_EQ(grid.CurrentRow(), 0);
    // Row 7 is past the end of the five rows, so the call leaves the grid without a current data
    // row.
    grid.SetFocusCell(7, 0);
    EXPECT_EQ(grid.CurrentRow(), 0);
}

TEST(GridControlTest, CheckCellsTickFromTheirTextAndOnlyEditableColumnsLetTheUserTick) {
    GridControl grid;
    const QString texts[] = {u"TRUE"_qs, u"1"_qs, u"true"_qs, u"-1"_qs, u"FALSE"_qs, u"0"_qs, u""_qs, u"是"_qs};
    // Runs parallel to `texts`: entry i is stored in grid row i + 1 and read back at model row i.
    // Upper and lower case "true" and -1 all tick; empty or unknown text does not.
    const bool ticked[] = {true, true, true, true, false, false, false, false};
    grid.SetSize(9, 2);
    grid.SetColumnKind(1, GridKind::Check);
    for (int i = 0; i < 8; ++i) grid.SetCell(i + 1, 1, texts[i]);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(grid.IsChecked(i + 1, 1), ticked[i]);
        const QModelIndex index = grid.gridModel()->index(i, 1);
        EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), ticked[i] ? Qt::Checked : Qt::Unchecked);
        // The box replaces the text, so a stored "TRUE" is not drawn beside it.
        EXPECT_FALSE(index.data(Qt::DisplayRole).isValid());
    }
    EXPECT_FALSE(grid.gridModel()->index(0, 0).data(Qt::CheckStateRole).isValid());

    QSignalSpy edited(&grid, &GridControl::cellEdited);
    const QModelIndex cell = grid.gridModel()->index(4, 1);  // grid row 5, "FALSE"
    EXPECT_FALSE(grid.gridModel()->flags(cell) & Qt::ItemIsUserCheckable);
    // The model itself must refuse the write, because a caller can use setData without looking at
    // the flags first.
    EXPECT_FALSE(grid.gridModel()->setData(cell, Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(grid.IsChecked(5, 1));

    grid.SetColumnEditable(1, true);
    EXPECT_TRUE(grid.gridModel()->flags(cell) & Qt::ItemIsUserCheckable);
    // Editable means tickable in this kind of column. Without ItemIsEditable, the view opens no
    // text editor over the box.
    EXPECT_FALSE(grid.gridModel()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.gridModel()->setData(cell, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(grid.IsChecked(5, 1));
    // The tick lives in the cell's text: the user's click overwrites "FALSE" with "1", and code
    // reading CellText sees that new value.
    EXPECT_EQ(grid.CellText(5, 1), u"1"_qs);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 5);
    EXPECT_EQ(edited[0][1].toInt(), 1);

    grid.SetChecked(5, 1, false);
    EXPECT_FALSE(grid.IsChecked(5, 1));
    EXPECT_EQ(edited.count(), 1);  // programmatic changes are not edits
}

TEST(GridControlTest, LinkCellsAreUnderlinedAndPictureCellsShowTheirColumnsPictureInRowsAddedLater) {
    GridControl grid;
    grid.SetSize(1, 3);
    grid.SetCell(0, 1, u"查看"_qs);
    grid.SetColumnKind(1, GridKind::Link);
    grid.SetColumnKind(2, GridKind::Picture);
    QPixmap mark(8, 8);
    mark.fill(Qt::red);
    // The picture belongs to the column and is set while the grid has only its header, so the rows
    // appended next must pick it up without another call.
    grid.SetColumnPicture(2, mark);
    // The return value is the first new row: here 1, which is model row 0.
    const int row = grid.AppendRows(2);
    grid.SetCell(row, 1, u"查看附件"_qs);
    grid.SetCell(row, 2, u"hidden text"_qs);
    const QModelIndex link = grid.gridModel()->index(row - 1, 1), picture = grid.gridModel()->index(row - 1, 2);
    EXPECT_EQ(link.data(Qt::DisplayRole).toString(), u"查看附件"_qs);
    EXPECT_TRUE(link.data(Qt::FontRole).value<QFont>().underline());
    EXPECT_TRUE(link.data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(picture.data(Qt::DisplayRole).isValid());
    // The pictures are compared as images, because QPixmap has no comparison of its pixels.
    EXPECT_EQ(picture.data(Qt::DecorationRole).value<QPixmap>().toImage(), mark.toImage());
    EXPECT_EQ(grid.CellText(row, 2), u"hidden text"_qs) << "the text stays readable";
    EXPECT_FALSE(grid.gridModel()->headerData(1, Qt::Horizontal, Qt::FontRole).isValid()) << "the header is no link";
    EXPECT_FALSE(link.data(Qt::DecorationRole).isValid());
}

TEST(GridControlTest, EditableColumnsTakeTheUsersTextAndSignalIt) {
    GridControl grid;
    Fill(grid, 3, 3);
    grid.SetColumnEditable(2, true);
    QSignalSpy edited(&grid, &GridControl::cellEdited);
    const QModelIndex readOnly = grid.gridModel()->index(0, 1);
    const QModelIndex remark = grid.gridModel()->index(1, 2);
    EXPECT_FALSE(grid.gridModel()->flags(readOnly) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.gridModel()->setData(readOnly, u"改"_qs, Qt::EditRole));
    EXPECT_EQ(grid.CellText(1, 1), u"1-1"_qs);
    EXPECT_TRUE(grid.gridModel()->flags(remark) & Qt::ItemIsEditable);
    // Item delegates commit an editor's text through this same call, so it counts as the user's
    // edit and signals. SetCell writes to the same cell below and must stay silent.
    EXPECT_TRUE(grid.gridModel()->setData(remark, u"复诊"_qs, Qt::EditRole));
    EXPECT_EQ(grid.CellText(2, 2), u"复诊"_qs);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 2);
    grid.SetCell(2, 2, u"程序写入"_qs);
    EXPECT_EQ(edited.count(), 1);
}

TEST(GridControlTest, LoadColumnsResetsOnceWithoutASignalPerCell) {
    GridControl grid;
    Fill(grid, 3, 2);
    // Kind, colour and merge are leftovers for the second load to clear.
    grid.SetColumnKind(0, GridKind::Check);
    grid.SetRangeBackColour(1, 0, 1, 1, 0xECECEC);
    grid.MergeRange(1, 0, 2, 1);
    // The spies are attached after the first load, so they count only the second one.
    QSignalSpy resets(grid.gridModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(grid.gridModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(grid.gridModel(), &QAbstractItemModel::rowsInserted);
    // 12 columns of 1001 rows make 12012 cells, yet views must hear of them as one reset; a signal
    // per cell would make them do work for every text loaded.
    Fill(grid, 1001, 12);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(grid.RowCount(), 1001);
    EXPECT_EQ(grid.CellText(1000, 11), u"1000-11"_qs);
    EXPECT_EQ(grid.ColumnKind(0), 0);
    EXPECT_FALSE(CellRole(grid, 1, 0, Qt::BackgroundRole).isValid());
    EXPECT_TRUE(grid.Merges().empty());
    EXPECT_EQ(grid.rowSpan(0, 0), 1);
}

TEST(GridControlTest, CellsKeepTheirTextsThroughRewritesAndDeletes) {
    GridControl grid;
    grid.SetSize(101, 2);
    // This cell is never written again while the other column takes 300 x 100 = 30000 writes. It
    // would show a loss if replacing texts disturbed cells that were left alone.
    grid.SetCell(50, 1, u"不变"_qs);
    // Enough rewrites that the stale texts outgrow the live ones many times over.
    for (int round = 0; round < 300; ++round)
        for (int r = 1; r <= 100; ++r) grid.SetCell(r, 0, QStringLiteral("第%1轮-%2").arg(round).arg(r));
    grid.DeleteRow(10);
    grid.SetCell(3, 0, QString());
    for (int r = 1; r < grid.RowCount(); ++r) {
        // Row 10 was deleted after the last round, so from there on a row holds the text written
        // one row further down: row 10 reads "第299轮-11".
        const int original = r < 10 ? r : r + 1;
        EXPECT_EQ(grid.CellText(r, 0), r == 3 ? QString() : QStringLiteral("第299轮-%1").arg(original)) << r;
    }
    EXPECT_EQ(grid.CellText(49, 1), u"不变"_qs);
}

// Cells filled from UTF-8 read as QString::fromUtf8 reads the same bytes, whatever the bytes.
TEST(GridControlTest, Utf8CellsReadAsFromUtf8ReadsThem) {
    // Well-formed text stands beside malformed and cut-off sequences, and the long entries outgrow
    // the small reserve below. The literal "ab" is kept apart because a hex escape takes in all
    // hex digits that follow it, and a and b are such digits.
    const QByteArray texts[] = {
        "", "P123", "2023-07-01 08:05:09", "阿莫西林胶囊", "é", "😀表情", "\xEF\xBF\xBE",  // U+FFFE
        "\xEF\xBB\xBF西药",                                                      // a leading mark is dropped
        "西\xEF\xBB\xBF药",                                                      // a later one is kept
        "\xC0\xAF", "\xED\xA0\x80", "\xE4\xB8", "a\xE4\xB8", "\xF4\x90\x80\x80", "\xFF\xFE" "ab", "\x80",
        QByteArray(300, 'x'), QString(400, u'药').toUtf8(), QString(400, u'药').toUtf8() + "\xE4",
    };
    GridColumn column;
    column.reserveText(20);  // too little: the column grows as needed
    for (const QByteArray &text : texts)
        column.appendUtf8(std::string_view(text.constData(), std::size_t(text.size())));
    // Every append must add an entry, even for empty text; a skipped one would shift all later
    // comparisons.
    ASSERT_EQ(column.size(), int(std::size(texts)));
    for (int i = 0; i < column.size(); ++i)
        EXPECT_EQ(column.at(i), QString::fromUtf8(texts[i])) << i << ": " << texts[i].toHex().constData();
}

TEST(GridControlTest, AppendRowsAddsEmptyRowsAfterTheLast) {
    GridControl grid;
    Fill(grid, 3, 2);
    // The result is the index of the first new row, which equals the old row count, so it can go
    // straight into SetCell.
    EXPECT_EQ(grid.AppendRows(), 3);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.CellText(3, 0), QString());
    grid.SetCell(3, 0, u"合计"_qs);
    EXPECT_EQ(grid.gridModel()->index(2, 0).data().toString(), u"合计"_qs);

    GridControl empty;  // appending to a grid without a header row makes the header row
    empty.SetSize(0, 2);
    // The first of the two rows becomes row 0 and thus the header, which leaves one data row in
    // the model.
    EXPECT_EQ(empty.AppendRows(2), 0);
    EXPECT_EQ(empty.RowCount(), 2);
    EXPECT_EQ(empty.gridModel()->rowCount(), 1);
}

TEST(GridControlTest, RowHeightsOfTheHeaderAndOfDataRows) {
    GridControl grid;
    Fill(grid, 4, 2);
    // The header is not a row of the view, so the height of row 0 has to end up on the horizontal
    // header widget.
    grid.SetRowHeight(0, 50);
    grid.SetRowHeight(2, 30);
    EXPECT_EQ(grid.RowHeight(0), 50);
    EXPECT_EQ(grid.horizontalHeader()->height(), 50);
    EXPECT_EQ(grid.RowHeight(2), 30);
    // Height 0 hides a row as width 0 hides a column, and its text can still be read.
    grid.SetRowHeight(3, 0);
    EXPECT_EQ(grid.RowHeight(3), 0);
    EXPECT_EQ(grid.CellText(3, 1), u"3-1"_qs);
}

TEST(GridControlTest, WithoutTheHeaderRowRowZeroIsAnOrdinaryRow) {
    GridControl grid;
    // Without the header there is no offset: grid row and model row are the same number, and all
    // three rows are in the model.
    grid.SetFirstRowAsHeader(false);
    grid.SetSize(3, 3);
    grid.SetCell(0, 0, u"Rp."_qs);
    grid.SetRowHeight(0, 50);
    grid.MergeRange(2, 1, 2, 2);
    // Row 0 is part of the view's body in this mode, so a merge on it becomes a real span, which
    // the header row cannot have.
    grid.MergeRange(0, 1, 0, 2);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.gridModel()->rowCount(), 3);
    EXPECT_EQ(grid.gridModel()->index(0, 0).data().toString(), u"Rp."_qs);
    // The lower-case rowHeight is the view's own call and takes a model row, which confirms that
    // the height went to the body and not to the hidden header.
    EXPECT_EQ(grid.rowHeight(0), 50);
    EXPECT_EQ(grid.columnSpan(0, 1), 2);
    EXPECT_EQ(grid.columnSpan(2, 1), 2);
    grid.SetFocusCell(0, 0);
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST(GridControlTest, MouseAndKeysReachTheWindowInGridRows) {
    GridControl grid;
    Fill(grid, 4, 2);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Attached before the grid takes the focus, because Qt's item views can choose a current cell
    // on their own when they gain focus without one. Such a change would be counted here.
    QSignalSpy current(&grid, &GridControl::currentCellChanged);
    grid.activateWindow();
    grid.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    EXPECT_TRUE(grid.hasFocus());
    EXPECT_EQ(grid.CurrentRow(), 0);  // taking the focus chooses no row
    EXPECT_EQ(current.count(), 0);

    QSignalSpy doubleClicks(&grid, &GridControl::cellDoubleClicked);
    QSignalSpy keys(&grid, &GridControl::keyPressed);
    const QRect cell = grid.visualRect(grid.gridModel()->index(1, 1));  // grid row 2
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(doubleClicks[0][0].toInt(), 2);
    EXPECT_EQ(doubleClicks[0][1].toInt(), 1);
    EXPECT_EQ(grid.CurrentRow(), 2);

    // The event is built by hand so that it can be inspected after delivery. Once accepted, it
    // does not go on to a parent widget, where Return could press a dialog's default button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&grid, &enter);
    EXPECT_TRUE(enter.isAccepted());  // kept in the grid
    QTest::keyClick(&grid, Qt::Key_Down);
    // Down is signalled and also handled by the view, so the current row moves from 2 to 3.
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys[0][0].toInt(), int(Qt::Key_Return));
    EXPECT_EQ(grid.CurrentRow(), 3);
}

// Prints to a real file and reads it back with pdftotext, so the tests judge the text on the page
// and not the drawing calls. The tool must be installed where the tests run.
class GridPrintTest : public ::testing::Test {
protected:
    // Prints the grid to a PDF and returns the pages' texts.
    QStringList PrintedPages(const GridControl &grid, int *pages) {
        const QString path = dir.filePath(u"grid.pdf"_qs);
        {
            // The writer has its own block so that it is destroyed, and the file complete, before
            // pdftotext opens it.
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(300);
            *pages = grid.PrintTo(writer);
        }
        QProcess tool;
        tool.start(u"pdftotext"_qs, {u"-layout"_qs, path, u"-"_qs});
        // A missing tool or a run of over 20 seconds gives an empty list, so the callers compare
        // its size before they look at any page.
        if (!tool.waitForFinished(20000)) return {};
        // pdftotext ends a page with a form feed, so splitting there gives one string per page and
        // skips the empty piece after the last feed.
        return QString::fromUtf8(tool.readAllStandardOutput()).split(QChar(u'\f'), Qt::SkipEmptyParts);
    }
    QTemporaryDir dir;
};

TEST_F(GridPrintTest, TheTitleOpensThePrintAndTheHeaderRowRepeatsOnEveryPage) {
    GridControl grid;
    // 150 data rows are meant to overflow one A4 page. The assertion on `pages` guards this, since
    // the first and last page must differ for the title check to mean anything.
    Fill(grid, 151, 3);
    grid.SetCell(0, 1, u"药品名称"_qs);
    grid.SetColumnWidth(2, 0);  // hidden columns are not printed
    grid.SetCell(150, 1, u"最后一行"_qs);
    grid.SetPrintTitle(u"岚溪诊所记录"_qs, u"宋体"_qs, 20);
    int pages = 0;
    const QStringList texts = PrintedPages(grid, &pages);
    ASSERT_GT(pages, 1);
    ASSERT_EQ(texts.size(), pages);
    EXPECT_TRUE(texts.first().contains(u"岚溪诊所记录"_qs)) << texts.first().left(400).toStdString();
    EXPECT_FALSE(texts.last().contains(u"岚溪诊所记录"_qs));
    for (const QString &page : texts) {
        EXPECT_TRUE(page.contains(u"药品名称"_qs));
        EXPECT_FALSE(page.contains(u"列2"_qs));
    }
    EXPECT_TRUE(texts.last().contains(u"最后一行"_qs));
    EXPECT_TRUE(texts.first().contains(u"1-1"_qs));
}

TEST_F(GridPrintTest, MergedCaptionAndFormattedCellsPrintAsShown) {
    GridControl grid;
    Fill(grid, 3, 3);
    grid.SetColumnKind(2, GridKind::TwoDecimals);
    grid.SetCell(1, 2, u"12.5"_qs);
    grid.SetCell(2, 0, u"合计:2条记录"_qs);
    grid.MergeRange(2, 0, 2, 1);
    // At this width the first column alone would cut the caption, so finding it whole shows that
    // the print uses the merged width.
    grid.SetColumnWidth(0, 40);  // the caption is wider than its first column
    int pages = 0;
    const QStringList texts = PrintedPages(grid, &pages);
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains(u"12.50"_qs));
    EXPECT_TRUE(texts[0].contains(u"合计:2条记录"_qs));
    EXPECT_FALSE(texts[0].contains(u"2-1"_qs));  // covered by the merge
}

TEST(GridPreviewTest, PrintPreviewGoesThroughTheHookOrThroughTheHostsModalWindow) {
    ScriptedHost ui;
    GridControl grid;
    Fill(grid, 3, 2);
    grid.SetPrintTitle(u"资金变动"_qs, u"宋体"_qs, 20);
    QString seenTitle;
    // The hook is shared by all grids and captures a local variable by reference. The returned
    // previous hook is kept so that it can be restored before that variable goes away.
    auto previous = GridControl::SetPreviewHook([&](GridControl &g) { seenTitle = g.PrintTitle(); });
    grid.PrintPreview();
    EXPECT_EQ(seenTitle, u"资金变动"_qs);
    EXPECT_TRUE(ui.modalWindows().empty());
    GridControl::SetPreviewHook(std::move(previous));

    // -1 cannot be a page count, so the last check also fails if the handler never runs or finds
    // no preview widget.
    int pages = -1;
    // The answer is registered by window title before the preview opens, because a modal dialog
    // holds up its caller until it is answered.
    ui.onModal(u"打印预览"_qs, [&](QDialog &dialog) {
        if (auto *preview = dialog.findChild<QPrintPreviewWidget *>()) {
            preview->updatePreview();  // the dialog's pages come from the grid's print
            pages = preview->pageCount();
        }
        return int(QDialog::Rejected);
    });
    grid.PrintPreview();
    ASSERT_EQ(ui.modalWindows().size(), 1u);
    EXPECT_EQ(ui.modalWindows()[0], u"打印预览"_qs);
    EXPECT_EQ(pages, 1);
}
