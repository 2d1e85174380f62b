/*
 * Keeps a counter sale in two stages: lines wait with 对应ID 0 under their operator's name, and a
 * charge binds them to a new YD_Zd record by writing its id into that column. The pending
 * functions filter on 对应ID=0 and the operator, so they cannot touch a charged line or a
 * colleague's. A charge or record delete runs its statements in one transaction and returns early
 * on failure, before the commit. After each step it asks the step hook, a process-wide function
 * that can force such a failure.
 */
#include "trade/counter_sale.h"

#include "core/ledger.h"
#include "core/rights.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/host.h"
#include "platform/ini.h"
#include "platform/run_directory.h"

#include <QApplication>
#include <QDebug>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The hook sits in a function-local static, built at the first call. The reference lets
// SetCounterStepHook exchange it in place.
CounterStepHook &StepHook() {
    static CounterStepHook hook;
    return hook;
}

BeepHook &BeepSound() {
    static BeepHook hook;
    return hook;
}

// Without a hook each step passes. Callers test it right after the statement with the same number,
// so a false result takes the same way out as a failed statement.
bool Step(int number) {
    const CounterStepHook &hook = StepHook();
    return !hook || hook(number);
}

// A missing time becomes the current one, so a line is not stored without its date.
QVariant TimeValue(const QDateTime &time) { return FormatDateTime(time.isValid() ? time : Now()); }

// Keeps NaN and infinity out of the rows whose amounts the charges later multiply and add up.
bool FiniteAmount(double value) { return std::isfinite(value); }

bool FiniteLine(const RetailLine &line) {
    return FiniteAmount(line.quantity) && FiniteAmount(line.price) && FiniteAmount(line.cost);
}

// Count and Σ of one query's first two columns.
bool ReadCountAndSum(DbConnection &connection, const QString &sql, const QVariantList &params, int &count,
                     double &sum) {
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(sql, params)) return false;
    // Over no rows the SQL sum is null while the count is 0, so callers must look at the count
    // before they trust the sum.
    count = int(rs.ReadInt(0));
    sum = rs.ReadNumber(1);
    rs.Close();
    return true;
}

// What is owed and what was paid are kept apart: lines worth 30 settled with 28 give due 30 and
// paid 28. The record id together with the table name lets the record's delete find this row
// again.
FundEntry IncomeRow(const CounterCharge &charge, qint64 recordId, double total) {
    FundEntry entry;
    entry.parentId = recordId;
    entry.parentTable = u"YD_Zd"_s;
    entry.subject = charge.kind;
    entry.sign = 1;
    entry.due = total;
    entry.paid = charge.paid;
    entry.payer = charge.payerName;
    entry.payee = charge.operatorName;
    entry.time = charge.time.isValid() ? charge.time : Now();
    entry.paymentMethod = charge.paymentMethod;
    entry.note = charge.note;
    entry.direction = u"收入"_s;
    return entry;
}

// Only the payer id has a range; the paid amount may be zero or negative as long as it is finite.
bool ValidCharge(const CounterCharge &charge) {
    return charge.payerId > 0 && FiniteAmount(charge.paid) && FiniteAmount(charge.compensationPercent);
}

// Goods that cannot go back because their batch was deleted meanwhile are lost to the stock;
// the log says so, the delete itself goes on as before.
void WarnAboutMissingBatches(DbConnection &connection, qint64 recordId) {
    // Looks at the lines still bound to the record, so it must run before they are deleted. If the
    // query fails there is just no warning; the delete does not depend on it.
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select count(*) from YD_Zdypmx a where a.对应ID=? and a.增减=-1 and not exists "
                 "(select 1 from YD_Spkc b where b.编号=a.库存ID)"_s,
                 {recordId}))
        return;
    const qint64 missing = rs.ReadInt(0);
    rs.Close();
    if (missing > 0)
        qWarning().noquote() << u"Record %1: %2 line(s) draw on a batch that no longer exists; their stock is not returned"_s
                                    .arg(recordId)
                                    .arg(missing);
}

}  // namespace

