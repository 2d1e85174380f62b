/*
 * Stores prescriptions: the visit header, its drug and service lines, and what charging and
 * dispensing change in the fund and the stock. Lines of a new prescription wait under visit id 0,
 * told apart by operator, until SavePrescription ties them to the new header, totals them, posts
 * the fund row and then moves the stock. A drug line's 增减 is 0 while its goods are still in the
 * batch and -1 once they have left, and editing, deleting and stock checks depend on it. Saves,
 * dispenses and drug line edits run in a Transaction, so returning before its commit undoes them.
 */
#include "clinical/prescription_save.h"

#include "core/config.h"
#include "core/ledger.h"
#include "core/rights.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/host.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kOptionsSection = u"诊断开方"_s;
const QString kSettingsSection = u"系统设置"_s;

// One hook for the whole program, created on first use. It is returned by reference so that
// SetPrescriptionStepHook can replace it in place.
PrescriptionStepHook &StepHook() {
    static PrescriptionStepHook hook;
    return hook;
}

// Without a hook the step passes. A hook that returns false makes SavePrescription return at that
// point uncommitted. The numbers stand for: 1 header written, 2 pending lines tied to it, 3
// amounts stored, 4 charged, 5 dispensed, 6 logged.
bool Step(int number) {
    const PrescriptionStepHook &hook = StepHook();
    return !hook || hook(number);
}

// An invalid time stands for the current one. The value goes to SQL as formatted text.
QVariant TimeValue(const QDateTime &time) {
    return FormatDateTime(time.isValid() ? time : Now());
}

bool Finite(double value) {
    return std::isfinite(value);
}

// The finite tests stand beside the comparisons because infinity would pass "> 0". A price of 0 is
// allowed, a quantity, dose or times of 0 is not, and the cost only has to be finite.
bool ValidLine(const PrescriptionLine &line) {
    return line.drugId > 0 && line.batchId > 0 && Finite(line.quantity) && line.quantity > 0 &&
           Finite(line.dose) && line.dose > 0 && line.times > 0 && Finite(line.price) && line.price >= 0 &&
           Finite(line.cost);
}

bool ValidServiceLine(const PrescriptionServiceLine &line) {
    return Finite(line.count) && line.count > 0 && Finite(line.price) && line.price >= 0 &&
           Finite(line.compensationRatio);
}

// The quantity that leaves the batch, in the 13 digits in which it always reached SQL.
double StockQuantity(qint64 times, double dose) {
    // Three doses of 0.1 come to 0.30000000000000004 as a double and leave as 0.3. Taking out and
    // putting back both use this function, so the two amounts cancel exactly.
    return ToNumber(ToText(double(times) * dose));
}

// "对应ID=? and (对应ID<>0 or 医师=?)": the lines of the visit, a pending visit's only the operator's.
const QString kOwnLine = u"编号=? and 对应ID=? and (对应ID<>0 or 医师=?)"_s;

// A drug line as the table holds it before a change. Returned goods must follow the old batch and
// amount, not those of the new line.
struct StoredLine {
    qint64 batchId = 0;
    qint64 times = 0;
    double dose = 0;
    bool dispensed = false;
};

// The ids and the operator bind in the order of kOwnLine's marks. For visit 12 the operator is not
// compared; for visit 0 it must match. A failed query and a line that is not the caller's both
// give an empty result.
std::optional<StoredLine> ReadOwnLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                                      const QString &operatorName) {
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select 库存ID,次数,剂量,增减 from YD_Zdypmx where "_s + kOwnLine + u" and 类别='处方'"_s,
                 {lineId, visitId, operatorName}) ||
        rs.RecordCount() == 0)
        return std::nullopt;
    StoredLine line;
    line.batchId = rs.ReadInt(u"库存ID"_s);
    line.times = rs.ReadInt(u"次数"_s);
    line.dose = rs.ReadNumber(u"剂量"_s);
    line.dispensed = rs.ReadInt(u"增减"_s) == -1;
    return line;
}

