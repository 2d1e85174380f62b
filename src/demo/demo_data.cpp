#include "demo/demo_data.h"

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/sql_text.h"

using namespace Qt::StringLiterals;

extern const char *const kDemoSql;

bool LoadDemoData(DbConnection &connection, QString &reason) {
    RecordSet drugs;
    drugs.Bind(connection);
    if (!drugs.Open(u"select 编号 from YD_Yp"_s + connection.dialect().limit(1))) {
        reason = connection.lastError();
        return false;
    }
    if (drugs.RecordCount() > 0) {
        reason = u"the drug dictionary already holds rows; nothing was added"_s;
        return false;
    }
    Transaction tx(connection);
    if (!tx.ok()) {
        reason = connection.lastError();
        return false;
    }
    for (const QString &statement : SplitSqlStatements(QString::fromUtf8(kDemoSql))) {
        if (!connection.Execute(statement)) {
            reason = connection.lastError();
            return false;
        }
    }
    if (!tx.commit()) {
        reason = connection.lastError();
        return false;
    }
    return true;
}
