#include "core/db_routines.h"

#include "core/settings.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/db_values.h"
#include "platform/db/sql_text.h"
#include "platform/host.h"
#include "platform/text.h"

#include <QDebug>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool OpenFromSettings(DbConnection &connection, const QString &kind) {
    const DbSettings &settings = dbSettings();
    const QString chosen = kind.isEmpty() ? settings.kind : kind;
    if (chosen == u"0"_s) return connection.OpenAccess(settings.accessPath, settings.accessPassword);
    return connection.OpenSqlServer(settings.host, settings.name, settings.user, settings.password);
}

// Matches no row whatever the joiner: the value did not read as the kind the column needs.
const QString kMatchesNothing = u"1=0"_s;

// A number as SQL text, or empty when the text is not a number.
QString NumberLiteral(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);  // C locale: "." only, no group marks
    if (!ok || !std::isfinite(value)) return {};
    return ToText(value);
}

QString DateLiteral(const QString &text, const SqlDialect &dialect, int addDays = 0) {
    const QDateTime time = ParseDbDateTime(text);
    if (!time.isValid()) return {};
    return dialect.dateLiteral(QDateTime(time.date().addDays(addDays), QTime(0, 0)));
}

// The value as a literal of its kind, or empty when it does not read as that kind.
QString Literal(const QString &value, int kind, const SqlDialect &dialect) {
    switch (kind) {
    case NumberValue: return NumberLiteral(value);
    case DateValue: return DateLiteral(value, dialect);
    default: return SqlDialect::quote(value);
    }
}

// An item that callers pass already quoted ('a', or 'O''Neil') stands for the text inside the
// quotes; it is quoted again safely like any other item.
QString WithoutSqlQuotes(const QString &item) {
    const QString trimmed = item.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(u'\'') || !trimmed.endsWith(u'\'')) return item;
    return trimmed.mid(1, trimmed.size() - 2).replace(u"''"_s, u"'"_s);
}

QString Clause(const QString &field, const QString &word, const QString &value, int kind,
               const SqlDialect &dialect) {
    if (!IsPlainIdentifier(field, true)) {
        qWarning().noquote() << u"Query condition on a field that is not a column name: %1"_s.arg(field);
        return kMatchesNothing;
    }
    if (word == u"包含"_s) return dialect.contains(field, value);
    if (word == u"包含like"_s) return dialect.likeContains(field, value);
    if (word == u"in"_s) {
        QStringList items;
        for (const QString &item : value.split(u',')) {
            const QString literal = Literal(WithoutSqlQuotes(item), kind, dialect);
            if (literal.isEmpty()) return kMatchesNothing;
            items << literal;
        }
        return field + u" in ("_s + items.join(u',') + u')';
    }
    static const QList<std::pair<QString, QString>> comparisons{
        {u"等于"_s, u" ="_s},         {u"大于"_s, u" >"_s},          {u"小于"_s, u" <"_s},
        {u"大于或等于"_s, u" >= "_s}, {u"小于或等于"_s, u" <="_s}, {u"不等于"_s, u" <>"_s}};
    for (const auto &[name, op] : comparisons) {
        if (word != name) continue;
        const QString literal = Literal(value, kind, dialect);
        if (literal.isEmpty()) return kMatchesNothing;
        if (kind == DateValue && word == u"等于"_s)  // the whole day
            return u"("_s + field + u" >="_s + literal + u" and "_s + field + u" < "_s
                   + DateLiteral(value, dialect, 1) + u')';
        return field + op + literal;
    }
    qWarning().noquote() << u"Query condition with an unknown operator word: %1"_s.arg(word);
    return {};
}

}  // namespace

bool ConnectWindowDatabase(DbConnection &connection, RecordSet &records, const QString &kind) {
    if (TryConnectWindowDatabase(connection, records, kind)) return true;
    MessageBox(u"数据库连接出错！"_s, appSettings().versionInfo.productName, MessageIcon::Warning);
    EndProgram();
}

bool TryConnectWindowDatabase(DbConnection &connection, RecordSet &records, const QString &kind) {
    if (!OpenFromSettings(connection, kind)) return false;
    records.Bind(connection);
    return true;
}

void CloseWindowDatabase(DbConnection &connection, RecordSet &records) {
    if (connection.isOpen()) connection.Close();
    if (records.isOpen()) records.Close();
}

QString SaveFailureText(const QString &text, const DbConnection &connection) {
    if (connection.lastErrorBusy())
        return text + u"\r\n数据库正被其他工作站占用，请稍后再试。"_s;
    const QString reason = connection.lastError().trimmed();
    return reason.isEmpty() ? text : text + u"\r\n"_s + reason;
}

QString FormatSqlDate(const QString &dateText) {
    const QDateTime time = ParseDbDateTime(dateText);
    if (!time.isValid()) return {};
    return IsoDateTimeText(QDateTime(time.date(), QTime(0, 0)));
}

qint64 LastRowId(const QString &table, RecordSet &records) {
    DbConnection *connection = records.connection();
    records.Close();
    if (!connection || !IsPlainIdentifier(table)) return 0;
    // Never the highest 编号 when this connection added a row: another workstation's may be higher.
    if (connection->insertedInto(table)) return connection->lastInsertId(table);
    qint64 id = 0;
    if (records.Open(u"select max(编号) as 编号 from "_s + table)) id = records.ReadInt(u"编号"_s);
    records.Close();
    return id;
}

QString CollectIds(const QString &sql, RecordSet &records, int &count) {
    count = 0;
    if (!records.Open(sql)) return u"0"_s;
    count = records.RecordCount();
    if (count == 0) return u"0"_s;
    const int column = records.FieldIndex(u"编号"_s);
    QStringList ids;
    ids.reserve(count);
    for (int row = 0; row < count; ++row) ids << records.TextAt(row, column);
    return ids.join(u',');
}

QString BuildQueryCondition(const QString &joiner, const QString &field, const QString &word,
                            const QString &value, int kind, const SqlDialect &dialect) {
    if (value.isEmpty()) return {};
    return u' ' + joiner + u' ' + Clause(field, word, value, kind, dialect);
}

void UpgradeSchema(DbConnection &connection) {
    for (const QString &table : {u"YD_Zdypmx"_s, u"YD_JyfMx"_s}) {
        // Fails when the column is missing, without reading the table's rows.
        if (connection.Execute(u"select 次数 from "_s + table + u" where 1=0"_s)) continue;
        connection.Execute(u"alter table "_s + table + u" add 次数 Int NULL"_s);
    }
    // The date columns that the statistics and the fund list select periods by, and the
    // operators' scratch rows: a database made before them gets their indexes once.
    static const QStringList kUpgradeIndexes = {u"ix_zdypmx_date"_s, u"ix_zdfwmx_date"_s, u"ix_funding_time"_s,
                                                u"ix_temp_operator"_s};
    for (const SchemaIndex &index : SchemaIndexes()) {
        if (!kUpgradeIndexes.contains(index.name)) continue;
        connection.Execute(u"create index if not exists "_s + index.name + u" on "_s + index.table + u" ("_s
                           + index.columns.join(u',') + u")"_s);
    }
    // An index in the stock view's order made SQLite fetch every batch out of the table's
    // order, twice as slow as reading the table and sorting; PostgreSQL never used it.
    connection.Execute(u"drop index if exists ix_spkc_stock"_s);
    // The ledger's running total and the drug search index, built once from the rows there are.
    // Without them (a server that refused to create them) posts sum the ledger and the search
    // reads the batches, as before.
    if (!SchemaUpkeepPresent(connection)) InstallSchemaUpkeep(connection);
}