// A dispensed line's goods go back to its batch (nothing when there was nothing to move).
bool ReturnLineStock(DbConnection &connection, const StoredLine &line) {
    const double quantity = StockQuantity(line.times, line.dose);
    // Written as a negation so that NaN also counts as nothing to move. Nothing to move is a
    // success, which lets the caller go on.
    if (!(quantity > 0) || line.batchId <= 0) return true;
    return bool(MoveStockForVisit(connection, line.batchId, quantity, StockSign::In));
}

// The sums are valid only when this returns true: drugs is already set if the second query fails.
bool ReadSums(DbConnection &connection, qint64 visitId, double &drugs, double &services) {
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select sum(剂量*次数*单价) from YD_Zdypmx where 对应ID=? and 类别='处方'"_s, {visitId}))
        return false;
    drugs = rs.ReadNumber(0);
    if (!rs.Open(u"select sum(次数*单价) from YD_Zdfwmx where 对应ID=?"_s, {visitId})) return false;
    services = rs.ReadNumber(0);
    rs.Close();
    // The 13 digits of the window's totals, so 0.1 + 0.2 is stored as 0.3.
    drugs = ToNumber(ToText(drugs));
    services = ToNumber(ToText(services));
    return true;
}

struct VisitMarks {
    bool exists = false;
    bool charged = false;
    bool dispensed = false;
};

// A visit that cannot be read comes back with exists false, just like one that is not there.
VisitMarks ReadMarks(DbConnection &connection, qint64 visitId) {
    VisitMarks marks;
    RecordSet rs;
    rs.Bind(connection);
    if (rs.Open(u"select 收费标记,取药标记 from YD_Zd where 编号=?"_s, {visitId}) && rs.RecordCount() > 0) {
        marks.exists = true;
        marks.charged = rs.ReadText(u"收费标记"_s) == u"√"_s;
        marks.dispensed = rs.ReadText(u"取药标记"_s) == u"√"_s;
    }
    return marks;
}

// Marks the visit as charged and posts its income. It opens no transaction itself and relies on
// the one of SavePrescription, so that the marks and the fund row stand or fall together.
bool Charge(DbConnection &connection, const PrescriptionSave &save, qint64 visitId, double total,
            PrescriptionSaveResult &result) {
    if (!MarkVisitCharged(connection, visitId, save.cashier)) return false;
    FundEntry entry;
    // A visit charged before keeps its one income row, now for the new total.
    entry.id = VisitIncomeRow(connection, visitId);
    // Parent id, parent table and sign are what VisitIncomeRow searches by, so a later charge
    // finds this row again.
    entry.parentId = visitId;
    entry.parentTable = u"YD_Zd"_s;
    entry.subject = u"处方"_s;
    entry.sign = 1;
    // The whole total counts as paid; nothing stays due.
    entry.due = entry.paid = total;
    entry.payer = save.payerName;
    entry.payee = save.doctor;
    entry.time = save.time.isValid() ? save.time : Now();
    entry.paymentMethod = u"现金"_s;
    entry.direction = u"收入"_s;
    const FundPosting posted = PostFundEntry(connection, entry);
    if (!posted) return false;
    result.fundId = posted.id;
    return true;
}

} // namespace

// Gives the oldest income row, the one with the lowest 编号, when there are several, and 0 when
// there is none or the query fails.
qint64 VisitIncomeRow(DbConnection &connection, qint64 visitId) {
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(u"select 编号 from _Funding where 对应ID=? and 对应表名='YD_Zd' and 增减=1 order by 编号"_s,
                 {visitId}) ||
        rs.RecordCount() == 0)
        return 0;
    return rs.ReadInt(0);
}

// The change count is read right after the header update, before the service update replaces it,
// so an id without a visit fails. The service lines are not counted, as a visit may have none.
// Charging is what sets them to -1; drug lines wait for DispenseVisitLines.
bool MarkVisitCharged(DbConnection &connection, qint64 visitId, const QString &cashier) {
    return visitId > 0 &&
           connection.Execute(u"update YD_Zd set 收费标记='√',收费=? where 编号=?"_s, {cashier, visitId}) &&
           connection.changes() == 1 &&
           connection.Execute(u"update YD_Zdfwmx set 增减=-1 where 对应ID=?"_s, {visitId});
}

