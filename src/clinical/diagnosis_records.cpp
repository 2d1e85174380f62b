#include "clinical/diagnosis_records.h"

#include "clinical/prescription_save.h"
#include "core/ledger.h"
#include "core/rights.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "trade/counter_records.h"

using namespace Qt::StringLiterals;

namespace {

RecordStepHook &StepHook() {
    static RecordStepHook hook;
    return hook;
}

bool Step(int number) {
    const RecordStepHook &hook = StepHook();
    return !hook || hook(number);
}

// The visit's marks as stored now; false when the visit is gone.
bool ReadDispensed(DbConnection &connection, qint64 visitId, bool &dispensed) {
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select 取药标记 from YD_Zd where 编号=?"_s, {visitId}) || rs.RecordCount() == 0) return false;
    dispensed = rs.ReadText(0) == u"√"_s;
    return true;
}

} // namespace

const QStringList &DiagnosisRecordItems() {
    static const QStringList items = {u"姓名"_s, kVisitTimeItem, u"诊断名称"_s, u"处方类别"_s,
                                      u"医师"_s, u"收费"_s,      u"司药"_s,     u"科室"_s,
                                      u"医嘱"_s, u"收费标记"_s,  u"取药标记"_s, u"症状"_s};
    return items;
}

QString DiagnosisRecordSql(const QString &condition) {
    return u"select "
           u"a.编号,b.姓名,a.就诊时间,a.诊断名称,a.处方类别,a.药品金额,a.服务金额,a.收费合计,a.补偿金额,a.医师,"
           "a.收费,a.司药,a.科室,a.医嘱,a.收费标记,a.取药标记,a.症状,b.性别,b.出生日期,b.联系方式,b.医疗证号,"
           "b.身份证号,b.住址,b.婚姻状况,b.民族,b.职业,b.文化,b.卡号,b.既往史 from YD_Zd a,YD_Hz b "
           "where b.编号=a.患者ID and (a.处方类别='西药处方' or a.处方类别='中药处方')"_s +
           condition + u" order by a.编号 desc"_s;
}

DiagnosisRecordCondition BuildDiagnosisRecordCondition(const QString &item, const QString &word,
                                                       const QString &keyword, const SqlDialect &dialect) {
    // The counter's records query over the same YD_Zd a, where the date item is called 时间.
    const CounterRecordCondition counter = BuildCounterRecordCondition(
        item == kVisitTimeItem ? kRecordTimeItem : item, word, keyword, dialect);
    return {counter.ok, counter.condition, counter.message};
}

RecordChange DispenseRecord(DbConnection &connection, qint64 visitId, const QString &dispenser,
                            StockShortage *shortage) {
    if (visitId <= 0) return RecordChange::Unchanged;
    Transaction tx(connection);
    if (!tx.ok()) return RecordChange::Failed;
    bool dispensed = false;
    if (!ReadDispensed(connection, visitId, dispensed) || dispensed) return RecordChange::Unchanged;
    const StockMove moved = DispenseVisitLines(connection, visitId, dispenser);
    if (moved.status == StockMove::Short) {
        if (shortage) *shortage = moved.shortage;
        return RecordChange::Short;
    }
    if (!moved || !Step(1)) return RecordChange::Failed;
    if (!WriteOperationLog(u"诊断记录_取药操作"_s, connection) || !Step(2) || !tx.commit())
        return RecordChange::Failed;
    return RecordChange::Done;
}

RecordChange DeleteRecord(DbConnection &connection, qint64 visitId) {
    if (visitId <= 0) return RecordChange::Unchanged;
    Transaction tx(connection);
    if (!tx.ok()) return RecordChange::Failed;
    bool dispensed = false;
    if (!ReadDispensed(connection, visitId, dispensed)) return RecordChange::Unchanged;
    // While the lines still exist; only what left the batches comes back.
    if (!MoveStockForVisit(connection, visitId, StockSign::In) || !Step(1)) return RecordChange::Failed;
    if (!connection.Execute(u"delete from YD_Zd where 编号=?"_s, {visitId}) ||
        !connection.Execute(u"delete from YD_Zdypmx where 对应ID=?"_s, {visitId}) ||
        !connection.Execute(u"delete from YD_Zdfwmx where 对应ID=?"_s, {visitId}) ||
        !connection.Execute(u"delete from _Funding where 对应ID=? and 对应表名='YD_Zd'"_s, {visitId}) ||
        !Step(2))
        return RecordChange::Failed;
    if (!WriteOperationLog(u"诊断记录_删除处方"_s, connection) || !Step(3) || !tx.commit())
        return RecordChange::Failed;
    return RecordChange::Done;
}

bool RecordCharge(DbConnection &connection, qint64 visitId, const QString &cashier) {
    Transaction tx(connection);
    return tx.ok() && MarkVisitCharged(connection, visitId, cashier) && Step(1) &&
           WriteOperationLog(u"诊断记录_收费操作"_s, connection) && Step(2) && tx.commit();
}

RecordStepHook SetRecordStepHook(RecordStepHook hook) {
    RecordStepHook previous = std::move(StepHook());
    StepHook() = std::move(hook);
    return previous;
}
