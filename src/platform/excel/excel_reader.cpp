/*
 * Recognizes a workbook by its first bytes, hands it to one of two ExcelBook implementations and
 * passes that book's rows on. open() has to succeed first: without a book the sheet list is empty
 * and reading rows fails. readTable() is built on readRows() and gathers the rows in memory.
 * Failures go through fail(), which sets the kind and the user's sentence together.
 */
#include "platform/excel/excel_reader.h"

#include "platform/excel/excel_book.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

QString SheetTable::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return {};
    const QStringList &cells = rows[size_t(row)];
    return column < cells.size() ? cells[column] : QString();
}

// A row number out of range gives columnCount empty strings, not an empty list.
QStringList SheetTable::paddedRow(int row) const {
    QStringList cells = row >= 0 && row < rowCount() ? rows[size_t(row)] : QStringList();
    while (cells.size() < columnCount)
        cells.append(QString());
    return cells;
}

QString ExcelErrorText(ExcelError kind, const QString &path, const QString &detail) {
    switch (kind) {
    case ExcelError::None: return {};
    case ExcelError::FileMissing: return QStringLiteral("找不到文件：") + path;
    case ExcelError::Unreadable: return QStringLiteral("无法读取文件：") + path;
    case ExcelError::Empty: return QStringLiteral("文件是空的（0字节），不是Excel工作簿：") + path;
    case ExcelError::NotSpreadsheet:
        return QStringLiteral("文件不是可读取的Excel工作簿（.xls或.xlsx）：") + path;
    case ExcelError::Damaged: return QStringLiteral("Excel文件已损坏或不完整：") + path;
    case ExcelError::TooLarge:
        return QStringLiteral("Excel文件的内容过大或压缩数据异常，已拒绝读取：") + path;
    case ExcelError::Encrypted: return QStringLiteral("Excel文件有密码保护，无法读取：") + path;
    case ExcelError::NoSuchSheet: return QStringLiteral("工作簿中没有工作表：") + detail;
    }
    return {};
}

// Defined here, where ExcelBook is a complete type: the header only declares it, and unique_ptr
// can't delete an incomplete one.
ExcelReader::ExcelReader() = default;
ExcelReader::~ExcelReader() = default;

// The detail goes to the debug log, except for NoSuchSheet, whose sentence shows it. Returns false
// so that callers can return its result.
bool ExcelReader::fail(ExcelError kind, const QString &detail) {
    errorKind_ = kind;
    error_ = ExcelErrorText(kind, path_, detail);
    if (!detail.isEmpty() && kind != ExcelError::NoSuchSheet)
        qDebug().noquote() << "excel:" << path_ << detail;
    return false;
}

bool ExcelReader::open(const QString &path, const ExcelLimits &limits) {
    // The old book goes first, so a failed open() leaves the reader closed.
    close();
    path_ = path;
    limits_ = limits;
    errorKind_ = ExcelError::None;
    error_.clear();

    const QFileInfo info(path);
    if (!info.exists()) return fail(ExcelError::FileMissing);
    if (!info.isFile()) return fail(ExcelError::NotSpreadsheet);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(ExcelError::Unreadable, file.errorString());
    if (file.size() == 0) return fail(ExcelError::Empty);
    const QByteArray head = file.read(8);
    file.close();

    static const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ExcelFailure failure;
    if (head == ole2)
        book_ = OpenXlsBook(path, limits_, &failure);
    else if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        book_ = OpenXlsxBook(path, limits_, &failure);
    else
        return fail(ExcelError::NotSpreadsheet);
    if (!book_)
        return fail(failure.kind == ExcelError::None ? ExcelError::Damaged : failure.kind, failure.detail);
    return true;
}

void ExcelReader::close() {
    book_.reset();
}

QStringList ExcelReader::sheetNames() const {
    return book_ ? book_->sheetNames() : QStringList();
}

int ExcelReader::sheetIndex(const QString &name) const {
    return int(sheetNames().indexOf(name));
}

bool ExcelReader::readRows(int sheet, const RowHandler &handler) {
    errorKind_ = ExcelError::None;
    error_.clear();
    if (!book_) return fail(ExcelError::NotSpreadsheet);
    // The index is 0-based and the text 1-based: index 3 in a three-sheet book is reported as 4.
    // The -1 of sheetIndex() ends here too.
    if (sheet < 0 || sheet >= sheetNames().size())
        return fail(ExcelError::NoSuchSheet, QString::number(sheet + 1));
    ExcelFailure failure;
    if (!book_->readRows(sheet, handler, &failure))
        return fail(failure.kind == ExcelError::None ? ExcelError::Damaged : failure.kind, failure.detail);
    return true;
}

bool ExcelReader::readTable(int sheet, SheetTable *table) {
    *table = SheetTable();
    // Counts values plus one for each skipped row: with 2 rows held, row 5 with 3 values adds 3 +
    // 3 = 6.
    qint64 cells = 0;
    bool overLimit = false;
    const bool ok = readRows(sheet, [&](int row, const QStringList &values) {
        // Empty rows between values are kept, so row numbers stay those of the sheet.
        cells += (row - table->rowCount()) + values.size();
        // Tested before the table grows, so a far-off row number can't make resize() allocate
        // first.
        if (cells > limits_.maxCells) {
            overLimit = true;
            return false;
        }
        // Fills the gap with empty rows, so that push_back() lands at index row. This needs
        // ascending rows: a lower one would cut off rows already held.
        table->rows.resize(size_t(row));
        table->rows.push_back(values);
        table->columnCount = std::max(table->columnCount, int(values.size()));
        return true;
    });
    // Tested before ok, because the handler itself stopped the read and TooLarge has to replace
    // whatever readRows() reported.
    if (overLimit) {
        *table = SheetTable();
        return fail(ExcelError::TooLarge, QStringLiteral("more than %1 cells").arg(limits_.maxCells));
    }
    if (!ok) *table = SheetTable();
    return ok;
}
