#include "platform/db/result_table.h"

#include "platform/db/db_values.h"
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// "%.13g" of a magnitude in [1e-4, 1e12) in about a third of to_chars' time: one multiplication
// by an exact power of ten gives the 13 significant digits as an integer off by under 0.0012, so
// rounding it is exact unless its fraction is within 0.002 of a half. Those, and the edges of a
// decade, are left to to_chars (0 returned).
std::size_t FastThirteenDigits(double value, char *out) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    const double magnitude = std::fabs(value);
    const int binary = int(std::bit_cast<std::uint64_t>(magnitude) >> 52) - 1023;  // floor(log2)
    int exponent = (binary * 78913) >> 18;  // floor(log10(2) * binary): the decade or the one below
    double scaled = magnitude * kPowers[12 - exponent];
    if (scaled >= 1e13) {
        ++exponent;
        scaled = magnitude * kPowers[12 - exponent];
    }
    if (scaled < 1e12 || scaled >= 1e13) return 0;
    std::uint64_t digits = std::uint64_t(scaled);
    const double fraction = scaled - double(digits);
    if (std::fabs(fraction - 0.5) < 0.002) return 0;
    if (fraction > 0.5) ++digits;
    if (digits == 10000000000000u) {  // rounded up into the next decade
        digits = 1000000000000u;
        ++exponent;
    }
    char text[13];
    std::to_chars(text, text + sizeof text, digits);
    int last = 12;
    while (text[last] == '0') --last;  // the first digit is not 0
    char *p = out;
    if (value < 0) *p++ = '-';
    if (exponent >= 0) {
        p = std::copy(text, text + exponent + 1, p);
        if (last > exponent) {
            *p++ = '.';
            p = std::copy(text + exponent + 1, text + last + 1, p);
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -exponent - 1, '0');
        p = std::copy(text, text + last + 1, p);
    }
    return std::size_t(p - out);
}

}  // namespace

std::string_view RealText(double value, NumberText &buffer) {
    // ToText's form: for ordinary magnitudes it is "%.13g".
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-4 && magnitude < 1e12) {
        if (const auto whole = std::int64_t(value); double(whole) == value) {  // quantities mostly
            const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole).ptr;
            return std::string_view(buffer.data(), std::size_t(end - buffer.data()));
        }
        if (const std::size_t length = FastThirteenDigits(value, buffer.data()))
            return std::string_view(buffer.data(), length);
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::general, 13);
        if (result.ec == std::errc())
            return std::string_view(buffer.data(), std::size_t(result.ptr - buffer.data()));
    }
    const QByteArray text = ToText(value).toLatin1();  // at most 22 characters
    const std::size_t length = std::min(std::size_t(text.size()), buffer.size());
    std::memcpy(buffer.data(), text.constData(), length);
    return std::string_view(buffer.data(), length);
}

bool TextPool::appendElsewhere(const char *bytes, std::size_t length, std::uint32_t *offset) {
    constexpr std::size_t kMostBlocks = std::size_t(1) << (32 - kShift);
    *offset = 0;
    if (length == 0) return true;
    if (length > kLong) {
        // Its own allocation over as many blocks' offsets as it needs; only the first entry is
        // ever looked up. The short texts' block stays current.
        const std::size_t first = blocks_.size();
        if (first + ((length + kMask) >> kShift) > kMostBlocks) return false;
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(length));
        std::memcpy(blocks_[first].get(), bytes, length);
        blocks_.resize(first + ((length + kMask) >> kShift));
        *offset = std::uint32_t(first << kShift);
        return true;
    }
    if (capacity_ != 0 && capacity_ < kFirstMost && used_ + length <= kFirstMost) {
        // The first block for short texts grows by doubling, so a small result stays small, but
        // not so far that the sizes it leaves behind raise malloc's threshold for mapping blocks
        // (which would keep the whole blocks in the heap after the table is gone).
        std::size_t size = capacity_ * 2;
        while (size < used_ + length) size *= 2;
        auto grown = std::make_unique_for_overwrite<char[]>(size);
        std::memcpy(grown.get(), blocks_[current_].get(), used_);
        blocks_[current_] = std::move(grown);
        capacity_ = size;
    } else {
        if (blocks_.size() >= kMostBlocks) return false;
        std::size_t size = kBlock;  // later blocks are whole
        if (capacity_ == 0)
            for (size = 256; size < length;) size *= 2;
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        current_ = blocks_.size() - 1;
        used_ = 0;
        capacity_ = size;
    }
    std::memcpy(blocks_[current_].get() + used_, bytes, length);
    *offset = std::uint32_t((current_ << kShift) | used_);
    used_ += length;
    return true;
}

void TextPool::clear() {
    blocks_.clear();
    current_ = used_ = capacity_ = 0;
}

void ResultTable::appendValue(const QVariant &value) {
    switch (ClassifyValue(value)) {
    case ValueClass::Null: appendNull(); return;
    case ValueClass::Bool: appendBool(value.toBool()); return;
    case ValueClass::Int: appendInt(value.toLongLong()); return;
    case ValueClass::Real: appendReal(value.toDouble()); return;
    case ValueClass::Text:
    case ValueClass::Bytes: {
        const QByteArray bytes = ValueBytes(value);
        if (!appendText(bytes.constData(), std::size_t(bytes.size()))) appendNull();
        return;
    }
    }
}

QVariant ResultTable::valueAt(int row, int column) const {
    switch (type(row, column)) {
    case CellType::Null: return {};
    case CellType::Int: return intAt(row, column);
    case CellType::Real: return realAt(row, column);
    case CellType::Bool: return boolAt(row, column);
    case CellType::Text: return stringAt(row, column);
    }
    return {};
}

void ResultTable::setValue(int row, int column, const QVariant &value) {
    // Build the cell at the end, then move it into place.
    const std::size_t payloadSize = payload_.size();
    appendValue(value);
    const std::size_t target = index(row, column);
    payload_[target] = payload_[payloadSize];
    tags_[target] = tags_[payloadSize];
    payload_.truncate(payloadSize);
    tags_.truncate(payloadSize);
}

void ResultTable::appendRowFrom(const ResultTable &other, int row) {
    for (const QString &name : std::as_const(names)) {
        int source = -1;
        for (int c = 0; c < other.columnCount(); ++c)
            if (other.names[c].compare(name, Qt::CaseInsensitive) == 0) {
                source = c;
                break;
            }
        if (source < 0 || row < 0 || row >= other.rowCount()) appendNull();
        else if (other.type(row, source) == CellType::Text) {
            const std::string_view bytes = other.bytesAt(row, source);
            if (!appendText(bytes.data(), bytes.size())) appendNull();
        } else push(other.type(row, source), other.payload_[other.index(row, source)]);
    }
    endRow();
}

void ResultTable::removeRow(int row) {
    if (row < 0 || row >= rows_) return;
    payload_.erase(index(row, 0), std::size_t(names.size()));
    tags_.erase(index(row, 0), std::size_t(names.size()));
    --rows_;
}
