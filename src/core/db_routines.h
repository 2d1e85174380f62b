#pragma once
// The database routines every window shares: connecting and closing its pair, the SQL date
// text, the id of the row just added, a list of ids, one condition of a user's query, and the
// one schema change the program makes itself.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"

#include <QString>

// Opens the connection from dbSettings() (or the given kind: "0" the SQLite file, anything else
// PostgreSQL) and binds the record set. A failure shows "数据库连接出错！" and ends the program,
// so a caller that gets control back is connected.
bool ConnectWindowDatabase(DbConnection &connection, RecordSet &records, const QString &kind = {});
// The same without message and without ending the program: the login's server test.
bool TryConnectWindowDatabase(DbConnection &connection, RecordSet &records, const QString &kind = {});
// Closes the connection when it is open, then the record set.
void CloseWindowDatabase(DbConnection &connection, RecordSet &records);

// The message of a change that was not saved: the fixed text, then why, as the database said
// it (its first error: a full disk, not the rollback that failed after it), or that another
// workstation held the database too long.
QString SaveFailureText(const QString &text, const DbConnection &connection);

// The date of the text at midnight, as the databases store it: "2023-07-01 00:00:00" (zero
// padded, so dates compare as text on SQLite). "" when the text is not a date. The caller
// adds the quotes.
QString FormatSqlDate(const QString &dateText);

// The 编号 of the row this connection added last to the table; when it has added none, the
// highest 编号 of the table (0 for an empty table). The record set is left closed.
qint64 LastRowId(const QString &table, RecordSet &records);

// Opens the SQL and joins the 编号 of its rows with "," ("12,15,16"), or "0" when there is
// none; count receives the number of rows. The record set stays open.
QString CollectIds(const QString &sql, RecordSet &records, int &count);

// Value kinds of BuildQueryCondition.
enum QueryValueKind { TextValue = 0, NumberValue = 1, DateValue = 2 };

// " " + joiner + " " + one condition on the field, or "" when the value is empty. Words:
// 等于 (a whole day for dates), 不等于, 大于, 小于, 大于或等于, 小于或等于, 包含 (ignores case),
// 包含like (like '%v%'), in (a comma list); any other word leaves the joiner alone.
// The value cannot change what the SQL does: texts are quoted, a number or date that does not
// read as one gives a condition that matches nothing.
QString BuildQueryCondition(const QString &joiner, const QString &field, const QString &word,
                            const QString &value, int kind, const SqlDialect &dialect);

// Adds 次数 to YD_Zdypmx and YD_JyfMx when an older database lacks it, the indexes of the
// date columns that periods are chosen by (YD_Zdypmx, YD_Zdfwmx 日期; _Funding 时间), of
// _Temp's operator and of the stock view's order, and the upkeep of the database (the ledger's
// running total, the drug search index: InstallSchemaUpkeep) when any part of it is missing.
// Failures of the change itself are not reported.
void UpgradeSchema(DbConnection &connection);
