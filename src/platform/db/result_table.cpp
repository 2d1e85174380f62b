#include "platform/db/result_table.h"

#include "platform/db/db_values.h"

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
    payload_.resize(payloadSize);
    tags_.resize(payloadSize);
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
    const auto first = std::ptrdiff_t(index(row, 0));
    const auto last = first + std::ptrdiff_t(names.size());
    payload_.erase(payload_.begin() + first, payload_.begin() + last);
    tags_.erase(tags_.begin() + first, tags_.begin() + last);
    --rows_;
}