// Takes the undispensed drug lines of a visit out of their batches. A shortage comes back as the
// failing batch's own StockMove, other failures as a default one. The count in moved is 0 until
// the commit has succeeded.
StockMove DispenseVisitLines(DbConnection &connection, qint64 visitId, const QString &dispenser, int *moved) {
    if (moved) *moved = 0;
    if (visitId <= 0) return {};
    Transaction tx(connection);
    if (!tx.ok() ||
        !connection.Execute(u"update YD_Zd set 取药标记='√',司药=? where 编号=?"_s, {dispenser, visitId}) ||
        connection.changes() != 1)
        return {};
    RecordSet rs;
    rs.Bind(connection);
    // Batches in one order everywhere, so two workstations lock them without a deadlock.
    if (!rs.Open(
            u"select 编号,库存ID,次数,剂量 from YD_Zdypmx where 对应ID=? and 增减=0 order by 库存ID,编号"_s,
            {visitId}))
        return {};
    int lines = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // Marked first: a line another window dispensed meanwhile is not at 0 any more.
        if (!connection.Execute(u"update YD_Zdypmx set 增减=-1 where 编号=? and 增减=0"_s,
                                {rs.ReadInt(u"编号"_s)}))
            return {};
        // Another window took this line between the select and the update; moving its stock here
        // would take the goods out twice.
        if (connection.changes() != 1) continue;
        const double quantity = StockQuantity(rs.ReadInt(u"次数"_s), rs.ReadNumber(u"剂量"_s));
        if (quantity > 0) {
            const StockMove move =
                MoveStockForVisit(connection, rs.ReadInt(u"库存ID"_s), quantity, StockSign::Out);
            // Leaving without a commit also undoes the marks and moves of the lines handled before
            // this one.
            if (!move) return move;
        }
        ++lines;
    }
    if (!tx.commit()) return {};
    if (moved) *moved = lines;
    // No single move stands for the whole visit, so success is stated by hand. It also covers a
    // visit with no line left to dispense.
    StockMove done;
    done.status = StockMove::Moved;
    return done;
}

// Turns a written quantity into packages, the unit batches are counted in. Ten tablets split from
// packages of 20 give 0.5; two unsplit packages stay 2 and the package size is ignored. A split
// line with a package size of 0 gives no value instead of a division by zero.
std::optional<double> DoseOf(double quantity, bool split, double packageSize) {
    if (!Finite(quantity) || quantity <= 0) return std::nullopt;
    if (!split) return quantity;
    if (!Finite(packageSize) || packageSize <= 0) return std::nullopt;
    return quantity / packageSize;
}

// Drops what the operator has entered without saving. Finding nothing to delete is a success,
// since the change count is not looked at. Lines already tied to a visit are out of reach because
// of 对应ID=0.
bool DiscardPendingPrescriptionLines(DbConnection &connection, const QString &operatorName) {
    Transaction tx(connection);
    if (!tx.ok()) return false;
    return connection.Execute(u"delete from YD_Zdypmx where 类别='处方' and 对应ID=0 and 医师=?"_s,
                              {operatorName}) &&
           connection.Execute(u"delete from YD_Zdfwmx where 对应ID=0 and 医师=?"_s, {operatorName}) &&
           tx.commit();
}

// Inserts the line without touching the stock, which moves only when the visit is dispensed. Visit
// 0 makes it a pending line of the operator. Returns the new id, or 0 when a value is refused or
// the insert fails.
qint64 AddPrescriptionLine(DbConnection &connection, qint64 visitId, const QString &operatorName,
                           const PrescriptionLine &line, double compensationPercent, const QDateTime &time) {
    if (visitId < 0 || !ValidLine(line) || !Finite(compensationPercent)) return 0;
    // 类别 is a literal in sixth place among the values, so the bound list goes straight from the
    // split mark to the unit.
    if (!connection.Execute(
            u"insert into "
            u"YD_Zdypmx(对应ID,药品ID,库存ID,用法用量,拆包,类别,单位,数量,次数,剂量,单价,进价,补偿比例,日期,"
            "处方显示,医师) values(?,?,?,?,?,'处方',?,?,?,?,?,?,?,?,?,?)"_s,
            {visitId, line.drugId, line.batchId, line.usage, line.split, line.unit, line.quantity, line.times,
             line.dose, line.price, line.cost, compensationPercent, TimeValue(time), line.show,
             operatorName}))
        return 0;
    return connection.lastInsertId(u"YD_Zdypmx"_s);
}