// The mode goes into 类别 and the operator into 医师, the two columns by which the other functions
// find the line again. The quantity is bound twice, for 数量 and for 剂量.
qint64 AddPendingRetailLine(DbConnection &connection, const QString &mode, const QString &operatorName,
                            const RetailLine &line, double compensationPercent, const QDateTime &time) {
    if (!FiniteLine(line) || !FiniteAmount(compensationPercent)) return 0;
    if (!connection.Execute(
            u"insert into YD_Zdypmx(对应ID,药品ID,用法用量,拆包,单位,数量,剂量,次数,单价,补偿比例,日期,进价,库存ID,"
            "类别,医师,处方显示) values(0,?,'','否',?,?,?,1,?,?,?,?,?,?,?,'是')"_s,
            {line.drugId, line.unit, line.quantity, line.quantity, line.price, compensationPercent,
             TimeValue(time), line.cost, line.batchId, mode, operatorName}))
        return 0;
    // Must follow the insert directly on the same connection, or another insert's id could be
    // returned.
    return connection.lastInsertId(u"YD_Zdypmx"_s);
}

// The id alone is not enough to reach a line: it must still be pending and belong to this mode and
// operator. A line charged in the meantime is thus left as it was sold.
bool UpdatePendingRetailLine(DbConnection &connection, qint64 lineId, const QString &mode,
                             const QString &operatorName, const RetailLine &line, double compensationPercent,
                             const QDateTime &time) {
    if (lineId <= 0 || !FiniteLine(line) || !FiniteAmount(compensationPercent)) return false;
    if (!connection.Execute(
            u"update YD_Zdypmx set 药品ID=?,用法用量='',拆包='否',单位=?,数量=?,剂量=?,次数=1,单价=?,补偿比例=?,"
            "日期=?,进价=?,库存ID=? where 编号=? and 对应ID=0 and 类别=? and 医师=?"_s,
            {line.drugId, line.unit, line.quantity, line.quantity, line.price, compensationPercent,
             TimeValue(time), line.cost, line.batchId, lineId, mode, operatorName}))
        return false;
    // The statement can succeed and yet match no row, so the row count decides whether the line
    // was really rewritten.
    return connection.changes() == 1;
}

// A failed query and a line that is no longer pending both give an empty result; the caller cannot
// tell them apart.
std::optional<RetailLine> ReadPendingRetailLine(DbConnection &connection, qint64 lineId, const QString &mode,
                                                const QString &operatorName) {
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select 药品ID,库存ID,单位,数量,单价,进价 from YD_Zdypmx where 编号=? and 对应ID=0 and 类别=? "
                 "and 医师=?"_s,
                 {lineId, mode, operatorName})
        || rs.RecordCount() == 0)
        return std::nullopt;
    RetailLine line;
    line.drugId = rs.ReadInt(u"药品ID"_s);
    line.batchId = rs.ReadInt(u"库存ID"_s);
    line.unit = rs.ReadText(u"单位"_s);
    line.quantity = rs.ReadNumber(u"数量"_s);
    line.price = rs.ReadNumber(u"单价"_s);
    line.cost = rs.ReadNumber(u"进价"_s);
    return line;
}

// Returns whether the statement ran, not whether a line was there: unlike the update, it does not
// check the row count.
bool DeletePendingRetailLine(DbConnection &connection, qint64 lineId, const QString &mode,
                             const QString &operatorName) {
    return connection.Execute(u"delete from YD_Zdypmx where 编号=? and 对应ID=0 and 类别=? and 医师=?"_s,
                              {lineId, mode, operatorName});
}

double PendingRetailQuantityOnBatch(DbConnection &connection, qint64 batchId, const QString &mode,
                                    const QString &operatorName, qint64 exceptLineId) {
    RecordSet rs;
    rs.Bind(connection);
    if (batchId <= 0
        || !rs.Open(u"select sum(数量) from YD_Zdypmx where 对应ID=0 and 类别=? and 医师=? and 库存ID=? and 编号<>?"_s,
                    {mode, operatorName, batchId, exceptLineId}))
        return 0;
    return rs.ReadNumber(0);
}

// Clears one mode only, so the operator's pending return lines survive the discarding of pending
// sale lines, and the other way round.
bool DiscardPendingRetailLines(DbConnection &connection, const QString &mode, const QString &operatorName) {
    return connection.Execute(u"delete from YD_Zdypmx where 类别=? and 对应ID=0 and 医师=?"_s, {mode, operatorName});
}

