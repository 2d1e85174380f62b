// The grid and list routines on both databases: fills with totals and captions, the selected
// row, the combo boxes and the dropdown lists.

#include "core/grid_routines.h"
#include "platform/grid/grid_control.h"
#include "platform/text.h"
#include "support/database_test.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A cell without a colour of its own gives an invalid QColor, which differs from the three
// constants below, so a missing colour shows up as a failed comparison.
QColor TextColour(const GridControl &grid, int row, int column) {
    return grid.gridModel()->textColour(row, column).value_or(QColor());
}
QColor BackColour(const GridControl &grid, int row, int column) {
    return grid.gridModel()->backColour(row, column).value_or(QColor());
}

// Expected text colours of the caption and of the totals, and the background of a last row that
// holds both.
const QColor kRed(255, 0, 0);
const QColor kBlue(0x00, 0x60, 0xC0);
const QColor kGrey(0xEC, 0xEC, 0xEC);

// Column numbers in the routine's lists count from 1 while the grid counts from 0: "2" in a sums
// list means 进价, which is grid column 1. Ordering by 编号 puts the batches in grid rows 1 to 3 in
// the order they were inserted.
const QString kBatches = u"select 编号,进价,到期日期 from YD_Spkc order by 编号"_s;

} // namespace

// The test framework builds a new fixture for each test, so a test starts with an unfilled grid.
// Several fills within one test reuse the same grid, which is how the tests see whether a fill
// clears what the one before it left.
class GridRoutinesTest : public DatabaseTest {
protected:
    // Three stock batches: 进价 12.5, 3 and 0.25 (15.75 in all).
    void addBatches() {
        // The prices are exact in binary, so their sum compares as the plain text 15.75. A failing
        // ASSERT here returns from this helper only and the calling test goes on, so its first row
        // count is what fails next.
        const QString insert = u"insert into YD_Spkc(药品名称,进价,到期日期) values(?,?,?)"_s;
        ASSERT_TRUE(conn.Execute(insert, {u"阿莫西林"_s, 12.5, u"2023-07-01 08:05:09"_s}));
        ASSERT_TRUE(conn.Execute(insert, {u"板蓝根"_s, 3.0, u"2024-12-31 00:00:00"_s}));
        ASSERT_TRUE(conn.Execute(insert, {u"甘草"_s, 0.25, u"2025-01-05 10:00:00"_s}));
    }
    // Adds a visible entry under the given parent and returns its id. It uses EXPECT because an
    // ASSERT, which returns without a value, does not compile in a function that returns int.
    int addParameter(const QString &name, int parent, int position) {
        EXPECT_TRUE(conn.Execute(u"insert into _Parameter(名称,父节点,显示,排序) values(?,?,'是',?)"_s,
                                 {name, parent, position}));
        return int(conn.lastInsertId(u"_Parameter"_s));
    }
    // Gives the id of a top-level list, or 0 when there is none. Entries with parent 0 are
    // themselves lists, so a caller that wants to add values under the result needs it to be above
    // 0.
    int rootOf(const QString &list) {
        rs.Open(u"select 编号 from _Parameter where 名称=? and 父节点=0"_s, {list});
        const int id = rs.RecordCount() ? int(rs.ReadInt(0)) : 0;
        // The record set is the same one the tests hand to the routines, so it is closed again
        // before they use it.
        rs.Close();
        return id;
    }
    GridControl grid;
};

