#pragma once
// 零售记录: the retail records ("药品零售记录") or the returns to the supplier ("购进退货记录"),
// chosen by RetailRecordsMode() before the window opens: listed, queried, their lines shown,
// their receipt printed again, exported, printed, and deleted with their stock and fund rows.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_retail_records_window.h"

class RetailRecordsWindow : public FormWindow {
    Q_OBJECT
public:
    explicit RetailRecordsWindow(QWidget *parent = nullptr);
    ~RetailRecordsWindow() override;
    Ui::RetailRecordsWindow &ui() { return ui_; }
    const QString &mode() const { return mode_; }

    void onQuery();        // 按钮_查询
    void onRefresh();      // 按钮_刷新
    void onListClosed();   // 组合框_查询项目 or 组合框_查询条件
    void onDetails();      // 按钮_明细
    void onReprint();      // 按钮_打印小票
    void onExport();       // 按钮_导出
    void onPrint();        // 按钮_打印
    void onDelete();       // 按钮_删除

    void ListRetailRecords(const QString &condition);
    void ShowTodaysRetailRecords();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString recordKind() const;  // 处方类别 of the records listed
    bool selectedRecord(int &row, int &id) const;

    Ui::RetailRecordsWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    QString mode_;
};

// Opens 零售记录 modally in RetailRecordsMode() (the menu has checked the right and set the mode).
void OpenRetailRecordsWindow();
