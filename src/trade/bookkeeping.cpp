/*
 * Holds the single request shared by the bookkeeping window and its callers, and saves an entry in
 * one transaction. The opener's arguments are stored first, the window reads and updates them
 * while open, and its closing empties them for the next entry. A replaceable hook runs after each
 * step of the save and can make that step fail.
 */
#include "trade/bookkeeping.h"

#include "core/rights.h"
#include "platform/db/db_connection.h"

namespace {

BookkeepingStepHook &StepHook() {
    static BookkeepingStepHook hook;
    return hook;
}

// With no hook set, each step passes.
bool Step(int step) {
    const BookkeepingStepHook &hook = StepHook();
    return !hook || hook(step);
}

}  // namespace

BookkeepingRequest &bookkeepingRequest() {
    static BookkeepingRequest request;
    return request;
}

void StoreBookkeepingArguments(const BookkeepingArguments &arguments) {
    BookkeepingRequest &request = bookkeepingRequest();
    request.entryId = arguments.fundingId;
    request.direction = arguments.direction;
    request.ownerId = arguments.ownerId;
    request.ownerTable = arguments.ownerTable;
    request.returnTarget = arguments.returnTarget;
    request.alsoInSave = arguments.alsoInSave;
    // An edit takes the remaining values from its row, so the proposed ones are not copied.
    if (arguments.fundingId != 0) return;
    request.subject = arguments.subject;
    request.due = arguments.due;
    request.paid = arguments.paid;
    request.payer = arguments.payer;
    request.payee = arguments.payee;
    request.payment = arguments.payment;
    request.remark = arguments.remark;
}

void ClearBookkeepingValues(const QDateTime &time) {
    BookkeepingRequest &request = bookkeepingRequest();
    request.subject.clear();
    request.direction.clear();
    request.due = 0;
    request.paid = 0;
    request.payer.clear();
    request.payee.clear();
    request.payment.clear();
    request.remark.clear();
    // The function may hold on to objects of the caller, so it must not outlive the window.
    request.alsoInSave = {};
    request.time = time;
}

FundPosting SaveBookkeepingEntry(DbConnection &connection, const FundEntry &entry, const QString &logText,
                                 const std::function<bool(DbConnection &, qint64)> &alsoInSave) {
    Transaction tx(connection);
    if (!tx.ok()) return {};
    FundPosting posted = PostFundEntry(connection, entry);
    if (!posted || !Step(1)) return {};
    // The caller's step needs the id that posting has just given, so it cannot run earlier. A
    // return before commit() gives an empty result, which tests as false.
    if ((alsoInSave && !alsoInSave(connection, posted.id)) || !Step(2)) return {};
    if (!WriteOperationLog(logText, connection) || !Step(3)) return {};
    if (!tx.commit()) return {};
    return posted;
}

BookkeepingStepHook SetBookkeepingStepHook(BookkeepingStepHook hook) {
    BookkeepingStepHook previous = std::move(StepHook());
    StepHook() = std::move(hook);
    return previous;
}
