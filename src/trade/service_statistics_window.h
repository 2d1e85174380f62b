#pragma once
// 服务收费统计: the charged service lines, and the charges per service of a period.

#include "trade/statistics_window.h"
#include "ui_service_statistics_window.h"

class ServiceStatisticsWindow : public StatisticsWindow {
    Q_OBJECT
public:
    explicit ServiceStatisticsWindow(QWidget *parent = nullptr);
    Ui::ServiceStatisticsWindow &ui() { return ui_; }

private:
    Ui::ServiceStatisticsWindow ui_;
};

// Opens 服务收费统计 modally (the menu has checked its right).
int OpenServiceStatistics();
