#include "core/grid_routines.h"

#include "platform/db/result_table.h"
#include "platform/grid/grid_control.h"
#include "platform/grid/grid_format.h"
#include "platform/text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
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
int ParameterRoot(const QString &listName, RecordSet &records, bool *read = nullptr) {
    int root = 0;
    const bool opened = records.Open(u"select 编号 from _Parameter where 名称=? and 父节点=0"_s, {listName});
    if (opened && records.RecordCount() > 0) root = ToInt(records.TextAt(0, 0));
    if (read) *read = opened;
    records.Close();
    return root;
}

// ToNumber of a number cell's text. A whole number reads back as itself; only a fraction, which
// the text rounds to 13 digits, is read from the text.
double NumberTextValue(const ResultTable &rows, int r, int c, std::string_view text) {
    switch (rows.type(r, c)) {
    case CellType::Int: return double(rows.intAt(r, c));
    case CellType::Bool: return rows.boolAt(r, c) ? 1 : 0;
    default: break;
    }
    const double real = rows.realAt(r, c);
    if (std::fabs(real) < 1e12 && double(qint64(real)) == real) return real;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return std::isfinite(value) ? value : 0;
}

// One column of the records as the grid keeps it: row 0 the field name, then each record's cell
// as TextAt reads it, decoded straight into the column without a QString per cell. A first pass
// formats the numbers, once, for their cells and for the total when there is one (ToNumber of
// each cell's text), and sizes the column so that it never regrows: numbers exactly, texts by
// their UTF-8 size, which their UTF-16 size never passes.
GridColumn ReadColumn(const ResultTable &rows, int c, double *total, bool withHeader) {
    const int count = rows.rowCount();
    std::size_t units = withHeader ? std::size_t(rows.names[c].size()) : 0;
    std::string numbers;  // each number's length, then its text
    NumberText buffer;
    for (int r = 0; r < count; ++r) {
        switch (rows.type(r, c)) {
        case CellType::Null: break;  // "" adds 0
        case CellType::Text: {
            const std::string_view text = rows.bytesAt(r, c);
            units += text.size();
            if (total) *total += ToNumber(QString::fromUtf8(text.data(), qsizetype(text.size())));
            break;
        }
        default: {
            const std::string_view text = rows.textBytesAt(r, c, buffer);
            numbers += char(text.size());
            numbers += text;
            units += text.size();
            if (total) *total += NumberTextValue(rows, r, c, text);
        }
        }
    }

    GridColumn column;
    column.reserve(count + 2);  // the header, the records and a totals or caption row
    column.reserveText(units);
    if (withHeader) column.append(rows.names[c]);
    const char *next = numbers.data();
    for (int r = 0; r < count; ++r) {
        switch (rows.type(r, c)) {
        case CellType::Null: column.append({}); break;
        case CellType::Text: column.appendUtf8(rows.bytesAt(r, c)); break;
        default: {
            const auto length = std::size_t(static_cast<unsigned char>(*next++));
            column.appendUtf8(std::string_view(next, length));
            next += length;
        }
        }
    }
    return column;
}

// Every column of the records. The columns do not depend on each other, so those of a large
// result are read on several threads at once. Below kParallelCells cells, a few milliseconds of
// work, this thread reads them all: starting a dozen threads takes about half a millisecond.
std::vector<GridColumn> ReadColumns(const ResultTable &rows, const std::vector<char> &summed,
                                    std::vector<double> &totals, bool withHeader = true) {
    constexpr std::size_t kParallelCells = 50000;
    const int columns = rows.columnCount();
    std::vector<GridColumn> cells(columns);
    std::atomic<int> next{0};
    std::vector<std::exception_ptr> failures(columns);
    auto work = [&] {
        for (int c; (c = next++) < columns;) {
            try {
                cells[c] = ReadColumn(rows, c, summed[c] ? &totals[c] : nullptr, withHeader);
            } catch (...) {
                failures[c] = std::current_exception();
            }
        }
    };
    unsigned threads = 1;
    if (std::size_t(rows.rowCount()) * std::size_t(columns) >= kParallelCells)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(columns));
    {
        std::vector<std::jthread> helpers;
        try {
            for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work);
        } catch (const std::system_error &) {  // no more threads: the ones there are do the rest
        }
        work();
    }
    for (const std::exception_ptr &failure : failures)
        if (failure) std::rethrow_exception(failure);
    return cells;
}