// The insert does not name 对应ID, so it relies on the column's default being 0; the update, delete
// and charge look for exactly that value.
qint64 AddPendingServiceLine(DbConnection &connection, const QString &operatorName, const ServiceLine &line,
                             const QDateTime &time) {
    if (!FiniteAmount(line.count) || !FiniteAmount(line.price)) return 0;
    if (!connection.Execute(u"insert into YD_Zdfwmx(名称,次数,单价,日期,医师) values(?,?,?,?,?)"_s,
                            {line.name, line.count, line.price, TimeValue(time), operatorName}))
        return 0;
    return connection.lastInsertId(u"YD_Zdfwmx"_s);
}

// Service lines have no mode: the id, the pending mark and the operator select the row. False also
// means that the line was charged or deleted meanwhile.
bool UpdatePendingServiceLine(DbConnection &connection, qint64 lineId, const QString &operatorName,
                              const ServiceLine &line, const QDateTime &time) {
    if (lineId <= 0 || !FiniteAmount(line.count) || !FiniteAmount(line.price)) return false;
    if (!connection.Execute(u"update YD_Zdfwmx set 名称=?,次数=?,单价=?,日期=? where 编号=? and 对应ID=0 and 医师=?"_s,
                            {line.name, line.count, line.price, TimeValue(time), lineId, operatorName}))
        return false;
    return connection.changes() == 1;
}

bool DeletePendingServiceLine(DbConnection &connection, qint64 lineId, const QString &operatorName) {
    return connection.Execute(u"delete from YD_Zdfwmx where 编号=? and 对应ID=0 and 医师=?"_s, {lineId, operatorName});
}

bool DiscardPendingServiceLines(DbConnection &connection, const QString &operatorName) {
    return connection.Execute(u"delete from YD_Zdfwmx where 对应ID=0 and 医师=?"_s, {operatorName});
}

// The order is fixed by what each step needs: the header gives the id, the binding puts it on the
// lines, and the amounts and the stock movement are worked out from that id. The status starts as
// Failed, so each plain early return reports a failure, and it becomes Charged only after the
// commit.
ChargeResult ChargeRetailSale(DbConnection &connection, const CounterCharge &charge) {
    ChargeResult result;
    if (!ValidCharge(charge)) return result;
    Transaction tx(connection);
    if (!tx.ok()) return result;

    int count = 0;
    double total = 0;
    // The first sum shows whether there is anything to charge and gives the header its first
    // amount. Lines of 3 at 2.50 and 1 at 4.00 give count 2 and total 11.50.
    if (!ReadCountAndSum(connection,
                         u"select count(*),sum(数量*单价) from YD_Zdypmx where 对应ID=0 and 类别=? and 医师=?"_s,
                         {charge.kind, charge.operatorName}, count, total))
        return result;
    if (count == 0) {
        result.status = ChargeResult::NoLines;
        return result;
    }

    // One text for the header's visit time; an invalid time in the charge falls back to the
    // current one.
    const QString time = FormatDateTime(charge.time.isValid() ? charge.time : Now());
    if (!connection.Execute(u"insert into YD_Zd(患者ID,就诊时间,药品金额,收费合计,处方类别,收费标记,收费,取药标记,司药) "
                            "values(?,?,?,?,?,'√',?,'√',?)"_s,
                            {charge.payerId, time, total, charge.paid, charge.kind, charge.operatorName,
                             charge.operatorName})
        || !Step(1))
        return result;
    // This connection's own header, never another workstation's newer one.
    const qint64 id = connection.lastInsertId(u"YD_Zd"_s);
    if (id <= 0) return result;

    // Uses the same filter as the sum above. From here on the lines are no longer pending, and
    // just a rollback makes them so again. The -1 marks them as goods going out, which the check
    // for missing batches looks for when the record is deleted.
    if (!connection.Execute(u"update YD_Zdypmx set 对应ID=?,增减=-1 where 对应ID=0 and 类别=? and 医师=?"_s,
                            {id, charge.kind, charge.operatorName})
        || !Step(2))
        return result;
    // What was bound is what is charged, should a line have come or gone since the sum above.
    if (!ReadCountAndSum(connection, u"select count(*),sum(数量*单价) from YD_Zdypmx where 对应ID=?"_s, {id}, count,
                         total)
        || count == 0)
        return result;

    bool compensationOk = false;
    // Needs the bound lines, because it is given the record's id and not the operator. Success
    // comes back through the flag, so that a compensation of 0 is not taken for an error.
    const double compensation =
        ComputeCompensation(connection, id, int(CompensationKind::Drugs), charge.compensationPercent, &compensationOk);
    // Replaces the amount written with the header by the sum of the bound lines and adds the
    // compensation, which could not be known before the binding.
    if (!compensationOk
        || !connection.Execute(u"update YD_Zd set 药品金额=?,补偿金额=? where 编号=?"_s, {total, compensation, id})
        || !Step(3))
        return result;

    // The fund row before the stock: the order every workstation keeps (see ledger.h).
    if (!PostFundEntry(connection, IncomeRow(charge, id, total)) || !Step(4)) return result;
    const StockMove moved = MoveStockForVisit(connection, id, StockSign::Out);
    if (moved.status == StockMove::Short) {
        result.status = ChargeResult::Short;  // the transaction rolls back: no header, no fund row
        result.shortage = moved.shortage;
        return result;
    }
    // Short was handled above with its own status; this catches the other failures of the stock
    // movement.
    if (!moved || !Step(5)) return result;
    // The result is filled in after the commit, so a caller never gets the id of a record that was
    // rolled back.
    if (!tx.commit()) return result;

    result.status = ChargeResult::Charged;
    result.recordId = id;
    result.total = total;
    result.lines = count;
    return result;
}

