#pragma once
// 服务收费记录: the service charge records, listed, queried, their lines shown, their receipt
// printed again, exported, printed, and deleted with their lines and fund rows.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_service_charge_records_window.h"

class ServiceChargeRecordsWindow : public FormWindow {
    Q_OBJECT
public:
    explicit ServiceChargeRecordsWindow(QWidget *parent = nullptr);
    ~ServiceChargeRecordsWindow() override;
    Ui::ServiceChargeRecordsWindow &ui() { return ui_; }

    void onQuery();       // 按钮_查询
    void onRefresh();     // 按钮_刷新
    void onListClosed();  // 组合框_查询项目 or 组合框_查询条件
    void onDetails();     // 按钮_明细
    void onReprint();     // 按钮_打印小票
    void onExport();      // 按钮_导出
    void onPrint();       // 按钮_打印
    void onDelete();      // 按钮_删除

    void ListServiceChargeRecords(const QString &condition);
    void ShowTodaysServiceRecords();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool selectedRecord(int &row, int &id) const;

    Ui::ServiceChargeRecordsWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
};

// Opens 服务收费记录 modally (the menu has checked the right).
void OpenServiceChargeRecordsWindow();
