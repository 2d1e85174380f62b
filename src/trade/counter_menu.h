#pragma once
// The menu items of the counter windows: 药品零售 and 购进退货 (the retail window), 零售记录 and
// 购进退货记录 (the retail records), 服务收费 and 服务收费记录.

// Registers their openers with the main menu; called once at start.
void RegisterCounterMenuItems();