// Follows the retail charge, but moves no stock and works out no compensation, so its steps end at
// 4. The lines are chosen by operator alone, as service lines carry no 类别.
ChargeResult ChargeServices(DbConnection &connection, const CounterCharge &charge) {
    ChargeResult result;
    if (!ValidCharge(charge)) return result;
    Transaction tx(connection);
    if (!tx.ok()) return result;

    int count = 0;
    double total = 0;
    if (!ReadCountAndSum(connection, u"select count(*),sum(次数*单价) from YD_Zdfwmx where 对应ID=0 and 医师=?"_s,
                         {charge.operatorName}, count, total))
        return result;
    if (count == 0) {
        result.status = ChargeResult::NoLines;
        return result;
    }

    const QString time = FormatDateTime(charge.time.isValid() ? charge.time : Now());
    if (!connection.Execute(u"insert into YD_Zd(患者ID,就诊时间,服务金额,收费合计,处方类别,收费标记,收费,取药标记,医师) "
                            "values(?,?,?,?,?,'√',?,'√',?)"_s,
                            {charge.payerId, time, total, charge.paid, charge.kind, charge.operatorName,
                             charge.operatorName})
        || !Step(1))
        return result;
    const qint64 id = connection.lastInsertId(u"YD_Zd"_s);
    if (id <= 0) return result;

    if (!connection.Execute(u"update YD_Zdfwmx set 对应ID=? where 对应ID=0 and 医师=?"_s, {id, charge.operatorName})
        || !Step(2))
        return result;
    // The header already holds this first sum, so it is rewritten only when the bound lines add up
    // to something else: 50 at first and 65 after a late line sets 服务金额 to 65.
    const double expected = total;
    if (!ReadCountAndSum(connection, u"select count(*),sum(次数*单价) from YD_Zdfwmx where 对应ID=?"_s, {id}, count,
                         total)
        || count == 0)
        return result;
    if (total != expected && !connection.Execute(u"update YD_Zd set 服务金额=? where 编号=?"_s, {total, id}))
        return result;
    if (!Step(3)) return result;

    if (!PostFundEntry(connection, IncomeRow(charge, id, total)) || !Step(4)) return result;
    if (!tx.commit()) return result;

    result.status = ChargeResult::Charged;
    result.recordId = id;
    result.total = total;
    result.lines = count;
    return result;
}

// The header goes first because its delete decides who may return the goods. If two workstations
// delete record 12, the second finds no header to delete and leaves with Missing before any stock
// moves, so the goods are not added twice.
RecordDelete DeleteRetailRecord(DbConnection &connection, qint64 recordId, const QString &kind,
                                const QString &logText) {
    if (recordId <= 0) return RecordDelete::Missing;
    Transaction tx(connection);
    if (!tx.ok()) return RecordDelete::Failed;
    if (!connection.Execute(u"delete from YD_Zd where 编号=? and 处方类别=?"_s, {recordId, kind}))
        return RecordDelete::Failed;
    if (connection.changes() == 0) return RecordDelete::Missing;  // gone already: its goods went back then
    if (!Step(1)) return RecordDelete::Failed;
    WarnAboutMissingBatches(connection, recordId);
    // The lines must still be there to say which batches get their goods back.
    if (!MoveStockForVisit(connection, recordId, StockSign::In) || !Step(2)) return RecordDelete::Failed;
    if (!connection.Execute(u"delete from YD_Zdypmx where 对应ID=?"_s, {recordId}) || !Step(3))
        return RecordDelete::Failed;
    // The table name is part of the condition because 对应ID is only unique within one table;
    // another table's record may have the same number.
    if (!connection.Execute(u"delete from _Funding where 对应ID=? and 对应表名='YD_Zd'"_s, {recordId}) || !Step(4))
        return RecordDelete::Failed;
    // The log is written on the same connection inside the transaction, so a delete that fails
    // leaves no log entry, and a log entry that fails stops the delete.
    if (!WriteOperationLog(logText, connection) || !Step(5)) return RecordDelete::Failed;
    return tx.commit() ? RecordDelete::Deleted : RecordDelete::Failed;
}