TEST_P(GridRoutinesTest, AnEmptyResultGivesTheHeaderRowOnly) {
    // Totals and a caption are both asked for, yet without records neither gets a row: the header
    // alone makes a row count of 1.
    EXPECT_EQ(FillGridFromSql(rs, kBatches, grid, u"40,100,80"_s, u"1,2,3"_s, u"2"_s, u"1,1,合计"_s), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    ASSERT_EQ(grid.ColumnCount(), 3);
    // The column names come from the result's fields, so they are there even when no record is.
    EXPECT_EQ(grid.CellText(0, 0), u"编号"_s);
    EXPECT_EQ(grid.CellText(0, 1), u"进价"_s);
    EXPECT_EQ(grid.CellText(0, 2), u"到期日期"_s);
    EXPECT_TRUE(grid.Merges().empty());
    EXPECT_FALSE(rs.isOpen());
}

TEST_P(GridRoutinesTest, TotalsAndCaptionShareOneRowAfterTheRecords) {
    addBatches();
    // The caption list reads as first column, last column, text: "1,1,合计" covers grid column 0
    // only. The row count below is the header, three records and one shared last row, which makes
    // 5.
    EXPECT_EQ(FillGridFromSql(rs, kBatches, grid, u"40,100,80"_s, u"1,2,3"_s, u"2"_s, u"1,1,合计"_s), 1);
    ASSERT_EQ(grid.RowCount(), 5);
    // Kinds change what is displayed and not what is stored: kind 2 shows 12.5 as 12.50 and kind 3
    // cuts the time off the date. The total comes to 12.5 + 3 + 0.25 = 15.75.
    EXPECT_EQ(grid.CellText(1, 1), u"12.5"_s);
    EXPECT_EQ(grid.DisplayText(1, 1), u"12.50"_s);
    EXPECT_EQ(grid.DisplayText(1, 2), u"2023-07-01"_s);
    EXPECT_EQ(grid.DisplayText(3, 1), u"0.25"_s);
    EXPECT_EQ(grid.CellText(4, 1), u"15.75"_s);
    // The caption is completed with the number of records, 3, and not with the number of grid
    // rows, 5.
    EXPECT_EQ(grid.CellText(4, 0), u"合计:3条记录"_s);
    // The colours cover the full width of the last row, including column 2, which has neither a
    // total nor a caption. Row 3, the last record, must stay without a background.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(TextColour(grid, 4, c), kRed) << c;  // the caption's red over the totals' blue
        EXPECT_EQ(BackColour(grid, 4, c), kGrey) << c;
        EXPECT_FALSE(grid.gridModel()->backColour(3, c)) << c;
    }
    EXPECT_EQ(grid.gridModel()->alignment(4, 0), Qt::AlignCenter);
    EXPECT_EQ(grid.ColumnWidth(0), 40);
    EXPECT_EQ(grid.ColumnWidth(1), 100);
    EXPECT_EQ(grid.ColumnWidth(2), 80);
    EXPECT_EQ(grid.ColumnKind(1), GridKind::TwoDecimals);
    EXPECT_EQ(grid.font().family(), ResolveFontFamily(u"宋体"_s));
    EXPECT_FALSE(rs.isOpen());
}

// One fill of the three batches. With 4 rows there is only the header and the records, so the
// cell, colour and merge fields are not looked at; with 5 rows the last one is row 4.
struct LastRowCase {
    const char *name;
    QString sums;
    QString caption;
    int rows;             // grid rows after the fill of three records
    QString cell1;        // cell (4, 1) when there is a fifth row
    QColor colour;        // its text colour
    int mergeLeft = -1;   // the merge on row 4, -1 for none
    int mergeRight = -1;
};