bool UpdatePrescriptionLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                            const QString &operatorName, const PrescriptionLine &line,
                            double compensationPercent, const QDateTime &time, StockShortage *shortage) {
    if (lineId <= 0 || visitId < 0 || !ValidLine(line) || !Finite(compensationPercent)) return false;
    Transaction tx(connection);
    if (!tx.ok()) return false;
    const std::optional<StoredLine> stored = ReadOwnLine(connection, lineId, visitId, operatorName);
    if (!stored) return false;
    // A dispensed line stays dispensed: its old goods come back, the new ones leave.
    if (stored->dispensed && !ReturnLineStock(connection, *stored)) return false;
    // 增减 is not among the columns set, so the line keeps its dispensed state. The key alone is
    // enough here because ReadOwnLine has already checked the ownership.
    if (!connection.Execute(
            u"update YD_Zdypmx set 药品ID=?,库存ID=?,用法用量=?,拆包=?,单位=?,数量=?,次数=?,剂量=?,"
            "单价=?,进价=?,补偿比例=?,日期=?,处方显示=? where 编号=?"_s,
            {line.drugId, line.batchId, line.usage, line.split, line.unit, line.quantity, line.times,
             line.dose, line.price, line.cost, compensationPercent, TimeValue(time), line.show, lineId}) ||
        connection.changes() != 1)
        return false;
    if (stored->dispensed) {
        // Its own old goods are back in the batch already, so they count as there.
        const StockMove move =
            MoveStockForVisit(connection, line.batchId, StockQuantity(line.times, line.dose), StockSign::Out);
        // The shortage is filled in only for this status and only if the caller asked for it. The
        // return that follows also undoes the goods put back above.
        if (move.status == StockMove::Short && shortage) *shortage = move.shortage;
        if (!move) return false;
    }
    return tx.commit();
}

bool DeletePrescriptionLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                            const QString &operatorName) {
    if (lineId <= 0 || visitId < 0) return false;
    Transaction tx(connection);
    if (!tx.ok()) return false;
    const std::optional<StoredLine> stored = ReadOwnLine(connection, lineId, visitId, operatorName);
    if (!stored) return false;
    // Must come before the delete, together with the read above: batch and amount are known only
    // from the row that is about to go.
    if (stored->dispensed && !ReturnLineStock(connection, *stored)) return false;
    if (!connection.Execute(u"delete from YD_Zdypmx where 编号=?"_s, {lineId}) || connection.changes() != 1)
        return false;
    return tx.commit();
}

// Tells how much of a batch a line may use: stock, plus what this line itself has already taken,
// less what the visit's other lines still wait for. With 10 in stock, 3 taken by this line and 4
// awaited by others, 9 are available. A lineId of 0 stands for a new line, which excludes no
// stored line and has taken nothing.
LineStock StockForLine(DbConnection &connection, qint64 batchId, qint64 visitId, const QString &operatorName,
                       qint64 lineId) {
    LineStock result;
    RecordSet rs;
    rs.Bind(connection);
    if (batchId <= 0 || !rs.Open(u"select 库存数量 from YD_Spkc where 编号=?"_s, {batchId})) return result;
    result.stock = rs.ReadNumber(0);
    double others = 0;
    // Only lines at 增减=0 are subtracted; the goods of dispensed lines are already missing from the
    // stock figure.
    if (rs.Open(u"select sum(次数*剂量) from YD_Zdypmx where 库存ID=? and 对应ID=? and (对应ID<>0 or 医师=?) "
                "and 类别='处方' and 增减=0 and 编号<>?"_s,
                {batchId, visitId, operatorName, lineId}))
        others = rs.ReadNumber(0);
    double own = 0;
    if (lineId > 0) {
        const std::optional<StoredLine> stored = ReadOwnLine(connection, lineId, visitId, operatorName);
        // Counted only for the same batch, since goods taken from another batch would go back
        // there and not help this one.
        if (stored && stored->dispensed && stored->batchId == batchId) own = StockQuantity(stored->times, stored->dose);
    }
    // Never below 0, even when the waiting lines ask for more than the batch has.
    result.available = std::max(0.0, ToNumber(ToText(result.stock + own - others)));
    return result;
}

