#pragma once
// The rows of one query held client-side in compact form: one 8-byte payload and one type tag
// per cell, texts as UTF-8 in one shared pool. No object per cell, so 100,000 rows of a dozen
// columns open in a few tens of milliseconds and a few tens of megabytes.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

enum class CellType : std::uint8_t { Null, Int, Real, Text, Bool };

class ResultTable {
public:
    void clear() {
        names.clear();
        payload_.clear();
        tags_.clear();
        pool_.clear();
        rows_ = 0;
    }
    // Sets the columns; drops any rows.
    void setColumns(const QStringList &columnNames) {
        clear();
        names = columnNames;
    }
    int columnCount() const { return int(names.size()); }
    int rowCount() const { return rows_; }
    void reserveRows(std::size_t rows) {
        payload_.reserve(rows * std::size_t(columnCount()));
        tags_.reserve(rows * std::size_t(columnCount()));
    }

    // Cells are appended row by row; endRow() closes a row of columnCount() cells.
    void appendNull() { push(CellType::Null, 0); }
    void appendInt(qint64 value) { push(CellType::Int, std::uint64_t(value)); }
    void appendBool(bool value) { push(CellType::Bool, value ? 1 : 0); }
    void appendReal(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        push(CellType::Real, bits);
    }
    // False when the pool would pass 4 GiB (the offsets are 32-bit).
    bool appendText(const char *bytes, std::size_t length) {
        const std::size_t offset = pool_.size();
        if (offset + length > UINT32_MAX) return false;
        pool_.append(bytes, length);
        push(CellType::Text, (std::uint64_t(offset) << 32) | std::uint32_t(length));
        return true;
    }
    void endRow() { ++rows_; }
    void appendValue(const QVariant &value);

    CellType type(int row, int column) const { return tags_[index(row, column)]; }
    qint64 intAt(int row, int column) const { return qint64(payload_[index(row, column)]); }
    bool boolAt(int row, int column) const { return payload_[index(row, column)] != 0; }
    double realAt(int row, int column) const {
        double value;
        const std::uint64_t bits = payload_[index(row, column)];
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The UTF-8 bytes of a text cell.
    std::string_view bytesAt(int row, int column) const {
        const std::uint64_t cell = payload_[index(row, column)];
        return std::string_view(pool_.data() + (cell >> 32), std::uint32_t(cell));
    }
    QString stringAt(int row, int column) const {
        const std::string_view bytes = bytesAt(row, column);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    QVariant valueAt(int row, int column) const;

    // Overwrites one cell (texts go to the end of the pool).
    void setValue(int row, int column, const QVariant &value);
    // Appends a copy of the other table's row, matching columns by name (case-insensitive);
    // columns the other table lacks are NULL.
    void appendRowFrom(const ResultTable &other, int row);
    void removeRow(int row);

    QStringList names;

private:
    std::size_t index(int row, int column) const {
        return std::size_t(row) * std::size_t(names.size()) + std::size_t(column);
    }
    void push(CellType type, std::uint64_t bits) {
        tags_.push_back(type);
        payload_.push_back(bits);
    }
    std::vector<std::uint64_t> payload_;
    std::vector<CellType> tags_;
    std::string pool_;
    int rows_ = 0;
};