TEST_P(GridRoutinesTest, TheLastRowFollowsTheSumsAndTheCaption) {
    addBatches();
    // Caption "2,9,共,计" asks for columns 2 to 9 of a three-column grid: the right end is clamped
    // to 3, so the merge runs over grid columns 1 to 2. The text is everything after the second
    // comma and keeps its own comma. A sums list of "0" names no column, as numbering starts at 1,
    // and so adds no row.
    const LastRowCase cases[] = {
        {"totals only", u"2"_s, u""_s, 5, u"15.75"_s, kBlue},
        {"caption only", u""_s, u"2,3,合计"_s, 5, u"合计:3条记录"_s, kRed, 1, 2},
        {"caption clamped, text with a comma", u""_s, u"2,9,共,计"_s, 5, u"共,计:3条记录"_s, kRed, 1, 2},
        {"two sums", u"1,2"_s, u""_s, 5, u"15.75"_s, kBlue},
        {"sums 0 totals nothing", u"0"_s, u""_s, 4, u""_s, QColor()},
        {"no lists", u""_s, u""_s, 4, u""_s, QColor()},
    };
    for (const LastRowCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one grid, and their order matters: "two sums" follows two cases with a
        // merge, so its check for no merges also shows that a fill drops the old ones.
        FillGridFromSql(rs, kBatches, grid, {}, {}, c.sums, c.caption);
        ASSERT_EQ(grid.RowCount(), c.rows);
        // Row 4 does not exist in these cases, so the cell checks below have to be skipped.
        if (c.rows < 5) {
            EXPECT_TRUE(grid.Merges().empty());
            continue;
        }
        EXPECT_EQ(grid.CellText(4, 1), c.cell1);
        EXPECT_EQ(TextColour(grid, 4, 1), c.colour);
        if (c.mergeLeft < 0) {
            EXPECT_TRUE(grid.Merges().empty());
            continue;
        }
        ASSERT_EQ(grid.Merges().size(), 1u);
        EXPECT_EQ(grid.Merges()[0].top, 4);
        EXPECT_EQ(grid.Merges()[0].left, c.mergeLeft);
        EXPECT_EQ(grid.Merges()[0].right, c.mergeRight);
        EXPECT_FALSE(grid.gridModel()->backColour(4, 1));  // no totals row to share
    }
    // The ids are not assumed to start at 1, so the expected total is worked out from the first
    // one: ids 1, 2 and 3 add up to 6, which is 1 * 3 + 3.
    FillGridFromSql(rs, kBatches, grid, {}, {}, u"1,2"_s, {});
    EXPECT_EQ(grid.CellText(4, 0).toInt(), grid.CellText(1, 0).toInt() * 3 + 3);  // 编号 n, n+1, n+2
}

