/*
 * Binds the service statistics form to StatisticsWindow with the kind Services; the base class
 * does the rest.
 */
#include "trade/service_statistics_window.h"

using namespace Qt::StringLiterals;

ServiceStatisticsWindow::ServiceStatisticsWindow(QWidget *parent) : StatisticsWindow(StatisticsKind::Services, parent) {
    ui_.setupUi(this);
    setObjectName(u"服务收费统计"_s);
    attach(ControlsOf(ui_, ui_.高级表格_服务项目));
}

int OpenServiceStatistics() {
    ServiceStatisticsWindow window;
    return window.openModal();
}
