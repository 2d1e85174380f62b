#pragma once
// The prescription without its window: the lines a doctor writes (pending lines of the operator
// while the visit is new, lines of the visit once it exists), the save that turns them into one
// YD_Zd visit, charges it and dispenses it, and the prescribing options kept in Config.ini.
//
// A drug line's amount is 剂量 × 次数 × 单价 everywhere: 剂量 is the packages one dose takes
// (数量 / 拆包量 for a split package), 单价 the package price.
//
// 增减 = -1 on a drug line means its 次数 × 剂量 has left its batch: a dispensed line that is
// changed or deleted gives its goods back first, and a dispense moves only lines still at 0, so
// no visit takes its stock twice.

#include "core/ledger.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class DbConnection;
class RecordSet;

inline const QString kWesternPrescription = QStringLiteral("西药处方");
inline const QString kHerbalPrescription = QStringLiteral("中药处方");

// One drug line as the entry line holds it.
struct PrescriptionLine {
    qint64 drugId = 0;                    // 药品ID
    qint64 batchId = 0;                   // 库存ID
    QString usage;                        // 用法用量
    QString split = QStringLiteral("否"); // 拆包: "是" when 数量 counts split units
    QString unit;        // the unit 数量 counts in: 拆包单位 for a split package, else 单位
    double quantity = 0; // 数量
    double dose = 0;     // 剂量: packages per dose
    int times = 1;       // 次数: doses
    double price = 0;    // 单价 of a package
    double cost = 0;     // 进价 of the batch
    QString show = QStringLiteral("是"); // 处方显示
};

// 剂量 of a quantity: 数量 / 拆包量 for a split package, else 数量. Empty when the quantity is
// not a positive number or a split package has no positive 拆包量.
std::optional<double> DoseOf(double quantity, bool split, double packageSize);

// The opening of the prescribing window: the operator's pending 处方 lines and every pending
// service line of the operator go.
bool DiscardPendingPrescriptionLines(DbConnection &connection, const QString &operatorName);

// Lines of a visit: visitId 0 is the operator's pending visit. A line is changed or deleted only
// when it belongs to that visit (and, for a pending visit, to the operator). The writers refuse
// amounts that are not finite and quantities, doses and counts that are not positive. A
// dispensed line that is changed takes its new goods from its batch: when the batch has too
// little, nothing changes and *shortage (when given) says which batch and what is left.
qint64 AddPrescriptionLine(DbConnection &connection, qint64 visitId, const QString &operatorName,
                           const PrescriptionLine &line, double compensationPercent, const QDateTime &time);
bool UpdatePrescriptionLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                            const QString &operatorName, const PrescriptionLine &line,
                            double compensationPercent, const QDateTime &time,
                            StockShortage *shortage = nullptr);
bool DeletePrescriptionLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                            const QString &operatorName);

// What a line may take from its batch when it is entered or changed: the batch's stock, less
// what the visit's other lines still to be dispensed (增减 0) take from it, plus the line's own
// goods when it was dispensed already (they come back before it takes again). visitId 0 counts
// the operator's pending lines; lineId 0 is a new line.
struct LineStock {
    double stock = 0;      // 库存数量 of the batch
    double available = 0;  // what the line may take
};
LineStock StockForLine(DbConnection &connection, qint64 batchId, qint64 visitId, const QString &operatorName,
                       qint64 lineId);

struct PrescriptionServiceLine {
    QString name;                 // 名称
    double count = 0;             // 次数
    double price = 0;             // 单价
    double compensationRatio = 0; // 补偿比例, percent
};

qint64 AddPrescriptionServiceLine(DbConnection &connection, qint64 visitId, const QString &operatorName,
                                  const PrescriptionServiceLine &line, const QDateTime &time);
bool UpdatePrescriptionServiceLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                                   const QString &operatorName, const PrescriptionServiceLine &line,
                                   const QDateTime &time);
bool DeletePrescriptionServiceLine(DbConnection &connection, qint64 lineId, qint64 visitId,
                                   const QString &operatorName);

// The drug lines' compensation of a visit: Σ 剂量 × 次数 × 单价 of its 处方 and 药品零售 lines
// whose drug has 补偿 "是", times the percentage, plus the services' Σ 次数 × 单价 × 补偿比例 / 100.
double ComputePrescriptionCompensation(DbConnection &connection, qint64 visitId, double drugPercent,
                                       bool *ok = nullptr);

// What 按钮_保存 stores.
struct PrescriptionSave {
    qint64 visitId = 0;    // 0: a new visit from the operator's pending lines
    qint64 patientId = 0;  // 患者ID
    QString payerName;     // 付款人 of the fund row: the name in the window
    QString diagnosis;     // 诊断名称
    QString symptom;       // 症状
    QString advice;        // 医嘱
    QString department;    // 科室
    QString doctor;        // 医师, and 收款人 of the fund row
    QString kind;          // 处方类别
    QString operatorName;  // owner of the pending lines
    bool charge = false;   // 已收费
    bool dispense = false; // 已取药
    QString cashier;       // 收费
    QString dispenser;     // 司药
    QDateTime time;        // 就诊时间 and the fund row's 时间
    double compensationPercent = 0;
};

