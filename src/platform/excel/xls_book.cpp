// The .xls reader: libfreexl for the cells, our own scan for what it leaves out (formula
// results, booleans, errors) and for the sizes it would allocate. A BIFF8 workbook that
// libfreexl gives up on is read by the scan alone.

#include "platform/excel/biff_scan.h"
#include "platform/excel/compound_file.h"
#include "platform/excel/excel_book.h"
#include "platform/excel/number_format.h"

#include "platform/text.h"

#include <QFile>
#include <freexl.h>

namespace {

ExcelError FreexlErrorKind(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return ExcelError::Unreadable;
    case FREEXL_INSUFFICIENT_MEMORY: return ExcelError::TooLarge;
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return ExcelError::NotSpreadsheet;
    default: return ExcelError::Damaged;
    }
}

class FreexlBook : public ExcelBook {
  public:
    FreexlBook(const void *handle, BiffScan scan) : handle_(handle), scan_(std::move(scan)) {}
    ~FreexlBook() override { freexl_close(handle_); }

    bool load(ExcelFailure *failure) {
        unsigned int count = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            *failure = {ExcelError::Damaged, QStringLiteral("no sheet count")};
            return false;
        }
        for (unsigned int i = 0; i < count; ++i) {
            const char *name = nullptr;
            if (freexl_get_worksheet_name(handle_, quint16(i), &name) != FREEXL_OK || !name) {
                *failure = {ExcelError::Damaged, QStringLiteral("no sheet name")};
                return false;
            }
            names_.append(QString::fromUtf8(name));
        }
        return true;
    }

    QStringList sheetNames() const override { return names_; }

    bool readRows(int sheet, const ExcelReader::RowHandler &handler, ExcelFailure *failure) override {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle_, quint16(sheet)) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) {
            *failure = {ExcelError::Damaged, QStringLiteral("cannot select sheet %1").arg(sheet)};
            return false;
        }
        const BiffSheet *extra = nullptr;
        for (const BiffSheet &s : scan_.sheets)
            if (s.name == names_.value(sheet)) extra = &s;

        QStringList cells;
        for (unsigned int row = 0; row < rows; ++row) {
            cells.clear();
            int lastValue = -1;
            for (unsigned short column = 0; column < columns; ++column) {
                QString text;
                bool scanned = false;
                if (extra) {
                    const auto found = extra->cells.find(BiffCellKey(int(row), column));
                    scanned = found != extra->cells.end();
                    if (scanned) text = found->second;
                }
                if (!scanned) {
                    FreeXL_CellValue value;
                    if (freexl_get_cell_value(handle_, row, column, &value) != FREEXL_OK) {
                        *failure = {ExcelError::Damaged,
                                    QStringLiteral("bad cell %1,%2").arg(row).arg(column)};
                        return false;
                    }
                    switch (value.type) {
                    case FREEXL_CELL_INT: text = ToText(qint64(value.value.int_value)); break;
                    case FREEXL_CELL_DOUBLE: text = NumberText(value.value.double_value); break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME: text = QString::fromUtf8(value.value.text_value); break;
                    default: break;
                    }
                }
                if (text.isEmpty()) continue;
                while (cells.size() < column)
                    cells.append(QString());
                cells.append(text);
                lastValue = column;
            }
            if (lastValue >= 0 && !handler(int(row), cells)) return true;
        }
        return true;
    }

  private:
    const void *handle_;
    BiffScan scan_;
    QStringList names_;
};

// Every cell from ScanBiffCells, already in row order.
class ScannedBook : public ExcelBook {
  public:
    explicit ScannedBook(BiffScan scan) : scan_(std::move(scan)) {
        for (const BiffSheet &sheet : scan_.sheets)
            names_.append(sheet.name);
    }

    QStringList sheetNames() const override { return names_; }

    bool readRows(int sheet, const ExcelReader::RowHandler &handler, ExcelFailure *) override {
        QStringList cells;
        int row = -1;
        for (const auto &[key, text] : scan_.sheets[size_t(sheet)].cells) {
            if (text.isEmpty()) continue; // an empty string reads as no value, as from libfreexl
            const int cellRow = int(key / 65536);
            const int column = int(key % 65536);
            if (cellRow != row) {
                if (!cells.isEmpty() && !handler(row, cells)) return true;
                cells.clear();
                row = cellRow;
            }
            while (cells.size() < column)
                cells.append(QString());
            cells.append(text);
        }
        if (!cells.isEmpty()) handler(row, cells);
        return true;
    }

