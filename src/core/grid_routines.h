#pragma once
// The routines that put query results into grids and combo boxes, read the selected row of a
// grid, keep dropdown values and select a whole edit text.

#include "platform/db/record_set.h"

#include <QString>

class GridControl;
class QComboBox;
class QLineEdit;

// Runs the SQL on the record set and fills the grid: row 0 the field names, one row per
// record, then the totals and caption row. The lists are comma-separated, one item per column:
//   widths  pixels per column, 0 hides the column ("60,180,90,150");
//   kinds   the cell kind per column (2 and 7 two decimals, 3 a date, 5 a check box);
//   sums    1-based numbers of the columns to total ("7,9"), at most 50;
//   caption "first,last,text": columns first..last of the last row show text + ":" + the
//           number of records + "条记录", centred in red.
// Any list may be empty. When the SQL fails the grid is left with an empty header row.
// Returns 1.
int FillGridFromSql(RecordSet &records, const QString &sql, GridControl &grid, const QString &widths,
                    const QString &kinds, const QString &sums, const QString &caption);
// The same for rows the caller opened (with bound values, or to keep the grid when the query
// fails); a record set that is not open leaves the empty header row. The record set is closed.
int FillGridFromRecordSet(RecordSet &records, GridControl &grid, const QString &widths, const QString &kinds,
                          const QString &sums, const QString &caption);

// A list read a part at a time: the open rows appended below the grid's last row (the grid was
// filled by FillGridFromRecordSet with the same columns and no totals row), read as the fill
// reads them. Returns the number of rows appended; the record set is closed.
int AppendGridFromRecordSet(RecordSet &records, GridControl &grid);
// The totals row of the sums list (as FillGridFromRecordSet makes it) for the grid's rows, once
// the last part of the list is in; nothing when the grid has no data row.
void AppendGridTotalsRow(GridControl &grid, const QString &sums);

// The row and 编号 that list windows keep for the windows they open.
struct SelectedGridRow {
    int row = 0;
    int id = 0;
};
SelectedGridRow &selectedGridRow();

// row = the grid's current row; true when it is a data row whose column 0 reads as an id above
// 0, which goes to id. When false, id is 0.
bool GetSelectedRowId(const GridControl &grid, int &row, int &id);
inline bool GetSelectedRowId(const GridControl &grid, SelectedGridRow &selected) {
    return GetSelectedRowId(grid, selected.row, selected.id);
}

// Selects item 0, then the first later item whose text equals the text.
void SelectComboItemByText(const QString &text, QComboBox &combo);

// When the SQL opens: the items become "全部" (value 0, when addAll is set) and then one item per
// row with column 1 as text and column 0 as value; item 0 is selected. When it fails the combo
// box stays as it was. The record set is closed.
void FillComboWithAll(RecordSet &records, QComboBox &combo, const QString &sql, bool addAll);

// Fills the combo box with the values of the dropdown list (the _Parameter root of that name)
// in their order, and empties its edit text. An unknown list leaves the combo box as it was.
void FillComboFromParameter(const QString &listName, RecordSet &records, QComboBox &combo);

// Adds the value to the dropdown list unless the list has it already. Nothing happens when the
// list does not exist. False when a statement failed: the value is not in the list.
bool EnsureParameterValue(const QString &listName, const QString &value, RecordSet &records);

// Gives the box the focus with its whole text selected.
void FocusAndSelectAllText(QLineEdit &edit);
