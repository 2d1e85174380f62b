#include "admin/parameter_lists.h"

#include "core/rights.h"
#include "platform/db/db_connection.h"

using namespace Qt::StringLiterals;

namespace {

ParameterStepHook &StepHook() {
    static ParameterStepHook hook;
    return hook;
}

bool Step(int step) {
    const ParameterStepHook &hook = StepHook();
    return !hook || hook(step);
}

const QString UpdatedLog = u"常用数值-更新数据"_s;
const QString DeletedLog = u"常用数值-删除数据"_s;

} // namespace

qint64 AddParameterCategory(DbConnection &connection, const QString &name) {
    if (!connection.Execute(u"insert into _Parameter(名称,显示) values(?,'是')"_s, {name})) return 0;
    return connection.lastInsertId(u"_Parameter"_s);
}

bool RenameParameterCategory(DbConnection &connection, qint64 id, const QString &name) {
    return connection.Execute(u"update _Parameter set 名称=? where 编号=? and 父节点=0"_s, {name, id}) &&
           connection.changes() > 0;
}

bool DeleteParameterCategory(DbConnection &connection, qint64 id) {
    Transaction transaction(connection);
    if (!transaction.ok()) return false;
    if (!connection.Execute(u"delete from _Parameter where 父节点=?"_s, {id}) || !Step(1)) return false;
    if (!connection.Execute(u"delete from _Parameter where 编号=? and 父节点=0"_s, {id}) ||
        connection.changes() == 0 || !Step(2))
        return false;
    if (!WriteOperationLog(DeletedLog, connection) || !Step(3)) return false;
    return transaction.commit();
}

bool SaveParameterValue(DbConnection &connection, qint64 id, qint64 category, const QString &name,
                        int order) {
    Transaction transaction(connection);
    if (!transaction.ok()) return false;
    const bool written =
        id > 0 ? connection.Execute(u"update _Parameter set 名称=?,排序=?,父节点=?,显示='是' where 编号=?"_s,
                                    {name, order, category, id})
               : connection.Execute(u"insert into _Parameter(名称,排序,父节点,显示) values(?,?,?,'是')"_s,
                                    {name, order, category});
    if (!written || connection.changes() == 0 || !Step(1)) return false;
    if (!WriteOperationLog(UpdatedLog, connection) || !Step(2)) return false;
    return transaction.commit();
}

bool DeleteParameterValue(DbConnection &connection, qint64 id) {
    Transaction transaction(connection);
    if (!transaction.ok()) return false;
    if (!connection.Execute(u"delete from _Parameter where 编号=?"_s, {id}) || connection.changes() == 0 ||
        !Step(1))
        return false;
    if (!WriteOperationLog(DeletedLog, connection) || !Step(2)) return false;
    return transaction.commit();
}

ParameterStepHook SetParameterStepHook(ParameterStepHook hook) {
    ParameterStepHook previous = std::move(StepHook());
    StepHook() = std::move(hook);
    return previous;
}