// The kind is fixed in the statement, so the id of a retail record gives Missing here and its
// stock is not forgotten. Step 2 is left out, as it stands for stock; the later steps keep the
// numbers they have in the retail delete.
RecordDelete DeleteServiceRecord(DbConnection &connection, qint64 recordId, const QString &logText) {
    if (recordId <= 0) return RecordDelete::Missing;
    Transaction tx(connection);
    if (!tx.ok()) return RecordDelete::Failed;
    if (!connection.Execute(u"delete from YD_Zd where 编号=? and 处方类别='服务收费'"_s, {recordId}))
        return RecordDelete::Failed;
    if (connection.changes() == 0) return RecordDelete::Missing;
    if (!Step(1)) return RecordDelete::Failed;
    if (!connection.Execute(u"delete from YD_Zdfwmx where 对应ID=?"_s, {recordId}) || !Step(3))
        return RecordDelete::Failed;
    if (!connection.Execute(u"delete from _Funding where 对应ID=? and 对应表名='YD_Zd'"_s, {recordId}) || !Step(4))
        return RecordDelete::Failed;
    if (!WriteOperationLog(logText, connection) || !Step(5)) return RecordDelete::Failed;
    return tx.commit() ? RecordDelete::Deleted : RecordDelete::Failed;
}

// The returned hook can be passed back in to restore the earlier state; an empty one switches the
// hook off.
CounterStepHook SetCounterStepHook(CounterStepHook hook) {
    CounterStepHook previous = std::move(StepHook());
    StepHook() = std::move(hook);
    return previous;
}

// Returns the text as stored, which may be empty or not a number; PayerIdFromText turns it into a
// usable id.
QString DefaultPayerIdText() {
    return ReadIniValue(ProgramPath(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s);
}

void SaveDefaultPayerId(const QString &idText) {
    WriteIniValue(ProgramPath(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s, idText);
}

// " 12 " gives 12, while "", "12a", "0" and "-3" all give 0, the value that a charge refuses as a
// payer.
qint64 PayerIdFromText(const QString &idText) {
    bool ok = false;
    const qint64 id = idText.trimmed().toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}

// A patient with a blank name gives an empty string, not an empty optional, so the two cases stay
// apart. The caller's record set is closed on every path, and whatever it had open before is lost.
std::optional<QString> PayerName(RecordSet &records, qint64 payerId) {
    std::optional<QString> name;
    if (payerId > 0 && records.Open(u"select 姓名 from YD_Hz where 编号=?"_s, {payerId}) && records.RecordCount() > 0)
        name = records.ReadText(u"姓名"_s);
    records.Close();
    return name;
}

// The header's extern declaration gives this constant external linkage; without it, a const at
// namespace scope would be private to one source file.
const QString kWalkInCustomer = u"散客"_s;

// If several patients bear this name, the order by 编号 picks the lowest id, so the answer does not
// change from call to call.
qint64 WalkInCustomerId(RecordSet &records) {
    qint64 id = 0;
    if (records.Open(u"select 编号 from YD_Hz where 姓名=? order by 编号"_s, {kWalkInCustomer}) && !records.Eof())
        id = records.ReadInt(u"编号"_s);
    records.Close();
    return id;
}

void Beep() {
    // The hook replaces the system sound and is not played along with it.
    if (const BeepHook &hook = BeepSound()) hook();
    else QApplication::beep();
}

// Works like SetCounterStepHook; an empty hook brings the application's own beep back.
BeepHook SetBeepHook(BeepHook hook) {
    BeepHook previous = std::move(BeepSound());
    BeepSound() = std::move(hook);
    return previous;
}
