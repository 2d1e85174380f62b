#include "platform/db/sql_dialect.h"

#include "platform/db/db_values.h"

using namespace Qt::StringLiterals;

QString SqlDialect::dateLiteral(const QDateTime &time) const {
    // NULL matches nothing, where an empty literal would be an error on PostgreSQL.
    return time.isValid() ? quote(IsoDateTimeText(time)) : u"NULL"_s;
}

QString SqlDialect::lower(const QString &expression) const { return u"lower("_s + expression + u')'; }

QString SqlDialect::limit(int count) const { return u" limit "_s + QString::number(count); }

QString SqlDialect::concat(const QStringList &parts) const { return parts.join(u" || "_s); }

QString SqlDialect::quote(const QString &value) {
    QString out = value;
    out.replace(u'\'', u"''"_s);
    return u'\'' + out + u'\'';
}

namespace {

class SqliteDialect final : public SqlDialect {
public:
    DbKind kind() const override { return DbKind::Sqlite; }
    QString contains(const QString &column, const QString &value) const override {
        // SQLite's like ignores ASCII case as lower() does, and is faster than instr(lower()).
        QString escaped = value;
        escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
        return column + u" like "_s + quote(u'%' + escaped + u'%') + u" escape '\\'"_s;
    }
    QString likeContains(const QString &column, const QString &value) const override {
        return column + u" like "_s + quote(u'%' + value + u'%');
    }
    QString currentTime() const override { return u"datetime('now','localtime')"_s; }
};

class PostgresDialect final : public SqlDialect {
public:
    DbKind kind() const override { return DbKind::Postgres; }
    QString contains(const QString &column, const QString &value) const override {
        // The cast lets a number or date column be searched as its text, as SQLite does.
        return u"strpos(lower(cast("_s + column + u" as text)),lower("_s + quote(value) + u"))>0"_s;
    }
    QString likeContains(const QString &column, const QString &value) const override {
        // No escape character: PostgreSQL's like takes a backslash as one, SQLite's none.
        return u"cast("_s + column + u" as text) ilike "_s + quote(u'%' + value + u'%') + u" escape ''"_s;
    }
    QString currentTime() const override { return u"localtimestamp(0)"_s; }
    QString keyShareLock() const override { return u" for key share"_s; }
};

}  // namespace

const SqlDialect &DialectFor(DbKind kind) {
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (kind == DbKind::Postgres) return postgres;
    return sqlite;
}
