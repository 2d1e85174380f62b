// The shared database routines of the windows, on both databases.

#include "support/database_test.h"

#include "core/db_routines.h"
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <set>

using namespace Qt::StringLiterals;

// Runs the shared database routines against a real database, once for each kind that
// AllDatabases() yields. The tests work through conn and rs from the DatabaseTest base and read
// shown messages from ui. Visits added to YD_Zd have known ids, so a generated condition is judged
// by the rows it returns as well as by its text. That needs the table empty beforehand, since the
// expected ids 1 to 5 follow insertion order.
class DbRoutinesTest : public DatabaseTest {
protected:
    // Five visits whose names, amounts and times the query conditions are run against.
    void addVisits() {
        // The row order fixes the ids used by the condition cases. Two times are the first and
        // last second of 1 July and the third is midnight on 2 July, so a day range off by one
        // second changes a match.
        const struct {
            const char *name;
            double total;
            const char *time;
        } rows[] = {
            {"Cold", 10, "2023-07-01 00:00:00"},
            {"cold fever", 20, "2023-07-01 23:59:59"},
            {"O'Neil", 30, "2023-07-02 00:00:00"},
            {"50%off_x\\y", 40.5, "2023-06-30 12:00:00"},
            {"感冒", 0, nullptr},
        };
        // Bound parameters carry the quote, percent sign and backslash into the table unchanged. A
        // failed ASSERT here leaves only this helper, and the calling test goes on.
        for (const auto &row : rows)
            ASSERT_TRUE(conn.Execute(u"insert into YD_Zd(诊断名称,收费合计,就诊时间) values(?,?,?)"_s,
                                     {QString::fromUtf8(row.name), row.total,
                                      row.time ? QVariant(QString::fromUtf8(row.time)) : QVariant()}));
    }
    // Uses a record set of its own, so rs keeps its state. A failed query must be reported here:
    // the empty set it returns would otherwise pass each case that expects no match.
    std::set<qint64> idsWhere(const QString &sql) {
        std::set<qint64> ids;
        RecordSet read;
        read.Bind(conn);
        if (!read.Open(sql)) {
            ADD_FAILURE() << "the SQL failed: " << sql.toStdString();
            return ids;
        }
        for (; !read.Eof(); read.MoveNext()) ids.insert(read.ReadInt(u"编号"_s));
        return ids;
    }
};

TEST_P(DbRoutinesTest, ConnectingBindsTheRecordSetToTheConfiguredDatabase) {
    DbConnection connection;
    RecordSet records;
    ASSERT_TRUE(ConnectWindowDatabase(connection, records));
    EXPECT_EQ(connection.kind(), kind());
    EXPECT_EQ(records.connection(), &connection);
    ASSERT_TRUE(records.Open(u"select 名称 from _Admin"_s));
    EXPECT_EQ(records.ReadText(u"名称"_s), u"admin"_s);

    CloseWindowDatabase(connection, records);
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(records.isOpen());
    CloseWindowDatabase(connection, records);  // closing twice is harmless
    EXPECT_TRUE(ui.messages().empty());
}

TEST_P(DbRoutinesTest, AFailedConnectionShowsTheMessageAndEndsTheProgram) {
    appSettings().versionInfo.productName = u"岚溪门诊处方系统"_s;
    if (isPostgres()) dbSettings().name = u"no_such_database"_s;
    else dbSettings().accessPath = folder.file(u"data/missing.db"_s);

    DbConnection connection;
    RecordSet records;
    EXPECT_FALSE(TryConnectWindowDatabase(connection, records));
    EXPECT_TRUE(ui.messages().empty());  // the login's server test reports on its own
    // The message comes first and then the program ends, seen here as a thrown ProgramEnded, so
    // code after a failed call doesn't run on a closed connection.
    EXPECT_THROW(ConnectWindowDatabase(connection, records), ProgramEnded);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"数据库连接出错！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"岚溪门诊处方系统"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(connection.isOpen());
    // SQLite can create a missing file when it opens one; a wrong path must not leave an empty
    // database behind.
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"data/missing.db"_s)));
}

