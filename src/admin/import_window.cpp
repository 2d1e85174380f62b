/*
 * Imports the rows of an Excel sheet into the database table of one module, all or nothing.
 * LoadImportDefinition turns the module's definition rows into a table and an ordered column list;
 * that order serves the template, the header check, the grid and the insert alike. onOpen accepts
 * a workbook only when its header fits and keeps it in sheet_, and onImport hands sheet_ to
 * ImportSheetRows. That function checks each cell, inserts in batches inside one transaction and
 * returns an ImportOutcome, whose message() becomes the text shown. A definition with a problem
 * still opens the window, but template, open and import are refused.
 */
#include "admin/import_window.h"

#include "admin/tool_windows.h"
#include "core/db_routines.h"
#include "core/password_hash.h"
#include "core/text_routines.h"
#include "modules/excel_file.h"
#include "platform/db/db_values.h"
#include "platform/excel/excel_writer.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Faults beyond this number are still counted, but only the first 20 are kept for the message.
constexpr int KeptFaults = 20;
constexpr int ProgressStep = 500;
// Bound values per insert statement, well inside both databases' limits.
constexpr qsizetype BatchValues = 2000;

const QString ErrorTitle = u"错误"_s;
const QString PromptTitle = u"提示"_s;

// How a cell becomes a bound value. The schema's column type wins over 字段数据类型, so a value
// that the database would refuse (text in a number column) is refused here, with its cell.
enum class ValueKind { Text, Integer, Real, Date, Bool, Password };

// The password type is tested first, since the schema's column type alone would not show that the
// text must be hashed. A text column falls through to 字段数据类型: one marked 日期型 takes only dates, and
// one with a type not listed here takes only numbers.
ValueKind KindOf(const ImportColumn &column) {
    if (column.dataType == u"密码型"_s) return ValueKind::Password;
    switch (column.columnType) {
    case ColumnType::Integer: return ValueKind::Integer;
    case ColumnType::Real: return ValueKind::Real;
    case ColumnType::DateTime: return ValueKind::Date;
    case ColumnType::Boolean: return ValueKind::Bool;
    case ColumnType::Text: break;
    }
    if (column.dataType == u"文本型"_s) return ValueKind::Text;
    if (column.dataType == u"日期型"_s) return ValueKind::Date;
    if (column.dataType == u"逻辑型"_s) return ValueKind::Bool;
    if (column.dataType == u"长整型"_s) return ValueKind::Integer;
    return ValueKind::Real;
}

