#pragma once
// The 统计 menu items: 药品销售统计, 服务项目统计 (the window 服务收费统计), 药品利润统计 and 资金变动,
// and the tool windows of the fund ledger that other windows open: 收支记帐 and 资金变动.

// Registers their openers with the main menu and with toolWindowOpeners(); called once at start.
void RegisterStatisticsMenuItems();
