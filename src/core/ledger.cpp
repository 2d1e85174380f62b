#include "core/ledger.h"

#include "core/rights.h"
#include "core/settings.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Without the maintained total (a database the upkeep could not be installed in) a post sums
// the ledger as it always did. On PostgreSQL this lock then serialises the posts of all
// workstations from the insert to the commit, so a row's sum sees every row with a lower 编号.
constexpr const char *kLedgerLockSql = "select pg_advisory_xact_lock(1112000001)";

// The ledger's total before this post, read where it can also not change until the caller's
// transaction ends: SQLite's BEGIN IMMEDIATE admits one writer; on PostgreSQL funding_total()
// locks the total's row (other changes meanwhile queue their differences, see
// postgres_upkeep.sql). Empty when the database has no maintained total.
std::optional<double> TakeLedgerTotal(DbConnection &connection) {
    RecordSet rs;
    rs.Bind(connection);
    const QString sql = connection.kind() == DbKind::Postgres ? u"select funding_total() as 余额"_s
                                                               : u"select 余额 from _FundingTotal where 编号=1"_s;
    // A failed statement is undone alone (a savepoint), so the caller's transaction goes on.
    if (!rs.Open(sql) || rs.RecordCount() != 1 || rs.IsNull(u"余额"_s)) return std::nullopt;
    return rs.ReadNumber(u"余额"_s);
}

QVariant TimeValue(const QDateTime &time) {
    if (!time.isValid()) return {};
    return FormatDateTime(time);
}

bool PositiveQuantity(double quantity) { return std::isfinite(quantity) && quantity > 0; }

// Stock is kept as a double: 0.3 bought and 0.1 sold three times leaves 0.09999999999999998,
// and the last 0.1 must still be there. A take within this of the stock empties the batch.
constexpr double kStockTolerance = 1e-7;

StockShortage ReadShortage(DbConnection &connection, qint64 batchId, double wanted) {
    StockShortage shortage;
    shortage.batchId = batchId;
    shortage.wanted = wanted;
    RecordSet rs;
    rs.Bind(connection);
    if (rs.Open(u"select 药品名称,批号,库存数量 from YD_Spkc where 编号=?"_s, {batchId}) && rs.RecordCount() > 0) {
        shortage.exists = true;
        shortage.drugName = rs.ReadText(u"药品名称"_s);
        shortage.batchNumber = rs.ReadText(u"批号"_s);
        shortage.available = rs.ReadNumber(u"库存数量"_s);
    }
    return shortage;
}

StockMove Moved() {
    StockMove move;
    move.status = StockMove::Moved;
    return move;
}

StockMove TakeFromBatch(DbConnection &connection, qint64 batchId, double quantity) {
    // Check and take in one statement: the row lock (PostgreSQL) or the single writer (SQLite)
    // makes a second till see the first one's take before it decides.
    if (!connection.Execute(u"update YD_Spkc set 库存数量=case when 库存数量<? then 0 else 库存数量-? end "
                            "where 编号=? and 库存数量>=?"_s,
                            {quantity, quantity, batchId, quantity - kStockTolerance}))
        return {};
    if (connection.changes() == 1) return Moved();
    StockMove move;
    move.status = StockMove::Short;
    move.shortage = ReadShortage(connection, batchId, quantity);
    return move;
}

StockMove GiveBackToBatch(DbConnection &connection, qint64 batchId, double quantity) {
    if (!connection.Execute(u"update YD_Spkc set 库存数量=库存数量+? where 编号=?"_s, {quantity, batchId})) return {};
    return Moved();
}

}  // namespace