// A service has no batch, so a single insert is the whole job and no transaction is opened. 0
// means refused or failed.
qint64 AddPrescriptionServiceLine(DbConnection &connection, qint64 visitId, const QString &operatorName,
                                  const PrescriptionServiceLine &line, const QDateTime &time) {
    if (visitId < 0 || !ValidServiceLine(line)) return 0;
    if (!connection.Execute(
            u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,补偿比例,日期,医师) values(?,?,?,?,?,?,?)"_s,
            {visitId, line.name, line.count, line.price, line.compensationRatio, TimeValue(time),
             operatorName}))
        return 0;
    return connection.lastInsertId(u"YD_Zdfwmx"_s);
}

// The ownership test sits in the where clause: a line of another visit, or a pending one of
// another operator, matches no row and shows up as a change count of 0.
bool UpdatePrescriptionServiceLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                                   const QString &operatorName, const PrescriptionServiceLine &line,
                                   const QDateTime &time) {
    if (lineId <= 0 || visitId < 0 || !ValidServiceLine(line)) return false;
    if (!connection.Execute(u"update YD_Zdfwmx set 名称=?,次数=?,单价=?,补偿比例=?,日期=? where "_s +
                                kOwnLine,
                            {line.name, line.count, line.price, line.compensationRatio, TimeValue(time),
                             lineId, visitId, operatorName}))
        return false;
    return connection.changes() == 1;
}

bool DeletePrescriptionServiceLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                                   const QString &operatorName) {
    if (lineId <= 0 || visitId < 0) return false;
    // As in the update above, the where clause checks the ownership and the change count tells
    // whether a line was really removed.
    if (!connection.Execute(u"delete from YD_Zdfwmx where "_s + kOwnLine, {lineId, visitId, operatorName}))
        return false;
    return connection.changes() == 1;
}

// Adds the service part from ComputeCompensation to a percentage of the drugs marked 补偿='是':
// covered drugs of 80 at 50 percent add 40. A total is returned even when one half could not be
// read, so a caller has to look at ok before using it.
double ComputePrescriptionCompensation(DbConnection &connection, qint64 visitId, double drugPercent,
                                       bool *ok) {
    bool servicesOk = false;
    double total =
        ComputeCompensation(connection, visitId, int(CompensationKind::Services), drugPercent, &servicesOk);
    RecordSet rs;
    rs.Bind(connection);
    const bool drugsOk =
        rs.Open(u"select sum(a.剂量*a.次数*a.单价) from YD_Zdypmx a, YD_Yp b where a.对应ID=? "
                "and (a.类别='药品零售' or a.类别='处方') and b.编号=a.药品ID and b.补偿='是'"_s,
                {visitId});
    if (drugsOk) total += rs.ReadNumber(0) * drugPercent / 100;
    if (ok) *ok = servicesOk && drugsOk;
    return ToNumber(ToText(total));
}

