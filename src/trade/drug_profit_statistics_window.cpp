/*
 * Fits the drug profit form into the shared statistics window; setupUi must precede attach, which
 * takes the controls it creates.
 */
#include "trade/drug_profit_statistics_window.h"

using namespace Qt::StringLiterals;

DrugProfitStatisticsWindow::DrugProfitStatisticsWindow(QWidget *parent) : StatisticsWindow(StatisticsKind::DrugProfit, parent) {
    ui_.setupUi(this);
    setObjectName(u"药品利润统计"_s);
    attach(ControlsOf(ui_, ui_.高级表格_销售明细));
}

int OpenDrugProfitStatistics() {
    DrugProfitStatisticsWindow window;
    return window.openModal();
}
