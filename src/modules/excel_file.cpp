/*
 * Reads and writes workbooks, through ExcelFile as a table with a current row or through free
 * functions that do one whole job. ExcelFile is in one of three states held in mode_: closed (-1),
 * reading or writing, and its methods check that state first. Reading goes Open, ReadSheet, then
 * ReadCell and MoveNext until AtEnd. Writing goes Open, CreateSheet, then AddRow and WriteCell for
 * each row, and ends with Close, which finishes the workbook. The free functions use a reader or
 * writer of their own and share no state with the class.
 */
#include "modules/excel_file.h"

#include "platform/excel/excel_writer.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QProgressBar>
#include <QTemporaryFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Jet named a sheet's table "Sheet1$"; the sheet itself is "Sheet1".
QString SheetNameOf(QString sheet) {
    // The brackets go first because the "$" stands inside them: "[Sheet1$]" becomes "Sheet1$",
    // then "Sheet1".
    if (sheet.startsWith(u'[') && sheet.endsWith(u']')) sheet = sheet.mid(1, sheet.size() - 2);
    if (sheet.endsWith(u'$')) sheet.chop(1);
    return sheet;
}

// An empty reason selects the text that the file may be in use; callers pass it empty when the
// writer reports a file error.
QString WriteFailureText(const QString &file, const QString &reason = {}) {
    return u"写出文件失败:"_s + file + u"\r\n"_s + (reason.isEmpty() ? u"可能文件被占用"_s : reason);
}

// Can a file be made in the target's folder, and is the target itself no folder?
bool CanWrite(const QString &file) {
    const QFileInfo info(file);
    if (info.exists() && !info.isFile()) return false;
    // The probe gets a unique name beside the target and is deleted when it goes out of scope, so
    // the target itself is not touched.
    QTemporaryFile probe(info.absolutePath() + u"/.excel-probe-XXXXXX"_s);
    return probe.open();
}

} // namespace

ExcelFile::ExcelFile() = default;

// In write mode this still writes the workbook and may show a message.
ExcelFile::~ExcelFile() {
    Close();
}

// Returns to the closed state but keeps file_: Close names it in the failure message after the
// reset, and GetSheetNames opens it again.
void ExcelFile::reset() {
    mode_ = -1;
    reader_.reset();
    table_ = SheetTable();
    position_ = 0;
    writer_.reset();
    sheetName_.clear();
    columnCount_ = 0;
    pendingRow_.reset();
}

bool ExcelFile::Open(const QString &file, int mode, bool keepFile) {
    // A workbook still open for writing is finished here first. The mode is set only after the
    // checks below, so a failed Open leaves the object closed.
    Close();
    file_ = file;
    if (mode == WriteMode) {
        if (!keepFile && QFileInfo(file).isFile())
            MessageBox(u"当前文件已存在是否替换:"_s + file, QString(), MessageIcon::None);
        if (!CanWrite(file)) {
            MessageBox(WriteFailureText(file), QString(), MessageIcon::None);
            return false;
        }
        mode_ = WriteMode;
        writer_ = std::make_unique<ExcelWriter>(file);
        return true;
    }
    if (!QFileInfo(file).isFile()) {
        MessageBox(u"Excel操作的文件名不能为空,类_Excel.初始化()"_s, QString(), MessageIcon::None);
        return false;
    }
    auto reader = std::make_unique<ExcelReader>();
    if (!reader->open(file)) {
        MessageBox(u"打开文件失败，"_s + reader->error(), u"错误"_s, MessageIcon::Error);
        return false;
    }
    mode_ = ReadMode;
    reader_ = std::move(reader);
    return true;
}

// "Sheet1$@编号,10,255|姓名,10,255|" splits into three items; the last is empty, has one part and is
// left out, so two columns remain and the result is true. With a single column the result is false
// although the column is in the list. The "$" stays in the sheet name.
bool ExcelFile::ParseSheetSpec(const QString &layout, std::vector<ExcelColumn> *columns, QString *sheetName) {
    columns->clear();
    QString text = layout;
    text.remove(u"\r\n"_s).remove(u' ');
    const qsizetype at = text.indexOf(u'@');
    if (at < 0) {
        *sheetName = text;
        return false;
    }
    *sheetName = text.left(at);
    const QStringList items = text.mid(at + 1).split(u'|');
    for (const QString &item : items) {
        const QStringList parts = item.split(u',');
        if (parts.size() > 2) columns->push_back({parts[0], parts[1].toInt(), parts[2].toInt()});
    }
    return columns->size() > 1;
}

bool ExcelFile::CreateSheet(const QString &layout) {
    std::vector<ExcelColumn> columns;
    QString sheet;
    // The result is ignored because it is false for one column; a layout with none is refused by
    // the overload called below, which rejects an empty name list.
    ParseSheetSpec(layout, &columns, &sheet); // one column is enough to make a sheet
    QStringList names;
    for (ExcelColumn &column : columns) {
        column.width = 10;
        column.length = 255;
        names.append(column.name);
    }
    return CreateSheet(sheet, names);
}