// Writes a whole prescription in one transaction. The amounts in the result are filled in along
// the way and may be set even after a failure; only the status Saved, given after the commit,
// makes them and visitId count.
PrescriptionSaveResult SavePrescription(DbConnection &connection, const PrescriptionSave &save) {
    PrescriptionSaveResult result;
    if (save.visitId < 0 || save.patientId <= 0 || !Finite(save.compensationPercent)) return result;
    Transaction tx(connection);
    if (!tx.ok()) return result;

    const QString time = FormatDateTime(save.time.isValid() ? save.time : Now());
    qint64 id = save.visitId;
    VisitMarks marks;
    if (id > 0) {
        // Read before anything is written: it tells a missing visit from a failed update, and its
        // charged mark is needed again further down.
        marks = ReadMarks(connection, id);
        if (!marks.exists) {
            result.status = PrescriptionSaveResult::Missing;
            return result;
        }
        if (!connection.Execute(
                u"update YD_Zd set 患者ID=?,就诊时间=?,诊断名称=?,症状=?,医师=?,科室=?,医嘱=?,处方类别=? "
                "where 编号=?"_s,
                {save.patientId, time, save.diagnosis, save.symptom, save.doctor, save.department,
                 save.advice, save.kind, id}) ||
            !Step(1))
            return result;
    } else {
        if (!connection.Execute(u"insert into YD_Zd(患者ID,就诊时间,诊断名称,症状,医师,科室,医嘱,处方类别) "
                                "values(?,?,?,?,?,?,?,?)"_s,
                                {save.patientId, time, save.diagnosis, save.symptom, save.doctor,
                                 save.department, save.advice, save.kind}) ||
            !Step(1))
            return result;
        // This connection's own header, never another workstation's newer one.
        id = connection.lastInsertId(u"YD_Zd"_s);
        if (id <= 0) return result;
        // Moves the operator's pending lines over to the new header. This has to precede ReadSums,
        // which would otherwise find no lines under the new id. operatorName must be the name the
        // lines were added with.
        if (!connection.Execute(u"update YD_Zdypmx set 对应ID=? where 对应ID=0 and 类别='处方' and 医师=?"_s,
                                {id, save.operatorName}) ||
            !connection.Execute(u"update YD_Zdfwmx set 对应ID=? where 对应ID=0 and 医师=?"_s,
                                {id, save.operatorName}) ||
            !Step(2))
            return result;
    }

    // The amounts are those of the lines the visit now holds.
    if (!ReadSums(connection, id, result.drugAmount, result.serviceAmount)) return result;
    result.total = ToNumber(ToText(result.drugAmount + result.serviceAmount));
    bool compensationOk = false;
    result.compensation =
        ComputePrescriptionCompensation(connection, id, save.compensationPercent, &compensationOk);
    // A compensation that could not be worked out ends the save, so a partial figure is never
    // stored.
    if (!compensationOk ||
        !connection.Execute(
            u"update YD_Zd set 药品金额=?,服务金额=?,收费合计=?,补偿金额=? where 编号=?"_s,
            {result.drugAmount, result.serviceAmount, result.total, result.compensation, id}) ||
        !Step(3))
        return result;

    // The fund row before the stock: the order every workstation keeps (see ledger.h).
    if (save.charge && (!Charge(connection, save, id, result.total, result) || !Step(4))) return result;
    // A visit charged by an earlier save and not by this one only has its existing fund row's id
    // reported; the row itself is not posted again.
    if (!save.charge && marks.charged) result.fundId = VisitIncomeRow(connection, id);
    if (save.dispense) {
        const StockMove dispensed = DispenseVisitLines(connection, id, save.dispenser, &result.dispensedLines);
        if (dispensed.status == StockMove::Short) {
            result.status = PrescriptionSaveResult::Short;  // rolled back: no marks, no fund row
            result.shortage = dispensed.shortage;
            result.dispensedLines = 0;
            return result;
        }
        if (!dispensed || !Step(5)) return result;
    }

    // The log entry goes through the same connection inside the transaction, so a save that fails
    // to commit leaves no entry.
    if (!WriteOperationLog(u"操作诊断开方"_s, connection) || !Step(6)) return result;
    if (!tx.commit()) return result;
    result.status = PrescriptionSaveResult::Saved;
    result.visitId = id;
    return result;
}

// Hands back the previous hook so that a caller can put it back later. An empty hook turns the
// step checks off.
PrescriptionStepHook SetPrescriptionStepHook(PrescriptionStepHook hook) {
    PrescriptionStepHook previous = std::move(StepHook());
    StepHook() = std::move(hook);
    return previous;
}

// An empty result means the prescription may be saved. With both the patient and the diagnosis
// missing, the user reads about the diagnosis, as it is checked last.
QString PrescriptionSaveProblem(const QString &patientName, qint64 patientId, const QString &totalText,
                                bool hasLines, const QString &diagnosis) {
    // Every check runs; the last one that fails is the one the user reads.
    QString problem;
    if (patientName.isEmpty()) problem = u"请设置患者信息！"_s;
    if (patientId < 1) problem = u"请设置患者信息！"_s;
    if (totalText.isEmpty() || !hasLines) problem = u"没发现处方内容或服务项目！"_s;
    if (diagnosis.isEmpty()) problem = u"诊断名称不能为空！"_s;
    return problem;
}