// The whole text must be one number (full-width digits allowed); empty is 0.
std::optional<double> ParseCellNumber(const QString &text) {
    const QString t = ToHalfWidth(text).trimmed();
    if (t.isEmpty()) return 0.0;
    static const QRegularExpression number(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// An empty cell counts as false, while a word outside the two lists, such as "yes", gives no value
// and becomes a fault.
std::optional<bool> ParseCellBool(const QString &text) {
    const QString t = text.trimmed().toLower();
    if (t == u"1"_s || t == u"true"_s || t == u"是"_s || t == u"√"_s) return true;
    if (t.isEmpty() || t == u"0"_s || t == u"false"_s || t == u"否"_s) return false;
    return std::nullopt;
}

// What a formula that failed shows in its cell; not a value of any column.
bool IsFormulaError(const QString &text) {
    static const QSet<QString> errors = {u"#NULL!"_s,    u"#DIV/0!"_s,   u"#VALUE!"_s, u"#REF!"_s,
                                         u"#NAME?"_s,    u"#NUM!"_s,     u"#N/A"_s,    u"#ERROR!"_s,
                                         u"#SPILL!"_s,   u"#CALC!"_s,    u"#FIELD!"_s, u"#BLOCKED!"_s,
                                         u"#UNKNOWN!"_s, u"#CONNECT!"_s, u"#BUSY!"_s,  u"#GETTING_DATA"_s};
    // The test for "#" comes first, so ordinary cells skip the trimming and the set lookup.
    return text.startsWith(u'#') && errors.contains(text.trimmed());
}

// The value to bind, or the reason the text does not fit.
bool ConvertCell(ValueKind kind, const QString &text, QVariant *value, QString *reason) {
    // Tested before the kind, so a text column refuses "#N/A" as well instead of storing it.
    if (IsFormulaError(text)) {
        *reason = u"公式计算出错"_s;
        return false;
    }
    switch (kind) {
    case ValueKind::Text: *value = text; return true;
    // "12.0" is taken as 12, "12.5" is refused and an empty cell gives 0. The range test comes
    // before the cast to qint64, and a double holds every 32-bit integer exactly.
    case ValueKind::Integer: {
        const auto number = ParseCellNumber(text);
        // The PostgreSQL column is a 32-bit integer; the same bound holds on SQLite.
        if (!number || *number != std::floor(*number) ||
            std::fabs(*number) > std::numeric_limits<qint32>::max()) {
            *reason = u"不是整数"_s;
            return false;
        }
        *value = qint64(*number);
        return true;
    }
    case ValueKind::Real: {
        const auto number = ParseCellNumber(text);
        if (!number) {
            *reason = u"不是数字"_s;
            return false;
        }
        *value = *number;
        return true;
    }
    case ValueKind::Date: {
        if (text.trimmed().isEmpty()) {
            *value = QVariant(); // no date
            return true;
        }
        // The parsed time is bound as ISO text, so different spellings of a date in the sheet
        // reach the database in one form.
        const QDateTime time = ParseDbDateTime(text);
        if (!time.isValid()) {
            *reason = u"不是日期"_s;
            return false;
        }
        *value = IsoDateTimeText(time);
        return true;
    }
    case ValueKind::Bool: {
        const auto flag = ParseCellBool(text);
        if (!flag) {
            *reason = u"不是“是”或“否”"_s;
            return false;
        }
        *value = *flag;
        return true;
    }
    // Unlike the other kinds, a password has no meaning when empty and is refused. The text is
    // hashed exactly as typed, blanks included, and the plain text is never bound.
    case ValueKind::Password: {
        if (text.isEmpty()) {
            *reason = u"不能为空"_s;
            return false;
        }
        const QString hash = HashPassword(text);
        if (hash.isEmpty()) {
            *reason = u"无法加密"_s;
            return false;
        }
        *value = hash;
        return true;
    }
    }
    return false;
}

// Cells holding only blanks do not count, so a formatted but empty sheet line is skipped rather
// than stored as zeros.
bool HasValue(const QStringList &cells) {
    for (const QString &cell : cells)
        if (!cell.trimmed().isEmpty()) return true;
    return false;
}

// "A", "B" ... "Z", "AA" ...: the sheet's name of a 0-based column.
QString ColumnLetters(int column) {
    QString letters;
    // Base 26 without a zero digit, hence the n - 1 in both places. Column 27 starts with n = 28:
    // 27 % 26 = 1 gives "B", then n = 27 / 26 = 1 gives "A", so the result is "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// Row 0 is the header, so the search starts at row 1.
bool HasDataRows(const SheetTable &sheet) {
    for (int row = 1; row < sheet.rowCount(); ++row)
        if (HasValue(sheet.rows[size_t(row)])) return true;
    return false;
}

} // namespace

QStringList ImportDefinition::fieldNames() const {
    QStringList names;
    for (const ImportColumn &column : columns)
        names << column.field;
    return names;
}

// Reads the module row first and then its component rows through the same record set, which is why
// the first result is closed before the second query. Failures are reported in problem; the first
// one found is kept, and later ones do not replace it.
ImportDefinition LoadImportDefinition(RecordSet &definitions, qint64 moduleId, const QString &nameField,
                                      const QString &pinyinField) {
    ImportDefinition d;
    d.nameField = nameField;
    d.pinyinField = pinyinField;
    if (!definitions.Open(u"select * from _Module where 编号=?"_s, {moduleId})) {
        d.problem = u"读取模块定义失败！"_s;
        return d;
    }
    if (definitions.Eof()) {
        definitions.Close();
        d.problem = u"找不到编号为%1的模块！"_s.arg(moduleId);
        return d;
    }
    const QString table = definitions.ReadText(u"数据库表名"_s).trimmed();
    // A window title "药品管理" becomes "药品数据", to which the window adds "导入" for its heading.
    d.title = definitions.ReadText(u"窗口标题"_s).replace(u"管理"_s, u"数据"_s);
    definitions.Close();

    // The table name ends up in the SQL text, where it cannot be bound, so only a name found in
    // the schema is taken over, in the schema's spelling. For an unknown table the columns are
    // still read, so that the window can show its header.
    const SchemaTable *schema = FindSchemaTable(table);
    if (schema)
        d.table = schema->name;
    else
        d.problem = u"模块的数据库表“%1”不是本系统数据库中的表，不能导入！"_s.arg(table);

    // Ordering by 编号 fixes the column order that the template and the opened sheet have to share.
    if (!definitions.Open(u"select * from _Component where 对应模块ID=? and 报表显示=true order by 编号"_s,
                          {moduleId})) {
        if (d.problem.isEmpty()) d.problem = u"读取模块定义失败！"_s;
        return d;
    }
    for (; !definitions.Eof(); definitions.MoveNext()) {
        ImportColumn column;
        column.field = definitions.ReadText(u"对应数据库字段"_s).trimmed();
        column.dataType = definitions.ReadText(u"字段数据类型"_s).trimmed();
        if (schema) {
            if (const SchemaColumn *c = schema->column(column.field)) {
                // The schema's spelling replaces the definition's, and its column type later
                // decides how KindOf converts the cells.
                column.field = c->name;
                column.columnType = c->type;
            } else if (d.problem.isEmpty()) {
                d.problem = u"字段“%1”不是表%2的列，不能导入！"_s.arg(column.field, d.table);
            }
        }
        d.columns.push_back(column);
    }
    definitions.Close();
    if (d.columns.empty() && d.problem.isEmpty()) d.problem = u"该模块没有可导入的字段！"_s;
    return d;
}

// The comparison is exact and by position. A header may stop early: with fields a, b, c the row
// "a", "b" passes, and the cells of c are then read as empty. A wider header is refused before the
// loop, which would otherwise index past the columns.
bool ImportHeaderMatches(const ImportDefinition &definition, const QStringList &firstRow) {
    if (firstRow.size() > qsizetype(definition.columns.size())) return false;
    for (qsizetype i = 0; i < firstRow.size(); ++i)
        if (firstRow[i] != definition.columns[size_t(i)].field) return false;
    return true;
}

// The order of the tests matters: cell faults come before database errors, a failure with a known
// row before one without. When none applies, no row had a value to import.
QString ImportOutcome::message() const {
    if (written) return u"导入完成！\r\n共导入%1条数据。"_s.arg(rows);
    if (faultCount > 0) {
        QStringList lines{u"以下数据与字段的类型不符，没有导入任何数据："_s};
        for (const ImportCellFault &f : faults)
            lines << u"第%1行%2列（%3）：“%4”%5"_s.arg(f.sheetRow)
                         .arg(ColumnLetters(f.column), f.field, f.text, f.reason);
        if (faultCount > int(faults.size()))
            lines << u"……共%1处错误，以上为前%2处。"_s.arg(faultCount).arg(faults.size());
        lines << u"请改正后重新导入。"_s;
        return lines.join(u"\r\n"_s);
    }
    if (failedRow > 0)
        return u"第%1行写入数据库失败，没有导入任何数据！\r\n"_s.arg(failedRow) + databaseError;
    if (!databaseError.isEmpty()) return u"导入失败，没有导入任何数据！\r\n"_s + databaseError;
    return u"文件中没有要导入的数据！"_s;
}

// Row 0 of the sheet is taken as the header and not checked again, so the caller must have matched
// it with ImportHeaderMatches. Callers judge the result by written: it is set only after the
// commit.
ImportOutcome ImportSheetRows(DbConnection &data, const ImportDefinition &definition, const SheetTable &sheet,
                              const std::function<void(int done)> &progress) {
    ImportOutcome out;
    // Refusing an empty column list also protects the division by count below.
    if (!definition.problem.isEmpty() || definition.columns.empty()) {
        out.databaseError = definition.problem;
        return out;
    }
    const QStringList fields = definition.fieldNames();
    const qsizetype count = fields.size();
    std::vector<ValueKind> kinds;
    for (const ImportColumn &column : definition.columns)
        kinds.push_back(KindOf(column));
    // The pinyin column is filled from the name only when both fields are among the columns and
    // the pinyin column holds text; otherwise its own cell is used like any other.
    qsizetype nameIndex = -1, pinyinIndex = -1;
    if (!definition.nameField.isEmpty() && !definition.pinyinField.isEmpty()) {
        nameIndex = fields.indexOf(definition.nameField);
        pinyinIndex = fields.indexOf(definition.pinyinField);
        if (pinyinIndex >= 0 && kinds[size_t(pinyinIndex)] != ValueKind::Text) pinyinIndex = -1;
    }
    // Several rows to a statement: on PostgreSQL every statement costs round trips.
    const int batchRows = std::max(1, int(BatchValues / count));
    QString rowMarks = u"("_s;
    for (qsizetype i = 0; i < count; ++i)
        rowMarks += i ? u",?"_s : u"?"_s;
    rowMarks += u")"_s;
    // Table and fields are the schema's own spellings (LoadImportDefinition); values are bound.
    const QString head = u"insert into "_s + definition.table + u"("_s + fields.join(u',') + u") values"_s;
    // For two columns and three rows the text ends in "(?,?),(?,?),(?,?)", which matches the flat,
    // row after row order of batch.
    const auto insertSql = [&](int rows) {
        QString sql = head;
        sql.reserve(head.size() + rows * (rowMarks.size() + 1));
        for (int r = 0; r < rows; ++r) {
            if (r) sql += u',';
            sql += rowMarks;
        }
        return sql;
    };
    // Built once, because every batch except perhaps the last has this size.
    const QString fullBatchSql = insertSql(batchRows);

    Transaction transaction(data);
    if (!transaction.ok()) {
        out.databaseError = data.lastError();
        return out;
    }
    int written = 0;
    QVariantList batch;
    // Runs parallel to batch: entry r is the sheet row whose values start at r * count.
    std::vector<int> batchSheetRows;
    batch.reserve(batchRows * count);
    // Writes the batch; when the database refuses it, row by row to name the row it refuses.
    const auto flush = [&] {
        const int rows = int(batchSheetRows.size());
        // An empty batch is a success, so the final flush is harmless when the last full batch
        // took all the rows.
        if (rows == 0) return true;
        const bool ok = data.Execute(rows == batchRows ? fullBatchSql : insertSql(rows), batch);
        if (ok) {
            written += rows;
        } else {
            const QString single = insertSql(1);
            for (int r = 0; r < rows; ++r) {
                // With 5 columns, row r = 2 binds the values 10 to 14 of the batch.
                if (data.Execute(single, batch.mid(r * count, count))) continue;
                out.failedRow = batchSheetRows[size_t(r)];
                break;
            }
            // When no single row is refused on its own, the batch's first row is named, so
            // message() still has a place to point to.
            if (out.failedRow == 0) out.failedRow = batchSheetRows.front();
            out.databaseError = data.lastError();
        }
        batch.clear();
        batchSheetRows.clear();
        return ok;
    };
    QVariantList values;
    values.reserve(count);
    for (int row = 1; row < sheet.rowCount(); ++row) {
        if (progress && row % ProgressStep == 0) progress(row);
        const QStringList &cells = sheet.rows[size_t(row)];
        // Blank lines are skipped, not taken as the end of the data; rows below them are still
        // imported.
        if (!HasValue(cells)) continue;
        // From the row's own name, wherever the name column stands.
        const QString pinyin = nameIndex >= 0 ? PinyinInitials(cells.value(nameIndex)) : QString();
        values.clear();
        bool fits = true;
        for (qsizetype i = 0; i < count; ++i) {
            // value(i) gives an empty text where a row is shorter than the column list, so missing
            // trailing cells are converted like empty ones.
            const QString text = i == pinyinIndex && nameIndex >= 0 ? pinyin : cells.value(i);
            QVariant value;
            QString reason;
            if (!ConvertCell(kinds[size_t(i)], text, &value, &reason)) {
                fits = false;
                // The index row is 0-based and the sheet counts from 1, so row 1, the first below
                // the header, is reported as row 2.
                if (++out.faultCount <= KeptFaults)
                    out.faults.push_back({row + 1, int(i), fields[i], text, reason});
                continue;
            }
            values << value;
        }
        // After the first refused value the rest is only checked, so every fault is reported.
        if (!fits || out.faultCount > 0) continue;
        batch += values;
        batchSheetRows.push_back(row + 1);
        // A refused batch ends the import at once; flush has already filled failedRow and
        // databaseError.
        if (int(batchSheetRows.size()) == batchRows && !flush()) return out;
    }
    if (out.faultCount == 0 && !flush()) return out;
    if (progress) progress(sheet.rowCount());
    // Batches sent before the first fault are not committed either. With written at 0 there is no
    // error text, and message() reports that the file holds no data.
    if (out.faultCount > 0 || written == 0) return out;
    if (!transaction.commit()) {
        out.databaseError = data.lastError();
        return out;
    }
    out.written = true;
    out.rows = written;
    return out;
}

// ---------------------------------------------------------------------------------------------

ImportWindow::ImportWindow(qint64 moduleId, const QString &nameField, const QString &pinyinField,
                           QWidget *parent)
    : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"数据导入"_s);
    // Definitions come from the local file; the rows go to the configured database.
    ConnectWindowDatabase(conn_, rs_, u"0"_s);
    ConnectWindowDatabase(dataConn_, dataRs_);
    definition_ = LoadImportDefinition(rs_, moduleId, nameField, pinyinField);
    ui_.标签_顶部标题->setText(definition_.title + u"导入"_s);
    clearRows();

    connect(ui_.按钮_模板, &QPushButton::clicked, this, &ImportWindow::onTemplate);
    connect(ui_.按钮_打开, &QPushButton::clicked, this, &ImportWindow::onOpen);
    connect(ui_.按钮_导入, &QPushButton::clicked, this, &ImportWindow::onImport);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
    if (!definition_.problem.isEmpty()) MessageBox(definition_.problem, ErrorTitle, MessageIcon::Error);
}

