#pragma once
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_operation_log_window.h"

// 操作记录: the operation log, listed, queried by one column, printed and exported.
class OperationLogWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit OperationLogWindow(QWidget *parent = nullptr);
    ~OperationLogWindow() override;
    Ui::OperationLogWindow &ui() { return ui_; }

    void onItemClosed();      // 组合框_查询项目 list closed
    void onConditionClosed(); // 组合框_查询条件 list closed
    void onQuery();           // 按钮_查询
    void onRefresh();         // 按钮_刷新
    void onPrint();           // 按钮_打印
    void onExport();          // 按钮_导出

  private:
    void fillGrid(const QString &condition);
    bool dateItem() const;

    Ui::OperationLogWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
};

// Opens 操作记录 modally (the menu has checked 维护_操作记录); returns when it has closed.
void OpenOperationLogWindow();
