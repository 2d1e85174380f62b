#pragma once
// 服务收费: services of the service dictionary (YD_Fwsf) charged at the counter without a visit.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_service_charge_window.h"

#include <vector>

class CounterKeys;

// One item of 组合框_服务名称, in the order of the list.
struct ServiceChargeItem {
    QString name;                // 名称
    double price = 0;            // 单价
    double compensationRate = 0; // 补偿比例
    qint64 id = 0;               // 编号, also the item's value
};

class ServiceChargeWindow : public FormWindow {
    Q_OBJECT
public:
    explicit ServiceChargeWindow(QWidget *parent = nullptr);
    ~ServiceChargeWindow() override;
    Ui::ServiceChargeWindow &ui() { return ui_; }

    const std::vector<ServiceChargeItem> &items() const { return items_; }
    const QString &pendingTotal() const { return pendingTotal_; }
    const QString &payerName() const { return payerName_; }
    qint64 lastChargedId() const { return lastChargedId_; }

    void onItemChosen(int index);  // 组合框_服务名称, item chosen
    void loadSelectedLine();       // 高级表格_明细, current cell changed
    void onConfirm();              // 按钮_确定
    bool onCharge();               // 按钮_收款; true when charged
    void onPrint();                // 按钮_打印
    void onChangePayer();          // 按钮_更换患者
    void onPayerIdChanged(const QString &text);  // 编辑框_患者ID

    void LoadServiceChargeItems();
    void ListPendingServiceLines();
    void ClearServiceEntryFields();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool requireEntry(const QString &text, QWidget *box, const QString &label);

    Ui::ServiceChargeWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    QString operator_;
    std::vector<ServiceChargeItem> items_;  // "ServiceChargeItemCache"
    qint64 loadedLineId_ = 0;               // the pending line loaded for 修改
    QString pendingTotal_ = QStringLiteral("0");
    QString payerId_;
    QString payerName_;
    qint64 lastChargedId_ = 0;
    QString lastPaidText_;
    CounterKeys *keys_ = nullptr;
};

// Opens 服务收费 modally (the menu has checked the right).
void OpenServiceChargeWindow();
