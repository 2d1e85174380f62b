#include "admin/initial_data.h"

#include "admin/data_admin_hook.h"
#include "core/rights.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"

#include <vector>

using namespace Qt::StringLiterals;

QStringList BusinessTables() {
    return {u"_Attachment"_s, u"_Funding"_s, u"_Recording"_s, u"_Temp"_s,   u"YD_Zd"_s,  u"YD_Zdfwmx"_s,
            u"YD_Zdypmx"_s,   u"YD_Jyf"_s,   u"YD_JyfMx"_s,   u"YD_Jhrk"_s, u"YD_Spkc"_s};
}

namespace {

// Empties the table and starts its 编号 at 1 again, inside the caller's transaction.
bool EmptyTable(DbConnection &connection, const QString &table) {
    if (connection.kind() == DbKind::Postgres)
        // Transactional with its identity restart, unlike setval.
        return connection.Execute(u"truncate table "_s + table + u" restart identity"_s);
    return connection.Execute(u"delete from "_s + table) &&
           connection.Execute(u"delete from sqlite_sequence where lower(name)=lower(?)"_s, {table});
}

} // namespace

bool ClearInitialData(DbConnection &connection, const InitialDataChoice &choice, QString *reason) {
    // In the order of the groups: 业务数据, 下拉框, 药品, 患者, 服务. An empty table name stands for
    // the dropdown values, whose list roots stay (the windows find their lists by them), so the
    // counter of _Parameter keeps counting.
    QStringList steps;
    if (choice.business) steps += BusinessTables();
    if (choice.dropdowns) steps << QString();
    if (choice.drugs) steps << u"YD_Yp"_s;
    if (choice.patients) steps << u"YD_Hz"_s;
    if (choice.services) steps << u"YD_Fwsf"_s;

    reason->clear();
    Transaction tx(connection);
    auto failed = [&] {
        if (reason->isEmpty()) *reason = connection.lastError();
        return false;
    };
    if (!tx.ok()) return failed();
    // Another workstation inside a transaction on these tables: give up rather than wait forever.
    if (connection.kind() == DbKind::Postgres && !connection.Execute(u"set local lock_timeout = '5s'"_s))
        return failed();
    int cleared = 0;
    for (const QString &table : std::as_const(steps)) {
        const bool done = table.isEmpty() ? connection.Execute(u"delete from _Parameter where 父节点<>0"_s)
                                          : EmptyTable(connection, table);
        if (!done) return failed();
        if (!DataAdminStep(DataStep::InitialDataTable, ++cleared)) {
            *reason = u"stopped after "_s + (table.isEmpty() ? u"_Parameter"_s : table);
            return false;
        }
    }
    // The ledger's total and the drug search index start again from the rows that are left
    // (PostgreSQL empties the tables with truncate, which their triggers do not see).
    if (choice.business && !InstallSchemaUpkeep(connection)) return failed();
    if (!WriteOperationLog(u"初始数据"_s, connection)) return failed();
    if (!DataAdminStep(DataStep::InitialDataLogged)) {
        *reason = u"stopped before the commit"_s;
        return false;
    }
    return tx.commit() || failed();
}

bool RelinkClassicFormulaLines(DbConnection &connection) {
    RecordSet lines;
    lines.Bind(connection);
    // Read every line first: no update runs while the select is being read.
    if (!lines.Open(u"select 编号,药名 from YD_Cfmx where coalesce(药品ID,0)<=0 order by 编号"_s))
        return false;
    std::vector<std::pair<qint64, QString>> unlinked;
    for (; !lines.Eof(); lines.MoveNext())
        unlinked.emplace_back(qint64(lines.ReadInt(u"编号"_s)), lines.ReadText(u"药名"_s));
    lines.Close();
    Transaction tx(connection);
    if (!tx.ok()) return false;
    RecordSet drug;
    drug.Bind(connection);
    for (const auto &[id, name] : unlinked) {
        if (!drug.Open(u"select 编号 from YD_Yp where 药品名称=? order by 编号"_s +
                           connection.dialect().limit(1),
                       {name}))
            return false;
        const qint64 drugId = drug.Eof() ? 0 : qint64(drug.ReadInt(u"编号"_s));
        drug.Close();
        if (!connection.Execute(u"update YD_Cfmx set 药品ID=? where 编号=?"_s, {drugId, id})) return false;
    }
    return tx.commit();
}
