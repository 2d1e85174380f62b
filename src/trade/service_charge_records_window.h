#pragma once
// 服务收费记录: the service charge records, listed, queried, their lines shown, their receipt
// printed again, exported, printed, and deleted with their lines and fund rows.

#include "trade/counter_records_window.h"
#include "ui_service_charge_records_window.h"

class ServiceChargeRecordsWindow : public CounterRecordsWindow {
    Q_OBJECT
public:
    explicit ServiceChargeRecordsWindow(QWidget *parent = nullptr);
    Ui::ServiceChargeRecordsWindow &ui() { return ui_; }

    void ListServiceChargeRecords(const QString &condition);

protected:
    void listRecords(const QString &condition) override { ListServiceChargeRecords(condition); }
    RecordDelete deleteRecord(qint64 id, const QString &logText) override;

private:
    Ui::ServiceChargeRecordsWindow ui_;
};

// Opens 服务收费记录 modally (the menu has checked the right).
void OpenServiceChargeRecordsWindow();
