/*
 * Ties each counter menu word to a function that opens its window. A sale and a return share one
 * window, as do their record lists.
 */
#include "trade/counter_menu.h"

#include "core/main_menu.h"
#include "trade/retail_records_window.h"
#include "trade/retail_window.h"
#include "trade/service_charge_records_window.h"
#include "trade/service_charge_window.h"

using namespace Qt::StringLiterals;

void RegisterCounterMenuItems() {
    // The menu has checked the right and set RetailMode() or RetailRecordsMode().
    for (const QString &word : {u"药品零售"_s, u"购进退货"_s}) RegisterWindowOpener(word, [] { OpenRetailWindow(); });
    // The opener gets no word passed in, so the window must learn which of the two was chosen from
    // the mode.
    for (const QString &word : {u"零售记录"_s, u"购进退货记录"_s})
        RegisterWindowOpener(word, [] { OpenRetailRecordsWindow(); });
    RegisterWindowOpener(u"服务收费"_s, [] { OpenServiceChargeWindow(); });
    RegisterWindowOpener(u"服务收费记录"_s, [] { OpenServiceChargeRecordsWindow(); });
}
