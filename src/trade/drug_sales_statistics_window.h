#pragma once
// 药品销售统计: the drug lines that left stock, and the sales per drug of a period, optionally
// of one doctor.

#include "trade/statistics_window.h"
#include "ui_drug_sales_statistics_window.h"

class DrugSalesStatisticsWindow : public StatisticsWindow {
    Q_OBJECT
public:
    explicit DrugSalesStatisticsWindow(QWidget *parent = nullptr);
    Ui::DrugSalesStatisticsWindow &ui() { return ui_; }

private:
    Ui::DrugSalesStatisticsWindow ui_;
};

// Opens 药品销售统计 modally (the menu has checked its right).
int OpenDrugSalesStatistics();
