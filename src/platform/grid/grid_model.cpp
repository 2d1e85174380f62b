/*
 * Keeps the grid's texts column by column and answers the view's requests for them. A column packs
 * its texts into one UTF-16 pool, with an offset and a length per cell; replaced texts stay in the
 * pool as dead units until compact() rebuilds it. Callers count grid rows from row 0, while Qt
 * counts only the rows below a header, so rowOffset() is added or subtracted wherever the two
 * meet. Every column holds rows_ cells, and a change in the rows or columns Qt counts runs between
 * its begin and end calls. Setters store first and then report through changed(), and cellData()
 * serves both the cells and the header.
 */
#include "platform/grid/grid_model.h"

#include "platform/grid/grid_format.h"

#include <QStringDecoder>
#include <QVarLengthArray>

namespace {

constexpr Qt::Alignment kDefaultAlignment = Qt::AlignLeft | Qt::AlignVCenter;

// UTF-8 into UTF-16 for text that is well-formed and does not start with a byte-order mark, the
// text of nearly every cell, in about a third of QStringDecoder's time for short texts. Returns
// nullptr for anything else (a bad, overlong or truncated sequence, a surrogate, a value past
// U+10FFFF, a leading mark), which is left to Qt's decoder and its replacement characters.
const char16_t *DecodeWellFormedUtf8(const unsigned char *p, const unsigned char *end, char16_t *out) {
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return nullptr;
    auto continuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned lead = *p;
        if (lead < 0x80) {
            *out++ = char16_t(lead);
            ++p;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            // The remaining length is tested before p[1] is read, so a sequence cut off at the end
            // is refused without reading past it.
            if (end - p < 2 || !continuation(p[1])) return nullptr;
            *out++ = char16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2])) return nullptr;
            const unsigned code = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (code < 0x800 || (code >= 0xD800 && code < 0xE000)) return nullptr;
            *out++ = char16_t(code);
            p += 3;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return nullptr;
            // F0 9F 98 80 gives 0x1F600; less 0x10000 that is 0xF600, which splits into the pair
            // 0xD83D 0xDE00.
            const unsigned code =
                ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            if (code < 0x10000 || code > 0x10FFFF) return nullptr;
            *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            p += 4;
        } else {
            // Reached by a stray continuation byte, by 0xC0 and 0xC1, which could only start
            // overlong forms, and by leads from 0xF5 up, which would pass U+10FFFF.
            return nullptr;
        }
    }
    return out;
}

} // namespace

