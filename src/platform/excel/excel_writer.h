#pragma once
// Writing .xlsx workbooks of text cells (number format "@": a cell keeps "007" and "12.50" as
// typed), rows streamed in order so a sheet costs no memory per row. The file appears only when
// finish() succeeds: it is written beside the target and renamed over it, so a failed write
// leaves an existing file as it was.

#include <QString>
#include <QStringList>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class ExcelWriter {
  public:
    explicit ExcelWriter(const QString &path);
    ~ExcelWriter(); // without finish(), nothing is written
    ExcelWriter(const ExcelWriter &) = delete;
    ExcelWriter &operator=(const ExcelWriter &) = delete;

    // Starts a sheet; its rows follow. False for a name Excel refuses (over 31 characters,
    // one of []:*?/\, a repeated name).
    bool addSheet(const QString &name);
    // The next row of the current sheet ("Sheet1" when none was added).
    bool writeRow(const QStringList &cells);
    // Writes the file. False when anything failed, here or before.
    bool finish();

    // A sentence for the user; "" while nothing failed.
    QString error() const { return error_; }
    // The failure was the file's (its folder, the disk), not the content's.
    bool fileError() const { return fileError_; }

  private:
    bool fail(const QString &text, bool fileError = false);
    bool start();

    QString path_;
    QString partPath_;
    lxw_workbook *workbook_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *textFormat_ = nullptr;
    int row_ = 0;
    bool failed_ = false;
    bool fileError_ = false;
    bool finished_ = false;
    QString error_;
};

// One sheet: the header row, then the rows.
bool WriteWorkbook(const QString &path, const QString &sheetName, const QStringList &header,
                   const std::vector<QStringList> &rows, QString *error = nullptr);
