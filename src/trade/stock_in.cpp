/*
 * Keeps purchase lines as YD_Spkc rows with 对应ID 0 until SavePurchase writes a voucher and binds
 * them to it. Until then only the mode and the operator tell whose lines they are, so both go into
 * every statement on pending lines. Functions that change several rows open a Transaction and
 * report success only after commit; an early return leaves it uncommitted. Once a batch exists,
 * its stock is changed here only through MoveStockForVisit.
 */
#include "trade/stock_in.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/ledger.h"
#include "core/rights.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A function-local static exists from its first use, whatever the order of static initialisation.
// It starts empty, which makes Step do nothing.
PurchaseSaveHook &SaveHook() {
    static PurchaseSaveHook hook;
    return hook;
}

void Step(int step) {
    if (const PurchaseSaveHook &hook = SaveHook()) hook(step);
}

// A date column holds the day at midnight, as every date the windows store.
QVariant DateCell(const QDate &date) {
    // An invalid date becomes a null value, so the column stays empty.
    if (!date.isValid()) return {};
    return FormatSqlDate(date.toString(Qt::ISODate));
}

// A pending batch that a sale or prescription line draws on must outlive its window.
const QString kNotDrawnOn = u" and not exists (select 1 from YD_Zdypmx m where m.库存ID=YD_Spkc.编号)"_s;

// Starts with "and", so it must follow a where clause; statements with no other condition write
// "where 1=1" first. Its two parameters, mode and then operator, come after those of the statement
// before it.
const QString kPending = u" and 对应ID=0 and 类别=? and 操作员=?"_s;

}  // namespace

// The quantity is bound twice, as 购进数量 and as the opening 库存数量. The drug's id is bound twice as
// well, for the column and for the exists test at the end.
qint64 AddPendingPurchaseLine(DbConnection &connection, const QString &mode, const QString &operatorName,
                              const PurchaseLine &line) {
    // Only for a drug that is there; on PostgreSQL the drug's row then cannot be deleted until
    // this batch has committed, and the delete sees the batch.
    if (!connection.Execute(
            u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,简拼,条码,购进数量,库存数量,进价,零售售价,处方售价,"
            "优惠售价,生产日期,到期日期,质量状况,批号,操作员,类别) select 0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,? "
            "where exists (select 1 from YD_Yp where 编号=?"_s
                + connection.dialect().keyShareLock() + u")"_s,
            {line.drugId, line.name, line.pinyin, line.barcode, line.quantity, line.quantity, line.cost,
             line.retailPrice, line.prescriptionPrice, line.discountPrice, DateCell(line.madeOn),
             DateCell(line.expiresOn), line.quality, line.batchNumber, operatorName, mode, line.drugId}))
        return 0;
    return connection.lastInsertId(u"YD_Spkc"_s);
}

// Example: 10 bought and 7 left. A new quantity of 8 is a change of -2, so 2 leave stock and 5
// remain. A new quantity of 2 would take out 8 where only 7 are available, so the result is
// BelowSold with 10 - 7 = 3 sold, and nothing is changed.
PurchaseLineUpdate UpdatePendingPurchaseLine(DbConnection &connection, qint64 batchId, const QString &mode,
                                             const QString &operatorName, const PurchaseLine &line) {
    PurchaseLineUpdate result;
    Transaction tx(connection);
    if (!tx.ok()) return result;
    RecordSet rs;
    rs.Bind(connection);
    // The pending filter makes a bound batch, or one of another operator or mode, look like a
    // missing one, and the result stays Failed.
    if (!rs.Open(u"select 购进数量 from YD_Spkc where 编号=?"_s + kPending, {batchId, mode, operatorName})
        || rs.RecordCount() == 0)
        return result;
    const double bought = rs.ReadNumber(0);
    rs.Close();
    // The stock follows the change of the quantity; what was sold from the batch stays sold.
    const double change = ToNumber(ToText(line.quantity - bought));
    if (change != 0) {
        const StockMove moved = MoveStockForVisit(connection, batchId, std::fabs(change),
                                                  change < 0 ? StockSign::Out : StockSign::In);
        if (moved.status == StockMove::Short) {
            result.status = PurchaseLineUpdate::BelowSold;
            result.sold = ToNumber(ToText(bought - moved.shortage.available));
            return result;
        }
        if (!moved) return result;
    }
    // 库存数量 is left out on purpose: the stock move above has already adjusted it, and writing it
    // here would overwrite what sales took. The commit stands last in the chain, so it is reached
    // only when exactly one row was rewritten.
    if (!connection.Execute(
            u"update YD_Spkc set 对应药品ID=?,药品名称=?,简拼=?,条码=?,购进数量=?,"
            "进价=?,零售售价=?,处方售价=?,优惠售价=?,生产日期=?,到期日期=?,质量状况=?,批号=? where 编号=?"_s
                + kPending,
            {line.drugId, line.name, line.pinyin, line.barcode, line.quantity, line.cost, line.retailPrice,
             line.prescriptionPrice, line.discountPrice, DateCell(line.madeOn), DateCell(line.expiresOn),
             line.quality, line.batchNumber, batchId, mode, operatorName})
        || connection.changes() != 1 || !tx.commit())
        return result;
    result.status = PurchaseLineUpdate::Updated;
    return result;
}

