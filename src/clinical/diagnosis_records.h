#pragma once
// The diagnosis records without their window: the list of saved visits and its query, and what
// a record's buttons change (the charge's marks, the dispense, the delete), each one transaction
// with its operation log.
//
// 增减 -1 on a drug line means its 次数 × 剂量 has left its batch: a dispense moves only lines at
// 0, a delete gives back only lines at -1.

#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;
class SqlDialect;
struct StockShortage;

// The items of 组合框_查询项目, in order: 0 is 姓名, 1 is 就诊时间.
const QStringList &DiagnosisRecordItems();
inline const QString kVisitTimeItem = QStringLiteral("就诊时间");

// The records list: saved Western and TCM visits with their patients, 29 columns, newest first.
QString DiagnosisRecordSql(const QString &condition);

struct DiagnosisRecordCondition {
    bool ok = false;
    QString condition; // " and ..." for DiagnosisRecordSql
    QString message;   // what to tell the user when not ok
};

// 姓名 matches the visits of the patients of that name (a subquery), 就诊时间 is a date (等于 a
// whole day), every other item the visit's column of that name.
DiagnosisRecordCondition BuildDiagnosisRecordCondition(const QString &item, const QString &word,
                                                       const QString &keyword, const SqlDialect &dialect);

enum class RecordChange {
    Done,      // written and committed
    Unchanged, // nothing to do: already dispensed, or the visit is gone
    Short,     // a batch holds less than its line takes: nothing of it stays
    Failed,    // a statement failed: nothing of it stays
};

// 取药: the visit's undispensed lines leave their batches, the visit is marked "√" with the
// dispenser, and "诊断记录_取药操作" is logged. A visit marked dispensed already is left alone.
// On Short, *shortage (when given) names the batch and what it holds.
RecordChange DispenseRecord(DbConnection &connection, qint64 visitId, const QString &dispenser,
                            StockShortage *shortage = nullptr);

// 删除: the goods of the dispensed lines back to their batches, then the visit, its drug and
// service lines and its YD_Zd fund rows deleted, and "诊断记录_删除处方" logged.
RecordChange DeleteRecord(DbConnection &connection, qint64 visitId);

// 收费, inside the bookkeeping window's save (its transaction, after the fund row): the visit
// marked charged by the cashier, its service lines at -1, and "诊断记录_收费操作" logged.
bool RecordCharge(DbConnection &connection, qint64 visitId, const QString &cashier);

// Called after each step with its number (dispense: 1 marks and stock, 2 log; delete: 1 stock
// back, 2 rows deleted, 3 log; charge: 1 marks, 2 log); false fails that step. For tests.
using RecordStepHook = std::function<bool(int step)>;
RecordStepHook SetRecordStepHook(RecordStepHook hook);
