#pragma once
// 资金变动: the fund ledger with its stored running balance, queried, exported and printed.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_fund_changes_window.h"

class FundChangesWindow : public FormWindow {
    Q_OBJECT
public:
    explicit FundChangesWindow(QWidget *parent = nullptr);
    ~FundChangesWindow() override;
    Ui::FundChangesWindow &ui() { return ui_; }

    void QueryFundChanges();    // 按钮_查询
    void ListAllFundChanges();  // 按钮_刷新
    void onListClosed();        // 组合框_查询项目 or 组合框_查询条件
    void onExport();            // 按钮_导出
    void onPrint();             // 按钮_打印

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fill(const QString &where);

    Ui::FundChangesWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
};

// Opens 资金变动 modally.
int OpenFundChangesWindow();