// The test for drawing lines is part of the delete itself, so no separate read is needed. InUse is
// the answer whenever no row was deleted, which includes an id that is not a pending line of this
// operator and mode.
PendingDelete DeletePendingPurchaseLine(DbConnection &connection, qint64 batchId, const QString &mode,
                                        const QString &operatorName) {
    if (!connection.Execute(u"delete from YD_Spkc where 编号=?"_s + kPending + kNotDrawnOn,
                            {batchId, mode, operatorName}))
        return PendingDelete::Failed;
    return connection.changes() == 1 ? PendingDelete::Deleted : PendingDelete::InUse;
}

// Lines that a sale or prescription draws on stay pending, so the operator's next SavePurchase in
// this mode binds them too.
int DiscardPendingPurchaseLines(DbConnection &connection, const QString &mode, const QString &operatorName) {
    if (!connection.Execute(u"delete from YD_Spkc where 1=1"_s + kPending + kNotDrawnOn, {mode, operatorName}))
        return -1;
    return int(connection.changes());
}

// The order is fixed: the header gives the id that the fund row and the batches refer to, and the
// supplier list comes last before the commit. On failure boundLines may already hold a count, so
// callers must look at ok first.
PurchaseSaveResult SavePurchase(DbConnection &connection, const PurchaseVoucher &voucher) {
    PurchaseSaveResult result;
    Transaction tx(connection);
    if (!tx.ok()) return result;
    const QVariant date = DateCell(voucher.date);
    if (!connection.Execute(u"insert into YD_Jhrk(供应商,购进日期,票据编号,经手人,应付金额,实付金额,付款方式,备注,类别,仓库) "
                            "values(?,?,?,?,?,?,?,?,?,?)"_s,
                            {voucher.supplier, date, voucher.billNumber, voucher.handler, voucher.payable,
                             voucher.paid, voucher.paymentMethod, voucher.note, voucher.mode, voucher.warehouse}))
        return result;
    // Without a usable id the fund row and the batches could not be linked to the header, so the
    // save stops here.
    const qint64 id = connection.lastInsertId(u"YD_Jhrk"_s);
    if (id <= 0) return result;
    Step(1);

    // The fund row before the batches: the ledger lock comes before any batch row lock, in the
    // same order as the sales that post and then move stock.
    FundEntry entry;
    entry.parentId = id;
    entry.parentTable = u"YD_Jhrk"_s;
    entry.subject = voucher.mode;
    // The voucher is booked as money going out in both modes, matching the direction 支出 below.
    entry.sign = -1;
    entry.due = voucher.payable;
    entry.paid = voucher.paid;
    entry.payer = voucher.handler;
    entry.payee = voucher.operatorName;
    entry.time = voucher.time;
    entry.paymentMethod = voucher.paymentMethod;
    entry.note = voucher.note;
    entry.direction = u"支出"_s;
    if (!PostFundEntry(connection, entry)) return result;
    Step(2);

    // Binds every pending line of the operator in the mode, imported ones included, not a list
    // handed in by the window. Setting 对应ID takes them out of the pending filter, so they can no
    // longer be edited or discarded as pending.
    if (!connection.Execute(u"update YD_Spkc set 对应ID=?,购进日期=?,仓库=?,客户名称=? where 1=1"_s + kPending,
                            {id, date, voucher.warehouse, voucher.supplier, voucher.mode, voucher.operatorName}))
        return result;
    result.boundLines = int(connection.changes());
    Step(3);

    RecordSet rs;
    rs.Bind(connection);
    // Done inside the transaction, so a new supplier name is not kept when the save fails. The
    // flag lets the caller name this cause.
    if (!EnsureParameterValue(u"供应商"_s, voucher.supplier, rs)) {
        result.supplierNotStored = true;
        return result;
    }
    Step(4);
    if (!tx.commit()) return result;
    result.ok = true;
    result.voucherId = id;
    return result;
}

