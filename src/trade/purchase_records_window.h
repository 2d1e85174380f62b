#pragma once
// 购进记录 in the mode PurchaseRecordsMode() held when it was created: the vouchers of
// "药品购进记录" or of "销售退货记录", searched, shown with their batches, printed, deleted.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_purchase_records_window.h"

class PurchaseRecordsWindow : public FormWindow {
    Q_OBJECT
public:
    explicit PurchaseRecordsWindow(QWidget *parent = nullptr);
    ~PurchaseRecordsWindow() override;
    Ui::PurchaseRecordsWindow &ui() { return ui_; }

    // The vouchers of the window's category with the condition (" and ..."), newest first.
    void ListPurchaseRecords(const QString &condition);
    // The query 购进日期 等于 today.
    void ShowTodaysPurchaseRecords();

private:
    void onQuery();         // 按钮_查询
    void onKeywordMode();   // either query list closed
    void onDetails();       // 按钮_明细
    void onDelete();        // 按钮_删除
    void onPrintVoucher();  // 按钮_打印凭证
    void onExport();        // 按钮_导出
    void onPrint();         // 按钮_打印

    Ui::PurchaseRecordsWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    QString mode_;
    QString category_;  // YD_Jhrk.类别: "药品购进" or "销售退货"
};

// The menu's 购进记录 and 销售退货记录 (the menu has set PurchaseRecordsMode()).
int OpenPurchaseRecordsWindow(QWidget *parent = nullptr);
