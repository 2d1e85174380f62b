/*
 * Ties the statistics and fund windows to their menu words, and hands the two fund ledger windows
 * to toolWindowOpeners() for callers outside the menu.
 */
#include "trade/statistics_menu.h"

#include "admin/tool_windows.h"
#include "core/main_menu.h"
#include "trade/bookkeeping_window.h"
#include "trade/drug_profit_statistics_window.h"
#include "trade/drug_sales_statistics_window.h"
#include "trade/fund_changes_window.h"
#include "trade/service_statistics_window.h"

using namespace Qt::StringLiterals;

void RegisterStatisticsMenuItems() {
    // The menu has checked the item's right.
    RegisterWindowOpener(u"药品销售统计"_s, [] { OpenDrugSalesStatistics(); });
    // The menu word differs from the window's caption 服务收费统计, from which the window builds its own
    // right names.
    RegisterWindowOpener(u"服务项目统计"_s, [] { OpenServiceStatistics(); });
    RegisterWindowOpener(u"药品利润统计"_s, [] { OpenDrugProfitStatistics(); });
    RegisterWindowOpener(u"资金变动"_s, [] { OpenFundChangesWindow(); });
    ToolWindowOpeners &tools = toolWindowOpeners();
    tools.bookkeeping = OpenBookkeepingWindow;
    tools.fundChanges = OpenFundChangesWindow;
}
