/*
 * Turns the cells of a BIFF5 or BIFF8 workbook stream into text, sheet by sheet. A first pass over
 * the workbook globals collects shared strings, number formats, the date system, the code page and
 * the place of each worksheet; the sheets are read only after that, because their cells refer to
 * those tables by index. One reader cuts the stream into records, and a second view joins a record
 * with its CONTINUE records where a string may run on. The sheets share one set of globals, which
 * also counts the cells of all of them against the cap. A damaged sheet ends the whole scan with
 * false.
 */
#include "platform/excel/biff_scan.h"

#include "platform/excel/number_format.h"

#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace {

// Record types that are read; a type not listed here is stepped over by its length.
enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

quint16 U16(const char *p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 U32(const char *p) {
    return qFromLittleEndian<quint32>(p);
}

// data points into the stream without copying it, so the stream's bytes must outlive each record
// and the segments made from it.
struct Record {
    quint16 type = 0;
    QByteArray data;
};

class RecordReader {
  public:
    RecordReader(const QByteArray &stream, qint64 at) : s_(stream), at_(at) {}
    // False at the end of the stream; cut() tells a record that runs past it.
    bool next(Record *record) {
        // A record starts with four bytes, type and length. Ending exactly at the end of the
        // stream is normal; one to three bytes left over are a cut header.
        if (at_ + 4 > s_.size()) {
            cut_ = at_ < s_.size();
            return false;
        }
        record->type = U16(s_.constData() + at_);
        const quint16 length = U16(s_.constData() + at_ + 2);
        // The length does not count the header: a record at 100 with length 8 ends at 112, and the
        // stream must reach that far.
        if (at_ + 4 + length > s_.size()) {
            cut_ = true;
            return false;
        }
        record->data = QByteArray::fromRawData(s_.constData() + at_ + 4, length);
        at_ += 4 + length;
        return true;
    }
    // Looks without moving, so a caller can take the CONTINUE records that follow and leave the
    // next record of another type to the main loop.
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

// A record and the CONTINUE records after it, read as one run of bytes; only a string's
// characters that go on in the next record start there again with the flag byte saying 8 or
// 16 bits a char.
class ContinuedData {
  public:
    explicit ContinuedData(const std::vector<QByteArray> &segments) : segments_(segments) {}

    bool u8(quint8 *value) {
        if (!nextByte()) return false;
        *value = quint8(segments_[segment_][at_++]);
        return true;
    }
    // Goes byte by byte because the two halves may lie in different records, the low byte ending
    // one and the high byte starting the next.
    bool u16(quint16 *value) {
        quint8 low = 0, high = 0;
        if (!u8(&low) || !u8(&high)) return false;
        *value = quint16(low | high << 8);
        return true;
    }
    bool u32(quint32 *value) {
        quint16 low = 0, high = 0;
        if (!u16(&low) || !u16(&high)) return false;
        *value = low | quint32(high) << 16;
        return true;
    }
    // Crosses records without expecting a flag byte: skipping 10 with 4 bytes left takes those 4
    // and then 6 from the next record.
    bool skip(quint64 count) {
        while (count > 0) {
            if (!nextByte()) return false;
            const quint64 take = std::min<quint64>(count, quint64(segments_[segment_].size() - at_));
            at_ += qint64(take);
            count -= take;
        }
        return true;
    }
    // False when the characters run past the last record; *text keeps those read.
    bool chars(int count, bool wide, QString *text) {
        // The width can change at a record's edge. With 10 characters of 16 bits to read and 8
        // bytes left, 4 come from this record; if the next one starts with flag byte 0, the other
        // 6 are read from it as one byte each.
        while (count > 0) {
            if (segment_ >= segments_.size()) return false;
            const QByteArray &data = segments_[segment_];
            if (at_ >= data.size()) {
                if (++segment_ >= segments_.size()) return false;
                at_ = 0;
                quint8 flags = 0;
                // Unlike u8, this does not move on to a later record: the flag byte must be in the
                // record just entered, and an empty one fails the read.
                if (!u8InSegment(&flags)) return false;
                wide = (flags & 1) != 0;
                continue;
            }
            const int width = wide ? 2 : 1;
            if (at_ + width > data.size()) return false; // a character cut in half
            *text += wide ? QChar(U16(data.constData() + at_)) : QChar(quint8(data[at_]));
            at_ += width;
            --count;
        }
        return true;
    }

  private:
    // Moves past the records already read to the next byte, if there is one.
    bool nextByte() {
        // A loop and not a single step, because records without any data can follow each other.
        while (segment_ < segments_.size() && at_ >= segments_[segment_].size()) {
            ++segment_;
            at_ = 0;
        }
        return segment_ < segments_.size();
    }
    bool u8InSegment(quint8 *value) {
        if (at_ >= segments_[segment_].size()) return false;
        *value = quint8(segments_[segment_][at_++]);
        return true;
    }

    const std::vector<QByteArray> &segments_;
    size_t segment_ = 0;
    qint64 at_ = 0;
};

// The bytes of a BIFF5 string in the workbook's code page.
class CodePage {
  public:
    // Applies to strings decoded after this call; until then windows-1252 is used. Stateless
    // decoding keeps a broken character at the end of one string from affecting the next.
    void set(quint16 codePage) {
        const char *name = Name(codePage);
        decoder_ = name ? QStringDecoder(name, QStringConverter::Flag::Stateless) : QStringDecoder();
    }
    QString text(QByteArrayView bytes) {
        // Which names the decoder knows depends on the Qt build; for an unknown one each byte
        // becomes the Latin-1 character of the same number.
        if (!decoder_.isValid()) return QString::fromLatin1(bytes);
        return decoder_.decode(bytes);
    }

  private:
    static const char *Name(quint16 codePage) {
        switch (codePage) {
        case 367: return "US-ASCII";
        case 437: return "IBM437";
        case 850: return "IBM850";
        case 852: return "IBM852";
        case 866: return "IBM866";
        case 874: return "windows-874";
        case 932: return "Shift_JIS";
        case 936: return "GB18030"; // GBK's superset
        case 949: return "windows-949";
        case 950: return "Big5";
        case 1250: return "windows-1250";
        case 1251: return "windows-1251";
        case 1253: return "windows-1253";
        case 1254: return "windows-1254";
        case 1255: return "windows-1255";
        case 1256: return "windows-1256";
        case 1257: return "windows-1257";
        case 1258: return "windows-1258";
        case 10000:
        case 32768: return "macintosh";
        default: return "windows-1252"; // 1252, 32769, and what a workbook without the record means
        }
    }
    QStringDecoder decoder_{"windows-1252", QStringConverter::Flag::Stateless};
};

// An XLUnicodeString (2-byte length) or ShortXLUnicodeString (1-byte length) of BIFF8, as much
// of it as is there; in BIFF5 the same lengths count bytes of the code page, with no flags.
QString DecodeString(const std::vector<QByteArray> &segments, int lengthBytes, int version,
                     CodePage &codePage) {
    ContinuedData in(segments);
    quint8 shortLength = 0, flags = 0;
    quint16 length = 0;
    if (lengthBytes == 1 ? !in.u8(&shortLength) : !in.u16(&length)) return {};
    if (lengthBytes == 1) length = shortLength;
    if (version == 5) {
        QByteArray bytes;
        // The bytes are gathered over all records before decoding, so a double-byte character
        // split between two records is still decoded whole.
        for (quint16 i = 0; i < length; ++i) {
            quint8 byte = 0;
            if (!in.u8(&byte)) break;
            bytes += char(byte);
        }
        return codePage.text(bytes);
    }
    if (!in.u8(&flags)) return {};
    QString text;
    // The result is not checked on purpose of the contract above: a string cut short is returned
    // as far as it goes.
    in.chars(length, (flags & 1) != 0, &text);
    return text;
}

// One XLUnicodeRichExtendedString of the shared-string table: the characters, then the
// formatting runs and phonetic data that are skipped.
bool ReadSharedString(ContinuedData &in, QString *text) {
    quint16 length = 0, runs = 0;
    quint8 flags = 0;
    quint32 phonetic = 0;
    if (!in.u16(&length) || !in.u8(&flags)) return false;
    // Both optional sizes stand before the characters, while the data they measure comes after
    // them. With 3 runs and 20 phonetic bytes, 3 * 4 + 20 = 32 bytes are skipped; a wrong count
    // here would misplace the start of every later string.
    if ((flags & 0x08) && !in.u16(&runs)) return false;
    if ((flags & 0x04) && !in.u32(&phonetic)) return false;
    return in.chars(length, (flags & 1) != 0, text) && in.skip(quint64(runs) * 4) && in.skip(phonetic);
}

bool ReadSharedStrings(const std::vector<QByteArray> &segments, qint64 cap, BiffScan *scan,
                       std::vector<QString> *strings) {
    ContinuedData in(segments);
    quint32 total = 0, unique = 0;
    // The first number is read only to reach the second, the count of strings that follow. Their
    // order must be kept, since LABELSST records refer to them by position.
    if (!in.u32(&total) || !in.u32(&unique)) return false;
    if (qint64(unique) > cap) {
        scan->tooLarge = true;
        return false;
    }
    // No reserve: the count is the file's claim, the strings are checked one by one.
    for (quint32 i = 0; i < unique; ++i) {
        QString text;
        if (!ReadSharedString(in, &text)) return false;
        strings->push_back(std::move(text));
    }
    return true;
}

// A number of an RK or MULRK record: 30 bits of an integer or the high bits of a double,
// perhaps × 100.
double RkValue(quint32 rk) {
    // Bit 1 chooses the integer form and bit 0 the division by 100. 0x134B has both set: shifted
    // right by two it is 1234, and the value is 12.34. The signed shift keeps negative numbers, so
    // 0xFFFFFFFE gives -1. Without bit 1 the upper 30 bits are the top of a double, so 0x3FF00000
    // gives 1.0.
    double value = 0;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return (rk & 1) ? value / 100 : value;
}

// An unknown code still gives a text, so it does not make the sheet unreadable.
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

// What the sheets need from the workbook globals.
struct Globals {
    int version = 8;
    bool date1904 = false;
    CodePage codePage;
    std::vector<NumberFormatKind> xfKinds;
    std::vector<QString> strings; // the shared strings (BIFF8)
    qint64 maxCells = 0;
    qint64 cells = 0; // held so far, over every sheet
    bool tooLarge = false;
};

// Reads one sheet into *sheet. A false result covers damage, a missing end and the cell cap alike;
// tooLarge in the globals tells the last one apart.
class SheetScan {
  public:
    SheetScan(Globals &globals, BiffSheet *sheet) : g_(globals), sheet_(sheet) {}

    bool run(const QByteArray &stream, quint32 offset) {
        RecordReader reader(stream, offset);
        Record record;
        if (!reader.next(&record) || record.type != kBof) return false;
        int depth = 1;             // a chart inside the sheet brings its own BOF ... EOF
        qint64 pendingString = -1; // the formula cell whose text the next STRING record holds
        while (depth > 0) {
            if (!reader.next(&record)) return false; // a sheet without its EOF: cut
            const char *d = record.data.constData();
            const int n = int(record.data.size());
            if (record.type == kBof)
                ++depth;
            else if (record.type == kEof)
                --depth;
            // Records of a nested stream are passed over while depth is 2. Its EOF brings depth
            // back to 1 and falls through the switch without effect; the sheet's own EOF makes it
            // 0 and ends the loop.
            if (depth != 1) continue;
            switch (record.type) {
            case kDimensions:
                // BIFF8: first row, last row + 1 (32 bits each), first column, last column + 1;
                // BIFF5: the same in 16 bits each.
                if (g_.version == 8 && n >= 12) {
                    rows_ = U32(d + 4);
                    columns_ = U16(d + 10);
                } else if (g_.version == 5 && n >= 8) {
                    rows_ = U16(d + 2);
                    columns_ = U16(d + 6);
                }
                break;
            case kFormula: {
                if (n < 20) return false;
                const int row = U16(d), column = U16(d + 2);
                // A new formula drops a text still awaited by the one before. Other records in
                // between leave it waiting, so STRING need not follow its formula directly.
                pendingString = -1;
                // The result takes bytes 6 to 13. With 0xFFFF at its top those eight bytes would
                // be a NaN as a double, so the mark cannot be mistaken for an ordinary number.
                if (U16(d + 12) == 0xFFFF) {
                    // Not a number: the first byte says string (in the next STRING record),
                    // boolean, error or empty string.
                    switch (quint8(d[6])) {
                    case 0:
                        // The cell is entered empty first, so its position and the cap are checked
                        // now and the STRING record only has to fill in the text.
                        if (!put(row, column, QString())) return false;
                        pendingString = BiffCellKey(row, column);
                        break;
                    case 1:
                        if (!put(row, column, d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")))
                            return false;
                        break;
                    case 2:
                        if (!put(row, column, ErrorText(quint8(d[8])))) return false;
                        break;
                    default:
                        if (!put(row, column, QString())) return false;
                        break;
                    }
                } else {
                    double value = 0;
                    std::memcpy(&value, d + 6, 8);
                    if (!put(row, column, numberText(qFromLittleEndian(value), U16(d + 4)))) return false;
                }
                break;
            }
            case kString: {
                std::vector<QByteArray> segments{record.data};
                while (reader.peekType() == kContinue && reader.next(&record))
                    segments.push_back(record.data);
                if (pendingString >= 0)
                    sheet_->cells[pendingString] = DecodeString(segments, 2, g_.version, g_.codePage);
                pendingString = -1;
                break;
            }
            // Byte 7 tells whether byte 6 is an error code or a boolean: 07 01 gives #DIV/0!, and
            // 01 00 gives TRUE.
            case kBoolErr:
                if (n < 8) return false;
                if (!put(U16(d), U16(d + 2),
                         d[7] ? ErrorText(quint8(d[6]))
                              : (d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))))
                    return false;
                break;
            default:
                if (!valueCell(reader, record)) return false;
                break;
            }
        }
        return true;
    }

  private:
    bool valueCell(RecordReader &reader, Record &record) {
        const char *d = record.data.constData();
        const int n = int(record.data.size());
        switch (record.type) {
        case kLabelSst: {
            if (n < 10) return false;
            const quint32 index = U32(d + 6);
            // An index beyond the table fails the sheet. In BIFF5 the table stays empty, so any
            // such record does.
            return index < g_.strings.size() && put(U16(d), U16(d + 2), g_.strings[index]);
        }
        case kLabel:
        case kRString: {
            if (n < 8) return false;
            const int row = U16(d), column = U16(d + 2);
            // Leaves out row, column and XF, so that the segments begin with the string's length.
            // Formatting runs after an RSTRING's characters are not read.
            std::vector<QByteArray> segments{record.data.mid(6)};
            while (reader.peekType() == kContinue && reader.next(&record))
                segments.push_back(record.data);
            return put(row, column, DecodeString(segments, 2, g_.version, g_.codePage));
        }
        case kNumber: {
            if (n < 14) return false;
            double value = 0;
            std::memcpy(&value, d + 6, 8);
            return put(U16(d), U16(d + 2), numberText(qFromLittleEndian(value), U16(d + 4)));
        }
        case kRk:
            if (n < 10) return false;
            return put(U16(d), U16(d + 2), numberText(RkValue(U32(d + 6)), U16(d + 4)));
        case kMulRk: {
            // Row, first column, then an XF and an RK per cell, then the last column.
            if (n < 12 || (n - 6) % 6 != 0) return false;
            const int row = U16(d), firstColumn = U16(d + 2), count = (n - 6) / 6;
            if (U16(d + n - 2) != firstColumn + count - 1) return false;
            for (int i = 0; i < count; ++i) {
                const char *cell = d + 4 + 6 * i;
                if (!put(row, firstColumn + i, numberText(RkValue(U32(cell + 2)), U16(cell)))) return false;
            }
            return true;
        }
        default: return true;
        }
    }

    QString numberText(double value, quint16 xf) const {
        // An XF number without an entry is shown as a plain number and is not treated as damage.
        const NumberFormatKind kind = xf < g_.xfKinds.size() ? g_.xfKinds[xf] : NumberFormatKind::Number;
        return CellNumberText(value, kind, g_.date1904);
    }
    // A sheet holds no cell outside the size it declares, and the workbook no more cells than
    // the cap.
    bool put(int row, int column, QString text) {
        // The limits are one past the last index, so 10 rows allow 0 to 9. Both are 0 until
        // DIMENSIONS has been read, which means a cell that comes before it fails the sheet.
        if (quint32(row) >= rows_ || column >= columns_) return false;
        // A cell given twice keeps the later text and is counted once. With a cap of 100, the
        // 101st distinct cell sets tooLarge.
        auto [at, added] = sheet_->cells.try_emplace(BiffCellKey(row, column));
        if (added && ++g_.cells > g_.maxCells) {
            g_.tooLarge = true;
            return false;
        }
        at->second = std::move(text);
        return true;
    }

    Globals &g_;
    BiffSheet *sheet_;
    quint32 rows_ = 0;
    int columns_ = 0;
};

} // namespace

bool ScanBiffCells(const QByteArray &stream, qint64 maxCells, BiffScan *scan) {
    *scan = BiffScan();
    RecordReader reader(stream, 0);
    Record record;
    if (!reader.next(&record) || record.type != kBof || record.data.size() < 4) return false;
    switch (U16(record.data.constData())) {
    case 0x0600: scan->version = 8; break;
    case 0x0500: scan->version = 5; break;
    default: return false; // BIFF2 to 4 come as bare streams, never inside a compound document
    }

    Globals globals;
    globals.version = scan->version;
    globals.maxCells = maxCells;
    std::vector<int> xfFormats;
    std::unordered_map<int, QString> customFormats;
    std::vector<SheetStart> starts;
    while (reader.next(&record) && record.type != kEof) {
        const char *d = record.data.constData();
        const int n = int(record.data.size());
        switch (record.type) {
        // Succeeds without sheets, so a caller has to look at encrypted before it takes the
        // workbook for an empty one.
        case kFilePass: scan->encrypted = true; return true;
        case kCodePage:
            // BIFF8 strings carry their own character width and need no code page.
            if (n >= 2 && scan->version == 5) globals.codePage.set(U16(d));
            break;
        case kDateMode:
            if (n >= 2) globals.date1904 = U16(d) != 0;
            break;
        case kFormat:
            if (n >= 3)
                customFormats[U16(d)] = DecodeString({record.data.mid(2)}, scan->version == 8 ? 2 : 1,
                                                     scan->version, globals.codePage);
            break;
        case kXf:
            // One entry per XF record in file order, because cells name their XF by its position.
            if (n >= 4) xfFormats.push_back(U16(d + 2));
            break;
        case kBoundSheet:
            // Type 0 is a worksheet; charts and macro sheets hold no cells to read.
            if (n >= 7 && quint8(d[5]) == 0)
                starts.push_back(
                    {DecodeString({record.data.mid(6)}, 1, scan->version, globals.codePage), U32(d)});
            break;
        case kSst: {
            if (scan->version != 8) break;
            std::vector<QByteArray> segments{record.data};
            while (reader.peekType() == kContinue && reader.next(&record))
                segments.push_back(record.data);
            globals.strings.clear();
            if (!ReadSharedStrings(segments, maxCells, scan, &globals.strings)) return false;
            break;
        }
        default: break;
        }
    }
    // The loop also ends when the stream does; cut() picks out the case where a record was broken
    // off.
    if (reader.cut()) return false;

    // Formats are resolved only now, so an XF may refer to a FORMAT record that comes after it. A
    // format defined in the file wins over the built-in one with the same id.
    globals.xfKinds.reserve(xfFormats.size());
    for (int id : xfFormats) {
        const auto custom = customFormats.find(id);
        globals.xfKinds.push_back(custom != customFormats.end() ? ClassifyFormatCode(custom->second)
                                                                : BuiltInFormatKind(id));
    }
    for (const SheetStart &start : starts) {
        BiffSheet sheet;
        sheet.name = start.name;
        const bool read =
            start.offset < quint64(stream.size()) && SheetScan(globals, &sheet).run(stream, start.offset);
        // Copied before the failure return, so the caller can tell a workbook over the cap from a
        // damaged one.
        if (globals.tooLarge) scan->tooLarge = true;
        if (!read) return false;
        scan->sheets.push_back(std::move(sheet));
    }
    return true;
}