// The moved-from hook is in an unspecified state, so it is assigned again at once. The previous
// one is returned so that a caller can put it back.
PurchaseSaveHook SetPurchaseSaveHook(PurchaseSaveHook hook) {
    PurchaseSaveHook previous = std::move(SaveHook());
    SaveHook() = std::move(hook);
    return previous;
}

// The header row goes first: if it is not there, for instance because it was already deleted, the
// function ends before any stock is touched.
VoucherDelete DeletePurchaseVoucher(DbConnection &connection, qint64 voucherId, const QString &logText) {
    VoucherDelete result;
    if (voucherId <= 0) return result;
    Transaction tx(connection);
    if (!tx.ok() || !connection.Execute(u"delete from YD_Jhrk where 编号=?"_s, {voucherId})
        || connection.changes() != 1)
        return result;
    // What is left of each batch leaves stock through the stock routine, so a till that is
    // selling from it at this moment either sold first (and the take finds less) or finds the
    // batch gone; what was sold from it stays sold.
    RecordSet rs;
    rs.Bind(connection);
    // Batches are taken in order of 编号, so two runs over the same batches meet them in the same
    // order.
    if (!rs.Open(u"select 编号,库存数量 from YD_Spkc where 对应ID=? order by 编号"_s, {voucherId})) return result;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        const double left = rs.ReadNumber(u"库存数量"_s);
        // An emptied batch has nothing to take out, but its row still goes with the delete below.
        // With 10 bought and 4 sold, the remaining 6 leave stock here.
        if (!(left > 0)) continue;
        const StockMove moved = MoveStockForVisit(connection, rs.ReadInt(u"编号"_s), left, StockSign::Out);
        if (moved.status == StockMove::Short) {
            result.status = VoucherDelete::Short;
            result.shortage = moved.shortage;
            return result;
        }
        if (!moved) return result;
    }
    rs.Close();
    // 对应ID alone could also match fund rows of another parent table, hence the test on 对应表名. The
    // log entry belongs to the same transaction, so it is kept only if the delete is.
    if (!connection.Execute(u"delete from YD_Spkc where 对应ID=?"_s, {voucherId})
        || !connection.Execute(u"delete from _Funding where 对应ID=? and 对应表名='YD_Jhrk'"_s, {voucherId})
        || !WriteOperationLog(logText, connection) || !tx.commit())
        return result;
    result.status = VoucherDelete::Deleted;
    return result;
}

// The first line that yields no batch ends the import without a commit, so the lines before it are
// dropped as well. An empty list succeeds and adds nothing.
bool ImportPendingPurchaseLines(DbConnection &connection, const QString &mode, const QString &operatorName,
                                const std::vector<PurchaseLine> &lines) {
    Transaction tx(connection);
    if (!tx.ok()) return false;
    for (const PurchaseLine &line : lines)
        if (!AddPendingPurchaseLine(connection, mode, operatorName, line)) return false;
    return tx.commit();
}
