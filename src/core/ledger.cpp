#include "core/ledger.h"

#include "core/settings.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Serialises the posts of all workstations on PostgreSQL from the insert to the commit, so a
// row's sum sees every row with a lower 编号: ids are handed out in lock order and each earlier
// post has committed. Deletes and other tables are not blocked. SQLite's BEGIN IMMEDIATE already
// admits one writer at a time.
constexpr const char *kLedgerLockSql = "select pg_advisory_xact_lock(1112000001)";

QVariant TimeValue(const QDateTime &time) {
    if (!time.isValid()) return {};
    return FormatDateTime(time);
}

bool PositiveQuantity(double quantity) { return std::isfinite(quantity) && quantity > 0; }

const char *SignText(StockSign sign) { return sign == StockSign::In ? "+" : "-"; }

bool MoveBatch(DbConnection &connection, qint64 batchId, double quantity, StockSign sign) {
    // Relative in SQL with a bound delta: two workstations moving one batch both count.
    const QString sql = u"update YD_Spkc set 库存数量=库存数量"_s + QLatin1StringView(SignText(sign))
                        + u"? where 编号=?"_s;
    return connection.Execute(sql, {quantity, batchId});
}

}  // namespace

FundPosting PostFundEntry(DbConnection &connection, const FundEntry &entry) {
    FundPosting result;
    if (!std::isfinite(entry.due) || !std::isfinite(entry.paid)) return result;

    Transaction tx(connection);
    if (!tx.ok()) return result;
    if (connection.kind() == DbKind::Postgres
        && !connection.Execute(QString::fromLatin1(kLedgerLockSql)))
        return result;

    const QVariant time = TimeValue(entry.time);
    qint64 id = entry.id;
    if (id <= 0) {
        if (!connection.Execute(
                u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,备注) "
                "values(?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                {entry.parentId, entry.parentTable, entry.sign, entry.direction, entry.subject,
                 entry.due, entry.paid, entry.payer, entry.payee, entry.paymentMethod, time,
                 entry.note}))
            return result;
        // This connection's own row, never the highest 编号 of another workstation.
        id = connection.lastInsertId(u"_Funding"_s);
        if (id <= 0) return result;
    } else {
        if (!connection.Execute(
                u"update _Funding set 收支=?,科目=?,应收=?,实收=?,付款人=?,收款人=?,付款方式=?,时间=?,备注=? "
                "where 编号=?"_s,
                {entry.direction, entry.subject, entry.due, entry.paid, entry.payer, entry.payee,
                 entry.paymentMethod, time, entry.note, id}))
            return result;
        if (connection.changes() != 1) return result;  // no such row
    }

    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select sum(实收*增减) as 余额 from _Funding where 编号<=?"_s, {id})) return result;
    const double balance = rs.ReadNumber(u"余额"_s);
    rs.Close();
    if (!connection.Execute(u"update _Funding set 收支余额=? where 编号=?"_s, {balance, id}))
        return result;
    if (!tx.commit()) return result;

    result.ok = true;
    result.id = id;
    result.balance = balance;
    return result;
}

bool MoveStockForVisit(DbConnection &connection, qint64 visitId, StockSign sign) {
    if (visitId <= 0) return false;  // 0 would be every operator's pending lines
    Transaction tx(connection);
    if (!tx.ok()) return false;

    RecordSet rs;
    rs.Bind(connection);
    // Batches in one order everywhere, so two workstations lock them without a deadlock.
    QString sql = u"select 库存ID,次数,剂量 from YD_Zdypmx where 对应ID=?"_s;
    if (sign == StockSign::In) sql += u" and 增减=-1"_s;
    sql += u" order by 库存ID,编号"_s;
    if (!rs.Open(sql, {visitId})) return false;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // 13 significant digits, the form in which the quantity always reached SQL.
        const double quantity =
            ToNumber(ToText(double(rs.ReadInt(u"次数"_s)) * rs.ReadNumber(u"剂量"_s)));
        if (!PositiveQuantity(quantity)) continue;
        if (!MoveBatch(connection, rs.ReadInt(u"库存ID"_s), quantity, sign)) return false;
    }
    rs.Close();
    // Returned goods are back: a second return of the same lines moves nothing.
    if (sign == StockSign::In
        && !connection.Execute(u"update YD_Zdypmx set 增减=0 where 对应ID=? and 增减=-1"_s, {visitId}))
        return false;
    return tx.commit();
}

bool MoveStockForVisit(DbConnection &connection, qint64 batchId, double quantity, StockSign sign) {
    if (batchId <= 0 || !PositiveQuantity(quantity)) return false;
    return MoveBatch(connection, batchId, quantity, sign);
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