// Each cell holds the text that TextAt reads, and each total is the sum of the numbers its
// column's texts read as: for every kind of value, and for a result large enough to be read on
// several threads.
TEST_P(GridRoutinesTest, EveryCellHoldsTheRecordSetsTextAndTotalsAddUpTheTexts) {
    const QString insert = u"insert into _Temp(val1,val2,txt1) values(?,?,?)"_s;
    // The rows collect edge values: nulls, both ends of the 32-bit range, very large and very
    // small fractions, a character outside the basic plane, a text of 600 characters and texts
    // that look partly like numbers. The minimum is written as a subtraction because 2147483648
    // does not fit an int literal.
    const QVariantList rows[] = {
        {0, 12.5, u""_s},
        {-7, 0.1 + 0.2, u"阿莫西林"_s},
        {2147483647, -3.25, u"😀表情"_s},
        {-2147483647 - 1, 1e-5, u"é"_s},
        {3, 123456789012.345, u"12.5盒"_s},
        {QVariant(), 1e15, u"  3"_s},
        {5, 1234567.0, QString(600, u'药')},
        {6, 99.995, QVariant()},
        {7, QVariant(), u"abc"_s},
        {8, -0.0, u"-0.5e1"_s},
    };
    for (const QVariantList &row : rows) ASSERT_TRUE(conn.Execute(insert, row));
    struct Case {
        const char *name;
        QString sql;
        QString sums;
    };
    // Multiplying val1 by 4294967296 pushes it past 32 bits while staying within 64: the smallest
    // value, -2147483648, lands exactly on the lowest 64-bit integer. The large query makes its
    // 20000 records without a table and turns each seventh number of its second column into null.
    const Case cases[] = {
        {"every kind of value",
         u"select 编号,val1,val2,txt1,val1*4294967296,(val1>0) from _Temp order by 编号"_s, u"1,2,3,4,5,6"_s},
        {"a large result",
         u"with recursive n(i) as (select 1 union all select i+1 from n where i<20000) "
         u"select i, case when i%7=0 then null else i*0.37 end, '药品'||i from n"_s, u"1,2,3"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FillGridFromSql(rs, c.sql, grid, {}, {}, c.sums, {});
        // The fill has closed the record set, so the same query is run again to have the expected
        // texts at hand.
        ASSERT_TRUE(rs.Open(c.sql));
        const int count = rs.RecordCount();
        // The two extra rows are the header and the totals, which puts the totals in row count +
        // 1.
        ASSERT_EQ(grid.RowCount(), count + 2);
        ASSERT_EQ(grid.ColumnCount(), rs.FieldCount());
        int wrong = 0;
        for (int col = 0; col < rs.FieldCount(); ++col) {
            EXPECT_EQ(grid.CellText(0, col), rs.FieldName(col));
            double total = 0;
            for (int r = 0; r < count; ++r) {
                // The expected total is built from the texts through ToNumber, so the test does
                // not have to fix what a null or a text such as "12.5盒" counts for.
                total += ToNumber(rs.TextAt(r, col));
                // The counter moves only on a mismatch, and after five of them the rest stay
                // silent, so a broken large result does not print tens of thousands of failures.
                if (grid.CellText(r + 1, col) != rs.TextAt(r, col) && wrong++ < 5)
                    ADD_FAILURE() << "cell " << r + 1 << "," << col << ": "
                                  << grid.CellText(r + 1, col).toStdString() << " for "
                                  << rs.TextAt(r, col).toStdString();
            }
            EXPECT_EQ(grid.CellText(count + 1, col), ToText(total)) << col;
        }
        rs.Close();
    }
}

TEST_P(GridRoutinesTest, AZeroWidthHidesAColumnAndEmptyKindsGivePlainText) {
    addBatches();
    // Width 0 hides 进价 but its cells are still filled. With no kinds given the price shows as
    // stored, 12.5, and not as 12.50.
    FillGridFromSql(rs, kBatches, grid, u"40,0,80"_s, {}, {}, {});
    EXPECT_EQ(grid.ColumnWidth(1), 0);
    EXPECT_EQ(grid.CellText(1, 1), u"12.5"_s);
    EXPECT_EQ(grid.DisplayText(1, 1), u"12.5"_s);
    for (int c = 0; c < grid.ColumnCount(); ++c) EXPECT_EQ(grid.ColumnKind(c), 0);
    EXPECT_FALSE(grid.gridModel()->index(0, 0).data(Qt::CheckStateRole).isValid());
}

TEST_P(GridRoutinesTest, KindFiveShowsTheYesNoColumnsAsCheckBoxes) {
    // Module id 999 keeps these rows apart in the query below. The two rows hold opposite values,
    // so swapped rows or swapped columns would be noticed.
    const QString insert = u"insert into _Component(对应模块ID,对应数据库字段,必填,组件显示) values(999,?,?,?)"_s;
    ASSERT_TRUE(conn.Execute(insert, {u"姓名"_s, true, false}));
    ASSERT_TRUE(conn.Execute(insert, {u"性别"_s, false, true}));
    FillGridFromSql(rs, u"select 编号,对应数据库字段,必填,组件显示 from _Component where 对应模块ID=999 order by 编号"_s,
                    grid, {}, u"1,1,5,5"_s, {}, {});
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_TRUE(grid.IsChecked(1, 2));
    EXPECT_FALSE(grid.IsChecked(1, 3));
    EXPECT_FALSE(grid.IsChecked(2, 2));
    EXPECT_TRUE(grid.IsChecked(2, 3));
    // The model's indexes leave out the header, so index row 0 is grid row 1.
    EXPECT_EQ(grid.gridModel()->index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_P(GridRoutinesTest, AFailedQueryLeavesAnEmptyGridAndReturnsOne) {
    addBatches();
    // A filled grid with a totals row comes first, so that the failed query has something to
    // clear.
    FillGridFromSql(rs, kBatches, grid, {}, {}, u"2"_s, {});
    ASSERT_EQ(grid.RowCount(), 5);
    // The return value is 1 here as it is after a successful fill, so it does not tell a caller
    // that the query failed. The column count of 0 does, since an empty result still has its
    // columns.
    EXPECT_EQ(FillGridFromSql(rs, u"select 编号 from 无此表"_s, grid, u"40"_s, u"2"_s, u"1"_s, u"1,1,合计"_s), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_TRUE(grid.Merges().empty());
}

TEST_P(GridRoutinesTest, GetSelectedRowIdNeedsADataRowWithAnId) {
    addBatches();
    // The total and the caption lie in grid columns 1 and 2, which leaves column 0 of the last row
    // without an id.
    FillGridFromSql(rs, kBatches, grid, {}, {}, u"2"_s, u"2,3,合计"_s);
    const int firstId = grid.CellText(1, 0).toInt();
    ASSERT_GT(firstId, 0);
    SelectedGridRow &selected = selectedGridRow();

    // With the header focused the call reports failure, but it still writes the focused row and
    // sets the id to 0.
    grid.SetFocusCell(0, 0);
    EXPECT_FALSE(GetSelectedRowId(grid, selected));
    EXPECT_EQ(selected.row, 0);
    EXPECT_EQ(selected.id, 0);

    grid.SetFocusCell(2, 1);
    EXPECT_TRUE(GetSelectedRowId(grid, selected));
    EXPECT_EQ(selected.row, 2);
    EXPECT_EQ(selected.id, firstId + 1);

    grid.SetFocusCell(4, 1);  // the totals and caption row: column 0 holds no id
    // Starting both at -1 shows that a refused call writes its outputs. This overload takes two
    // integers in place of the struct and follows the same rule.
    int row = -1, id = -1;
    EXPECT_FALSE(GetSelectedRowId(grid, row, id));
    EXPECT_EQ(row, 4);
    EXPECT_EQ(id, 0);

    FillGridFromSql(rs, u"select 编号 from YD_Spkc where 编号<0"_s, grid, {}, {}, {}, {});
    EXPECT_FALSE(GetSelectedRowId(grid, row, id));
    EXPECT_EQ(id, 0);
}

TEST_P(GridRoutinesTest, FillComboWithAllPutsAllFirstAndKeepsTheComboWhenTheQueryFails) {
    addBatches();
    QComboBox combo;
    // The query's first column becomes the item's data and its second the item's text. The count
    // is the three batches plus 全部, whose data is 0, a value no batch has.
    FillComboWithAll(rs, combo, u"select 编号,药品名称 from YD_Spkc order by 编号"_s, true);
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), u"全部"_s);
    EXPECT_EQ(combo.itemData(0).toInt(), 0);
    EXPECT_EQ(combo.itemText(1), u"阿莫西林"_s);
    EXPECT_GT(combo.itemData(1).toInt(), 0);
    EXPECT_EQ(combo.itemData(2).toInt(), combo.itemData(1).toInt() + 1);
    EXPECT_FALSE(rs.isOpen());

    // Without 全部 the count drops from 4 to 3, which also shows that a second fill replaces the
    // items and does not add to them.
    FillComboWithAll(rs, combo, u"select 编号,药品名称 from YD_Spkc order by 编号"_s, false);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), u"阿莫西林"_s);
    // A selection other than the first item makes it visible that a failed query changes neither
    // the items nor the choice.
    combo.setCurrentIndex(2);
    FillComboWithAll(rs, combo, u"select 编号,名称 from 无此表"_s, true);
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 2);
}

