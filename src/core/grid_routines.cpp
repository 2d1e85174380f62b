#include "core/grid_routines.h"

#include "platform/db/result_table.h"
#include "platform/grid/grid_control.h"
#include "platform/text.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <cstdio>
#include <QLineEdit>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kTotalsBackColour = 0xECECEC;
constexpr quint32 kTotalsTextColour = 0xC06000;
constexpr quint32 kCaptionTextColour = 255;
constexpr int kMostSums = 50;

QStringList Items(const QString &list) {
    if (list.trimmed().isEmpty()) return {};
    return list.split(u',');
}

// The 编号 of the dropdown list's root, 0 when there is no such list.
int ParameterRoot(const QString &listName, RecordSet &records) {
    int root = 0;
    if (records.Open(u"select 编号 from _Parameter where 名称=? and 父节点=0"_s, {listName}) &&
        records.RecordCount() > 0)
        root = ToInt(records.TextAt(0, 0));
    records.Close();
    return root;
}

// The records as the grid's columns: row 0 the field names, then each record's cells as TextAt
// reads them, decoded straight into their columns without a QString per cell. A first pass
// sizes each column exactly and formats the numbers once, for the cells and for the totals of
// the summed columns (ToNumber of each cell's text). Both passes go row by row, as the rows
// are held.
std::vector<GridColumn> ReadColumns(const ResultTable &rows, const std::vector<char> &summed,
                                    std::vector<double> &totals) {
    const int count = rows.rowCount(), columns = rows.columnCount();
    std::vector<std::size_t> units(columns);  // UTF-16 units per column
    std::vector<std::string> digits(columns); // per column, each number's length and then its text
    NumberText buffer;
    QElapsedTimer T; T.start();
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c) {
            switch (rows.type(r, c)) {
            case CellType::Null: break;  // "" adds 0
            case CellType::Text: {
                const std::string_view text = rows.bytesAt(r, c);
                units[c] += GridColumn::utf16Length(text);
                if (summed[c]) totals[c] += ToNumber(QString::fromUtf8(text.data(), qsizetype(text.size())));
                break;
            }
            default: {
                const std::string_view text = rows.textBytesAt(r, c, buffer);
                digits[c] += char(text.size());
                digits[c] += text;
                units[c] += text.size();
                if (summed[c]) {
                    double value = 0;
                    std::from_chars(text.data(), text.data() + text.size(), value);
                    if (std::isfinite(value)) totals[c] += value;
                }
            }
            }
        }
    }

    const qint64 t0 = T.nsecsElapsed();
    std::vector<GridColumn> cells(columns);
    std::vector<const char *> next(columns);
    for (int c = 0; c < columns; ++c) {
        cells[c].reserve(count + 2);  // the header, the records and a totals or caption row
        cells[c].reserveText(std::size_t(rows.names[c].size()) + units[c]);
        cells[c].append(rows.names[c]);
        next[c] = digits[c].data();
    }
    const qint64 t1 = T.nsecsElapsed();
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c) {
            switch (rows.type(r, c)) {
            case CellType::Null: cells[c].append({}); break;
            case CellType::Text: cells[c].appendUtf8(rows.bytesAt(r, c)); break;
            default: {
                const auto length = std::size_t(static_cast<unsigned char>(*next[c]++));
                cells[c].appendUtf8(std::string_view(next[c], length));
                next[c] += length;
            }
            }
        }
    }
    const qint64 t2 = T.nsecsElapsed();
    if (count > 1000) fprintf(stderr, "pass1 %.1f reserve %.1f pass2 %.1f\n", t0/1e6, (t1-t0)/1e6, (t2-t1)/1e6);
    return cells;
}

} // namespace

