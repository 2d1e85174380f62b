#pragma once
// The rights check and the operation log, asked by every guarded operation.
// An operation is named by a menu word, or a mode or window title with an action suffix
// ("药品零售_收款"); _Admin.权限 holds the allowed names joined by ",".

#include <QString>
#include <QStringList>

class DbConnection;

// True when the logged-in account may do the operation: 全部权限 "是", or the name is one of
// the comma-separated items of 权限 (whole items only: "药品零售记录" does not allow "药品零售").
// Otherwise tells the user "您没有该项的操作权限！" and returns false. The check is always on.
bool CheckRight(const QString &operation);

// True when the logged-in account has 全部权限 "是" (the tools that replace or move the whole
// database); otherwise the same refusal as CheckRight.
bool CheckAllRights();

// The same test without a message, for one account's stored rights.
bool RightAllowed(const QString &operation, const QString &rights, const QString &allRights);

// Adds one _Recording row (now, the logged-in account, the text) on the caller's connection.
// A failed insert is not shown to the user; the result says whether the row was written.
bool WriteOperationLog(const QString &text, DbConnection &connection);

// The right names the program asks for that are not module titles: the menu words and the
// fixed operations of the work windows, in the order the rights window lists them.
const QStringList &FixedRightNames();
