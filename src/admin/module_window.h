#pragma once
// 模块自动化: the one editor behind every table-driven module. It reads the module's _Module and
// _Component rows from the local file, builds the inputs, lists the module's table (on the
// configured database) and adds, changes, deletes, searches, exports, prints and picks rows.
// Opened with NestedModuleWindowParameters it is 模块自动化1, the picker that a row button of a
// module window opens: inputs only for grid columns, no initial value, pinyin field or custom
// buttons, and a pick fills two boxes of the calling window.

#include "admin/component_form.h"
#include "admin/module_definitions.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_module_window.h"

#include <vector>

class ModuleWindow : public FormWindow {
    Q_OBJECT
  public:
    // Takes its own copy of the parameters (by default the program-wide record).
    explicit ModuleWindow(const ModuleWindowParameters &parameters = moduleWindowParameters(),
                          QWidget *parent = nullptr);
    // The nested window, with its own copy of the nested record.
    explicit ModuleWindow(const NestedModuleWindowParameters &nested, QWidget *parent = nullptr);
    ~ModuleWindow() override;

    Ui::ModuleWindow &ui() { return ui_; }
    const ModuleWindowParameters &parameters() const { return parameters_; }
    bool isNested() const { return nested_; }
    const std::vector<ComponentRecord> &records() const { return records_; }
    const std::vector<ComponentControls> &controls() const { return controls_; }
    // The grid's field list after 编号, and the keyword query last computed.
    const QString &fieldList() const { return fieldList_; }
    const QString &currentQuery() const { return currentQuery_; }
    const QString &gridWidths() const { return widths_; }
    const QString &gridKinds() const { return kinds_; }

    // Empties the inputs and returns to 添加.
    void ResetModuleEditor();

  protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    ModuleWindow(const ModuleWindowParameters &parameters, const NestedModuleWindowParameters *nested,
                 QWidget *parent);
    void buildLists();
    void placeOperationGroup();
    void connectSignals();
    void onSelectionChanged();
    void onConfirm();
    void deleteSelectedRow();
    void computeKeywordQuery();
    void onQuery();
    void onRefresh();
    void onQuickSearch(int index);
    void onExport();
    void onImport();
    void onPrint();
    void onCustomButton(int which); // -1: 按钮_自定义按钮, 0 to 3: 按钮_自定义按钮1 to 4
    void onPick();
    void onRowButton(int component);
    void onScan();
    void onIdCardName(const QString &name);

    QString allRowsSql() const;
    void fillGrid(const QString &sql, bool totals = true);
    QString rightName(const QString &operation) const;
    bool rowExists(qint64 id);
    bool selectedRow(int &row, qint64 &id) const;

    Ui::ModuleWindow ui_;
    ModuleWindowParameters parameters_;
    bool nested_ = false;
    NestedReturnTarget target1_; // the nested window's two return targets
    NestedReturnTarget target2_;
    DbConnection conn_; // the module definitions: always the local file
    RecordSet rs_;
    DbConnection conn1_; // the module's data: the configured database
    RecordSet rs1_;
    ComponentForm form_;
    std::vector<ComponentRecord> records_;
    std::vector<ComponentControls> controls_;
    QString table_;
    QString rightPrefix_;
    QuickSearch quick_;
    QString fieldList_;
    QString widths_;
    QString kinds_;
    QString currentQuery_;
};

// Resets ModuleWindowParameters, stores the title, the id and the groups given, opens the module
// window modally and returns its result when it has closed.
int OpenModuleWindow(const QString &title, qint64 moduleId, const ModuleWindowGroups &groups = {});
