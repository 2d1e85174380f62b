#include "platform/excel/biff_scan.h"

#include <QtEndian>
#include <cstring>
#include <optional>

namespace {

enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kDimensions = 0x0200,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kFormat = 0x041E,
    kBof = 0x0809,
};

quint16 U16(const char *p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 U32(const char *p) {
    return qFromLittleEndian<quint32>(p);
}

struct Record {
    quint16 type = 0;
    QByteArray data;
};

class RecordReader {
  public:
    RecordReader(const QByteArray &stream, qint64 at) : s_(stream), at_(at) {}
    // False at the end of the stream; cut() tells a record that runs past it.
    bool next(Record *record) {
        if (at_ + 4 > s_.size()) {
            cut_ = at_ < s_.size();
            return false;
        }
        record->type = U16(s_.constData() + at_);
        const quint16 length = U16(s_.constData() + at_ + 2);
        if (at_ + 4 + length > s_.size()) {
            cut_ = true;
            return false;
        }
        record->data = QByteArray::fromRawData(s_.constData() + at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    std::optional<quint16> peekType() const {
        if (at_ + 4 > s_.size()) return std::nullopt;
        return U16(s_.constData() + at_);
    }
    bool cut() const { return cut_; }

  private:
    const QByteArray &s_;
    qint64 at_;
    bool cut_ = false;
};

// An XLUnicodeString (2-byte length) or ShortXLUnicodeString (1-byte length) that may go on in
// CONTINUE records, each of which starts again with the flag byte saying 8 or 16 bits a char.
QString DecodeString(const std::vector<QByteArray> &segments, int lengthBytes) {
    if (segments.empty() || segments[0].size() < lengthBytes + 1) return {};
    const QByteArray &first = segments[0];
    int remaining = lengthBytes == 1 ? quint8(first[0]) : U16(first.constData());
    QString text;
    size_t segment = 0;
    qint64 at = lengthBytes;
    bool wide = false;
    bool needFlags = true;
    while (remaining > 0 && segment < segments.size()) {
        const QByteArray &data = segments[segment];
        if (needFlags) {
            if (at >= data.size()) break;
            wide = (quint8(data[at]) & 1) != 0;
            ++at;
            needFlags = false;
        }
        const int width = wide ? 2 : 1;
        while (remaining > 0 && at + width <= data.size()) {
            text += wide ? QChar(U16(data.constData() + at)) : QChar(quint8(data[at]));
            at += width;
            --remaining;
        }
        if (remaining > 0) {
            ++segment;
            at = 0;
            needFlags = true;
        }
    }
    return text;
}

QString ErrorText(quint8 code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR!");
    }
}

struct SheetStart {
    QString name;
    quint32 offset = 0;
};

bool ScanSheet(const QByteArray &stream, quint32 offset, const std::vector<NumberFormatKind> &xfKinds,
               bool date1904, BiffSheet *sheet) {
    RecordReader reader(stream, offset);
    Record record;
    if (!reader.next(&record) || record.type != kBof) return false;
    int depth = 1; // a chart inside the sheet brings its own BOF ... EOF
    std::optional<qint64> pendingString;
    while (depth > 0) {
        if (!reader.next(&record)) return false; // a sheet without its EOF: cut
        const char *d = record.data.constData();
        const int n = int(record.data.size());
        if (record.type == kBof)
            ++depth;
        else if (record.type == kEof)
            --depth;
        if (depth != 1) continue;
        switch (record.type) {
        case kDimensions:
            if (n >= 12) sheet->declaredCells = quint64(U32(d + 4)) * U16(d + 10);
            break;
        case kFormula: {
            if (n < 20) return false;
            const qint64 key = BiffCellKey(U16(d), U16(d + 2));
            const quint16 xf = U16(d + 4);
            pendingString.reset();
            if (U16(d + 12) == 0xFFFF) {
                // Not a number: the first byte says string (in the next STRING record), boolean,
                // error or empty string.
                switch (quint8(d[6])) {
                case 0: pendingString = key; break;
                case 1: sheet->cells[key] = d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
                case 2: sheet->cells[key] = ErrorText(quint8(d[8])); break;
                default: sheet->cells[key] = QString(); break;
                }
            } else {
                double value = 0;
                std::memcpy(&value, d + 6, 8);
                value = qFromLittleEndian(value);
                const NumberFormatKind kind = xf < xfKinds.size() ? xfKinds[xf] : NumberFormatKind::Number;
                sheet->cells[key] = CellNumberText(value, kind, date1904);
            }
            break;
        }
        case kString: {
            std::vector<QByteArray> segments{record.data};
            while (reader.peekType() == kContinue && reader.next(&record))
                segments.push_back(record.data);
            if (pendingString) sheet->cells[*pendingString] = DecodeString(segments, 2);
            pendingString.reset();
            break;
        }
        case kBoolErr:
            if (n < 8) return false;
            sheet->cells[BiffCellKey(U16(d), U16(d + 2))] =
                d[7] ? ErrorText(quint8(d[6])) : (d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
            break;
        default: break;
        }
    }
    return true;
}

} // namespace

bool ScanBiffWorkbook(const QByteArray &stream, BiffScan *scan) {
    *scan = BiffScan();
    RecordReader reader(stream, 0);
    Record record;
    if (!reader.next(&record) || record.type != kBof || record.data.size() < 4) return false;
    scan->biff8 = U16(record.data.constData()) == 0x0600;
    if (!scan->biff8) return true;

    bool date1904 = false;
    std::vector<int> xfFormats;
    std::unordered_map<int, QString> customFormats;
    std::vector<SheetStart> starts;
    while (reader.next(&record) && record.type != kEof) {
        const char *d = record.data.constData();
        const int n = int(record.data.size());
        switch (record.type) {
        case kFilePass: scan->encrypted = true; return true;
        case kDateMode:
            if (n >= 2) date1904 = U16(d) != 0;
            break;
        case kFormat:
            if (n >= 5) customFormats[U16(d)] = DecodeString({record.data.mid(2)}, 2);
            break;
        case kXf:
            if (n >= 4) xfFormats.push_back(U16(d + 2));
            break;
        case kBoundSheet:
            // Type 0 is a worksheet; charts and macro sheets hold no cells to read.
            if (n >= 8 && quint8(d[5]) == 0)
                starts.push_back({DecodeString({record.data.mid(6)}, 1), U32(d)});
            break;
        default: break;
        }
    }
    if (reader.cut()) return false;

    std::vector<NumberFormatKind> xfKinds;
    xfKinds.reserve(xfFormats.size());
    for (int id : xfFormats) {
        const auto custom = customFormats.find(id);
        xfKinds.push_back(custom != customFormats.end() ? ClassifyFormatCode(custom->second)
                                                        : BuiltInFormatKind(id));
    }
    for (const SheetStart &start : starts) {
        BiffSheet sheet;
        sheet.name = start.name;
        if (start.offset >= quint64(stream.size()) ||
            !ScanSheet(stream, start.offset, xfKinds, date1904, &sheet))
            return false;
        scan->sheets.push_back(std::move(sheet));
    }
    return true;
}
