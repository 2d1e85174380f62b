#pragma once
// The mode texts of the trade windows: the main menu sets one before it opens the window, and
// the window reads it when it is created (one window class serves two menu items).

#include <QString>

QString &RetailMode();          // 零售: "药品零售" or "购进退货"
QString &RetailRecordsMode();   // 零售记录: "药品零售记录" or "购进退货记录"
QString &PurchaseMode();        // 药品购进: "药品购进" or "销售退货"
QString &PurchaseRecordsMode(); // 购进记录: "药品购进记录" or "销售退货记录"
