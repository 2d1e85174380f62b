/*
 * Ties the data administration captions to the functions that open them. Backup and restore share
 * one window, told apart by the mode text they pass.
 */
#include "admin/data_admin_menu.h"

#include "admin/data_management_window.h"
#include "admin/file_import_window.h"
#include "admin/initial_data_window.h"
#include "admin/migration_window.h"
#include "admin/tool_windows.h"
#include "core/main_menu.h"

using namespace Qt::StringLiterals;

void RegisterDataAdminMenuItems() {
    RegisterWindowOpener(u"初始数据"_s, [] { OpenInitialDataWindow(); });
    RegisterWindowOpener(u"数据备份"_s, [] { OpenDataManagementWindow(u"备份"_s); });
    RegisterWindowOpener(u"数据恢复"_s, [] { OpenDataManagementWindow(u"恢复"_s); });
    RegisterWindowOpener(u"压缩数据"_s, [] { CompactConfiguredDatabase(); });
    RegisterWindowOpener(u"数据迁升"_s, [] { OpenMigrationWindow(); });
    // ComponentForm's windows come from this shared table, so registration has to run before they
    // are opened.
    toolWindowOpeners().dataManagement = OpenDataManagementWindow;
    toolWindowOpeners().fileImport = OpenFileImportWindow;
}
