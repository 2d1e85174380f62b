/*
 * Streams rows of text into a temporary .xlsx through libxlsxwriter and moves it to the target at
 * the end. The order is addSheet(), writeRow() for its rows, then finish(); the workbook is
 * created by the first call that needs it. The first failure is kept and makes finish() return
 * false, and the destructor then cleans up. WriteWorkbook() runs the whole sequence for one sheet.
 */
#include "platform/excel/excel_writer.h"

#include "platform/excel/xlsx_text.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <xlsxwriter.h>

namespace {
constexpr int kMaxRows = LXW_ROW_MAX;
constexpr int kMaxColumns = LXW_COL_MAX;
// Counted in code points, while QString::size() counts UTF-16 units: 20000 emoji have size 40000
// and still fit.
constexpr int kMaxCellChars = 32767; // Excel's limit for one cell
} // namespace

ExcelWriter::ExcelWriter(const QString &path) : path_(path) {}

ExcelWriter::~ExcelWriter() {
    if (workbook_) lxw_workbook_free(workbook_);
    if (!partPath_.isEmpty()) QFile::remove(partPath_);
}

bool ExcelWriter::fail(const QString &text, bool fileError) {
    // The first failure keeps its text; later ones don't overwrite it.
    if (!failed_) {
        error_ = text;
        fileError_ = fileError;
    }
    failed_ = true;
    return false;
}

bool ExcelWriter::start() {
    if (workbook_) return true;
    if (failed_ || finished_) return false;
    // A free name beside the target; libxlsxwriter creates it, with the usual file mode.
    {
        // The probe only finds the name: its file is deleted at the closing brace, and partPath_
        // keeps the path for the library. Using the target's folder lets the final rename() stay
        // within one file system.
        QTemporaryFile probe(QFileInfo(path_).absolutePath() + QStringLiteral("/.") +
                             QFileInfo(path_).fileName() + QStringLiteral(".XXXXXX"));
        if (!probe.open()) return fail(QStringLiteral("无法写入文件：") + path_, true);
        partPath_ = probe.fileName();
    }
    lxw_workbook_options options{};
    // The library then holds one row at a time and can't go back to an earlier one, so row_ may
    // only rise within a sheet.
    options.constant_memory = LXW_TRUE;
    workbook_ = workbook_new_opt(QFile::encodeName(partPath_).constData(), &options);
    if (!workbook_) return fail(QStringLiteral("无法写入文件：") + path_, true);
    textFormat_ = workbook_add_format(workbook_);
    format_set_num_format(textFormat_, "@");
    return true;
}

bool ExcelWriter::addSheet(const QString &name) {
    if (!start()) return false;
    const QByteArray utf8 = name.toUtf8();
    if (workbook_validate_sheet_name(workbook_, utf8.constData()) != LXW_NO_ERROR)
        return fail(QStringLiteral("工作表名称无效：") + name);
    sheet_ = workbook_add_worksheet(workbook_, utf8.constData());
    if (!sheet_) return fail(QStringLiteral("工作表名称无效：") + name);
    row_ = 0;
    return true;
}

bool ExcelWriter::writeRow(const QStringList &cells) {
    if (!sheet_ && !addSheet(QStringLiteral("Sheet1"))) return false;
    if (failed_) return false;
    if (row_ >= kMaxRows) return fail(QStringLiteral("行数超出Excel工作表的上限（%1行）").arg(kMaxRows));
    if (cells.size() > kMaxColumns)
        return fail(QStringLiteral("列数超出Excel工作表的上限（%1列）").arg(kMaxColumns));
    for (int column = 0; column < cells.size(); ++column) {
        const QString &text = cells[column];
        // A skipped cell keeps its column: "a", "", "b" fill columns 0 and 2. A row without text
        // writes nothing but still moves row_ on.
        if (text.isEmpty()) continue;
        // Excel counts characters, not bytes; a longer cell would be cut, so it is refused.
        if (text.size() > kMaxCellChars && text.toUcs4().size() > kMaxCellChars)
            return fail(QStringLiteral("第%1行第%2列的文字超过%3个字符，Excel单元格存不下")
                            .arg(row_ + 1)
                            .arg(column + 1)
                            .arg(kMaxCellChars));
        const lxw_error rc =
            worksheet_write_string(sheet_, lxw_row_t(row_), lxw_col_t(column),
                                   EscapeXlsxText(text).toUtf8().constData(), textFormat_);
        if (rc != LXW_NO_ERROR)
            return fail(QStringLiteral("写入第%1行第%2列失败：%3")
                            .arg(row_ + 1)
                            .arg(column + 1)
                            .arg(QString::fromUtf8(lxw_strerror(rc))));
    }
    ++row_;
    return true;
}

bool ExcelWriter::finish() {
    if (finished_) return !failed_;
    if (!sheet_ && !failed_) addSheet(QStringLiteral("Sheet1"));
    if (failed_) return false;
    finished_ = true;
    const lxw_error rc = workbook_close(workbook_); // frees the workbook whatever the result
    // Keeps the destructor from freeing the workbook a second time.
    workbook_ = nullptr;
    if (rc != LXW_NO_ERROR) {
        qDebug().noquote() << "excel: writing" << path_ << "failed:" << lxw_strerror(rc);
        return fail(QStringLiteral("写出文件失败：") + path_, true);
    }
    // rename() replaces the target in one step: readers see the old file or the new one.
    if (std::rename(QFile::encodeName(partPath_).constData(), QFile::encodeName(path_).constData()) != 0)
        return fail(QStringLiteral("写出文件失败：") + path_, true);
    // Emptied so that the destructor has nothing to delete; after a failure it stays set and the
    // temporary file is removed.
    partPath_.clear();
    return true;
}

bool WriteWorkbook(const QString &path, const QString &sheetName, const QStringList &header,
                   const std::vector<QStringList> &rows, QString *error) {
    ExcelWriter writer(path);
    bool ok = writer.addSheet(sheetName) && writer.writeRow(header);
    for (size_t i = 0; ok && i < rows.size(); ++i)
        ok = writer.writeRow(rows[i]);
    // After a failed row finish() isn't called, so the target is not touched.
    ok = ok && writer.finish();
    if (error) *error = writer.error();
    return ok;
}
