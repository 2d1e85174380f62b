/*
 * Fits the drug sales form into the shared statistics window, also handing attach the doctor box
 * that the profit form omits.
 */
#include "trade/drug_sales_statistics_window.h"

using namespace Qt::StringLiterals;

DrugSalesStatisticsWindow::DrugSalesStatisticsWindow(QWidget *parent) : StatisticsWindow(StatisticsKind::DrugSales, parent) {
    ui_.setupUi(this);
    setObjectName(u"药品销售统计"_s);
    attach(ControlsOf(ui_, ui_.高级表格_销售明细, ui_.编辑框_医师));
}

int OpenDrugSalesStatistics() {
    DrugSalesStatisticsWindow window;
    return window.openModal();
}
