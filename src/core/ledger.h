#pragma once
// The fund ledger, stock movement and compensation shared by every work window.
//
// All three run on the caller's connection and inside the caller's transaction, so a business
// change (a header, its lines, its fund row, its stock movement) commits or rolls back as one.
// The writers run their statements in a savepoint (their own transaction when the caller has
// none): one that fails leaves nothing of its own behind and the caller's transaction usable.
// On PostgreSQL a caller that both posts a fund row and moves stock posts first: the post takes
// the ledger's total (its lock) until the caller's transaction ends, and the same order
// everywhere keeps two workstations from deadlocking.

#include <QDateTime>
#include <QString>

class DbConnection;

// One row of _Funding as the caller gives it.
struct FundEntry {
    qint64 id = 0;          // <= 0 adds a row; > 0 edits row 编号 = id (keeping 对应ID, 对应表名, 增减)
    qint64 parentId = 0;    // 对应ID, 0 for a hand entry
    QString parentTable;    // 对应表名: "YD_Zd", "YD_Jhrk" or empty
    QString subject;        // 科目
    int sign = 1;           // 增减: +1 income, -1 expense
    double due = 0;         // 应收
    double paid = 0;        // 实收
    QString payer;          // 付款人
    QString payee;          // 收款人
    QDateTime time;         // 时间
    QString paymentMethod;  // 付款方式
    QString note;           // 备注
    QString direction;      // 收支: "收入" or "支出"
};

struct FundPosting {
    bool ok = false;
    qint64 id = 0;       // 编号 of the row written
    double balance = 0;  // its 收支余额
    explicit operator bool() const { return ok; }
};

// Adds or edits one ledger row and stores its running balance: the sum of 实收 × 增减 over all
// rows up to its own 编号. Only that row's balance is written; later rows keep theirs.
// A new row reads the sum from _FundingTotal, which the database keeps for every change of
// _Funding (data/schema/*_upkeep.sql), so its cost does not grow with the ledger; an edit sums
// the rows before its row, before it changes the row.
// Fails, writing nothing, on a failed statement, an edit of a row that does not exist, or an
// amount that is not a finite number.
FundPosting PostFundEntry(DbConnection &connection, const FundEntry &entry);

enum class StockSign {
    Out,  // "-": the goods leave their batches
    In,   // "+": the goods come back
};

// The batch that could not give what was asked, as it stood when the take failed.
struct StockShortage {
    qint64 batchId = 0;   // YD_Spkc 编号
    bool exists = false;  // false: the batch is gone
    QString drugName;     // 药品名称 of the batch
    QString batchNumber;  // 批号
    double available = 0; // 库存数量 left
    double wanted = 0;    // what the line asked for
};

// What a stock movement did. Moved converts to true; Short names the batch that had too little
// (the caller's transaction must roll back: nothing of the event may stay); Failed is a
// statement that failed or a quantity that is not a positive number.
struct StockMove {
    enum Status { Moved, Short, Failed };
    Status status = Failed;
    StockShortage shortage;  // when Short
    explicit operator bool() const { return status == Moved; }
};

// The message the user reads for a shortage: "库存量不足！" with the drug, its batch and what is
// left.
QString StockShortageText(const StockShortage &shortage);

// Moves the stock of every drug line of a visit (YD_Zdypmx 对应ID = visit) by 次数 × 剂量 on its
// batch, each through the one-batch form below, batches in 库存ID order. Out moves every line
// and stops at the first batch that has too little; In moves only lines whose goods left
// (增减 = -1) and sets them back to 0, so stock that never left is not returned. A line whose
// quantity is not a positive number moves nothing. Failed when a statement failed or the visit
// id is not positive.
StockMove MoveStockForVisit(DbConnection &connection, qint64 visitId, StockSign sign = StockSign::Out);

// The one place where stock leaves or comes back to a batch. Out takes the quantity only when the
// batch holds it, in the same statement ("... where 编号=? and 库存数量>=?"), so two workstations
// selling the last units at once cannot both have them: one affected row, or Short with what the
// batch holds now. In adds the quantity back (a batch deleted meanwhile takes nothing back and
// that is not a failure). Failed for a quantity that is not a positive number, a batch id that is
// not positive, or a failed statement. Runs in the caller's transaction; no table is locked.
StockMove MoveStockForVisit(DbConnection &connection, qint64 batchId, double quantity,
                            StockSign sign = StockSign::Out);

struct DrugDelete {
    // HasStock: batches of the drug still hold goods (units); nothing was deleted.
    enum Status { Deleted, HasStock, Missing, Failed };
    Status status = Failed;
    double units = 0;  // HasStock: Σ 库存数量 of its batches
};

// Deletes a drug of the dictionary with its empty batches and writes the log text, in one
// transaction, unless a batch of it still holds stock: no batch is ever left without its drug.
// Missing when the drug is gone already (another workstation deleted it).
DrugDelete DeleteDrug(DbConnection &connection, qint64 drugId, const QString &logText);

enum class CompensationKind { Drugs = 1, Services = 2, Both = 3 };

// The reimbursable amount of a visit: drugs are Σ 单价 × 数量 of its 药品零售 and 处方 lines whose
// drug has 补偿 "是", times the percentage (药品补偿百分比 of the settings when not given);
// services are Σ 次数 × 单价 × 补偿比例 / 100. Any kind other than 1, 2, 3 gives 0 without a query.
// A failed query reads as 0; *ok (when given) tells the caller.
double ComputeCompensation(DbConnection &connection, qint64 visitId, int kind, bool *ok = nullptr);
double ComputeCompensation(DbConnection &connection, qint64 visitId, int kind, double drugPercent,
                           bool *ok = nullptr);
