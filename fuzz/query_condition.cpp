// One condition of a user's query (BuildQueryCondition): whatever value the user types, the
// condition is one valid piece of SQL in which the value stays a value.

#include "fuzz_support.h"

#include "core/db_routines.h"
#include "platform/db/sql_dialect.h"

#include <sqlite3.h>

namespace {

sqlite3 *Database() {
    static sqlite3 *db = [] {
        sqlite3 *handle = nullptr;
        FUZZ_CHECK(sqlite3_open(":memory:", &handle) == SQLITE_OK);
        FUZZ_CHECK(sqlite3_exec(handle,
                                "create table t(编号 integer, 名称 text, 日期 text);"
                                "insert into t values(1,'板蓝根','2023-07-11 00:00:00'),(2,'C:\\d','');",
                                nullptr, nullptr, nullptr) == SQLITE_OK);
        return handle;
    }();
    return db;
}

// The SQL outside its string literals, or "'" when a literal is not closed.
QString OutsideLiterals(const QString &sql) {
    QString out;
    bool inside = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] == u'\'') {
            if (inside && i + 1 < sql.size() && sql[i + 1] == u'\'') {
                ++i; // a doubled quote inside a literal
                continue;
            }
            inside = !inside;
            out += u'\'';
            continue;
        }
        if (!inside) out += sql[i];
    }
    return inside ? QStringLiteral("'") : out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const char *const words[] = {"等于",       "不等于", "大于",     "小于", "大于或等于",
                                        "小于或等于", "包含",   "包含like", "in"};
    static const char *const fields[] = {"编号", "名称", "日期"};
    fuzz::Input in(data, size);
    const int kind = in.byte() % 3;
    const QString word = QString::fromUtf8(words[in.byte() % std::size(words)]);
    const uint8_t fieldPick = in.byte();
    const bool column = fieldPick < 240; // else any text, which must not become SQL either
    const QString field = column ? QString::fromUtf8(fields[fieldPick % std::size(fields)]) : in.text(16);
    // A zero character ends SQL text for both databases' parsers; no box can hold one.
    const QString value = QString::fromUtf8(in.rest()).remove(QChar(0));

    for (DbKind db : {DbKind::Sqlite, DbKind::Postgres}) {
        const QString condition =
            BuildQueryCondition(QStringLiteral("and"), field, word, value, kind, DialectFor(db));
        FUZZ_CHECK(condition.isEmpty() == value.isEmpty());
        // Outside its literals the condition holds no piece of the value that could end the
        // statement or comment out the rest.
        const QString outside = OutsideLiterals(condition);
        FUZZ_CHECK(!outside.contains(u'\'') || outside.count(u'\'') % 2 == 0);
        FUZZ_CHECK(!outside.contains(u';') && !outside.contains(QStringLiteral("--")) &&
                   !outside.contains(QStringLiteral("/*")));
        if (db != DbKind::Sqlite || !column) continue;
        // On SQLite the whole statement compiles and runs.
        const QByteArray sql = ("select count(*) from t where 1=1" + condition).toUtf8();
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        const int prepared =
            sqlite3_prepare_v2(Database(), sql.constData(), int(sql.size()), &statement, &tail);
        if (prepared != SQLITE_OK) {
            std::fprintf(stderr, "%s\n%s\n", sql.constData(), sqlite3_errmsg(Database()));
            FUZZ_CHECK(prepared == SQLITE_OK);
        }
        FUZZ_CHECK(tail == sql.constData() + sql.size());
        const int stepped = sqlite3_step(statement);
        if (stepped != SQLITE_ROW)
            std::fprintf(stderr, "%s\n%s\n", sql.constData(), sqlite3_errmsg(Database()));
        FUZZ_CHECK(stepped == SQLITE_ROW);
        sqlite3_finalize(statement);
    }
    return 0;
}
