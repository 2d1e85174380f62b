#pragma once
// What the stock view 药品库存 is asked to do when it opens: list the batches in stock (the
// menu), pick a batch for an opener (the retail and prescribing windows), or list one purchase
// voucher's batches (明细 of the purchase records).
//
//   StockViewRequest &request = stockViewRequest();
//   request.picker = true;
//   request.returnTarget = ui_.编辑框_库存ID;   // receives the picked batch's 编号 as text
//   OpenStockView();

#include <QLineEdit>
#include <QPointer>
#include <QString>

struct StockViewRequest {
    // Shows 按钮_引用选中数据 and makes a double click return the batch; cleared when the window
    // is destroyed.
    bool picker = false;
    // The opener's box that receives the picked batch's 编号 (DeliverText: it reacts even when
    // the same batch is picked twice).
    QPointer<QLineEdit> returnTarget;
    // One voucher's batches (YD_Jhrk 编号); 0 lists the batches in stock. Used by one opening:
    // the window clears it, so the next opening starts from the batches in stock again.
    qint64 voucherId = 0;
};

StockViewRequest &stockViewRequest();
