#pragma once
// The dropdown lists of _Parameter as the window 下拉参数 edits them: categories (list roots,
// 父节点 0) and their values. Every value is bound; each change that also writes its log row
// is one transaction, so a failure leaves the table and the log as they were.

#include <QString>
#include <functional>

class DbConnection;

// Adds a category with the table's defaults for 父节点 and 排序; its 编号, or 0 on failure.
qint64 AddParameterCategory(DbConnection &connection, const QString &name);
bool RenameParameterCategory(DbConnection &connection, qint64 id, const QString &name);
// Deletes the category, its values and logs "常用数值-删除数据"; all or nothing.
bool DeleteParameterCategory(DbConnection &connection, qint64 id);

// Adds (id 0) or changes a value of the category and logs "常用数值-更新数据".
bool SaveParameterValue(DbConnection &connection, qint64 id, qint64 category, const QString &name, int order);
// Deletes a value and logs "常用数值-删除数据".
bool DeleteParameterValue(DbConnection &connection, qint64 id);

// Called after each step of a change (1 the first statement, 2 the second, ...); returning
// false fails the change there, as a failed statement would. For tests.
using ParameterStepHook = std::function<bool(int step)>;
ParameterStepHook SetParameterStepHook(ParameterStepHook hook);