ImportWindow::~ImportWindow() {
    CloseWindowDatabase(conn_, rs_);
    CloseWindowDatabase(dataConn_, dataRs_);
}

// The progress callback runs the event loop during an import, so a request to close can arrive
// while ImportSheetRows still uses this window's sheet and connection.
void ImportWindow::reject() {
    if (!busy_) FormWindow::reject(); // not in the middle of an import
}

// True means that the caller must stop. A running import is refused silently, a bad definition
// with its message.
bool ImportWindow::refuseWhenUnusable() {
    if (busy_) return true;
    if (definition_.problem.isEmpty()) return false;
    MessageBox(definition_.problem, ErrorTitle, MessageIcon::Error);
    return true;
}

// Empties sheet_ and the grid together. The one header row that remains is what onImport
// recognises as "nothing opened".
void ImportWindow::clearRows() {
    sheet_ = SheetTable();
    GridControl &grid = *ui_.高级表格_Excel;
    const QStringList fields = definition_.fieldNames();
    grid.ResetView();
    grid.SetSize(1, int(fields.size()));
    for (int column = 0; column < fields.size(); ++column)
        grid.SetCell(0, column, fields[column]);
}

void ImportWindow::showRows() {
    const QStringList fields = definition_.fieldNames();
    // At least one row, so the header appears even for a sheet without rows. Its texts come from
    // the definition, not from the sheet.
    const int rows = std::max(1, sheet_.rowCount());
    std::vector<GridColumn> columns(size_t(fields.size()));
    for (int c = 0; c < fields.size(); ++c) {
        GridColumn &column = columns[size_t(c)];
        column.reserve(rows);
        column.append(fields[c]);
        for (int r = 1; r < rows; ++r)
            column.append(sheet_.cell(r, c));
    }
    ui_.高级表格_Excel->LoadColumns(rows, std::move(columns));
}

