// The .xls reader: the compound document and the BIFF records, both read by our own code, which
// checks every length and sector number against the bytes of the file.

#include "platform/excel/biff_scan.h"
#include "platform/excel/compound_file.h"
#include "platform/excel/excel_book.h"

#include <QFile>

namespace {

// Every cell of the scan, already in row order.
class ScannedBook : public ExcelBook {
  public:
    // The names are taken from scan_, as the parameter has been moved from by then.
    explicit ScannedBook(BiffScan scan) : scan_(std::move(scan)) {
        for (const BiffSheet &sheet : scan_.sheets)
            names_.append(sheet.name);
    }

    QStringList sheetNames() const override { return names_; }

    // Replays the stored cells as rows. Empty cells are padded up to the next filled column and
    // rows without text are left out. The scan was checked when the book was opened, so nothing
    // can fail here and the failure argument is not used. sheet must be a valid index into
    // sheetNames().
    bool readRows(int sheet, const ExcelReader::RowHandler &handler, ExcelFailure *) override {
        QStringList cells;
        int row = -1;
        for (const auto &[key, text] : scan_.sheets[size_t(sheet)].cells) {
            if (text.isEmpty()) continue; // an empty string is no value
            // The key holds the row above the low 16 bits and the column in them: 131075 is row 2,
            // column 3, both counted from 0.
            const int cellRow = int(key / 65536);
            const int column = int(key % 65536);
            if (cellRow != row) {
                if (!cells.isEmpty() && !handler(row, cells)) return true;
                cells.clear();
                row = cellRow;
            }
            // Works only with columns in rising order: texts in columns 1 and 4 give an empty
            // string, the first text, two empty strings and the second text.
            while (cells.size() < column)
                cells.append(QString());
            cells.append(text);
        }
        // The last row has no following row to push it out. The handler's answer no longer
        // matters.
        if (!cells.isEmpty()) handler(row, cells);
        return true;
    }

  private:
    BiffScan scan_;
    QStringList names_;
};

} // namespace

// Tests run from the container inwards, so the failure names the outermost problem. A null result
// comes with *failure filled in.
std::unique_ptr<ExcelBook> OpenXlsBook(const QByteArray &bytes, const ExcelLimits &limits,
                                       ExcelFailure *failure) {
    if (bytes.size() > limits.maxXlsBytes) {
        *failure = {ExcelError::TooLarge, QStringLiteral("%1 bytes").arg(bytes.size())};
        return nullptr;
    }
    CompoundFile container;
    if (!container.open(bytes)) {
        *failure = {ExcelError::Damaged, QStringLiteral("broken compound document")};
        return nullptr;
    }
    // An encrypted .xlsx is a compound document holding the ciphered package.
    if (container.hasStream(QStringLiteral("EncryptedPackage"))) {
        *failure = {ExcelError::Encrypted, QStringLiteral("encrypted package")};
        return nullptr;
    }
    QString streamName = QStringLiteral("Workbook");
    if (!container.hasStream(streamName)) streamName = QStringLiteral("Book"); // Excel 5.0 and 95
    if (!container.hasStream(streamName)) {
        *failure = {ExcelError::NotSpreadsheet, QStringLiteral("no workbook stream")}; // a .doc, a .msg ...
        return nullptr;
    }
    QByteArray stream;
    if (!container.readStream(streamName, limits.maxXlsBytes, &stream)) {
        *failure = {ExcelError::Damaged, QStringLiteral("broken workbook stream")};
        return nullptr;
    }
    BiffScan scan;
    const bool read = ScanBiffCells(stream, limits.maxCells, &scan);
    // Looked at before the result of the scan, so an encrypted book is reported as such whether or
    // not the scan got through.
    if (scan.encrypted) {
        *failure = {ExcelError::Encrypted, QStringLiteral("FILEPASS")};
        return nullptr;
    }
    if (!read) {
        // The limit is asked about before the version, as both can explain a failed scan.
        if (scan.tooLarge)
            *failure = {ExcelError::TooLarge,
                        QStringLiteral("more than %1 cells or strings").arg(limits.maxCells)};
        else if (scan.version == 0)
            *failure = {ExcelError::NotSpreadsheet, QStringLiteral("not a BIFF5 or BIFF8 workbook")};
        else
            *failure = {ExcelError::Damaged, QStringLiteral("broken BIFF records")};
        return nullptr;
    }
    return std::make_unique<ScannedBook>(std::move(scan));
}

std::unique_ptr<ExcelBook> OpenXlsBook(const QString &path, const ExcelLimits &limits,
                                       ExcelFailure *failure) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *failure = {ExcelError::Unreadable, file.errorString()};
        return nullptr;
    }
    // Tested before readAll(), so an oversized file is not loaded into memory.
    if (file.size() > limits.maxXlsBytes) {
        *failure = {ExcelError::TooLarge, QStringLiteral("%1 bytes").arg(file.size())};
        return nullptr;
    }
    return OpenXlsBook(file.readAll(), limits, failure);
}
