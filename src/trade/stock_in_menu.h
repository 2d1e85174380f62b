#pragma once
// The menu items of the stock-in windows: 药品购进 and 销售退货 (the purchase window),
// 购进记录 and 销售退货记录 (the purchase records), 药品库存 (the stock view).

// Registers their openers with the main menu; called once at start.
void RegisterStockInMenuItems();