FundPosting PostFundEntry(DbConnection &connection, const FundEntry &entry) {
    FundPosting result;
    if (!std::isfinite(entry.due) || !std::isfinite(entry.paid)) return result;

    Transaction tx(connection);
    if (!tx.ok()) return result;

    const QVariant time = TimeValue(entry.time);
    qint64 id = entry.id;
    double balance = 0;
    if (id <= 0 && connection.kind() == DbKind::Postgres) {
        // One statement takes the total (funding_total() locks it first, so the row's 编号 comes
        // after every committed post's) and adds the row with its balance: the lock is held from
        // here to the commit only.
        RecordSet rs;
        rs.Bind(connection);
        if (rs.Open(u"with total as (select funding_total() as 余额) "
                    "insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,备注,收支余额) "
                    "select ?,?,?,?,?,?,?,?,?,?,?,?,余额+cast(? as double precision)*cast(? as integer) from total "
                    "returning 编号,收支余额"_s,
                    {entry.parentId, entry.parentTable, entry.sign, entry.direction, entry.subject, entry.due,
                     entry.paid, entry.payer, entry.payee, entry.paymentMethod, time, entry.note, entry.paid,
                     entry.sign})
            && rs.RecordCount() == 1) {
            id = rs.ReadInt(u"编号"_s);
            balance = rs.ReadNumber(u"收支余额"_s);
            rs.Close();
            if (id <= 0 || !tx.commit()) return result;
            result.ok = true;
            result.id = id;
            result.balance = balance;
            return result;
        }
    }
    if (id <= 0) {
        // The sum over every row before this one, plus this one: the total as it stands. The
        // database adds each row to the total in the order of their 编号, as the full sum does.
        std::optional<double> total = TakeLedgerTotal(connection);
        if (!total && connection.kind() == DbKind::Postgres
            && !connection.Execute(QString::fromLatin1(kLedgerLockSql)))
            return result;
        if (total) balance = *total + entry.paid * entry.sign;
        if (!connection.Execute(
                u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,备注,收支余额) "
                "values(?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                {entry.parentId, entry.parentTable, entry.sign, entry.direction, entry.subject,
                 entry.due, entry.paid, entry.payer, entry.payee, entry.paymentMethod, time,
                 entry.note, balance}))
            return result;
        // This connection's own row, never the highest 编号 of another workstation.
        id = connection.lastInsertId(u"_Funding"_s);
        if (id <= 0) return result;
        if (!total) {
            RecordSet rs;
            rs.Bind(connection);
            if (!rs.Open(u"select sum(实收*增减) as 余额 from _Funding where 编号<=?"_s, {id})) return result;
            balance = rs.ReadNumber(u"余额"_s);
            rs.Close();
            if (!connection.Execute(u"update _Funding set 收支余额=? where 编号=?"_s, {balance, id}))
                return result;
        }
    } else {
        // An edit keeps the row's 增减 and stores the sum over the rows up to it, summed before
        // the row changes, so no lock is held while the rows are read. The total follows the
        // new 实收 through the database's own trigger.
        RecordSet rs;
        rs.Bind(connection);
        if (!rs.Open(u"select 增减, (select sum(实收*增减) from _Funding where 编号<?) as 之前 "
                     "from _Funding where 编号=?"_s,
                     {id, id})
            || rs.RecordCount() != 1)
            return result;  // no such row
        const double before = rs.ReadNumber(u"之前"_s);
        // The last step of the full sum; a row without 增减 adds nothing to it.
        balance = rs.IsNull(u"增减"_s) ? before : before + entry.paid * double(rs.ReadInt(u"增减"_s));
        rs.Close();
        if (!connection.Execute(
                u"update _Funding set 收支=?,科目=?,应收=?,实收=?,付款人=?,收款人=?,付款方式=?,时间=?,备注=?,"
                "收支余额=? where 编号=?"_s,
                {entry.direction, entry.subject, entry.due, entry.paid, entry.payer, entry.payee,
                 entry.paymentMethod, time, entry.note, balance, id})
            || connection.changes() != 1)
            return result;
    }
    if (!tx.commit()) return result;

    result.ok = true;
    result.id = id;
    result.balance = balance;
    return result;
}

QString StockShortageText(const StockShortage &shortage) {
    QString text = u"库存量不足！\r\n"_s;
    if (!shortage.exists)
        return text + u"库存ID："_s + QString::number(shortage.batchId) + u" 的批次已不存在，当前库存量：0"_s;
    text += shortage.drugName + u"（"_s;
    if (!shortage.batchNumber.isEmpty()) text += u"批号："_s + shortage.batchNumber + u"，"_s;
    text += u"库存ID："_s + QString::number(shortage.batchId) + u"）当前库存量："_s
            + ToText(std::max(0.0, shortage.available));
    return text;
}