// The columns a sums list names: "0" or numbers past the last column total nothing.
std::vector<char> SummedColumns(const QString &sums, int columns, bool *any) {
    std::vector<char> summed(columns, 0);
    *any = false;
    const QStringList sumItems = Items(sums);
    for (int i = 0; i < std::min<int>(sumItems.size(), kMostSums); ++i) {
        const int column = ToInt(sumItems[i]) - 1;
        if (column >= 0 && column < columns) summed[column] = *any = true;
    }
    return summed;
}

int AppendTotalsRow(GridControl &grid, const std::vector<char> &summed, const std::vector<double> &totals) {
    const int columns = grid.ColumnCount();
    const int row = grid.AppendRows(1);
    for (int c = 0; c < columns && c < int(summed.size()); ++c)
        if (summed[c]) grid.SetCell(row, c, ToText(totals[c]));
    grid.SetRangeBackColour(row, 0, row, columns - 1, kTotalsBackColour);
    grid.SetRangeTextColour(row, 0, row, columns - 1, kTotalsTextColour);
    return row;
}

} // namespace

int FillGridFromSql(RecordSet &records, const QString &sql, GridControl &grid, const QString &widths,
                    const QString &kinds, const QString &sums, const QString &caption) {
    records.Open(sql);
    return FillGridFromRecordSet(records, grid, widths, kinds, sums, caption);
}

int FillGridFromRecordSet(RecordSet &records, GridControl &grid, const QString &widths, const QString &kinds,
                          const QString &sums, const QString &caption) {
    const bool opened = records.isOpen();
    const int count = opened ? records.RecordCount() : 0;
    const int columns = opened ? records.FieldCount() : 0;

    // "0" or numbers past the last column total nothing, so they add no empty totals row.
    bool anySum = false;
    const std::vector<char> summed = SummedColumns(sums, columns, &anySum);

    std::vector<double> totals(columns, 0.0);
    std::vector<GridColumn> cells;
    if (const ResultTable *rows = opened ? records.rows() : nullptr)
        cells = ReadColumns(*rows, summed, totals);
    records.Close();
    // The font the fill ends with, set at once: the header is measured once, not twice.
    QFont font;
    font.setFamily(ResolveFontFamily(u"宋体"_s));
    grid.LoadColumns(count + 1, std::move(cells), font);

    const QStringList widthItems = Items(widths);
    for (int c = 0; c < std::min<int>(widthItems.size(), columns); ++c)
        if (!widthItems[c].trimmed().isEmpty()) grid.SetColumnWidth(c, ToInt(widthItems[c]));
    const QStringList kindItems = Items(kinds);
    for (int c = 0; c < std::min<int>(kindItems.size(), columns); ++c)
        if (!kindItems[c].trimmed().isEmpty()) grid.SetColumnKind(c, ToInt(kindItems[c]));

    int lastRow = -1;
    if (anySum && count > 0) lastRow = AppendTotalsRow(grid, summed, totals);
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

int AppendGridFromRecordSet(RecordSet &records, GridControl &grid) {
    const ResultTable *rows = records.isOpen() ? records.rows() : nullptr;
    const int count = rows ? records.RecordCount() : 0;
    if (count > 0 && records.FieldCount() == grid.ColumnCount()) {
        std::vector<double> totals(grid.ColumnCount(), 0.0);
        grid.AppendColumns(count, ReadColumns(*rows, std::vector<char>(grid.ColumnCount(), 0), totals, false));
    }
    records.Close();
    return count;
}

void AppendGridTotalsRow(GridControl &grid, const QString &sums) {
    bool anySum = false;
    const int columns = grid.ColumnCount();
    const std::vector<char> summed = SummedColumns(sums, columns, &anySum);
    if (!anySum || grid.RowCount() < 2) return;
    // The texts' numbers, as the fill adds them, row by row.
    std::vector<double> totals(columns, 0.0);
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            if (summed[c]) totals[c] += ToNumber(grid.CellText(r, c));
    AppendTotalsRow(grid, summed, totals);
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

bool EnsureParameterValue(const QString &listName, const QString &value, RecordSet &records) {
    bool listRead = false;
    const int root = ParameterRoot(listName, records, &listRead);
    if (!listRead) return false;
    if (root <= 0) return true;  // a missing list would otherwise gain the value as a new list
    bool stored = records.Open(u"select * from _Parameter where 名称=? and 父节点=?"_s, {value, root});
    if (stored && records.RecordCount() == 0) {
        records.AddNew();
        records.WriteText(u"名称"_s, value);
        records.WriteInt(u"父节点"_s, root);
        stored = records.Update();
    }
    records.Close();
    return stored;
}

void FocusAndSelectAllText(QLineEdit &edit) {
    edit.setFocus();
    edit.setSelection(0, int(edit.text().length()));
}