  private:
    BiffScan scan_;
    QStringList names_;
};

// The workbook stream and its scan, once nothing in them is to be refused.
bool ReadCheckedStream(const QString &path, const ExcelLimits &limits, ExcelFailure *failure,
                       QByteArray *stream, BiffScan *scan) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *failure = {ExcelError::Unreadable, file.errorString()};
        return false;
    }
    if (file.size() > limits.maxXlsBytes) {
        *failure = {ExcelError::TooLarge, QStringLiteral("%1 bytes").arg(file.size())};
        return false;
    }
    CompoundFile container;
    if (!container.open(file.readAll())) {
        *failure = {ExcelError::Damaged, QStringLiteral("broken compound document")};
        return false;
    }
    // An encrypted .xlsx is a compound document holding the ciphered package.
    if (container.hasStream(QStringLiteral("EncryptedPackage"))) {
        *failure = {ExcelError::Encrypted, QStringLiteral("encrypted package")};
        return false;
    }
    QString streamName = QStringLiteral("Workbook");
    if (!container.hasStream(streamName)) streamName = QStringLiteral("Book"); // Excel 5 and 95
    if (!container.hasStream(streamName)) {
        *failure = {ExcelError::NotSpreadsheet, QStringLiteral("no workbook stream")}; // a .doc, a .msg ...
        return false;
    }
    if (!container.readStream(streamName, limits.maxXlsBytes, stream)) {
        *failure = {ExcelError::Damaged, QStringLiteral("broken workbook stream")};
        return false;
    }
    if (!ScanBiffWorkbook(*stream, scan)) {
        *failure = {ExcelError::Damaged, QStringLiteral("broken BIFF records")};
        return false;
    }
    if (scan->encrypted) {
        *failure = {ExcelError::Encrypted, QStringLiteral("FILEPASS")};
        return false;
    }
    // libfreexl allocates every sheet's declared rows × columns up front, and the scan of
    // every cell holds no more than they declare.
    quint64 declared = 0;
    for (const BiffSheet &sheet : scan->sheets)
        declared += sheet.declaredCells;
    if (declared > quint64(limits.maxCells)) {
        *failure = {ExcelError::TooLarge, QStringLiteral("sheets declare %1 cells").arg(declared)};
        return false;
    }
    return true;
}

std::unique_ptr<ExcelBook> OpenScannedBook(const QByteArray &stream, const ExcelLimits &limits,
                                           ExcelFailure *failure) {
    BiffScan scan;
    if (!ScanBiffCells(stream, limits.maxCells, &scan)) {
        *failure = scan.tooManyStrings
                       ? ExcelFailure{ExcelError::TooLarge, QStringLiteral("too many shared strings")}
                       : ExcelFailure{ExcelError::Damaged, QStringLiteral("broken BIFF cells")};
        return nullptr;
    }
    return std::make_unique<ScannedBook>(std::move(scan));
}

} // namespace

std::unique_ptr<ExcelBook> OpenXlsBook(const QString &path, const ExcelLimits &limits,
                                       ExcelFailure *failure) {
    QByteArray stream;
    BiffScan scan;
    if (!ReadCheckedStream(path, limits, failure, &stream, &scan)) return nullptr;

    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle) freexl_close(handle);
        *failure = {FreexlErrorKind(rc), QStringLiteral("freexl error %1").arg(rc)};
        return nullptr;
    }
    if (!handle) {
        // libfreexl 1.0.6 gives up so, with no error, on a valid workbook holding an empty string.
        if (scan.biff8) return OpenScannedBook(stream, limits, failure);
        *failure = {ExcelError::Damaged, QStringLiteral("freexl gave no workbook")};
        return nullptr;
    }
    stream.clear();
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        *failure = {ExcelError::Encrypted, QStringLiteral("obfuscated")};
        return nullptr;
    }
    auto book = std::make_unique<FreexlBook>(handle, std::move(scan));
    if (!book->load(failure)) return nullptr;
    return book;
}

std::unique_ptr<ExcelBook> OpenXlsBookByScan(const QString &path, const ExcelLimits &limits,
                                             ExcelFailure *failure) {
    QByteArray stream;
    BiffScan scan;
    if (!ReadCheckedStream(path, limits, failure, &stream, &scan)) return nullptr;
    if (!scan.biff8) {
        *failure = {ExcelError::Damaged, QStringLiteral("not a BIFF8 workbook")};
        return nullptr;
    }
    return OpenScannedBook(stream, limits, failure);
}