bool ExcelFile::CreateSheet(const QString &sheetName, const QStringList &columnNames) {
    if (mode_ != WriteMode || columnNames.isEmpty()) return false;
    // The open row belongs to the sheet before, so it must reach the writer ahead of addSheet.
    storePendingRow();
    const QString sheet = SheetNameOf(sheetName);
    if (!writer_->addSheet(sheet) || !writer_->writeRow(columnNames)) return false;
    sheetName_ = sheet;
    columnCount_ = int(columnNames.size());
    return true;
}

bool ExcelFile::ReadSheet(const QString &sheet, int kind) {
    if (mode_ == WriteMode) return !sheetName_.isEmpty() && SheetNameOf(sheet) == sheetName_;
    if (mode_ != ReadMode) return false;
    const int index = reader_->sheetIndex(SheetNameOf(sheet));
    if (index < 0 || !reader_->readTable(index, &table_)) {
        // The table is emptied so that rows of a sheet loaded earlier cannot be taken for this
        // one's.
        table_ = SheetTable();
        return false;
    }
    // Row 0 is the header. With a header alone, position 1 is already the end.
    position_ = kind == 1 ? 0 : 1;
    return true;
}

bool ExcelFile::FirstDataRow() {
    position_ = 1;
    return !AtEnd();
}

// Leaves the header row current, so a caller that goes on to the data has to call FirstDataRow
// first.
bool ExcelFile::ReadHeader(const QString &sheet, QStringList *names) {
    names->clear();
    if (!ReadSheet(sheet, 1)) return false;
    for (int column = 0; column < 100; ++column) {
        QString text;
        if (!ReadCell(QString::number(column), &text) || text.isEmpty()) break;
        names->append(text);
    }
    return true;
}

// Uses a reader of its own on file_, so the loaded table and current row stay as they are. Names
// are added to the list without clearing it, and the search compares exactly: "Sheet1$" does not
// find "Sheet1".
bool ExcelFile::GetSheetNames(QStringList *names, const QString &nameToFind, const QString &) {
    ExcelReader reader;
    if (!reader.open(file_) || reader.sheetNames().isEmpty()) {
        MessageBox(u"枚举表名失败，"_s +
                       (reader.error().isEmpty() ? u"工作簿中没有工作表："_s + file_ : reader.error()),
                   u"错误"_s, MessageIcon::Error);
        return false;
    }
    for (const QString &name : reader.sheetNames()) {
        names->append(name);
        if (!nameToFind.isEmpty() && name == nameToFind) return true;
    }
    return nameToFind.isEmpty();
}

// Does nothing without an open row, so AddRow, Update, CreateSheet and Close can all call it
// freely.
void ExcelFile::storePendingRow() {
    if (!pendingRow_) return;
    if (!writer_->writeRow(*pendingRow_)) qDebug().noquote() << "excel:" << writer_->error();
    pendingRow_.reset();
}

void ExcelFile::AddRow() {
    if (mode_ != WriteMode) return;
    storePendingRow();
    // An empty list is an open row without cells, which differs from no row at all; WriteCell
    // needs the former.
    pendingRow_ = QStringList();
}

void ExcelFile::Update() {
    if (mode_ == WriteMode) storePendingRow();
}

int ExcelFile::columnIndex(const QString &column) const {
    bool number = !column.isEmpty();
    for (QChar c : column)
        number = number && c >= u'0' && c <= u'9';
    // Digits alone are an index, even if a header reads the same: "2023" means column 2023. More
    // than five digits give -1, which ReadCell refuses, as it does a name that is not found.
    if (number) return column.size() > 5 ? -1 : column.toInt();
    // A name is the header text of the first sheet row.
    return int(table_.paddedRow(0).indexOf(column));
}

bool ExcelFile::ReadCell(const QString &column, QString *value) {
    value->clear();
    if (mode_ == WriteMode) {
        MessageBox(u"当前excel文件状态为写状态,不允许读数据!!!"_s, QString(), MessageIcon::None);
        return false;
    }
    const int index = columnIndex(column);
    if (mode_ != ReadMode || AtEnd() || index < 0 || index >= table_.columnCount) return false;
    *value = table_.cell(position_, index);
    return true;
}

bool ExcelFile::WriteCell(int column, const QString &value) {
    if (mode_ != WriteMode) {
        MessageBox(u"当前excel文件状态为读状态,不允许写数据!!!"_s, QString(), MessageIcon::None);
        return false;
    }
    if (!pendingRow_ || column < 0 || column >= columnCount_) return false;
    // Cells may be set in any order: column 3 on a new row appends four empty texts and fills the
    // last. Columns beyond the header's count were refused above.
    while (pendingRow_->size() <= column)
        pendingRow_->append(QString());
    (*pendingRow_)[column] = value;
    return true;
}

bool ExcelFile::writeFailed(const QString &reason) {
    MessageBox(WriteFailureText(file_, reason), QString(), MessageIcon::None);
    return false;
}

