#pragma once
// The Excel workbook class and routines of the general modules. A sheet is handled as a table:
// opened to read (all rows of a sheet, one current row) or to write (a header row, then rows
// added one by one and written when the file is closed). Reading takes .xls and .xlsx, told
// apart by content; writing makes .xlsx of text cells.

#include "platform/excel/excel_reader.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class ExcelWriter;
class GridControl;
class QProgressBar;

// One column of a sheet layout text: "名称,10,255".
struct ExcelColumn {
    QString name;
    int width = 0;
    int length = 0; // the third number: the text length of the column
};

class ExcelFile {
  public:
    enum Mode { ReadMode = 0, WriteMode = 1 };

    ExcelFile();
    ~ExcelFile(); // closes the file as Close does
    ExcelFile(const ExcelFile &) = delete;
    ExcelFile &operator=(const ExcelFile &) = delete;

    // Write mode (1): says when an existing file is about to be replaced (unless keepFile; it
    // is replaced in any case), and checks that the file can be written. Read mode (anything else):
    // the file must exist and be a readable workbook. False after a message.
    bool Open(const QString &file, int mode, bool keepFile = false);
    // "Sheet1$@编号,10,255|姓名,10,255|": the sheet and its header row. False when there is
    // no column or the file is not open for writing.
    bool CreateSheet(const QString &layout);
    // The same with the names given as they are, so a header may hold blanks, "," or "|".
    bool CreateSheet(const QString &sheetName, const QStringList &columnNames);
    // Read mode: loads the sheet ("Sheet1$" or "Sheet1"); kind 1 puts the first sheet row
    // current, any other kind the second (the first is the header). Write mode: true for the
    // sheet that CreateSheet made.
    bool ReadSheet(const QString &sheet, int kind);
    // Moves to the first row, then past it: the first data row; false when there is none.
    bool FirstDataRow();
    // The header texts of the sheet: columns "0" to "99" of its first row up to the first empty one.
    bool ReadHeader(const QString &sheet, QStringList *names);
    // The sheet names of the file, stopping at nameToFind; true when it was found, or when no
    // name was asked for and the file could be read. The prefix has no effect.
    bool GetSheetNames(QStringList *names, const QString &nameToFind = {}, const QString &prefix = {});

    // Starts a new row (a row still open is stored first).
    void AddRow();
    // Stores the row started by AddRow.
    void Update();
    // A cell of the current row: a column "0", "1" ... by index, any other text by the header
    // text of the first sheet row. False in write mode (after a message) or off the sheet.
    bool ReadCell(const QString &column, QString *value);
    // A cell of the row started by AddRow, 0-based. False in read mode (after a message).
    bool WriteCell(int column, const QString &value);
    bool IsWriteMode() const { return mode_ == WriteMode; }

    // Write mode: writes the workbook (an empty one when no sheet was made). False after a
    // message when it could not be written. Closing twice does nothing more.
    bool Close();

    // The sheet's rows less the header row.
    int RowCount() const;
    void MoveNext();
    // The current row is past the last one.
    bool AtEnd() const;
    QString FileName() const { return file_; }

    // Removes "\r\n" and blanks, then splits "sheet@name,n,n|name,n,n|": items with fewer than
    // three parts are left out. True when more than one column was found; without "@" the
    // whole text is the sheet name and there is no column.
    static bool ParseSheetSpec(const QString &layout, std::vector<ExcelColumn> *columns, QString *sheetName);

  private:
    void reset();
    bool writeFailed(const QString &reason = {});
    void storePendingRow();
    int columnIndex(const QString &column) const;

    QString file_;
    int mode_ = -1;
    // Read mode.
    std::unique_ptr<ExcelReader> reader_;
    SheetTable table_;
    int position_ = 0;
    // Write mode.
    std::unique_ptr<ExcelWriter> writer_;
    QString sheetName_;
    int columnCount_ = 0;
    std::optional<QStringList> pendingRow_;
};

// The sheet names of the workbook in tab order, and their number; 0 when it cannot be read
// (error says why). Names come as the workbook has them.
int OpenExcelWorkbook(const QString &file, QStringList *sheetNames, QString *error = nullptr);
// The texts of the sheet's first row, one per column of the sheet's used width; their number,
// 0 when the sheet cannot be read (error says why).
int ReadExcelSheet(const QString &file, const QString &sheet, QStringList *texts, QString *error = nullptr);
// Every row of the sheet, the first row included; the number of rows, 0 for an empty sheet or
// when it cannot be read (error then says why).
int ReadExcelSheet(const QString &file, const QString &sheet, SheetTable *rows, QString *error = nullptr);

// Writes every row of the grid, the header row first, as text cells of sheet "Sheet1" into the
// target (.xlsx), with the progress bar moving; then "导出成功!" and the file opens through the
// host. A failure is reported and the target stays as it was; the result says which.
bool ExportGridToExcel(const GridControl &grid, const QString &targetFile, QProgressBar *progress = nullptr);