StockMove MoveStockForVisit(DbConnection &connection, qint64 visitId, StockSign sign) {
    if (visitId <= 0) return {};  // 0 would be every operator's pending lines
    Transaction tx(connection);
    if (!tx.ok()) return {};

    RecordSet rs;
    rs.Bind(connection);
    // Batches in one order everywhere, so two workstations lock them without a deadlock.
    QString sql = u"select 库存ID,次数,剂量 from YD_Zdypmx where 对应ID=?"_s;
    if (sign == StockSign::In) sql += u" and 增减=-1"_s;
    sql += u" order by 库存ID,编号"_s;
    if (!rs.Open(sql, {visitId})) return {};
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // 13 significant digits, the form in which the quantity always reached SQL.
        const double quantity =
            ToNumber(ToText(double(rs.ReadInt(u"次数"_s)) * rs.ReadNumber(u"剂量"_s)));
        if (!PositiveQuantity(quantity)) continue;
        const StockMove move = MoveStockForVisit(connection, rs.ReadInt(u"库存ID"_s), quantity, sign);
        if (!move) return move;
    }
    rs.Close();
    // Returned goods are back: a second return of the same lines moves nothing.
    if (sign == StockSign::In
        && !connection.Execute(u"update YD_Zdypmx set 增减=0 where 对应ID=? and 增减=-1"_s, {visitId}))
        return {};
    if (!tx.commit()) return {};
    return Moved();
}

StockMove MoveStockForVisit(DbConnection &connection, qint64 batchId, double quantity, StockSign sign) {
    if (batchId <= 0 || !PositiveQuantity(quantity)) return {};
    return sign == StockSign::Out ? TakeFromBatch(connection, batchId, quantity)
                                  : GiveBackToBatch(connection, batchId, quantity);
}

DrugDelete DeleteDrug(DbConnection &connection, qint64 drugId, const QString &logText) {
    DrugDelete result;
    if (drugId <= 0) {
        result.status = DrugDelete::Missing;
        return result;
    }
    Transaction tx(connection);
    if (!tx.ok()) return result;
    // The drug's row first: on PostgreSQL a purchase line being written for it holds that row,
    // so the stock read below sees its batch.
    if (!connection.Execute(u"delete from YD_Yp where 编号=?"_s, {drugId})) return result;
    if (connection.changes() == 0) {
        result.status = DrugDelete::Missing;
        return result;
    }
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select sum(库存数量) from YD_Spkc where 对应药品ID=? and 库存数量>0"_s, {drugId})) return result;
    const double units = rs.ReadNumber(0);
    rs.Close();
    if (units > kStockTolerance) {
        result.status = DrugDelete::HasStock;
        result.units = ToNumber(ToText(units));
        return result;
    }
    if (!connection.Execute(u"delete from YD_Spkc where 对应药品ID=?"_s, {drugId})
        || !WriteOperationLog(logText, connection) || !tx.commit())
        return result;
    result.status = DrugDelete::Deleted;
    return result;
}

double ComputeCompensation(DbConnection &connection, qint64 visitId, int kind, bool *ok) {
    return ComputeCompensation(connection, visitId, kind, appSettings().compensationPercent, ok);
}

double ComputeCompensation(DbConnection &connection, qint64 visitId, int kind, double drugPercent,
                           bool *ok) {
    if (ok) *ok = true;
    const bool drugs = kind == int(CompensationKind::Drugs) || kind == int(CompensationKind::Both);
    const bool services =
        kind == int(CompensationKind::Services) || kind == int(CompensationKind::Both);
    if (!drugs && !services) return 0;

    RecordSet rs;
    rs.Bind(connection);
    double total = 0;
    if (drugs) {
        if (rs.Open(u"select sum(a.单价*a.数量) as 小计 from YD_Zdypmx a, YD_Yp b where a.对应ID=? "
                    "and (a.类别='药品零售' or a.类别='处方') and b.编号=a.药品ID and b.补偿='是'"_s,
                    {visitId})) {
            total += rs.ReadNumber(u"小计"_s) * drugPercent / 100;
            rs.Close();
        } else if (ok) {
            *ok = false;
        }
    }
    if (services) {
        if (rs.Open(u"select sum(次数*单价*补偿比例) as 小计 from YD_Zdfwmx where 对应ID=?"_s,
                    {visitId})) {
            total += rs.ReadNumber(u"小计"_s) / 100;
            rs.Close();
        } else if (ok) {
            *ok = false;
        }
    }
    return total;
}
