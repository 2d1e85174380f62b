#pragma once
// 药品利润统计: the drug lines that left stock with their cost and profit, and the profit per
// drug of a period.

#include "trade/statistics_window.h"
#include "ui_drug_profit_statistics_window.h"

class DrugProfitStatisticsWindow : public StatisticsWindow {
    Q_OBJECT
public:
    explicit DrugProfitStatisticsWindow(QWidget *parent = nullptr);
    Ui::DrugProfitStatisticsWindow &ui() { return ui_; }

private:
    Ui::DrugProfitStatisticsWindow ui_;
};

// Opens 药品利润统计 modally (the menu has checked its right).
int OpenDrugProfitStatistics();
