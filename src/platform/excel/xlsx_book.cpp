// The .xlsx reader: a zip package of XML parts, read with minizip. The small parts (relationships,
// workbook, styles) go through QXmlStreamReader, the large ones (sheets, shared strings) through
// our SheetXmlParser; everything is streamed, so a sheet costs the memory of its rows.

#include "platform/excel/excel_book.h"
#include "platform/excel/number_format.h"
#include "platform/excel/sheet_xml_parser.h"
#include "platform/excel/xlsx_text.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <charconv>
#include <functional>
#include <minizip/unzip.h>
#include <vector>

namespace {

// The size of an .xlsx sheet. Column 16384 is "XFD": 24 * 676 + 6 * 26 + 4.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// One zip entry as a device; refuses to deliver more than its cap, whatever the entry's
// header claims, so a forged size cannot get a bomb past the limit.
class ZipEntryDevice : public QIODevice {
  public:
    // Borrows the zip handle. minizip has one current entry per handle, so the entry must be
    // selected before start() and two devices must not be in use on the same handle at once.
    ZipEntryDevice(unzFile zip, qint64 cap) : zip_(zip), cap_(cap) {}
    ~ZipEntryDevice() override {
        // Closes an entry that was left early, after a failure or a parse that ended before
        // finish().
        if (entryOpen_) unzCloseCurrentFile(zip_);
    }
    bool start() {
        entryOpen_ = unzOpenCurrentFile(zip_) == UNZ_OK;
        return entryOpen_ && open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool overLimit() const { return overLimit_; }
    bool readFailed() const { return readFailed_; }
    // After the whole entry was read: false when its checksum does not match.
    bool finish() {
        // Cleared first, so that the destructor does not close the entry a second time. minizip
        // compares the checksum only when the entry was read to its end.
        entryOpen_ = false;
        return unzCloseCurrentFile(zip_) == UNZ_OK;
    }

  protected:
    // -1 stands for the end of the entry as well as for a failure; overLimit() and readFailed()
    // tell them apart. The state is kept, so further reads after any of these do not touch the zip
    // again.
    qint64 readData(char *data, qint64 maxSize) override {
        if (overLimit_ || readFailed_ || atEnd_) return -1;
        const int n = unzReadCurrentFile(zip_, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        if (n < 0) {
            readFailed_ = true;
            return -1;
        }
        if (n == 0) {
            atEnd_ = true;
            return -1;
        }
        total_ += n;
        // Counts the bytes actually unpacked. With a cap of 100, blocks of 60 and 50 bytes give
        // the first to the caller and refuse the second, while an entry of exactly 100 passes.
        if (total_ > cap_) {
            overLimit_ = true;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

  private:
    unzFile zip_;
    qint64 cap_;
    qint64 total_ = 0;
    bool entryOpen_ = false;
    bool overLimit_ = false;
    bool readFailed_ = false;
    bool atEnd_ = false;
};

struct ZipEntry {
    // Where minizip finds the entry again without searching the directory by name. The size is
    // only what the directory claims.
    unz64_file_pos position{};
    quint64 size = 0;
    bool encrypted = false;
};

struct Relationship {
    QString type;
    QString target; // resolved part name
};

// Strict OOXML and transitional differ in namespace, not in the last segment of the type.
bool HasType(const Relationship &rel, QStringView lastSegment) {
    // The slash is part of the comparison, so a type that merely ends in the same letters does not
    // match.
    return rel.type.endsWith(u'/' + lastSegment.toString());
}

// "AB12" -> column 27 (0-based); false when it is not a cell reference in range.
bool ParseCellColumn(QByteArrayView ref, int *column) {
    // Letters are read as a number in base 26 with A as 1: "AB" is 1 * 26 + 2 = 28, less one is
    // 27. Both loops stop once past the limit, so a long run of letters or digits cannot overflow.
    qsizetype i = 0;
    int col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && col <= kMaxColumns)
        col = col * 26 + (ref[i++] - 'A' + 1);
    if (col == 0 || col > kMaxColumns) return false;
    qint64 row = 0;
    const qsizetype digits = i;
    while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && row <= kMaxRows)
        row = row * 10 + (ref[i++] - '0');
    // The row is only checked, not returned. Lower-case letters, "$" signs, a missing row and
    // trailing characters are refused, and *column is then left untouched.
    if (i != ref.size() || i == digits || row < 1 || row > kMaxRows) return false;
    *column = col - 1;
    return true;
}

// Needed before from_chars, which does not skip blanks. The result points into the same bytes, so
// they must outlive it.
QByteArrayView Trimmed(QByteArrayView text) {
    while (!text.isEmpty() &&
           (text.front() == ' ' || text.front() == '\n' || text.front() == '\t' || text.front() == '\r'))
        text = text.sliced(1);
    while (!text.isEmpty() &&
           (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' || text.back() == '\r'))
        text.chop(1);
    return text;
}

// Owns the zip handle. load() must succeed before readRows(), because cells refer to the styles
// and shared strings that it reads. Sheets themselves are unpacked on demand, one readRows() call
// at a time.
class XlsxBook : public ExcelBook {
  public:
    XlsxBook(unzFile zip, const ExcelLimits &limits) : zip_(zip), limits_(limits) {}
    ~XlsxBook() override { unzClose(zip_); }

    bool load(ExcelFailure *failure);
    QStringList sheetNames() const override { return names_; }
    bool readRows(int sheet, const ExcelReader::RowHandler &handler, ExcelFailure *failure) override;

  private:
    using PartParser = std::function<bool(QXmlStreamReader &)>;
    using EntryParser = std::function<bool(QIODevice &)>;
    bool indexEntries(ExcelFailure *failure);
    bool readEntry(const QString &name, qint64 cap, const EntryParser &parse, ExcelFailure *failure);
    bool readPart(const QString &name, qint64 cap, const PartParser &parse, ExcelFailure *failure);
    bool readRelationships(const QString &partName, QHash<QString, Relationship> *rels,
                           ExcelFailure *failure);
    bool readStyles(const QString &name, ExcelFailure *failure);
    bool readSharedStrings(const QString &name, ExcelFailure *failure);
    bool readSheetXml(QIODevice &device, const ExcelReader::RowHandler &handler, ExcelFailure *failure);
    QString cellText(const SheetXmlCell &cell, ExcelFailure *failure) const;
    NumberFormatKind styleKind(int style) const {
        // A cell may name a style that the styles part does not have, or there may be no styles
        // part; its number is then shown plain.
        return style >= 0 && style < int(xfKinds_.size()) ? xfKinds_[size_t(style)]
                                                          : NumberFormatKind::Number;
    }

    unzFile zip_;
    ExcelLimits limits_;
    QHash<QString, ZipEntry> entries_; // by lower-case name: part names ignore case
    QStringList names_;
    // Runs parallel to names_: the same index gives the name of a sheet and its part.
    QStringList sheetParts_;
    // Indexed by the s attribute of a cell, in the order of the xf elements in cellXfs.
    std::vector<NumberFormatKind> xfKinds_;
    std::vector<QString> sharedStrings_;
    bool date1904_ = false;
};

// Lists the zip directory once, so parts can later be found by name without regard to case.
bool XlsxBook::indexEntries(ExcelFailure *failure) {
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK) {
        *failure = {ExcelError::Damaged, QStringLiteral("no zip directory")};
        return false;
    }
    if (global.number_entry > quint64(limits_.maxZipEntries)) {
        *failure = {ExcelError::TooLarge, QStringLiteral("%1 zip entries").arg(global.number_entry)};
        return false;
    }
    int count = 0;
    for (int rc = unzGoToFirstFile(zip_); rc == UNZ_OK; rc = unzGoToNextFile(zip_)) {
        // Counted again while walking, as the number tested above is only what the file states
        // about itself.
        if (++count > limits_.maxZipEntries) {
            *failure = {ExcelError::TooLarge, QStringLiteral("too many zip entries")};
            return false;
        }
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip_, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            *failure = {ExcelError::Damaged, QStringLiteral("bad zip entry")};
            return false;
        }
        ZipEntry entry;
        entry.size = info.uncompressed_size;
        // Bit 0 of the zip flags marks an encrypted entry.
        entry.encrypted = (info.flag & 1) != 0;
        unzGetFilePos64(zip_, &entry.position);
        // When two entries differ only in case or not at all, the later one replaces the earlier.
        entries_.insert(QString::fromUtf8(name).toLower(), entry);
    }
    return true;
}

// Opens one part, lets parse read it and settles which failure to report. The order matters: what
// the directory claims is tested before unpacking, the device's flags right after the parse, and
// the checksum last.
bool XlsxBook::readEntry(const QString &name, qint64 cap, const EntryParser &parse, ExcelFailure *failure) {
    const auto it = entries_.constFind(name.toLower());
    if (it == entries_.constEnd()) {
        *failure = {ExcelError::Damaged, QStringLiteral("missing part ") + name};
        return false;
    }
    if (it->encrypted) {
        *failure = {ExcelError::Encrypted, name};
        return false;
    }
    // Refuses a part that admits to being too large before anything is unpacked. A part that
    // claims less than it holds is caught by the cap in ZipEntryDevice.
    if (it->size > quint64(cap)) {
        *failure = {ExcelError::TooLarge, QStringLiteral("%1 claims %2 bytes").arg(name).arg(it->size)};
        return false;
    }
    if (unzGoToFilePos64(zip_, &it->position) != UNZ_OK) {
        *failure = {ExcelError::Damaged, QStringLiteral("cannot seek to ") + name};
        return false;
    }
    ZipEntryDevice device(zip_, cap);
    if (!device.start()) {
        *failure = {ExcelError::Damaged, QStringLiteral("cannot open ") + name};
        return false;
    }
    const bool parsed = parse(device);
    // A parse that failed because the data stopped: the reason is the device's.
    if (device.overLimit()) {
        *failure = {ExcelError::TooLarge, name + QStringLiteral(" is larger than its limit")};
        return false;
    }
    if (device.readFailed()) {
        *failure = {ExcelError::Damaged, name + QStringLiteral(": the compressed data is broken")};
        return false;
    }
    // The device is in order, so the parser gave up by itself and has already filled in *failure.
    if (!parsed) return false;
    if (!device.finish()) {
        *failure = {ExcelError::Damaged, name + QStringLiteral(": checksum mismatch")};
        return false;
    }
    return true;
}

bool XlsxBook::readPart(const QString &name, qint64 cap, const PartParser &parse, ExcelFailure *failure) {
    return readEntry(
        name, cap,
        [&](QIODevice &device) {
            QXmlStreamReader xml(&device);
            if (!parse(xml)) return false; // the parser said why
            // The loops in the part parsers end at atEnd(), which QXmlStreamReader also reports
            // after an error. Without this test a broken part would pass as a short one.
            if (xml.hasError()) {
                *failure = {ExcelError::Damaged, name + QStringLiteral(": ") + xml.errorString()};
                return false;
            }
            return true;
        },
        failure);
}

// Makes a relationship target into a part name without a leading slash. From "xl/workbook.xml",
// "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml" and "/xl/styles.xml" becomes
// "xl/styles.xml". A target that climbs out of the package, such as "../../a.xml", gives an empty
// string.
QString ResolveTarget(const QString &sourcePart, const QString &target) {
    QString path;
    if (target.startsWith(u'/')) {
        path = target.mid(1);
    } else {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        path = (slash < 0 ? QString() : sourcePart.left(slash + 1)) + target;
    }
    path = QDir::cleanPath(path);
    return path.startsWith(u"..") ? QString() : path;
}

bool XlsxBook::readRelationships(const QString &partName, QHash<QString, Relationship> *rels,
                                 ExcelFailure *failure) {
    const qsizetype slash = partName.lastIndexOf(u'/');
    // "xl/workbook.xml" has its relationships in "xl/_rels/workbook.xml.rels". An empty part name
    // stands for the package and gives "_rels/.rels", since slash is -1.
    const QString relsName = partName.left(slash + 1) + QStringLiteral("_rels/") + partName.mid(slash + 1) +
                             QStringLiteral(".rels");
    // A part without relationships is normal, so *rels stays empty and the call succeeds.
    if (!entries_.contains(relsName.toLower())) return true;
    return readPart(
        relsName, limits_.maxPartBytes,
        [&](QXmlStreamReader &xml) {
            while (!xml.atEnd()) {
                xml.readNext();
                if (!xml.isStartElement() || xml.name() != u"Relationship") continue;
                const auto attrs = xml.attributes();
                // An external target is an address outside the package, not a part that could be
                // opened.
                if (attrs.value(QLatin1StringView("TargetMode")) == u"External") continue;
                Relationship rel;
                rel.type = attrs.value(QLatin1StringView("Type")).toString();
                // Targets are relative to the folder of the part that owns the relationships.
                rel.target = ResolveTarget(partName, attrs.value(QLatin1StringView("Target")).toString());
                rels->insert(attrs.value(QLatin1StringView("Id")).toString(), rel);
            }
            return true;
        },
        failure);
}

// Gathers the custom format codes and the format number of each cell style first, and joins them
// after the part is read, so their order in the XML does not matter.
bool XlsxBook::readStyles(const QString &name, ExcelFailure *failure) {
    QHash<int, QString> customFormats;
    std::vector<int> xfFormats;
    const bool ok = readPart(
        name, limits_.maxPartBytes,
        [&](QXmlStreamReader &xml) {
            bool inCellXfs = false;
            while (!xml.atEnd()) {
                xml.readNext();
                // cellStyleXfs holds xf elements as well, but the s attribute of a cell counts
                // only those of cellXfs. Taking both would shift the indexes.
                if (xml.isEndElement() && xml.name() == u"cellXfs") inCellXfs = false;
                if (!xml.isStartElement()) continue;
                if (xml.name() == u"numFmt") {
                    customFormats.insert(xml.attributes().value(QLatin1StringView("numFmtId")).toInt(),
                                         xml.attributes().value(QLatin1StringView("formatCode")).toString());
                } else if (xml.name() == u"cellXfs") {
                    inCellXfs = true;
                } else if (inCellXfs && xml.name() == u"xf") {
                    xfFormats.push_back(xml.attributes().value(QLatin1StringView("numFmtId")).toInt());
                    xml.skipCurrentElement();
                }
            }
            return true;
        },
        failure);
    if (!ok) return false;
    xfKinds_.reserve(xfFormats.size());
    for (int id : xfFormats) {
        const auto custom = customFormats.constFind(id);
        // A code defined in the workbook goes before the built-in meaning of the same number.
        xfKinds_.push_back(custom != customFormats.constEnd() ? ClassifyFormatCode(*custom)
                                                              : BuiltInFormatKind(id));
    }
    return true;
}

// *failure must still be None on entry, as its kind is how a stop by the handler is recognised.
bool XlsxBook::readSharedStrings(const QString &name, ExcelFailure *failure) {
    return readEntry(
        name, limits_.maxSharedStringBytes,
        [&](QIODevice &device) {
            // 16 << 20 limits one text or tag to 16 MiB, apart from the limit on the whole part.
            SheetXmlParser parser(device, 16 << 20);
            parser.onSharedString = [&](const QByteArray &text) {
                // Many empty <si/> cost memory without bytes of XML; they count as cells.
                if (qint64(sharedStrings_.size()) >= limits_.maxCells) {
                    *failure = {ExcelError::TooLarge, QStringLiteral("too many shared strings")};
                    return false;
                }
                // Empty strings are stored too: cells refer to a string by its position, and a gap
                // would shift those behind it.
                sharedStrings_.push_back(CellTextFromXml(text));
                return true;
            };
            const bool parsed = parser.parse();
            // Tested before parsed, because parse() returns true when a handler stops it, even
            // over too many strings.
            if (failure->kind != ExcelError::None) return false;
            if (parsed) return true;
            *failure = {parser.failure() == SheetXmlParser::Failure::TokenTooLarge ? ExcelError::TooLarge
                                                                                   : ExcelError::Damaged,
                        name + QStringLiteral(": ") + parser.failureText()};
            return false;
        },
        failure);
}

// Finds the workbook through the package relationships, then its sheets, then styles and shared
// strings. The relationships of the workbook are read before the workbook itself, because its
// sheet elements name their parts only by relationship id.
bool XlsxBook::load(ExcelFailure *failure) {
    if (!indexEntries(failure)) return false;

    // Used when the package relationships are missing or name no office document.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    QHash<QString, Relationship> packageRels;
    if (!readRelationships(QString(), &packageRels, failure)) return false;
    for (const Relationship &rel : std::as_const(packageRels))
        if (HasType(rel, u"officeDocument") && !rel.target.isEmpty()) workbookPart = rel.target;
    // A zip that is no workbook (a .docx, an archive), or a binary .xlsb workbook.
    if (!entries_.contains(workbookPart.toLower()) || !workbookPart.endsWith(u".xml", Qt::CaseInsensitive)) {
        *failure = {ExcelError::NotSpreadsheet, QStringLiteral("no workbook part")};
        return false;
    }

    QHash<QString, Relationship> rels;
    if (!readRelationships(workbookPart, &rels, failure)) return false;

    QStringList sheetIds;
    if (!readPart(
            workbookPart, limits_.maxPartBytes,
            [&](QXmlStreamReader &xml) {
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (!xml.isStartElement()) continue;
                    const auto attrs = xml.attributes();
                    if (xml.name() == u"workbookPr") {
                        const auto value = attrs.value(QLatin1StringView("date1904"));
                        // XML allows both spellings of a true value. Without the attribute the
                        // 1900 system applies.
                        date1904_ = value == u"1" || value == u"true";
                    } else if (xml.name() == u"sheet") {
                        // r:id is the only attribute of that name in a namespace.
                        QString id;
                        for (const auto &attr : attrs)
                            if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                                id = attr.value().toString();
                        const auto rel = rels.constFind(id);
                        if (rel == rels.constEnd() || !HasType(*rel, u"worksheet"))
                            continue; // chart or macro sheet
                        names_.append(attrs.value(QLatin1StringView("name")).toString());
                        sheetParts_.append(rel->target);
                    }
                }
                return true;
            },
            failure))
        return false;

    for (const Relationship &rel : std::as_const(rels)) {
        // Styles and shared strings are optional, so a relationship to a part that is not in the
        // zip is passed over. A part that is there but cannot be read fails the whole book.
        if (HasType(rel, u"styles") && entries_.contains(rel.target.toLower()) &&
            !readStyles(rel.target, failure))
            return false;
        if (HasType(rel, u"sharedStrings") && entries_.contains(rel.target.toLower()) &&
            !readSharedStrings(rel.target, failure))
            return false;
    }
    return true;
}

// Chooses the text of a cell by its t attribute. An empty result with *failure untouched means a
// cell without a value; the caller has to look at failure->kind to tell that from an error.
QString XlsxBook::cellText(const SheetXmlCell &cell, ExcelFailure *failure) const {
    const QByteArrayView type = cell.type;
    // Comes before the hasValue test, because an inline string has its text in <is> and no <v>.
    if (type == "inlineStr") return CellTextFromXml(cell.inlineText);
    if (!cell.hasValue) return {};
    if (type == "s") {
        const QByteArrayView digits = Trimmed(cell.value);
        qint64 index = -1;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // The number must fill the value and lie in the table: with 3 strings, 0 to 2 are valid,
        // while "3", "-1" and "1x" are reported as damage instead of giving a wrong text.
        if (ec != std::errc() || end != digits.data() + digits.size() || index < 0 ||
            index >= qint64(sharedStrings_.size())) {
            *failure = {ExcelError::Damaged,
                        QStringLiteral("shared string %1 is missing").arg(QString::fromUtf8(cell.value))};
            return {};
        }
        return sharedStrings_[size_t(index)];
    }
    if (type == "str" || type == "e") return CellTextFromXml(cell.value);
    if (type == "b") {
        const QByteArrayView value = Trimmed(cell.value);
        return value == "1" || value == "true" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (type == "d") {
        // An ISO date cell, written by few programs; shown like a serial date of the same format.
        const QString value = QString::fromUtf8(Trimmed(cell.value));
        const QDateTime time = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (!time.isValid()) return value;
        const NumberFormatKind kind = styleKind(cell.style);
        if (kind == NumberFormatKind::Time) return time.time().toString(u"HH:mm:ss");
        // A time of day is shown even when the format is only a date, so it is not lost. Midnight
        // under a date or number format gives the date alone.
        const bool withTime = kind == NumberFormatKind::DateTime || time.time() != QTime(0, 0);
        return time.toString(withTime ? u"yyyy-MM-dd HH:mm:ss" : u"yyyy-MM-dd");
    }
    // Reached for "n", for no type and for types not known here. from_chars reads a decimal point
    // whatever the locale. For example 45000 with a date style gives 2023-03-15 in the 1900
    // system.
    const QByteArrayView digits = Trimmed(cell.value);
    double number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec == std::errc() && end == digits.data() + digits.size() && !digits.isEmpty())
        return CellNumberText(number, styleKind(cell.style), date1904_);
    return QString::fromUtf8(cell.value); // not a number after all: the text as it stands
}

// Builds rows from the parser's callbacks. The lambdas share the locals below by reference:
// onRowStart resets them, onCell fills cells, onRowEnd hands the row over. Row and column numbers
// count from 0. *failure must be None on entry.
bool XlsxBook::readSheetXml(QIODevice &device, const ExcelReader::RowHandler &handler,
                            ExcelFailure *failure) {
    SheetXmlParser parser(device, 16 << 20);
    int nextRow = 0;
    int row = 0;
    int nextColumn = 0;
    int lastValue = -1;
    QStringList cells;
    parser.onRowStart = [&](const QByteArray &ref) {
        row = nextRow;
        if (!ref.isEmpty()) {
            int r = 0;
            const auto [end, ec] = std::from_chars(ref.constData(), ref.constData() + ref.size(), r);
            if (ec != std::errc() || end != ref.constData() + ref.size() || r < 1 || r > kMaxRows) {
                *failure = {ExcelError::Damaged, QStringLiteral("bad row number ") + QString::fromUtf8(ref)};
                return false;
            }
            // Keeps the numbers given to the handler rising. A row marked 5 becomes 4 and sets
            // nextRow to 5; a row marked 3 after it becomes 5 instead of going back to 2.
            row = std::max(r - 1, nextRow); // rows out of order are taken in file order
        }
        // Still needed after the range test on r, since rows without a number, or moved up by the
        // line above, count on from nextRow.
        if (row >= kMaxRows) {
            *failure = {ExcelError::Damaged, QStringLiteral("more rows than a sheet holds")};
            return false;
        }
        cells.clear();
        nextColumn = 0;
        lastValue = -1;
        return true;
    };
    parser.onCell = [&](const SheetXmlCell &cell) {
        int column = nextColumn;
        // A reference must parse; without one the cell takes the column after the previous cell.
        // After "C4" at column 2, a cell with no reference lands in column 3. Only the column is
        // used, as the row comes from the row element.
        if (!cell.ref.isEmpty() ? !ParseCellColumn(cell.ref, &column) : column >= kMaxColumns) {
            *failure = {ExcelError::Damaged,
                        QStringLiteral("bad cell reference ") + QString::fromUtf8(cell.ref)};
            return false;
        }
        nextColumn = column + 1;
        QString text = cellText(cell, failure);
        // cellText() returns an empty string for damage as well as for an empty cell, so the
        // failure is tested before the text.
        if (failure->kind != ExcelError::None) return false;
        if (text.isEmpty()) return true;
        // The list grows only when there is a text to store, so cells that carry just a style add
        // nothing to the end of a row. Cells may come in any order, and a second one for the same
        // column replaces the first.
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = std::move(text);
        lastValue = std::max(lastValue, column);
        return true;
    };
    bool stopped = false;
    parser.onRowEnd = [&] {
        // Moves on for an empty row too, so that following rows without a number keep their place.
        // The handler is not called for a row without text.
        nextRow = row + 1;
        if (lastValue < 0) return true;
        while (cells.size() > lastValue + 1)
            cells.removeLast();
        stopped = !handler(row, cells);
        return !stopped;
    };
    const bool parsed = parser.parse();
    if (failure->kind != ExcelError::None) return false; // a handler stopped it and said why
    // True both at the end of the sheet and when the handler wanted no more rows; neither is an
    // error.
    if (parsed) return true;
    if (parser.failure() == SheetXmlParser::Failure::TokenTooLarge)
        *failure = {ExcelError::TooLarge, parser.failureText()};
    else
        *failure = {ExcelError::Damaged, parser.failureText()};
    return false;
}

bool XlsxBook::readRows(int sheet, const ExcelReader::RowHandler &handler, ExcelFailure *failure) {
    // A handler that stops early leaves the rest of the part unread and unchecked.
    return readEntry(
        sheetParts_.value(sheet), limits_.maxSheetBytes,
        [&](QIODevice &device) { return readSheetXml(device, handler, failure); }, failure);
}

} // namespace

std::unique_ptr<ExcelBook> OpenXlsxBook(const QString &path, const ExcelLimits &limits,
                                        ExcelFailure *failure) {
    // The path is encoded the way Qt passes file names to the system, as minizip takes a plain
    // char string.
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip) {
        // The central directory sits at the end: a cut file loses it first.
        *failure = {ExcelError::Damaged, QStringLiteral("not a complete zip file")};
        return nullptr;
    }
    // The book takes over the handle here, before load(), so a failed load closes the zip when
    // book goes out of scope.
    auto book = std::make_unique<XlsxBook>(zip, limits);
    if (!book->load(failure)) return nullptr;
    return book;
}
