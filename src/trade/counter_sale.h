#pragma once
// Counter charges without the windows: the operator's pending lines (drug lines of the retail
// window, service lines of the service charge window), the charge that turns them into one
// YD_Zd record with its income row and, for drug lines, the stock movement, and the delete of
// such a record. Every change that spans several rows is one transaction: it all happens or
// nothing does.

#include "core/ledger.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class DbConnection;
class RecordSet;

// One drug line as the entry line holds it.
struct RetailLine {
    qint64 drugId = 0;    // 药品ID: the batch's 对应药品ID
    qint64 batchId = 0;   // 库存ID: the batch the goods leave
    QString unit;         // 单位
    double quantity = 0;  // 数量 and 剂量 (次数 is 1)
    double price = 0;     // 单价
    double cost = 0;      // 进价 of the batch
};

// Adds a pending line (对应ID 0) of the operator in the mode (药品零售 or 购进退货); its 编号,
// 0 on failure.
qint64 AddPendingRetailLine(DbConnection &connection, const QString &mode, const QString &operatorName,
                            const RetailLine &line, double compensationPercent, const QDateTime &time);
// Rewrites one of the operator's pending lines of the mode. False when it failed or the line is
// not such a pending line (charged or deleted meanwhile).
bool UpdatePendingRetailLine(DbConnection &connection, qint64 lineId, const QString &mode,
                             const QString &operatorName, const RetailLine &line, double compensationPercent,
                             const QDateTime &time);
// Reads one of the operator's pending lines of the mode back; empty when there is none.
std::optional<RetailLine> ReadPendingRetailLine(DbConnection &connection, qint64 lineId, const QString &mode,
                                                const QString &operatorName);
bool DeletePendingRetailLine(DbConnection &connection, qint64 lineId, const QString &mode,
                             const QString &operatorName);
// What the operator's other pending lines of the mode take from the batch (Σ 数量), all but the
// line being changed: the lines of one sale are counted together against its stock.
double PendingRetailQuantityOnBatch(DbConnection &connection, qint64 batchId, const QString &mode,
                                    const QString &operatorName, qint64 exceptLineId);
// The opening of the retail window: the operator's leftover lines of the mode go.
bool DiscardPendingRetailLines(DbConnection &connection, const QString &mode, const QString &operatorName);

// One service line as the entry line holds it; the name is free text.
struct ServiceLine {
    QString name;    // 名称
    double count = 0;  // 次数
    double price = 0;  // 单价
};

qint64 AddPendingServiceLine(DbConnection &connection, const QString &operatorName, const ServiceLine &line,
                             const QDateTime &time);
bool UpdatePendingServiceLine(DbConnection &connection, qint64 lineId, const QString &operatorName,
                              const ServiceLine &line, const QDateTime &time);
bool DeletePendingServiceLine(DbConnection &connection, qint64 lineId, const QString &operatorName);
// Every pending service line of the operator goes, also one an unsaved visit left behind.
bool DiscardPendingServiceLines(DbConnection &connection, const QString &operatorName);

// What the cashier's panel holds at 收款.
struct CounterCharge {
    // 处方类别 of the record, 类别 of its drug lines and 科目 of its fund row: "药品零售",
    // "购进退货" or "服务收费".
    QString kind;
    qint64 payerId = 0;    // 患者ID
    QString payerName;     // 付款人 of the fund row
    QString operatorName;  // owner of the pending lines; 收费, 司药 (services: 医师) and 收款人
    double paid = 0;       // 实收, stored as 收费合计
    QString paymentMethod;
    QString note;
    QDateTime time;
    double compensationPercent = 0;  // drug lines: 药品补偿百分比
};

struct ChargeResult {
    // Short: a batch holds less than its lines take (another till sold it meanwhile); nothing
    // was recorded and the lines are still pending.
    enum Status { Charged, NoLines, Short, Failed };
    Status status = Failed;
    StockShortage shortage;  // when Short
    qint64 recordId = 0;  // the new YD_Zd 编号
    double total = 0;     // 药品金额 (服务金额): Σ of the lines bound
    int lines = 0;
    explicit operator bool() const { return status == Charged; }
};

// Header, the operator's pending lines of the kind bound to it (增减 -1), 补偿金额, the income
// row and the goods out of their batches.
ChargeResult ChargeRetailSale(DbConnection &connection, const CounterCharge &charge);
// Header, the operator's pending service lines bound to it and the income row; no stock.
ChargeResult ChargeServices(DbConnection &connection, const CounterCharge &charge);

enum class RecordDelete { Deleted, Missing, Failed };
// A retail or return record of the kind: its goods back into their batches, its lines and its
// YD_Zd fund rows deleted, the log text written. Later fund rows keep their stored balances.
RecordDelete DeleteRetailRecord(DbConnection &connection, qint64 recordId, const QString &kind,
                                const QString &logText);
// A service charge record: its service lines and fund rows; no stock moves.
RecordDelete DeleteServiceRecord(DbConnection &connection, qint64 recordId, const QString &logText);

// Called after each statement of a charge or a record delete with its number (charge: 1 header,
// 2 binding, 3 amounts, 4 fund row, 5 stock; delete: 1 header, 2 stock, 3 lines, 4 fund rows,
// 5 log); returning false fails that step. Tests use it to stop a change half-way or to hold two
// workstations at one point. Returns the previous hook.
using CounterStepHook = std::function<bool(int step)>;
CounterStepHook SetCounterStepHook(CounterStepHook hook);

// The default payer of the counters: Config.ini [系统设置] 零售付款人ID, shared by the retail
// and the service charge window.
QString DefaultPayerIdText();
void SaveDefaultPayerId(const QString &idText);
// The payer id as a number; 0 when the text is not a positive whole number.
qint64 PayerIdFromText(const QString &idText);
// YD_Hz 姓名 of the patient; empty when there is no such patient.
std::optional<QString> PayerName(RecordSet &records, qint64 payerId);
// The walk-in customer that a new database ships (YD_Hz 姓名 "散客"): who pays at the counters
// until a payer is chosen. 0 when the database has none.
extern const QString kWalkInCustomer;
qint64 WalkInCustomerId(RecordSet &records);

// The warning sound of an empty charge. Tests replace it to hear it.
void Beep();
using BeepHook = std::function<void()>;
BeepHook SetBeepHook(BeepHook hook);