int FillGridFromSql(RecordSet &records, const QString &sql, GridControl &grid, const QString &widths,
                    const QString &kinds, const QString &sums, const QString &caption) {
    const bool opened = records.Open(sql);
    const int count = opened ? records.RecordCount() : 0;
    const int columns = opened ? records.FieldCount() : 0;

    // "0" or numbers past the last column total nothing, so they add no empty totals row.
    std::vector<char> summed(columns, 0);
    bool anySum = false;
    const QStringList sumItems = Items(sums);
    for (int i = 0; i < std::min<int>(sumItems.size(), kMostSums); ++i) {
        const int column = ToInt(sumItems[i]) - 1;
        if (column >= 0 && column < columns) summed[column] = anySum = true;
    }

    std::vector<double> totals(columns, 0.0);
    std::vector<GridColumn> cells;
    if (const ResultTable *rows = opened ? records.rows() : nullptr) cells = ReadColumns(*rows, summed, totals);
    records.Close();
    grid.LoadColumns(count + 1, std::move(cells));

    const QStringList widthItems = Items(widths);
    for (int c = 0; c < std::min<int>(widthItems.size(), columns); ++c)
        if (!widthItems[c].trimmed().isEmpty()) grid.SetColumnWidth(c, ToInt(widthItems[c]));
    const QStringList kindItems = Items(kinds);
    for (int c = 0; c < std::min<int>(kindItems.size(), columns); ++c)
        if (!kindItems[c].trimmed().isEmpty()) grid.SetColumnKind(c, ToInt(kindItems[c]));

    int lastRow = -1;
    if (anySum && count > 0) {
        lastRow = grid.AppendRows(1);
        for (int c = 0; c < columns; ++c)
            if (summed[c]) grid.SetCell(lastRow, c, ToText(totals[c]));
        grid.SetRangeBackColour(lastRow, 0, lastRow, columns - 1, kTotalsBackColour);
        grid.SetRangeTextColour(lastRow, 0, lastRow, columns - 1, kTotalsTextColour);
    }
    const QStringList captionItems = Items(caption);
    if (!captionItems.isEmpty() && count > 0 && columns > 0) {
        if (lastRow < 0) lastRow = grid.AppendRows(1);
        int first = std::clamp(ToInt(captionItems[0]), 1, columns);
        int last = std::clamp(captionItems.size() > 1 ? ToInt(captionItems[1]) : first, 1, columns);
        if (last < first) std::swap(first, last);
        // The text is everything after the second comma, so it may hold commas itself.
        const QString text = captionItems.mid(2).join(u',');
        grid.MergeRange(lastRow, first - 1, lastRow, last - 1);
        grid.SetCell(lastRow, first - 1, text + u":"_s + QString::number(count) + u"条记录"_s);
        grid.SetRangeAlignment(lastRow, first - 1, lastRow, last - 1, Qt::AlignCenter);
        grid.SetRangeTextColour(lastRow, 0, lastRow, columns - 1, kCaptionTextColour);
    }

    grid.SetRangeFont(0, 0, grid.RowCount() - 1, grid.ColumnCount() - 1, u"宋体"_s);
    grid.viewport()->update();
    return 1;
}

SelectedGridRow &selectedGridRow() {
    static SelectedGridRow selected;
    return selected;
}

bool GetSelectedRowId(const GridControl &grid, int &row, int &id) {
    row = grid.CurrentRow();
    id = 0;
    if (grid.RowCount() < 2 || row <= 0) return false;
    id = ToInt(grid.CellText(row, 0));
    return id > 0;
}

void SelectComboItemByText(const QString &text, QComboBox &combo) {
    combo.setCurrentIndex(0);
    for (int i = 1; i < combo.count(); ++i) {
        if (combo.itemText(i) == text) {
            combo.setCurrentIndex(i);
            return;
        }
    }
}

void FillComboWithAll(RecordSet &records, QComboBox &combo, const QString &sql, bool addAll) {
    if (!records.Open(sql)) return;
    combo.clear();
    if (addAll) combo.addItem(u"全部"_s, 0);
    const int count = records.RecordCount();
    for (int r = 0; r < count; ++r) combo.addItem(records.TextAt(r, 1), ToInt(records.TextAt(r, 0)));
    records.Close();
    combo.setCurrentIndex(0);
}

void FillComboFromParameter(const QString &listName, RecordSet &records, QComboBox &combo) {
    const int root = ParameterRoot(listName, records);
    if (root <= 0) return;
    // 编号 after 排序 so that equal positions list in the same order on both databases.
    FillComboWithAll(records, combo,
                     u"select 编号,名称 from _Parameter where 父节点="_s + QString::number(root) +
                         u" order by 排序,编号"_s,
                     false);
    if (combo.isEditable()) combo.clearEditText();
    else combo.setCurrentIndex(-1);
}

void EnsureParameterValue(const QString &listName, const QString &value, RecordSet &records) {
    const int root = ParameterRoot(listName, records);
    if (root <= 0) return;  // a missing list would otherwise gain the value as a new list
    if (records.Open(u"select * from _Parameter where 名称=? and 父节点=?"_s, {value, root}) &&
        records.RecordCount() == 0) {
        records.AddNew();
        records.WriteText(u"名称"_s, value);
        records.WriteInt(u"父节点"_s, root);
        records.Update();
    }
    records.Close();
}

void FocusAndSelectAllText(QLineEdit &edit) {
    edit.setFocus();
    edit.setSelection(0, int(edit.text().length()));
}
