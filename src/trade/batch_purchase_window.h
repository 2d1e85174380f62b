#pragma once
// 批量购进: the rows of a sheet in the purchase template's format become pending lines of the
// operator in the purchase window's mode, bound by that window's next 保存.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_batch_purchase_window.h"

#include <QStringList>
#include <vector>

class BatchPurchaseWindow : public FormWindow {
    Q_OBJECT
public:
    // The columns of the template sheet, in order.
    static const QStringList &SheetTitles();

    explicit BatchPurchaseWindow(const QString &mode, QWidget *parent = nullptr);
    ~BatchPurchaseWindow() override;
    Ui::BatchPurchaseWindow &ui() { return ui_; }

    void ListPendingBatchPurchaseRows();
    // The path 按钮_模板 writes.
    static QString TemplatePath();

private:
    void onTemplate();  // 按钮_模板
    void onOpen();      // 按钮_打开
    void onImport();    // 按钮_导入

    Ui::BatchPurchaseWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    QString mode_;
    QString operator_;
    // The sheet row (1-based) of each grid row; empty until a sheet was loaded here.
    std::vector<int> sheetRows_;
};
