#pragma once
// The rows of one query held client-side in compact form: one 8-byte payload and one type tag
// per cell, texts as UTF-8 in one shared pool. No object per cell, so 100,000 rows of a dozen
// columns open in a few tens of milliseconds and a few tens of megabytes.
//
// The cells and the pool grow in fixed blocks that never move: a vector grown row by row would
// copy everything at each doubling and touch about twice the memory it ends up holding, which
// for a large result costs more than reading it from SQLite.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

enum class CellType : std::uint8_t { Null, Int, Real, Text, Bool };

// Room for the text of a number cell.
using NumberText = std::array<char, 32>;
// A real as the record set reads it as text (ToText's 13 significant digits), written into buffer.
std::string_view RealText(double value, NumberText &buffer);

// Values in blocks of 32768 that stay where they are written; only the first block grows (by
// doubling), so a small result stays small.
template <typename T> class BlockArray {
public:
    BlockArray() = default;
    BlockArray(BlockArray &&other) noexcept { *this = std::move(other); }
    BlockArray &operator=(BlockArray &&other) noexcept {
        blocks_ = std::move(other.blocks_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        next_ = std::exchange(other.next_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        return *this;
    }

    std::size_t size() const { return size_; }
    T &operator[](std::size_t i) { return blocks_[i >> kShift][i & kMask]; }
    const T &operator[](std::size_t i) const { return blocks_[i >> kShift][i & kMask]; }
    void push_back(T value) {
        if (next_ == end_) {
            if (size_ == capacity_) grow(size_ + 1);
            seek();
        }
        *next_++ = value;
        ++size_;
    }
    void reserve(std::size_t count) {
        if (count > capacity_) grow(count);
        seek();
    }
    // Drops the values from count on; the blocks stay for later values.
    void truncate(std::size_t count) {
        if (count < size_) size_ = count;
        seek();
    }
    // Removes count values at first; the later ones move down.
    void erase(std::size_t first, std::size_t count) {
        for (std::size_t i = first; i + count < size_; ++i) (*this)[i] = (*this)[i + count];
        size_ -= count;
        seek();
    }
    void clear() {
        blocks_.clear();
        size_ = capacity_ = 0;
        next_ = end_ = nullptr;
    }

private:
    static constexpr unsigned kShift = 15;
    static constexpr std::size_t kBlock = std::size_t(1) << kShift;
    static constexpr std::size_t kMask = kBlock - 1;

    void grow(std::size_t count) {
        if (capacity_ < kBlock) {
            std::size_t first = capacity_ ? capacity_ : 16;
            while (first < count && first < kBlock) first *= 2;
            auto block = std::make_unique_for_overwrite<T[]>(first);
            if (size_) std::memcpy(block.get(), blocks_[0].get(), size_ * sizeof(T));
            if (blocks_.empty()) blocks_.push_back(std::move(block));
            else blocks_[0] = std::move(block);
            capacity_ = first;
        }
        if (count > capacity_ + kBlock) blocks_.reserve((count + kMask) >> kShift);
        while (capacity_ < count) {
            blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlock));
            capacity_ += kBlock;
        }
    }
    // Points next_ and end_ at the free part of the block that holds value size_.
    void seek() {
        next_ = end_ = nullptr;
        if (size_ >= capacity_) return;
        T *block = blocks_[size_ >> kShift].get();
        next_ = block + (size_ & kMask);
        end_ = block + std::min(kBlock, capacity_ - (size_ & ~kMask));
    }

    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    T *next_ = nullptr;  // where push_back writes, up to end_
    T *end_ = nullptr;
};

// UTF-8 texts in blocks of 1 MiB, each text whole inside one block; a text of over 256 KiB that
// does not fit the current block gets an allocation of its own. A text is found by a 32-bit
// offset: block number and place in the block.
class TextPool {
public:
    TextPool() = default;
    TextPool(TextPool &&other) noexcept { *this = std::move(other); }
    TextPool &operator=(TextPool &&other) noexcept {
        blocks_ = std::move(other.blocks_);
        current_ = std::exchange(other.current_, 0);
        used_ = std::exchange(other.used_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    // The offset of the stored copy; false when the offsets would pass 4 GiB.
    bool append(const char *bytes, std::size_t length, std::uint32_t *offset) {
        if (length == 0 || length > capacity_ - used_) return appendElsewhere(bytes, length, offset);
        std::memcpy(blocks_[current_].get() + used_, bytes, length);
        *offset = std::uint32_t((current_ << kShift) | used_);
        used_ += length;
        return true;
    }
    std::string_view at(std::uint32_t offset, std::uint32_t length) const {
        if (length == 0) return std::string_view("", 0);
        return std::string_view(blocks_[offset >> kShift].get() + (offset & kMask), length);
    }
    void clear();

private:
    // Texts that do not fit the current block: empty, long, or the block is full.
    bool appendElsewhere(const char *bytes, std::size_t length, std::uint32_t *offset);

    static constexpr unsigned kShift = 20;
    static constexpr std::size_t kBlock = std::size_t(1) << kShift;
    static constexpr std::size_t kMask = kBlock - 1;
    static constexpr std::size_t kLong = kBlock / 4;  // longer texts get their own allocation
    static constexpr std::size_t kFirstMost = std::size_t(64) << 10;  // the first block's growth

    std::vector<std::unique_ptr<char[]>> blocks_;  // one entry per MiB of offsets
    std::size_t current_ = 0;                      // the block that takes short texts
    std::size_t used_ = 0;                         // its bytes in use
    std::size_t capacity_ = 0;                     // its size; 0 before the first short text
};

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
        std::uint32_t offset = 0;
        if (!pool_.append(bytes, length, &offset)) return false;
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
        return pool_.at(std::uint32_t(cell >> 32), std::uint32_t(cell));
    }
    QString stringAt(int row, int column) const {
        const std::string_view bytes = bytesAt(row, column);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    // The cell as the record set reads it as text, in UTF-8: a text's bytes, a number written
    // into buffer, "" for NULL. The bulk readers' form of RecordSet::TextAt.
    std::string_view textBytesAt(int row, int column, NumberText &buffer) const {
        switch (type(row, column)) {
        case CellType::Null: break;
        case CellType::Int: {
            const auto end =
                std::to_chars(buffer.data(), buffer.data() + buffer.size(), intAt(row, column)).ptr;
            return std::string_view(buffer.data(), std::size_t(end - buffer.data()));
        }
        case CellType::Real: return RealText(realAt(row, column), buffer);
        case CellType::Bool: return boolAt(row, column) ? "1" : "0";
        case CellType::Text: return bytesAt(row, column);
        }
        return {};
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
    BlockArray<std::uint64_t> payload_;
    BlockArray<CellType> tags_;
    TextPool pool_;
    int rows_ = 0;
};
