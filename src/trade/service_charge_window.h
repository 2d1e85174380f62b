#pragma once
// 服务收费: services of the service dictionary (YD_Fwsf) charged at the counter without a visit.

#include "trade/counter_window.h"
#include "ui_service_charge_window.h"

#include <vector>

// One item of 组合框_服务名称, in the order of the list.
struct ServiceChargeItem {
    QString name;                // 名称
    double price = 0;            // 单价
    double compensationRate = 0; // 补偿比例
    qint64 id = 0;               // 编号, also the item's value
};

class ServiceChargeWindow : public CounterWindow {
    Q_OBJECT
public:
    explicit ServiceChargeWindow(QWidget *parent = nullptr);
    Ui::ServiceChargeWindow &ui() { return ui_; }

    const std::vector<ServiceChargeItem> &items() const { return items_; }

    void onItemChosen(int index);  // 组合框_服务名称, item chosen
    void loadSelectedLine();       // 高级表格_明细, current cell changed
    void onConfirm();              // 按钮_确定

    void LoadServiceChargeItems();
    void ListPendingServiceLines();
    void ClearServiceEntryFields();

protected:
    void listPendingLines() override { ListPendingServiceLines(); }
    void clearEntryFields() override { ClearServiceEntryFields(); }
    QWidget *entryBox() const override;
    void deletePendingLine(qint64 id) override;
    ChargeResult chargeLines(CounterCharge &charge) override;

private:
    Ui::ServiceChargeWindow ui_;
    std::vector<ServiceChargeItem> items_;  // "ServiceChargeItemCache"
};

// Opens 服务收费 modally (the menu has checked the right).
void OpenServiceChargeWindow();