struct PrescriptionSaveResult {
    // Short: the dispense found a batch with less than its lines take; nothing was saved.
    enum Status { Saved, Missing, Short, Failed };
    Status status = Failed;
    StockShortage shortage;   // when Short
    qint64 visitId = 0;
    double drugAmount = 0;    // 药品金额: Σ 剂量 × 次数 × 单价 of the visit's lines
    double serviceAmount = 0; // 服务金额: Σ 次数 × 单价
    double total = 0;         // 收费合计
    double compensation = 0;  // 补偿金额
    qint64 fundId = 0;        // the visit's income row, when it is charged
    int dispensedLines = 0;   // lines whose goods left their batches in this save
    explicit operator bool() const { return status == Saved; }
};

// One transaction: the header inserted (or the visit updated; Missing when it is gone), the
// pending lines bound, the amounts and 补偿金额, then as asked the charge (收费标记, service lines
// 增减 -1, the income row: added once, edited to the new total when the visit was charged
// before) and the dispense (取药标记, each line still at 增减 0 out of its batch and set to -1),
// and the log entry "操作诊断开方". On failure nothing of it stays.
PrescriptionSaveResult SavePrescription(DbConnection &connection, const PrescriptionSave &save);

// The visit's own income row: the first prescription income posted for it; 0 when none.
qint64 VisitIncomeRow(DbConnection &connection, qint64 visitId);

// The visit marked charged by the cashier: 收费标记 "√", 收费, and its service lines at 增减 -1.
// The caller's transaction (and fund row). False when the visit is gone or a statement failed.
bool MarkVisitCharged(DbConnection &connection, qint64 visitId, const QString &cashier);

// The visit dispensed: 取药标记 "√" and 司药, and each line still at 增减 0 set to -1 with its
// 次数 × 剂量 out of its batch through the shared stock routine. Lines at -1 are not moved
// again. In a savepoint of the caller's transaction (its own when there is none); Short names
// the batch that had too little, and then, as on Failed (the visit is gone or a statement
// failed), nothing of it is left. *moved: the lines moved.
StockMove DispenseVisitLines(DbConnection &connection, qint64 visitId, const QString &dispenser,
                             int *moved = nullptr);

// Called after each step of a save with its number (1 header, 2 binding, 3 amounts, 4 charge,
// 5 dispense, 6 log); returning false fails that step. Tests use it to stop a save half-way.
using PrescriptionStepHook = std::function<bool(int step)>;
PrescriptionStepHook SetPrescriptionStepHook(PrescriptionStepHook hook);

// The message of the first check of a save that fails, in the window's order where the last
// failing check is the one shown; empty when the save may go on. hasLines is false when both
// line lists are empty.
QString PrescriptionSaveProblem(const QString &patientName, qint64 patientId, const QString &totalText,
                                bool hasLines, const QString &diagnosis);

// Config.ini [诊断开方] and the names of [系统设置] the window reads.
struct PrescribingOptions {
    bool print = false;     // 打印处方 is "1"
    bool charged = false;   // 已收费 is "1"
    bool dispensed = false; // 已取药 is "1"
    QString kind;           // 处方类别: "西药处方" for Western, anything else TCM
    QString dispenser;      // 司药
    QString cashier;        // 收费
    QString checker;        // 审核
};

PrescribingOptions ReadPrescribingOptions();
bool WritePrescribingOptions(bool print, bool charged, bool dispensed, const QString &kind);

// A stock batch with its drug, as the prescribing window reads it.
struct StockBatch {
    qint64 id = 0;          // YD_Spkc 编号
    QString name;           // 药品名称
    QString spec;           // 规格
    QString unit;           // 单位
    QString origin;         // 产地
    double price = 0;       // 处方售价
    double stock = 0;       // 库存数量
    QString usage;          // 用法用量
    qint64 drugId = 0;      // 对应药品ID
    double cost = 0;        // 进价
    QString splitUnit;      // 拆包单位
    QString category;       // 类别 of the drug
    double packageSize = 0; // 拆包量
};

// The select of the batch lists: 编号,药品名称,规格,单位,产地,处方售价,库存数量,仓库,批号,到期日期,
// 用法用量,对应药品ID,进价,拆包单位,类别,拆包量 from YD_Yp a, YD_Spkc b.
QString StockBatchSelect();
// The batch, when it exists (and, with inStock, holds stock). The record set is left closed.
std::optional<StockBatch> ReadStockBatch(RecordSet &records, qint64 batchId, bool inStock);