// Writes what the grid shows: the header alone at first, or the header with its rows once a
// workbook is open.
void ImportWindow::onTemplate() {
    if (refuseWhenUnusable()) return;
    const QString folder = ProgramPath(u"data/报表"_s);
    QDir().mkpath(folder);
    const QString name = UniqueStampedName(folder, u"xlsx"_s);
    if (name.isEmpty()) {
        MessageBox(u"无法在文件夹中建立文件：\r\n"_s + folder, ErrorTitle, MessageIcon::Error);
        return;
    }
    const QString path = folder + u'/' + name;
    const GridControl &grid = *ui_.高级表格_Excel;
    ExcelWriter writer(path);
    bool ok = writer.addSheet(u"Sheet1"_s);
    QStringList cells;
    for (int row = 0; ok && row < grid.RowCount(); ++row) {
        cells.clear();
        for (int column = 0; column < grid.ColumnCount(); ++column)
            cells << grid.CellText(row, column);
        ok = writer.writeRow(cells);
    }
    // When a row has failed, finish is not called and the reserved file is removed, so no broken
    // template stays in the folder.
    if (!ok || !writer.finish()) {
        QFile::remove(path); // the empty reservation
        MessageBox(u"导入模板写出失败！\r\n"_s + writer.error(), ErrorTitle, MessageIcon::Error);
        return;
    }
    host().openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
}

