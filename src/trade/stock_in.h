#pragma once
// Goods coming into stock, without the windows: the pending purchase lines of an operator (stock
// batches with 对应ID 0), the voucher save that binds them, the delete of a voucher and the
// import of lines from a sheet. Each change that spans several rows is one transaction.

#include "core/ledger.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class DbConnection;

// One purchase line as typed (or read from a sheet).
struct PurchaseLine {
    qint64 drugId = 0;  // 对应药品ID, the YD_Yp 编号
    QString name;       // 药品名称
    QString pinyin;     // 简拼
    QString barcode;    // 条码
    double quantity = 0;  // 购进数量, also the batch's 库存数量
    double cost = 0;      // 进价
    double retailPrice = 0;
    double prescriptionPrice = 0;
    double discountPrice = 0;
    QDate madeOn;     // 生产日期 (date only); invalid leaves it empty
    QDate expiresOn;  // 到期日期
    QString quality;  // 质量状况
    QString batchNumber;  // 批号
};

// Adds a pending line of the operator in the mode; the new batch's 编号, 0 on failure or when
// its drug is not (or no longer) in the dictionary: no batch is without its drug.
qint64 AddPendingPurchaseLine(DbConnection &connection, const QString &mode, const QString &operatorName,
                              const PurchaseLine &line);

struct PurchaseLineUpdate {
    // BelowSold: the new quantity is less than what has been sold from the batch already.
    enum Status { Updated, BelowSold, Failed };
    Status status = Failed;
    double sold = 0;  // BelowSold: 购进数量 − 库存数量 before the change
    explicit operator bool() const { return status == Updated; }
};

// Rewrites one of the operator's pending lines of the mode. The batch's stock moves by the change
// of the quantity through the stock routine, so what was already taken from it stays taken and
// the batch never goes below zero. Failed when a statement failed or the line is not such a
// pending line.
PurchaseLineUpdate UpdatePendingPurchaseLine(DbConnection &connection, qint64 batchId, const QString &mode,
                                             const QString &operatorName, const PurchaseLine &line);

enum class PendingDelete { Deleted, InUse, Failed };
// Deletes one of the operator's pending lines of the mode, unless a sale or prescription line
// already draws on it (InUse: it stays, so those lines keep their batch).
PendingDelete DeletePendingPurchaseLine(DbConnection &connection, qint64 batchId, const QString &mode,
                                        const QString &operatorName);

// The opening of the purchase window: deletes the operator's pending lines of the mode that no
// sale or prescription line draws on. The number deleted, -1 on failure.
int DiscardPendingPurchaseLines(DbConnection &connection, const QString &mode, const QString &operatorName);

// The voucher as the purchase window's 画板2 holds it.
struct PurchaseVoucher {
    QString mode;          // 类别: "药品购进" or "销售退货"
    QString operatorName;  // owner of the pending lines, 收款人 of the fund row
    QString supplier;      // 供应商 (the customer's name in 销售退货)
    QDate date;            // 购进日期
    QString billNumber;    // 票据编号
    QString handler;       // 经手人, 付款人 of the fund row
    double payable = 0;    // 应付金额
    double paid = 0;       // 实付金额
    QString paymentMethod;
    QString warehouse;     // 仓库
    QString note;          // 备注
    QDateTime time;        // 时间 of the fund row
};

struct PurchaseSaveResult {
    bool ok = false;
    qint64 voucherId = 0;
    int boundLines = 0;
    bool supplierNotStored = false;  // the '供应商' list could not take the new name
    explicit operator bool() const { return ok; }
};

// Writes the YD_Jhrk header, posts its expense row, binds the operator's pending lines of the
// mode to it (对应ID, 购进日期, 仓库, 客户名称) and adds the supplier to the '供应商' list: all or
// nothing (a supplier that cannot be stored fails the save).
PurchaseSaveResult SavePurchase(DbConnection &connection, const PurchaseVoucher &voucher);

// Called after each statement of SavePurchase with its number (1 header, 2 fund row, 3 binding,
// 4 supplier list); tests use it to stop a save half-way. Returns the previous hook.
using PurchaseSaveHook = std::function<void(int step)>;
PurchaseSaveHook SetPurchaseSaveHook(PurchaseSaveHook hook);

struct VoucherDelete {
    // Short: a batch changed while it was being taken out (a till sold from it at that moment).
    enum Status { Deleted, Short, Failed };
    Status status = Failed;
    StockShortage shortage;  // when Short
    explicit operator bool() const { return status == Deleted; }
};

// Deletes a voucher with its batches and its YD_Jhrk fund rows and writes the log text: all or
// nothing. What is left of each batch leaves stock through the stock routine first; what was
// sold from it stays sold. Later fund rows keep their stored balances.
VoucherDelete DeletePurchaseVoucher(DbConnection &connection, qint64 voucherId, const QString &logText);

// Adds sheet lines as pending lines of the operator in the mode: all or nothing.
bool ImportPendingPurchaseLines(DbConnection &connection, const QString &mode, const QString &operatorName,
                                const std::vector<PurchaseLine> &lines);
