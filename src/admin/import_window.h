#pragma once
// 数据导入: loads the rows of a sheet whose first row repeats a module's grid fields into the
// module's table, all rows in one transaction of the configured database. The import routine
// (ImportSheetRows) stands apart from the window so a benchmark or another window can drive it.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/excel/excel_reader.h"
#include "platform/form_window.h"
#include "ui_import_window.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// One import column: a _Component row with 报表显示, in 编号 order.
struct ImportColumn {
    QString field;    // 对应数据库字段, as the schema spells it
    QString dataType; // 字段数据类型
    ColumnType columnType = ColumnType::Text;
};

struct ImportDefinition {
    QString table; // 数据库表名, as the schema spells it
    QString title; // 窗口标题 with every "管理" replaced by "数据"
    std::vector<ImportColumn> columns;
    QString nameField; // given together with pinyinField by the opener, or both empty
    QString pinyinField;
    // Why the module's rows cannot be imported (unknown module, a table or field outside the
    // schema, no column); empty when they can.
    QString problem;

    QStringList fieldNames() const;
};

// Reads the module's _Module row and its import columns from the definitions connection. The
// table and every field are checked against the schema catalogue before they can enter SQL.
ImportDefinition LoadImportDefinition(RecordSet &definitions, qint64 moduleId, const QString &nameField = {},
                                      const QString &pinyinField = {});

// The first sheet row (padded to the sheet's used width) names the import columns in order; it
// may stop early, but may not differ or hold more columns.
bool ImportHeaderMatches(const ImportDefinition &definition, const QStringList &firstRow);

// A cell whose value does not fit its column.
struct ImportCellFault {
    int sheetRow = 0; // 1-based, as the sheet shows it
    int column = 0;   // 0-based
    QString field;
    QString text;
    QString reason;
};

struct ImportOutcome {
    bool written = false; // every data row is in the table
    int rows = 0;         // rows written; 0 unless written
    int faultCount = 0;   // refused cells; only the first ones are kept in faults
    std::vector<ImportCellFault> faults;
    int failedRow = 0; // the sheet row whose insert the database refused
    QString databaseError;
    // What the user is told: "导入完成！" with the count, or why nothing was imported.
    QString message() const;
};

// Inserts sheet rows 2 onward (rows without any value are not data and are passed over) into the
// definition's table: values bound, each converted by the column's type; the pinyin field takes
// the initials of the row's name field. One transaction: any refused value or failed insert
// leaves the table as it was. progress gets the number of sheet rows done.
ImportOutcome ImportSheetRows(DbConnection &data, const ImportDefinition &definition, const SheetTable &sheet,
                              const std::function<void(int done)> &progress = {});

class ImportWindow : public FormWindow {
    Q_OBJECT
  public:
    ImportWindow(qint64 moduleId, const QString &nameField = {}, const QString &pinyinField = {},
                 QWidget *parent = nullptr);
    ~ImportWindow() override;
    Ui::ImportWindow &ui() { return ui_; }
    const ImportDefinition &definition() const { return definition_; }

    void onTemplate(); // 按钮_模板
    void onOpen();     // 按钮_打开
    void onImport();   // 按钮_导入
    void reject() override;

  private:
    bool refuseWhenUnusable();
    void showRows();
    void clearRows();

    Ui::ImportWindow ui_;
    DbConnection conn_; // Conn: the module definitions, always the local file
    RecordSet rs_;
    DbConnection dataConn_; // the module's rows: the configured database
    RecordSet dataRs_;
    ImportDefinition definition_;
    SheetTable sheet_; // the opened sheet, as previewed; what 确认导入 writes
    bool busy_ = false;
};

// Sets ComponentForm.OpenDataImport's window (toolWindowOpeners().dataImport).
void RegisterDataImportWindow();
