/*
 * Ties five menu words to three windows; the paired words open the same window, which tells them
 * apart by the mode the menu has set.
 */
#include "trade/stock_in_menu.h"

#include "core/main_menu.h"
#include "trade/purchase_records_window.h"
#include "trade/purchase_window.h"
#include "trade/stock_view_request.h"
#include "trade/stock_view_window.h"

using namespace Qt::StringLiterals;

void RegisterStockInMenuItems() {
    // The menu has checked the right and set PurchaseMode() or PurchaseRecordsMode().
    for (const QString &word : {u"药品购进"_s, u"销售退货"_s}) RegisterWindowOpener(word, [] { OpenPurchaseWindow(); });
    for (const QString &word : {u"购进记录"_s, u"销售退货记录"_s})
        RegisterWindowOpener(word, [] { OpenPurchaseRecordsWindow(); });
    RegisterWindowOpener(u"药品库存"_s, [] {
        // The request is shared with other openers, so both fields are reset to get the plain
        // stock list.
        StockViewRequest &request = stockViewRequest();
        request.picker = false;
        request.voucherId = 0;
        OpenStockView();
    });
}
