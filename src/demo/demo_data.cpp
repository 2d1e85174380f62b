/*
 * Fills a database that has no drugs yet with demonstration rows, all inside one transaction.
 * LoadDemoData runs the SQL statements, then fills the pinyin columns, then buys the opening stock
 * in the administrator's name. The order counts: the purchase lines copy the initials that
 * WritePinyin has just stored. The helpers answer only true or false; LoadDemoData turns a failure
 * into the reason and returns without the commit.
 */
#include "demo/demo_data.h"

#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/sql_text.h"
#include "platform/host.h"
#include "trade/stock_in.h"

#include <vector>

using namespace Qt::StringLiterals;

extern const char *const kDemoSql;

namespace {

const QString kPurchaseMode = u"药品购进"_s;

// Fills the empty 简拼 cells of a table from its name column, as the program's windows would.
bool WritePinyin(DbConnection &connection, const QString &table, const QString &nameColumn,
                 const QString &pinyinColumn) {
    RecordSet rows;
    rows.Bind(connection);
    // Table and column names cannot be bound as parameters, so they are joined into the text and
    // must be fixed names from the code. Null and '' both count as empty.
    if (!rows.Open(u"select 编号, "_s + nameColumn + u" from "_s + table + u" where "_s + pinyinColumn
                   + u" is null or "_s + pinyinColumn + u"='' order by 编号"_s))
        return false;
    // The rows are collected and the record set is closed before the first update, so this query
    // is not open on the table while it changes.
    std::vector<std::pair<qint64, QString>> pending;
    for (; !rows.Eof(); rows.MoveNext()) pending.emplace_back(rows.ReadInt(u"编号"_s), rows.ReadText(nameColumn));
    rows.Close();
    for (const auto &[id, name] : pending)
        if (!connection.Execute(u"update "_s + table + u" set "_s + pinyinColumn + u"=? where 编号=?"_s,
                                {PinyinInitials(name), id}))
            return false;
    return true;
}

// The first purchase of the clinic: every drug of the dictionary, bought as the purchase window
// buys it (pending batches of the operator, then the voucher save with its expense row).
bool BuyOpeningStock(DbConnection &connection, const QString &operatorName) {
    RecordSet drugs;
    drugs.Bind(connection);
    if (!drugs.Open(u"select 编号, 药品名称, 简拼, 条码, 售价, 进价, 类别 from YD_Yp order by 编号"_s)) return false;
    // Taken once, so the lines and the voucher carry the same day even when the run passes
    // midnight.
    const QDate today = Now().date();
    std::vector<PurchaseLine> lines;
    double payable = 0;
    for (; !drugs.Eof(); drugs.MoveNext()) {
        PurchaseLine line;
        line.drugId = drugs.ReadInt(u"编号"_s);
        line.name = drugs.ReadText(u"药品名称"_s);
        line.pinyin = drugs.ReadText(u"简拼"_s);
        line.barcode = drugs.ReadText(u"条码"_s);
        // Herbs are kept by the gram, the others by the package.
        line.quantity = drugs.ReadText(u"类别"_s) == u"中药"_s ? 1000 : 30;
        line.cost = drugs.ReadNumber(u"进价"_s);
        line.retailPrice = line.prescriptionPrice = line.discountPrice = drugs.ReadNumber(u"售价"_s);
        // On 2023-07-11 this gives made on 2023-05-11, expiry 2025-07-11 and batch "20230701"; the
        // batch ends in "01" whatever the day.
        line.madeOn = today.addMonths(-2);
        line.expiresOn = today.addYears(2);
        line.quality = u"完好"_s;
        line.batchNumber = today.toString(u"yyyyMM"_s) + u"01"_s;
        // 30 packages at 12.5 add 375 and 1000 grams at 0.05 add 50, so these two lines make 425
        // payable.
        payable += line.quantity * line.cost;
        lines.push_back(line);
    }
    drugs.Close();
    // Without drugs there is nothing to buy: success, and no voucher is saved.
    if (lines.empty()) return true;
    for (const PurchaseLine &line : lines)
        if (AddPendingPurchaseLine(connection, kPurchaseMode, operatorName, line) <= 0) return false;

    PurchaseVoucher voucher;
    voucher.mode = kPurchaseMode;
    voucher.operatorName = operatorName;
    voucher.supplier = u"岚溪医药有限公司"_s;
    voucher.date = today;
    voucher.billNumber = u"YS-"_s + today.toString(u"yyyyMMdd"_s) + u"-001"_s;
    voucher.handler = operatorName;
    voucher.payable = voucher.paid = payable;
    voucher.paymentMethod = u"银行卡"_s;
    voucher.warehouse = u"药房"_s;
    voucher.note = u"演示数据：首批进货"_s;
    voucher.time = Now();
    // The save takes up the pending lines added above under the same mode and operator. A bound
    // count other than the number of lines collected here is a failure, even when the save itself
    // succeeded.
    const PurchaseSaveResult saved = SavePurchase(connection, voucher);
    return saved && saved.boundLines == int(lines.size());
}

// The name of the administrator, who stands as the operator of what the demonstration adds.
QString AdministratorName(DbConnection &connection) {
    RecordSet admins;
    admins.Bind(connection);
    QString name;
    if (admins.Open(u"select 姓名 from _Admin where 全部权限='是' order by 编号"_s) && !admins.Eof())
        name = admins.ReadText(u"姓名"_s);
    admins.Close();
    // A failed query, no matching row and an empty name all end in the same fallback, so the
    // voucher has an operator.
    return name.isEmpty() ? u"管理员"_s : name;
}

} // namespace

bool LoadDemoData(DbConnection &connection, QString &reason) {
    RecordSet drugs;
    drugs.Bind(connection);
    // One row is enough to know that the dictionary is in use.
    if (!drugs.Open(u"select 编号 from YD_Yp"_s + connection.dialect().limit(1))) {
        reason = connection.lastError();
        return false;
    }
    if (drugs.RecordCount() > 0) {
        reason = u"the drug dictionary already holds rows; nothing was added"_s;
        return false;
    }
    drugs.Close();
    Transaction tx(connection);
    if (!tx.ok()) {
        reason = connection.lastError();
        return false;
    }
    for (const QString &statement : SplitSqlStatements(QString::fromUtf8(kDemoSql))) {
        if (!connection.Execute(statement)) {
            reason = connection.lastError();
            return false;
        }
    }
    // YD_Yp has to be done before BuyOpeningStock, which reads 简拼 from it into the purchase lines.
    if (!WritePinyin(connection, u"YD_Yp"_s, u"药品名称"_s, u"简拼"_s)
        || !WritePinyin(connection, u"YD_Hz"_s, u"姓名"_s, u"姓名简拼"_s)
        || !WritePinyin(connection, u"YD_Cf"_s, u"方名"_s, u"方名简拼"_s)) {
        reason = u"the pinyin initials could not be written: "_s + connection.lastError();
        return false;
    }
    if (!BuyOpeningStock(connection, AdministratorName(connection))) {
        reason = u"the opening stock could not be bought: "_s + connection.lastError();
        return false;
    }
    if (!tx.commit()) {
        reason = connection.lastError();
        return false;
    }
    return true;
}
