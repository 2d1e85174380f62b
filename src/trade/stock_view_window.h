#pragma once
// 药品库存: the stock batches with their drug, searched, by expiry, exported and printed; the
// opener of 调价 and of the purchase window; and the batch picker of the sale windows.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_stock_view_window.h"

#include <QLineEdit>
#include <QPointer>

class StockViewWindow : public FormWindow {
    Q_OBJECT
public:
    // Takes what stockViewRequest() asks for; a voucher's batches are shown this once.
    explicit StockViewWindow(QWidget *parent = nullptr);
    ~StockViewWindow() override;
    Ui::StockViewWindow &ui() { return ui_; }

    // Lists the batches of the condition, or those in stock when it is off or empty.
    void ListStockBatches(const QString &condition, bool useCondition);
    // The condition of the list shown.
    QString condition() const { return condition_; }

private:
    void onQuery();          // 按钮_查询
    void onExpiringBatches();  // 按钮_到期药品
    void onReturnBatch();    // 按钮_引用选中数据, double click while picking
    void onAdjustPrice();    // 按钮_调整价格
    void onPurchase();       // 按钮_药品购进
    void onExport();         // 按钮_导出
    void onPrint();          // 按钮_打印

    Ui::StockViewWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    bool picker_ = false;
    QPointer<QLineEdit> returnTarget_;
    QString condition_;
};

// 调价: the three sale prices and the barcode of one batch.
#include "ui_price_adjust_window.h"

class PriceAdjustWindow : public FormWindow {
    Q_OBJECT
public:
    explicit PriceAdjustWindow(qint64 batchId, QWidget *parent = nullptr);
    ~PriceAdjustWindow() override;
    Ui::PriceAdjustWindow &ui() { return ui_; }

private:
    void onSave();  // 按钮1 "保存": accepts the window when the batch was written

    Ui::PriceAdjustWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    qint64 batchId_;
};

// The menu's 药品库存 and the pickers: opens the window modally as stockViewRequest() says.
int OpenStockView(QWidget *parent = nullptr);
