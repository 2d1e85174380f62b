#pragma once
// The cells of a GridControl: each column keeps its texts in one UTF-16 buffer (no object or
// allocation per cell) and fonts, colours and alignment are sparse range rules. Grid rows count from 0 with row 0 the header;
// when the header row is shown as the view's header, model row r is grid row r + 1.

#include <QAbstractTableModel>
#include <algorithm>
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One column's texts: a cell is an offset and a length into the column's buffer. A rewritten
// cell appends its new text; the buffer is compacted when half of it is stale.
class GridColumn {
public:
    int size() const { return int(cells_.size()); }
    QStringView view(int row) const {
        const Cell &c = cells_[row];
        return QStringView(pool_.data() + c.offset, qsizetype(c.length));
    }
    QString at(int row) const { return view(row).toString(); }
    void append(QStringView text) { cells_.push_back(store(text)); }
    // Appends UTF-8 text as QString::fromUtf8 reads it, without making a QString.
    void appendUtf8(std::string_view utf8);
    // Room for this many more UTF-16 units, so that a bulk fill never regrows the buffer.
    void reserveText(std::size_t units) { pool_.reserve(pool_.size() + units); }
    void set(int row, QStringView text);
    void resize(int rows);
    void erase(int row);
    void reserve(int rows) { cells_.reserve(rows); }

private:
    struct Cell {
        quint32 offset = 0;
        quint32 length = 0;
    };
    Cell store(QStringView text);
    void compact();

    std::u16string pool_;
    std::vector<Cell> cells_;
    std::size_t stale_ = 0;
};

struct GridRange {
    int top = 0, left = 0, bottom = -1, right = -1;
    bool contains(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    bool covers(const GridRange &other) const {
        return other.top >= top && other.bottom <= bottom && other.left >= left && other.right <= right;
    }
    bool overlaps(const GridRange &other) const {
        return other.top <= bottom && other.bottom >= top && other.left <= right && other.right >= left;
    }
    bool isEmpty() const { return bottom < top || right < left; }
    bool isSingleCell() const { return top == bottom && left == right; }
};

// Later rules win; a rule that covers an earlier one of the same property replaces it, so
// repeated whole-row or whole-grid calls do not pile up.
template <typename T> class RangeRules {
public:
    void add(const GridRange &range, const T &value) {
        std::erase_if(rules_, [&](const Rule &r) { return range.covers(r.range); });
        rules_.push_back({range, value});
    }
    const T *find(int row, int column) const {
        for (auto it = rules_.rbegin(); it != rules_.rend(); ++it)
            if (it->range.contains(row, column)) return &it->value;
        return nullptr;
    }
    void removeRow(int row) {
        std::vector<Rule> kept;
        kept.reserve(rules_.size());
        for (Rule r : rules_) {
            if (r.range.top > row) --r.range.top;
            if (r.range.bottom >= row) --r.range.bottom;
            if (!r.range.isEmpty()) kept.push_back(std::move(r));
        }
        rules_ = std::move(kept);
    }
    void clip(int rows, int columns) {
        std::vector<Rule> kept;
        kept.reserve(rules_.size());
        for (Rule r : rules_) {
            r.range.bottom = std::min(r.range.bottom, rows - 1);
            r.range.right = std::min(r.range.right, columns - 1);
            if (!r.range.isEmpty()) kept.push_back(std::move(r));
        }
        rules_ = std::move(kept);
    }
    void clear() { rules_.clear(); }
    bool empty() const { return rules_.empty(); }

private:
    struct Rule {
        GridRange range;
        T value;
    };
    std::vector<Rule> rules_;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);

    // Grid coordinates.
    int gridRows() const { return rows_; }
    int gridColumns() const { return int(columns_.size()); }
    int rowOffset() const { return headerRow_ ? 1 : 0; }
    bool firstRowAsHeader() const { return headerRow_; }
    void setFirstRowAsHeader(bool header);

    QString text(int row, int column) const;
    QStringView textView(int row, int column) const;
    QString shownText(int row, int column) const;
    void setText(int row, int column, const QString &text);
    bool checked(int row, int column) const;
    bool isCheckCell(int row, int column) const;

    void resize(int rows, int columns);
    void removeGridRow(int row);
    // Replaces every cell in one reset; each column holds `rows` texts (shorter ones are padded
    // with empty cells). Kinds, editable columns and styles are cleared.
    void load(int rows, std::vector<GridColumn> columns);
    // Appends `rows` rows below the last one, one text of each column per row (a column with
    // fewer texts leaves the rest empty); kinds and styles stay.
    void append(int rows, const std::vector<GridColumn> &columns);

    int kind(int column) const;
    void setKind(int column, int kind);
    bool editable(int column) const;
    void setEditable(int column, bool editable);
    // The picture of a Picture column's data cells.
    void setPicture(int column, const QPixmap &picture);

    void setFont(const GridRange &range, const QFont &font);
    void clearFonts();
    void setTextColour(const GridRange &range, const QColor &colour);
    void setBackColour(const GridRange &range, const QColor &colour);
    void setAlignment(const GridRange &range, Qt::Alignment alignment);
    // The styles of one grid cell; empty when the cell has none of its own.
    std::optional<QFont> font(int row, int column) const;
    std::optional<QColor> textColour(int row, int column) const;
    std::optional<QColor> backColour(int row, int column) const;
    Qt::Alignment alignment(int row, int column) const;

    // The model interface; rows are model rows.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // A cell changed by the user through the view (not by setText).
    void edited(int row, int column);

private:
    QVariant cellData(int row, int column, int role) const;
    void changed(const GridRange &range);
    void resizeRows(int rows);
    void resizeColumns(int columns);

    bool headerRow_ = true;
    int rows_ = 0;
    std::vector<GridColumn> columns_;
    std::vector<int> kinds_;
    std::vector<char> editable_;
    std::vector<QPixmap> pictures_;
    RangeRules<QFont> fonts_;
    RangeRules<QColor> textColours_;
    RangeRules<QColor> backColours_;
    RangeRules<Qt::Alignment> alignments_;
};
