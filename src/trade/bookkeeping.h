#pragma once
// The hand entry of the fund ledger without its window: what the caller of 收支记帐 asks for,
// kept while the window is open, and the save that posts the row and logs it as one change.

#include "admin/tool_windows.h"
#include "core/ledger.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <functional>

// The inputs of 收支记帐, set before it opens and read while it is open.
struct BookkeepingRequest {
    qint64 entryId = 0;   // _Funding 编号 to edit; 0 a new entry
    QString direction;    // 收支: "收入" or "支出"
    QString ownerId;      // 对应ID as text
    QString ownerTable;   // 对应表名
    QPointer<QLineEdit> returnTarget;  // receives the balance as text
    // Proposed for a new entry; an edit reads them from its row.
    QString subject;
    double due = 0;
    double paid = 0;
    QString payer;
    QString payee;
    QString payment;
    QString remark;
    QDateTime time;
    int sign = 1;  // +1 income, -1 expense
    // The caller's own rows of the same event, written in the save's transaction (may be empty).
    std::function<bool(DbConnection &connection, qint64 fundingId)> alsoInSave;
};
BookkeepingRequest &bookkeepingRequest();

// Stores the arguments as the opener hands them: the first five always, the proposed values
// only for a new entry (an edit starts from empty ones).
void StoreBookkeepingArguments(const BookkeepingArguments &arguments);
// What the window's closing leaves behind: the proposed values and the caller's save step
// emptied, the time kept.
void ClearBookkeepingValues(const QDateTime &time);

// Posts the entry through the ledger, runs the caller's step with the row's 编号 and writes the
// log text, in one transaction. Fails, writing nothing, when any of them fails.
FundPosting SaveBookkeepingEntry(DbConnection &connection, const FundEntry &entry, const QString &logText,
                                 const std::function<bool(DbConnection &, qint64)> &alsoInSave = {});

// Called after each step of SaveBookkeepingEntry (1 the fund row, 2 the caller's step, 3 the
// log); returning false fails that step. Returns the previous hook.
using BookkeepingStepHook = std::function<bool(int step)>;
BookkeepingStepHook SetBookkeepingStepHook(BookkeepingStepHook hook);