TEST_P(GridRoutinesTest, FillComboFromParameterListsTheValuesInTheirOrderWithAnEmptyText) {
    const int root = rootOf(u"医嘱"_s);
    ASSERT_GT(root, 0);
    // Inserted against their positions, 2 before 1, so that the order in the combo box can only
    // come from 排序.
    addParameter(u"多饮水"_s, root, 2);
    addParameter(u"忌辛辣"_s, root, 1);
    addParameter(u"忌辛辣"_s, rootOf(u"供应商"_s), 0);  // another list's value stays out

    QComboBox editable;
    editable.setEditable(true);
    editable.setEditText(u"旧文字"_s);
    FillComboFromParameter(u"医嘱"_s, rs, editable);
    ASSERT_EQ(editable.count(), 2);
    EXPECT_EQ(editable.itemText(0), u"忌辛辣"_s);
    EXPECT_EQ(editable.itemText(1), u"多饮水"_s);
    EXPECT_EQ(editable.currentText(), QString());

    // A combo box that cannot be edited selects its first item by itself once items are added to
    // it, so the empty text means that the routine took this selection back.
    QComboBox fixed;
    FillComboFromParameter(u"医嘱"_s, rs, fixed);
    EXPECT_EQ(fixed.count(), 2);
    EXPECT_EQ(fixed.currentText(), QString());

    fixed.setCurrentIndex(1);
    // An unknown list name leaves both the items and the selected one as they were.
    FillComboFromParameter(u"无此列表"_s, rs, fixed);
    EXPECT_EQ(fixed.count(), 2);
    EXPECT_EQ(fixed.currentText(), u"多饮水"_s);
}

