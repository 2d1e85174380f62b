#include "admin/data_admin_menu.h"
#include "admin/module_menu.h"
#include "admin/update_window.h"
#include "clinical/clinical_menu.h"
#include "clinical/patient_capture.h"
#include "core/login_window.h"
#include "core/startup.h"
#include "platform/gui_host.h"
#include "trade/counter_menu.h"
#include "trade/statistics_menu.h"
#include "trade/stock_in_menu.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    InstallChineseTranslation(app);
    GuiHost gui;
    setHost(&gui);
    SetLoginWindowOpener(RunLoginWindow);
    RegisterModuleMenuItems();
    RegisterDataAdminMenuItems();
    RegisterUpdateMenuItem();
    RegisterStockInMenuItems();
    RegisterCounterMenuItems();
    RegisterClinicalMenuItems();
    RegisterPatientCaptureWindows();
    RegisterStatisticsMenuItems();
    return ProgramEntry();
}
