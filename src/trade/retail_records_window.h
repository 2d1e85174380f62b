#pragma once
// 零售记录: the retail records ("药品零售记录") or the returns to the supplier ("购进退货记录"),
// chosen by RetailRecordsMode() before the window opens: listed, queried, their lines shown,
// their receipt printed again, exported, printed, and deleted with their stock and fund rows.

#include "trade/counter_records_window.h"
#include "ui_retail_records_window.h"

class RetailRecordsWindow : public CounterRecordsWindow {
    Q_OBJECT
public:
    explicit RetailRecordsWindow(QWidget *parent = nullptr);
    Ui::RetailRecordsWindow &ui() { return ui_; }
    const QString &mode() const { return mode_; }

    void ListRetailRecords(const QString &condition);

protected:
    void listRecords(const QString &condition) override { ListRetailRecords(condition); }
    RecordDelete deleteRecord(qint64 id, const QString &logText) override;

private:
    QString recordKind() const;  // 处方类别 of the records listed

    Ui::RetailRecordsWindow ui_;
    QString mode_;
};

// Opens 零售记录 modally in RetailRecordsMode() (the menu has checked the right and set the mode).
void OpenRetailRecordsWindow();