// Adds the text at the end of the pool and returns where it lies; the caller must put that Cell
// into cells_. Empty text takes no pool space.
GridColumn::Cell GridColumn::store(QStringView text) {
    if (text.isEmpty()) return {};
    // Offsets are 32 bits wide, so dead units are squeezed out before the pool would grow past
    // that range.
    if (pool_.size() + std::size_t(text.size()) > UINT32_MAX) compact();
    Cell cell{quint32(pool_.size()), quint32(text.size())};
    pool_.append(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
    return cell;
}

void GridColumn::appendUtf8(std::string_view utf8) {
    if (utf8.empty()) {
        cells_.push_back({});
        return;
    }
    QVarLengthArray<char16_t, 256> buffer(qsizetype(utf8.size()) + 1);  // a byte gives at most one unit
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    const char16_t *end = DecodeWellFormedUtf8(bytes, bytes + utf8.size(), buffer.data());
    if (!end) {
        // Stateless, Qt's decoder reads each text as QString::fromUtf8 does.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The buffer was sized for one unit per byte, but Qt's decoder may ask for more room;
        // requiredSpace() is its upper bound.
        buffer.resize(decoder.requiredSpace(qsizetype(utf8.size())));
        auto *start = reinterpret_cast<QChar *>(buffer.data());
        end = reinterpret_cast<const char16_t *>(
            decoder.appendToBuffer(start, QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
    }
    cells_.push_back(store(QStringView(buffer.data(), end - buffer.data())));
}

void GridColumn::set(int row, QStringView text) {
    // The old text is not overwritten in place, only counted as dead; the new one goes to the end
    // of the pool.
    stale_ += cells_[row].length;
    cells_[row] = store(text);
    // Compacting copies the whole column, so it waits until more than 4096 units are dead and they
    // fill over half the pool: of 10000 units, 5000 dead ones stay and 5001 trigger it.
    if (stale_ > 4096 && stale_ * 2 > pool_.size()) compact();
}

void GridColumn::resize(int rows) {
    for (std::size_t r = std::size_t(rows); r < cells_.size(); ++r) stale_ += cells_[r].length;
    cells_.resize(std::size_t(rows));
}

void GridColumn::erase(int row) {
    stale_ += cells_[row].length;
    cells_.erase(cells_.begin() + row);
}

void GridColumn::compact() {
    std::u16string pool;
    // The min() keeps the unsigned subtraction from wrapping round to a huge size.
    pool.reserve(pool_.size() - std::min(stale_, pool_.size()));
    for (Cell &c : cells_) {
        // Texts are copied in row order without gaps: cells of 3, 0 and 5 units get the offsets 0,
        // 0 and 3.
        const quint32 offset = quint32(pool.size());
        pool.append(pool_, c.offset, c.length);
        c.offset = c.length ? offset : 0;
    }
    pool_ = std::move(pool);
    stale_ = 0;
}

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

void GridModel::setFirstRowAsHeader(bool header) {
    if (header == headerRow_) return;
    // Every row number the view knows shifts by one, so this is a full reset, which also costs the
    // view its selection and current cell.
    beginResetModel();
    headerRow_ = header;
    endResetModel();
}

// A QStringView owns no text, so the result must be used before the column changes. Outside the
// grid it is empty.
QStringView GridModel::textView(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= gridColumns()) return {};
    return columns_[column].view(row);
}

QString GridModel::text(int row, int column) const { return textView(row, column).toString(); }

QString GridModel::shownText(int row, int column) const {
    // Row 0 holds labels, so a heading like "2024/3/5" over a date column is shown as stored.
    if (row == 0) return text(row, column);
    return FormatGridCell(kind(column), text(row, column));
}

// A position outside the grid is ignored. This does not emit edited(); setData(), the way in for
// the user's changes, does.
void GridModel::setText(int row, int column, const QString &text) {
    if (row < 0 || row >= rows_ || column < 0 || column >= gridColumns()) return;
    columns_[column].set(row, text);
    changed({row, column, row, column});
}

bool GridModel::isCheckCell(int row, int column) const { return row > 0 && kind(column) == GridKind::Check; }

bool GridModel::checked(int row, int column) const {
    return isCheckCell(row, column) && GridCheckTicked(text(row, column));
}

void GridModel::resize(int rows, int columns) {
    resizeColumns(std::max(0, columns));
    resizeRows(std::max(0, rows));
}

void GridModel::resizeRows(int rows) {
    if (rows == rows_) return;
    const int offset = rowOffset();
    // Row counts as Qt sees them. With a header, growing from 5 to 8 grid rows takes the view from
    // 4 to 7, so its rows 4 to 6 are inserted.
    const int oldModel = std::max(0, rows_ - offset), newModel = std::max(0, rows - offset);
    // Row 0 coming or going is no row change for Qt: from 0 to 1 grid rows both model counts are
    // 0, and only this flag gets the header redrawn.
    const bool headerChanged = headerRow_ && ((rows_ > 0) != (rows > 0));
    auto apply = [&] {
        for (auto &column : columns_) column.resize(rows);
        rows_ = rows;
    };
    if (newModel > oldModel) {
        beginInsertRows({}, oldModel, newModel - 1);
        apply();
        endInsertRows();
    } else if (newModel < oldModel) {
        beginRemoveRows({}, newModel, oldModel - 1);
        apply();
        endRemoveRows();
    } else {
        apply();
    }
    fonts_.clip(rows_, gridColumns());
    textColours_.clip(rows_, gridColumns());
    backColours_.clip(rows_, gridColumns());
    alignments_.clip(rows_, gridColumns());
    if (headerChanged && gridColumns() > 0) emit headerDataChanged(Qt::Horizontal, 0, gridColumns() - 1);
}

void GridModel::resizeColumns(int columns) {
    const int old = gridColumns();
    if (columns == old) return;
    auto apply = [&] {
        columns_.resize(columns);
        // New columns start without cells. Giving them rows_ cells matters because set() and
        // erase() index cells_ without a check.
        for (auto &column : columns_) column.resize(rows_);
        kinds_.resize(columns, 0);
        editable_.resize(columns, 0);
        pictures_.resize(columns);
    };
    if (columns > old) {
        beginInsertColumns({}, old, columns - 1);
        apply();
        endInsertColumns();
    } else {
        beginRemoveColumns({}, columns, old - 1);
        apply();
        endRemoveColumns();
    }
    fonts_.clip(rows_, columns);
    textColours_.clip(rows_, columns);
    backColours_.clip(rows_, columns);
    alignments_.clip(rows_, columns);
}

void GridModel::removeGridRow(int row) {
    // Row 0 is refused while it serves as the header; shown as an ordinary row, it can be removed
    // here.
    if (row < rowOffset() || row >= rows_) return;
    const int modelRow = row - rowOffset();
    beginRemoveRows({}, modelRow, modelRow);
    for (auto &column : columns_) column.erase(row);
    --rows_;
    fonts_.removeRow(row);
    textColours_.removeRow(row);
    backColours_.removeRow(row);
    alignments_.removeRow(row);
    endRemoveRows();
}

void GridModel::load(int rows, std::vector<GridColumn> columns) {
    beginResetModel();
    rows_ = std::max(0, rows);
    columns_ = std::move(columns);
    // Columns may arrive shorter or longer than rows_; they are filled up with empty cells or cut.
    for (auto &column : columns_) column.resize(rows_);
    kinds_.assign(columns_.size(), 0);
    editable_.assign(columns_.size(), 0);
    pictures_.assign(columns_.size(), QPixmap());
    fonts_.clear();
    textColours_.clear();
    backColours_.clear();
    alignments_.clear();
    endResetModel();
}

void GridModel::append(int rows, const std::vector<GridColumn> &columns) {
    if (rows <= 0) return;
    const int first = rows_;
    // Here first - rowOffset() would be -1, which beginInsertRows() cannot take, so resizeRows()
    // works out the signals.
    if (first < rowOffset()) {  // no header row yet: the first row appended becomes it
        resizeRows(first + rows);
        for (int c = 0; c < gridColumns() && c < int(columns.size()); ++c)
            for (int r = 0; r < rows && r < columns[c].size(); ++r) columns_[c].set(first + r, columns[c].view(r));
        return;
    }
    // With a header and 10 grid rows, appending 3 inserts the model rows 9 to 11.
    beginInsertRows({}, first - rowOffset(), first + rows - rowOffset() - 1);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        GridColumn &column = columns_[c];
        column.reserve(first + rows);
        // Each column must grow by the same number of cells, so a missing or short source column
        // is made up with empty texts.
        for (int r = 0; r < rows; ++r)
            column.append(c < columns.size() && r < columns[c].size() ? columns[c].view(r) : QStringView());
    }
    rows_ = first + rows;
    endInsertRows();
}

int GridModel::kind(int column) const {
    return column >= 0 && column < int(kinds_.size()) ? kinds_[column] : 0;
}

void GridModel::setKind(int column, int kind) {
    if (column < 0 || column >= gridColumns() || kinds_[column] == kind) return;
    kinds_[column] = kind;
    // The kind alters how data rows are shown, not what they store, and row 0 ignores it, so the
    // repaint starts at row 1.
    if (rows_ > 1) changed({1, column, rows_ - 1, column});
}

bool GridModel::editable(int column) const {
    return column >= 0 && column < int(editable_.size()) && editable_[column];
}

void GridModel::setEditable(int column, bool editable) {
    if (column < 0 || column >= gridColumns()) return;
    editable_[column] = editable;
}

void GridModel::setPicture(int column, const QPixmap &picture) {
    if (column < 0 || column >= gridColumns()) return;
    pictures_[column] = picture;
    if (rows_ > 1) changed({1, column, rows_ - 1, column});
}

void GridModel::setFont(const GridRange &range, const QFont &font) {
    fonts_.add(range, font);
    changed(range);
}

void GridModel::clearFonts() {
    if (fonts_.empty()) return;
    fonts_.clear();
    changed({0, 0, rows_ - 1, gridColumns() - 1});
}

void GridModel::setTextColour(const GridRange &range, const QColor &colour) {
    textColours_.add(range, colour);
    changed(range);
}

void GridModel::setBackColour(const GridRange &range, const QColor &colour) {
    backColours_.add(range, colour);
    changed(range);
}

void GridModel::setAlignment(const GridRange &range, Qt::Alignment alignment) {
    alignments_.add(range, alignment);
    changed(range);
}

// An empty result means that no font was set for the cell; the underline that cellData() gives
// link cells is not reported here.
std::optional<QFont> GridModel::font(int row, int column) const {
    if (const QFont *f = fonts_.find(row, column)) return *f;
    return std::nullopt;
}

std::optional<QColor> GridModel::textColour(int row, int column) const {
    if (const QColor *c = textColours_.find(row, column)) return *c;
    return std::nullopt;
}

std::optional<QColor> GridModel::backColour(int row, int column) const {
    if (const QColor *c = backColours_.find(row, column)) return *c;
    return std::nullopt;
}

Qt::Alignment GridModel::alignment(int row, int column) const {
    if (const Qt::Alignment *a = alignments_.find(row, column)) return *a;
    return kDefaultAlignment;
}

// Tells the view which cells to repaint; the header row goes to the header.
void GridModel::changed(const GridRange &range) {
    if (range.isEmpty() || rows_ == 0 || gridColumns() == 0) return;
    const int left = std::max(0, range.left), right = std::min(gridColumns() - 1, range.right);
    if (left > right) return;
    int top = std::max(0, range.top);
    const int bottom = std::min(rows_ - 1, range.bottom);
    // For rows 0 to 4 with a header, the header is told about row 0, and then dataChanged covers
    // model rows 0 to 3. A range of row 0 alone ends after the first signal.
    if (headerRow_ && top == 0) {
        emit headerDataChanged(Qt::Horizontal, left, right);
        top = 1;
    }
    if (top > bottom) return;
    emit dataChanged(index(top - rowOffset(), left), index(bottom - rowOffset(), right));
}

int GridModel::rowCount(const QModelIndex &parent) const {
    // Table cells have no children, hence 0 under a valid parent. The max() covers an empty grid
    // with a header, where the difference is -1.
    return parent.isValid() ? 0 : std::max(0, rows_ - rowOffset());
}

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : gridColumns(); }

