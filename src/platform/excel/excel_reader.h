#pragma once
// Reading Excel workbooks: .xls (Excel 97-2003) and .xlsx, told apart by the file's first
// bytes, never by its name. Every cell comes as text: numbers as ToText gives them, dates as
// "YYYY-MM-DD" (with " HH:MM:SS" when the cell's format shows a time), booleans as "TRUE" and
// "FALSE", formulas as their cached value, empty cells as "".
// A hostile or broken file (zip bomb, truncated, not a spreadsheet) gives an error, never a crash.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum class ExcelError {
    None,
    FileMissing,
    Unreadable,     // the file cannot be opened or read
    Empty,          // zero bytes
    NotSpreadsheet, // neither an Excel 97-2003 nor an Excel 2007+ workbook
    Damaged,        // truncated or malformed
    TooLarge,       // over one of the limits below
    Encrypted,      // password-protected
    NoSuchSheet,
};

// Caps against hostile files. The defaults take any real sheet (100,000 rows are a fraction
// of them) and keep a crafted one from exhausting memory.
struct ExcelLimits {
    int maxZipEntries = 10000;
    qint64 maxPartBytes = qint64(32) << 20;          // workbook, relationships, styles (uncompressed)
    qint64 maxSheetBytes = qint64(1) << 30;          // one sheet's XML (uncompressed, streamed)
    qint64 maxSharedStringBytes = qint64(256) << 20; // the shared-string part (uncompressed, held)
    qint64 maxXlsBytes = qint64(256) << 20;          // an .xls file, read whole
    // Cells held in memory at once: a table with its padding, the shared strings, an .xls.
    qint64 maxCells = 16'000'000;
};

// A sheet as rows of text. Each row ends at its last non-empty cell; empty rows inside the
// sheet stay (as empty rows), empty rows after the last value are dropped.
struct SheetTable {
    std::vector<QStringList> rows;
    int columnCount = 0; // the widest row: the used width of the sheet

    int rowCount() const { return int(rows.size()); }
    // "" outside the rows and columns.
    QString cell(int row, int column) const;
    // The row padded with "" to columnCount.
    QStringList paddedRow(int row) const;
};

class ExcelBook;

class ExcelReader {
  public:
    // Gets each row holding a value, in order: its 0-based index and its cells up to the last
    // non-empty one. Returns false to stop reading.
    using RowHandler = std::function<bool(int row, const QStringList &cells)>;

    ExcelReader();
    ~ExcelReader();
    ExcelReader(const ExcelReader &) = delete;
    ExcelReader &operator=(const ExcelReader &) = delete;

    bool open(const QString &path, const ExcelLimits &limits = {});
    void close();
    bool isOpen() const { return book_ != nullptr; }

    // The sheets in workbook order (the order of the tabs).
    QStringList sheetNames() const;
    // -1 when there is no sheet of that name.
    int sheetIndex(const QString &name) const;

    bool readRows(int sheet, const RowHandler &handler);
    bool readTable(int sheet, SheetTable *table);

    ExcelError errorKind() const { return errorKind_; }
    // A sentence for the user that names the file and the reason; "" after a success.
    QString error() const { return error_; }

  private:
    bool fail(ExcelError kind, const QString &detail = {});

    std::unique_ptr<ExcelBook> book_;
    QString path_;
    ExcelLimits limits_;
    ExcelError errorKind_ = ExcelError::None;
    QString error_;
};

// The user's sentence for an error of a file (or of a sheet, for NoSuchSheet).
QString ExcelErrorText(ExcelError kind, const QString &path, const QString &detail = {});