TEST_P(DbRoutinesTest, TheKindArgumentChoosesTheSqliteFileWhateverTheSettings) {
    // In PostgreSQL mode the local file still serves the module definitions.
    const QString file = folder.file(u"data/modules.db"_s);
    QDir().mkpath(folder.file(u"data"_s));
    {
        // The file has to exist first, since connecting to a missing path fails. SQLite takes a
        // zero-length file as an empty database.
        QFile empty(file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    {
        DbConnection maker;
        ASSERT_TRUE(maker.OpenAccess(file));
        ASSERT_TRUE(maker.Execute(u"create table 本地标记(编号 integer primary key)"_s));
    }
    dbSettings().accessPath = file;
    DbConnection connection;
    RecordSet records;
    // The argument "0" overrides the configured kind. The marker table was made in this file
    // alone, so the select below shows which database was opened.
    ASSERT_TRUE(ConnectWindowDatabase(connection, records, u"0"_s));
    EXPECT_EQ(connection.kind(), DbKind::Sqlite);
    EXPECT_TRUE(records.Open(u"select * from 本地标记"_s));
}

TEST_P(DbRoutinesTest, LastRowIdIsThisConnectionsOwnRow) {
    EXPECT_EQ(LastRowId(u"YD_Zd"_s, rs), 0);  // empty table

    DbConnection other;
    ASSERT_TRUE(openAnother(other));
    RecordSet otherRs;
    otherRs.Bind(other);
    ASSERT_TRUE(conn.Execute(u"insert into YD_Zd(医师) values('本机')"_s));
    ASSERT_TRUE(other.Execute(u"insert into YD_Zd(医师) values('他机')"_s));
    // rs is left open on another table to show that LastRowId closes the set it is given.
    ASSERT_TRUE(rs.Open(u"select * from _Admin"_s));
    // On a fresh table the two inserts get ids 1 and 2. Taking the highest 编号 would give 2 to both
    // connections, and this one would then work on the other's row.
    const qint64 mine = LastRowId(u"YD_Zd"_s, rs);
    EXPECT_FALSE(rs.isOpen());
    const qint64 theirs = LastRowId(u"YD_Zd"_s, otherRs);
    EXPECT_LT(mine, theirs);
    ASSERT_TRUE(rs.Open(u"select 医师 from YD_Zd where 编号=?"_s, {mine}));
    EXPECT_EQ(rs.ReadText(u"医师"_s), u"本机"_s);
    rs.Close();

    // A connection that has added nothing reads the highest 编号, as before.
    DbConnection third;
    ASSERT_TRUE(openAnother(third));
    RecordSet thirdRs;
    thirdRs.Bind(third);
    EXPECT_EQ(LastRowId(u"YD_Zd"_s, thirdRs), theirs);
    EXPECT_FALSE(thirdRs.isOpen());
    // With SQL attached to the table name the result is 0, not an id.
    EXPECT_EQ(LastRowId(u"YD_Zd where 1=1; --"_s, thirdRs), 0);

    // After a failed insert there is no row to bind lines to.
    EXPECT_FALSE(conn.Execute(u"insert into YD_Zd(没有这列) values(1)"_s));
    // The table has rows and this connection added one of them, yet the answer is 0: a failed
    // insert cancels the earlier id and doesn't fall back to the highest one.
    EXPECT_EQ(LastRowId(u"YD_Zd"_s, rs), 0);
}

TEST_P(DbRoutinesTest, CollectIdsJoinsTheIdsOfTheRows) {
    // Starts at -1, so the later 0 proves that the routine wrote the count.
    int count = -1;
    // No rows give the text 0, not an empty string, so the result can still stand inside an in
    // (...) list.
    EXPECT_EQ(CollectIds(u"select 编号 from YD_Zd"_s, rs, count), u"0"_s);
    EXPECT_EQ(count, 0);
    addVisits();
    EXPECT_EQ(CollectIds(u"select 编号 from YD_Zd where 收费合计>=20 order by 编号"_s, rs, count), u"2,3,4"_s);
    EXPECT_EQ(count, 3);
    // Unlike LastRowId, this routine leaves the set open.
    EXPECT_TRUE(rs.isOpen());
}

// The time of day is dropped. Text that is no real date gives an empty string: 2023-02-30 is
// refused, not carried over into March.
TEST(FormatSqlDateTest, GivesTheZeroPaddedDateAtMidnight) {
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"2023-07-01", "2023-07-01 00:00:00"},     {"2023/7/1", "2023-07-01 00:00:00"},
        {"2023-7-1 9:3:5", "2023-07-01 00:00:00"}, {"2023-12-31 23:59:59", "2023-12-31 00:00:00"},
        {"2023年7月1日", "2023-07-01 00:00:00"},   {"2023-02-30", ""},
        {"not a date", ""},                         {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatSqlDate(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// One table for every operator word and value kind: each condition runs against the five
// visits, so a case shows what it matches. Ids: 1 Cold, 2 cold fever, 3 O'Neil, 4 50%off_x\y,
// 5 感冒 (no time). "or" cases start from "where 1=0", so a value that widened the query shows.
struct ConditionCase {
    const char *joiner;
    const char *field;
    const char *word;
    const char *value;
    int kind;
    std::set<qint64> matches;
    // Null skips the text comparison, while an empty string is itself an expected result: no
    // condition at all.
    const char *sqlite = nullptr;    // the exact text, where it matters
    const char *postgres = nullptr;
};

// With dates, 等于 covers the whole day, while the other comparisons use midnight. So 2023-07-01
// equals rows 1 and 2, yet 大于 gives 2 and 3, since row 2 is at 23:59:59. The in list compares with
// midnight too: 2023-06-30 misses row 4, which is at noon. Row 5 has a NULL time and matches no
// date case. A refused number becomes 1=0, as for "1 or 1=1", so the query isn't widened.
const ConditionCase kConditionCases[] = {
    {"and", "诊断名称", "等于", "Cold", TextValue, {1}, " and 诊断名称 ='Cold'", " and 诊断名称 ='Cold'"},
    {"and", "诊断名称", "等于", "O'Neil", TextValue, {3}, " and 诊断名称 ='O''Neil'", " and 诊断名称 ='O''Neil'"},
    {"and", "诊断名称", "不等于", "Cold", TextValue, {2, 3, 4, 5}},
    {"and", "收费合计", "等于", "20", NumberValue, {2}, " and 收费合计 =20", " and 收费合计 =20"},
    {"and", "收费合计", "等于", " 20.0 ", NumberValue, {2}},
    {"and", "收费合计", "不等于", "10", NumberValue, {2, 3, 4, 5}},
    {"and", "收费合计", "大于", "20", NumberValue, {3, 4}},
    {"and", "收费合计", "小于", "20", NumberValue, {1, 5}},
    {"and", "收费合计", "大于或等于", "20", NumberValue, {2, 3, 4}, " and 收费合计 >= 20"},
    {"and", "收费合计", "小于或等于", "20", NumberValue, {1, 2, 5}, " and 收费合计 <=20"},
    {"and", "就诊时间", "等于", "2023-07-01", DateValue, {1, 2},
     " and (就诊时间 >='2023-07-01 00:00:00' and 就诊时间 < '2023-07-02 00:00:00')",
     " and (就诊时间 >='2023-07-01 00:00:00' and 就诊时间 < '2023-07-02 00:00:00')"},
    {"and", "就诊时间", "等于", "2023/7/1 15:30", DateValue, {1, 2}},
    {"and", "就诊时间", "不等于", "2023-07-01", DateValue, {2, 3, 4}},
    {"and", "就诊时间", "大于", "2023-07-01", DateValue, {2, 3}},
    {"and", "就诊时间", "小于", "2023-07-01", DateValue, {4}},
    {"and", "就诊时间", "大于或等于", "2023-07-01", DateValue, {1, 2, 3}},
    {"and", "就诊时间", "小于或等于", "2023-07-01", DateValue, {1, 4}},
    {"", "诊断名称", "包含", "COLD", TextValue, {1, 2}, "  诊断名称 like '%COLD%' escape '\\'",
     "  strpos(lower(cast(诊断名称 as text)),lower('COLD'))>0"},
    {"and", "诊断名称", "包含", "感", TextValue, {5}},
    {"and", "诊断名称", "包含", "%", TextValue, {4}},  // matches itself, not as a wildcard
    {"and", "诊断名称", "包含", "'", TextValue, {3}},
    {"and", "诊断名称", "包含", "_", TextValue, {4}},  // an underscore is no wildcard either
    {"and", "收费合计", "包含", "40", NumberValue, {4}},  // a number searched as its text
    {"and", "诊断名称", "包含like", "cold%", TextValue, {1, 2}},
    {"and", "诊断名称", "包含like", "0_o", TextValue, {4}},  // wildcards stay wildcards
    // A backslash is itself on both databases, never an escape.
    {"and", "诊断名称", "包含like", "x\\y", TextValue, {4}},
    {"and", "诊断名称", "包含like", "C\\old", TextValue, {}},
    {"and", "诊断名称", "包含", "x\\y", TextValue, {4}},
    {"or", "诊断名称", "in", "Cold,感冒", TextValue, {1, 5}, " or 诊断名称 in ('Cold','感冒')"},
    {"or", "诊断名称", "in", "O'Neil", TextValue, {3}, " or 诊断名称 in ('O''Neil')"},
    {"or", "编号", "in", "1,3", NumberValue, {1, 3}, " or 编号 in (1,3)"},
    {"or", "就诊时间", "in", "2023-07-02,2023-06-30", DateValue, {3}},
    // Items given already quoted, as callers pass them on: one pair of quotes comes off.
    {"or", "诊断名称", "in", "'Cold','感冒'", TextValue, {1, 5}, " or 诊断名称 in ('Cold','感冒')"},
    {"or", "诊断名称", "in", "'O''Neil'", TextValue, {3}, " or 诊断名称 in ('O''Neil')"},
    {"or", "诊断名称", "in", "'Cold', 'cold fever'", TextValue, {1, 2}},
    {"or", "编号", "in", "'1','3'", NumberValue, {1, 3}, " or 编号 in (1,3)"},
    {"or", "诊断名称", "in", "'x'' or ''1''=''1'", TextValue, {}},
    // Values that try to change the SQL match nothing, or only themselves.
    {"or", "编号", "等于", "1 or 1=1", NumberValue, {}, " or 1=0", " or 1=0"},
    {"or", "编号", "大于", "0); delete from _Admin; --", NumberValue, {}},
    {"or", "编号", "in", "1) or (1=1", NumberValue, {}},
    {"or", "编号", "in", "1,x", NumberValue, {}},
    {"or", "收费合计", "等于", "1e400", NumberValue, {}},
    {"or", "就诊时间", "等于", "2023-07-01' or '1'='1", DateValue, {}},
    {"or", "诊断名称", "等于", "' or '1'='1", TextValue, {}},
    {"or", "诊断名称", "等于", "1); delete from _Admin; --", TextValue, {}},
    {"or", "诊断名称", "包含", "') or 1=1 or ('", TextValue, {}},
    {"or", "诊断名称", "包含like", "' or ''='", TextValue, {}},
    {"or", "诊断名称", "in", "x') or ('1'='1", TextValue, {}},
    {"or", "1=1 or 编号", "等于", "1", NumberValue, {}},  // a field is a column name or nothing
    // An empty value adds nothing; an unknown word leaves the joiner alone.
    {"and", "诊断名称", "等于", "", TextValue, {1, 2, 3, 4, 5}, "", ""},
    {"and", "诊断名称", "其他", "v", TextValue, {}, " and ", " and "},
};

TEST_P(DbRoutinesTest, QueryConditionsMatchWhatTheirWordSays) {
    addVisits();
    const SqlDialect &dialect = conn.dialect();
    for (const ConditionCase &c : kConditionCases) {
        SCOPED_TRACE(std::string(c.word) + " " + c.value + " (kind " + std::to_string(c.kind) + ")");
        const QString condition = BuildQueryCondition(QString::fromUtf8(c.joiner), QString::fromUtf8(c.field),
                                                      QString::fromUtf8(c.word), QString::fromUtf8(c.value),
                                                      c.kind, dialect);
        const char *exact = isPostgres() ? c.postgres : c.sqlite;
        if (exact) {
            EXPECT_EQ(condition, QString::fromUtf8(exact));
        }
        if (QString::fromUtf8(c.word) == u"其他"_s) continue;  // " and " alone is no SQL to run
        // A neutral start for the joiner: 1=1 before "and", 1=0 before "or", nothing when the
        // joiner is empty. For the in case with 1,3 the query ends in "where 1=0 or 编号 in (1,3)"
        // and returns rows 1 and 3.
        const QString start = QString::fromUtf8(c.joiner) == u"or"_s ? u"1=0"_s : u"1=1"_s;
        const QString sql = u"select 编号 from YD_Zd where "_s + (*c.joiner ? start : QString()) + condition;
        EXPECT_EQ(idsWhere(sql), c.matches) << sql.toStdString();
    }
    // Some values carry a delete on _Admin; its single row must still be there.
    EXPECT_EQ(countRows(u"select * from _Admin"_s), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, DbRoutinesTest, AllDatabases(), DatabaseName);