QVariant GridModel::cellData(int row, int column, int role) const {
    const int cellKind = row > 0 ? kind(column) : 0;
    switch (role) {
    case Qt::DisplayRole:
        if (isCheckCell(row, column) || cellKind == GridKind::Picture) return QVariant();
        return shownText(row, column);
    case Qt::DecorationRole:
        // kind() gives 0 for an unknown column, so a Picture kind also proves that column is a
        // valid index into pictures_.
        if (cellKind == GridKind::Picture && !pictures_[column].isNull()) return pictures_[column];
        return QVariant();
    // An editor starts from the stored text, 12.5 and not the shown 12.50, so the formatting is
    // not written back.
    case Qt::EditRole: return text(row, column);
    case Qt::CheckStateRole:
        if (!isCheckCell(row, column)) return QVariant();
        return checked(row, column) ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
        // A font set on the cell replaces the link font whole, so a link cell is then underlined
        // only if that font is.
        if (const QFont *f = fonts_.find(row, column)) return *f;
        if (cellKind == GridKind::Link) {
            QFont underlined; // only the underline: the rest comes from the grid's own font
            underlined.setUnderline(true);
            return underlined;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (const QColor *c = textColours_.find(row, column)) return *c;
        if (cellKind == GridKind::Link) return QColor(0x06, 0x45, 0xad);
        return QVariant();
    case Qt::BackgroundRole:
        if (const QColor *c = backColours_.find(row, column)) return *c;
        return QVariant();
    case Qt::TextAlignmentRole: return int(alignment(row, column));
    default: return QVariant();
    }
}

QVariant GridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid()) return QVariant();
    return cellData(index.row() + rowOffset(), index.column(), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !headerRow_ || rows_ == 0) return QVariant();
    if (role == Qt::TextAlignmentRole) {
        // The header centres its labels unless a cell was aligned explicitly.
        if (alignments_.find(0, section)) return cellData(0, section, role);
        return int(Qt::AlignCenter);
    }
    return cellData(0, section, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int row = index.row() + rowOffset();
    // A check cell gets a box to click in place of a text editor. When row 0 is an ordinary row,
    // its cell over a check column is edited as text.
    if (editable(index.column())) f |= isCheckCell(row, index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || !editable(index.column())) return false;
    const int row = index.row() + rowOffset(), column = index.column();
    if (role == Qt::CheckStateRole && isCheckCell(row, column)) {
        // Any other state, including a partial tick, is stored as "0". Ticking a cell that held
        // "TRUE" leaves "1", which GridCheckTicked() reads the same way.
        const bool tick = value.toInt() == Qt::Checked;
        setText(row, column, tick ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (role == Qt::EditRole && !isCheckCell(row, column)) {
        const QString text = value.toString();
        // Closing an editor without a change succeeds but emits no signal.
        if (text == this->text(row, column)) return true;
        setText(row, column, text);
    } else {
        return false;
    }
    // Comes after setText(), so a receiver that reads the cell gets the new text.
    emit edited(row, column);
    return true;
}