// Only the exact text "1" switches an option on; a missing or different value reads as off.
PrescribingOptions ReadPrescribingOptions() {
    const QString path = ConfigPath();
    PrescribingOptions options;
    options.print = ReadIniValue(path, kOptionsSection, u"打印处方"_s) == u"1"_s;
    options.charged = ReadIniValue(path, kOptionsSection, u"已收费"_s) == u"1"_s;
    options.dispensed = ReadIniValue(path, kOptionsSection, u"已取药"_s) == u"1"_s;
    options.kind = ReadIniValue(path, kOptionsSection, u"处方类别"_s);
    options.dispenser = ReadIniValue(path, kSettingsSection, u"司药"_s);
    options.cashier = ReadIniValue(path, kSettingsSection, u"收费"_s);
    options.checker = ReadIniValue(path, kSettingsSection, u"审核"_s);
    return options;
}

bool WritePrescribingOptions(bool print, bool charged, bool dispensed, const QString &kind) {
    const QString path = ConfigPath();
    auto flag = [](bool on) { return on ? u"1"_s : u"0"_s; };
    bool ok = WriteIniValue(path, kOptionsSection, u"打印处方"_s, flag(print));
    // The write stands left of "&& ok" so that it still runs after an earlier one has failed; the
    // other way round, the first failure would skip the remaining settings.
    ok = WriteIniValue(path, kOptionsSection, u"已取药"_s, flag(dispensed)) && ok;
    ok = WriteIniValue(path, kOptionsSection, u"已收费"_s, flag(charged)) && ok;
    // Anything other than the western kind is stored as the herbal one, so the file never receives
    // an unknown kind from here.
    ok = WriteIniValue(path, kOptionsSection, u"处方类别"_s,
                       kind == kWesternPrescription ? kWesternPrescription : kHerbalPrescription) &&
         ok;
    return ok;
}

// Has no where clause. The caller must add the join a.编号=b.对应药品ID, as ReadStockBatch does, or
// drugs would be paired with batches that are not theirs.
QString StockBatchSelect() {
    return u"select "
           u"b.编号,b.药品名称,a.规格,a.单位,a.产地,b.处方售价,b.库存数量,b.仓库,b.批号,b.到期日期,a."
           u"用法用量,"
           "b.对应药品ID,b.进价,a.拆包单位,a.类别,a.拆包量 from YD_Yp a,YD_Spkc b"_s;
}

// Works in the caller's record set, so whatever that held is replaced and it is closed on return;
// only a batchId below 1 leaves it untouched. An empty result stands for a failed query, an
// unknown batch or, with inStock, a batch that has run out.
std::optional<StockBatch> ReadStockBatch(RecordSet &records, qint64 batchId, bool inStock) {
    std::optional<StockBatch> batch;
    if (batchId <= 0) return batch;
    const QString sql = StockBatchSelect() + u" where b.编号=?"_s +
                        (inStock ? u" and b.库存数量>0"_s : QString()) + u" and a.编号=b.对应药品ID"_s;
    if (records.Open(sql, {batchId}) && records.RecordCount() > 0) {
        StockBatch b;
        b.id = records.ReadInt(u"编号"_s);
        b.name = records.ReadText(u"药品名称"_s);
        b.spec = records.ReadText(u"规格"_s);
        b.unit = records.ReadText(u"单位"_s);
        b.origin = records.ReadText(u"产地"_s);
        b.price = records.ReadNumber(u"处方售价"_s);
        b.stock = records.ReadNumber(u"库存数量"_s);
        b.usage = records.ReadText(u"用法用量"_s);
        b.drugId = records.ReadInt(u"对应药品ID"_s);
        b.cost = records.ReadNumber(u"进价"_s);
        b.splitUnit = records.ReadText(u"拆包单位"_s);
        b.category = records.ReadText(u"类别"_s);
        b.packageSize = records.ReadNumber(u"拆包量"_s);
        batch = b;
    }
    records.Close();
    return batch;
}