TEST_P(GridRoutinesTest, EnsureParameterValueAddsAValueOnceUnderItsOwnList) {
    const int payments = rootOf(u"付款方式"_s), suppliers = rootOf(u"供应商"_s);
    // The same name already stands under another list, so a search by name alone would find it and
    // wrongly skip the insert for the suppliers.
    addParameter(u"甲公司"_s, payments, 1);
    const QString count = u"select 编号 from _Parameter where 名称=? and 父节点=?"_s;

    // The second call must find the value added by the first one and insert nothing.
    EnsureParameterValue(u"供应商"_s, u"甲公司"_s, rs);
    EnsureParameterValue(u"供应商"_s, u"甲公司"_s, rs);
    EXPECT_EQ(countRows(count, {u"甲公司"_s, suppliers}), 1);
    EXPECT_EQ(countRows(count, {u"甲公司"_s, payments}), 1);

    // A quote is a character of the value, not of the SQL.
    const QString quoted = u"O'Neil药业' or '1'='1"_s;
    EnsureParameterValue(u"供应商"_s, quoted, rs);
    EnsureParameterValue(u"供应商"_s, quoted, rs);
    EXPECT_EQ(countRows(count, {quoted, suppliers}), 1);
    // The suppliers now hold 甲公司 and the quoted name, each once. This count relies on the list
    // being empty at the start.
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 父节点=?"_s, {suppliers}), 2);

    // The new values show in the list's combo box.
    QComboBox combo;
    FillComboFromParameter(u"供应商"_s, rs, combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), quoted);

    // The whole table is counted, so an unknown list may create neither a stray value nor the list
    // itself.
    const int before = countRows(u"select 编号 from _Parameter"_s);
    EnsureParameterValue(u"无此列表"_s, u"乙公司"_s, rs);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter"_s), before);
    EXPECT_FALSE(rs.isOpen());
}

// This runs the TEST_P tests above once for each database. The combo and edit tests below need no
// database and are plain tests.
INSTANTIATE_TEST_SUITE_P(Databases, GridRoutinesTest, AllDatabases(), DatabaseName);

TEST(ComboRoutinesTest, SelectComboItemByTextFallsBackToTheFirstItem) {
    QComboBox combo;
    // 是 stands here twice to show that the first match wins, at index 1.
    combo.addItems({u"否"_s, u"是"_s, u"是"_s, u"其他"_s});
    SelectComboItemByText(u"是"_s, combo);
    EXPECT_EQ(combo.currentIndex(), 1);
    SelectComboItemByText(u"其他"_s, combo);
    EXPECT_EQ(combo.currentIndex(), 3);
    // Index 3 is selected at this point, so ending up at 0 is the fallback at work and not a
    // choice left untouched.
    SelectComboItemByText(u"没有"_s, combo);
    EXPECT_EQ(combo.currentIndex(), 0);
    QComboBox empty;
    // An empty combo box has no first item to fall back to and keeps the index -1.
    SelectComboItemByText(u"是"_s, empty);
    EXPECT_EQ(empty.currentIndex(), -1);
}

TEST(EditRoutinesTest, FocusAndSelectAllTextSelectsTheWholeText) {
    QWidget window;
    QLineEdit other(&window), quantity(&window);
    quantity.move(0, 30);
    quantity.setText(u"12.5盒"_s);
    // The cursor stands inside the text and the focus goes to the other field, so neither the
    // focus nor the full selection can be there before the call.
    quantity.setCursorPosition(2);
    window.show();
    window.activateWindow();
    // A widget has the focus only while its window is active, so hasFocus() below would be false
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other.setFocus();
    FocusAndSelectAllText(quantity);
    EXPECT_TRUE(quantity.hasFocus());
    EXPECT_EQ(quantity.selectedText(), u"12.5盒"_s);
    EXPECT_EQ(quantity.selectionStart(), 0);
}