void ImportWindow::onOpen() {
    if (refuseWhenUnusable()) return;
    FileDialogRequest request;
    request.filter = u"Excel文件（*.xls;*.xlsx） (*.xls *.xlsx);;全部文件 (*)"_s;
    const QString path = host().fileDialog(request);
    if (path.isEmpty()) return;
    setWindowTitle(u"数据导入（"_s + path + u"）"_s);
    // Whatever was shown before belongs to another file: it can no longer be imported.
    clearRows();

    QStringList sheets;
    QString error;
    if (OpenExcelWorkbook(path, &sheets, &error) == 0) {
        MessageBox(u"打开文件失败，只能打开Excel文件（.xls或.xlsx格式）！\r\n"_s + error, ErrorTitle,
                   MessageIcon::Error);
        return;
    }
    SheetTable table;
    // Only the first sheet of the workbook is read. Failure is judged by the error text, not by a
    // return value.
    ReadExcelSheet(path, sheets.first(), &table, &error);
    if (!error.isEmpty()) {
        MessageBox(u"打开Excel文件失败！\r\n"_s + error, ErrorTitle, MessageIcon::Error);
        return;
    }
    if (!ImportHeaderMatches(definition_, table.paddedRow(0))) {
        MessageBox(u"请按照提供的模板整理数据！"_s, ErrorTitle, MessageIcon::Error);
        return;
    }
    // sheet_ is set only after every check has passed; each earlier return leaves the cleared
    // state, and the import button then has nothing to write.
    sheet_ = std::move(table);
    showRows();
    if (!HasDataRows(sheet_))
        MessageBox(u"文件中没有要导入的数据！"_s, PromptTitle, MessageIcon::Information);
}