bool ExcelFile::Close() {
    if (mode_ != WriteMode) {
        reset();
        return true;
    }
    storePendingRow();
    const bool written = writer_->finish();
    // The reason has to be fetched before reset destroys the writer.
    const QString reason = writer_->fileError() ? QString() : writer_->error();
    reset();
    return written || writeFailed(reason);
}

int ExcelFile::RowCount() const {
    // Without a loaded sheet this gives 0 instead of -1.
    return std::max(0, table_.rowCount() - 1);
}

void ExcelFile::MoveNext() {
    if (!AtEnd()) ++position_;
}

bool ExcelFile::AtEnd() const {
    // True outside read mode as well, so a loop that runs until the end stops at once on a closed
    // file or one being written.
    return mode_ != ReadMode || position_ >= table_.rowCount();
}

// ---------------------------------------------------------------------------------------------

namespace {

// On success the reader stays open for the caller and the error text is left alone, so callers
// clear it beforehand.
bool OpenSheet(ExcelReader &reader, const QString &file, const QString &sheet, int *index, QString *error) {
    if (!reader.open(file)) {
        if (error) *error = reader.error();
        return false;
    }
    *index = reader.sheetIndex(SheetNameOf(sheet));
    if (*index < 0) {
        if (error) *error = ExcelErrorText(ExcelError::NoSuchSheet, file, SheetNameOf(sheet));
        return false;
    }
    return true;
}

} // namespace

int OpenExcelWorkbook(const QString &file, QStringList *sheetNames, QString *error) {
    sheetNames->clear();
    ExcelReader reader;
    if (!reader.open(file)) {
        if (error) *error = reader.error();
        return 0;
    }
    *sheetNames = reader.sheetNames();
    if (error) *error = sheetNames->isEmpty() ? u"工作簿中没有工作表："_s + file : QString();
    return int(sheetNames->size());
}

int ReadExcelSheet(const QString &file, const QString &sheet, QStringList *texts, QString *error) {
    texts->clear();
    if (error) error->clear();
    ExcelReader reader;
    int index = -1;
    if (!OpenSheet(reader, file, sheet, &index, error)) return 0;
    // The used width is known only at the end of the sheet; the rows are not kept.
    QStringList first;
    int width = 0;
    bool seenFirst = false;
    // Every reported row is looked at for its width, but only row 0 is kept. If row 0 has 2 cells
    // and a later row 4, the result is padded to 4 texts.
    if (!reader.readRows(index, [&](int row, const QStringList &cells) {
            if (row == 0) first = cells;
            seenFirst = true;
            width = std::max(width, int(cells.size()));
            return true;
        })) {
        if (error) *error = reader.error();
        return 0;
    }
    // An empty sheet gives 0 with the error left empty, which tells it from a sheet that could not
    // be read.
    if (!seenFirst) return 0;
    while (first.size() < width)
        first.append(QString());
    *texts = first;
    return int(texts->size());
}

int ReadExcelSheet(const QString &file, const QString &sheet, SheetTable *rows, QString *error) {
    *rows = SheetTable();
    if (error) error->clear();
    ExcelReader reader;
    int index = -1;
    if (!OpenSheet(reader, file, sheet, &index, error)) return 0;
    if (!reader.readTable(index, rows)) {
        if (error) *error = reader.error();
        return 0;
    }
    return rows->rowCount();
}

bool ExportGridToExcel(const GridControl &grid, const QString &targetFile, QProgressBar *progress) {
    const int rows = grid.RowCount();
    const int columns = grid.ColumnCount();
    if (progress) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so an empty grid gets a
        // maximum of 1.
        progress->setRange(0, std::max(1, rows));
        progress->setValue(0);
        progress->show();
    }
    ExcelWriter writer(targetFile);
    bool ok = writer.addSheet(u"Sheet1"_s);
    QStringList cells;
    for (int row = 0; ok && row < rows; ++row) {
        cells.clear();
        // The cells as the grid shows them ("12.50" in a two-decimal column).
        for (int column = 0; column < columns; ++column)
            cells.append(grid.DisplayText(row, column));
        ok = writer.writeRow(cells);
        // 2500 rows move the bar at 1000, 2000 and 2500. User input is held back while events run,
        // so a click cannot start something else in the middle of the export.
        if (progress && (row % 1000 == 999 || row + 1 == rows)) {
            progress->setValue(row + 1);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // The workbook is finished only when the sheet and every row were accepted.
    ok = ok && writer.finish();
    if (progress) progress->hide();
    if (!ok) {
        MessageBox(WriteFailureText(targetFile, writer.fileError() ? QString() : writer.error()), u"错误"_s,
                   MessageIcon::Error);
        return false;
    }
    MessageBox(u"导出成功!"_s, QString(), MessageIcon::Information);
    host().openUrl(QUrl::fromLocalFile(QFileInfo(targetFile).absoluteFilePath()).toString());
    return true;
}