void ImportWindow::onImport() {
    if (refuseWhenUnusable()) return;
    if (ui_.高级表格_Excel->RowCount() <= 1) {
        MessageBox(u"请打开Excel数据后再行导入！"_s, PromptTitle, MessageIcon::Error);
        return;
    }
    // Set before the first progress call, since events are handled from there on; reject and
    // refuseWhenUnusable both rely on it.
    busy_ = true;
    const QList<QPushButton *> buttons = {ui_.按钮_模板, ui_.按钮_打开, ui_.按钮_导入, ui_.按钮_关闭};
    for (QPushButton *button : buttons)
        button->setEnabled(false);
    QProgressBar *bar = ui_.进度条1;
    bar->setRange(0, std::max(1, sheet_.rowCount()));
    bar->setValue(0);
    bar->show();
    const ImportOutcome outcome = ImportSheetRows(dataConn_, definition_, sheet_, [bar](int done) {
        bar->setValue(done);
        // Repaints the bar during the long loop while leaving mouse and keyboard input waiting.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    bar->hide();
    for (QPushButton *button : buttons)
        button->setEnabled(true);
    busy_ = false;
    if (outcome.written)
        MessageBox(outcome.message(), PromptTitle, MessageIcon::Information);
    else
        MessageBox(outcome.message(), ErrorTitle, MessageIcon::Error);
}

// Must run before the dataImport opener is used. The window lives on the stack for the length of
// the modal call, and its result code goes back to the caller.
void RegisterDataImportWindow() {
    toolWindowOpeners().dataImport = [](qint64 moduleId, const QString &nameField,
                                        const QString &pinyinField) {
        ImportWindow window(moduleId, nameField, pinyinField);
        return window.openModal();
    };
}
