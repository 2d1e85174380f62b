// The SQL a module definition may carry: what the data database is allowed to run for a quick
// search or a dropdown list, on both databases.
#include "admin/definition_editing.h"
#include "support/database_test.h"

using namespace Qt::StringLiterals;

namespace {

class ListQueryTest : public DatabaseTest {};

// One query and the verdict expected for it. The refusal is matched as a part of the reason, which
// lets one table serve both databases: sqlite_master exists only in SQLite and pg_catalog only in
// PostgreSQL, so their cases ask for little more than 不能.
struct QueryCase {
    QString sql;
    int columns;     // the least number of result columns asked for
    QString refusal; // empty: accepted; else a part of the reason
};

TEST_P(ListQueryTest, OnlyOneSelectThatReadsTheBusinessTablesAndTheListsIsAccepted) {
    // A view over the accounts hides the table's name from a check of the text alone.
    ASSERT_TRUE(conn.Execute(u"create view 账号 as select 名称, 密码 from _Admin"_s))
        << conn.lastError().toStdString();
    ASSERT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称) values('针灸'),('推拿')"_s));
    // The accepted cases mark the limits: one closing semicolon is allowed, a semicolon and a
    // delete inside a quoted string are mere text, and lower and count may be called. Among the
    // refused ones, a query starting with "with" is turned away although it only reads, and
    // "select 名称" fails when 2 columns are asked for but passes with 1.
    const QueryCase cases[] = {
        {u"select 编号,名称 from _Parameter where 父节点=(select 编号 from _Parameter where 名称='类别' and "
         "父节点=0) order by 排序,编号"_s,
         2,
         {}},
        {u"select 名称 from YD_Fwsf order by 编号;"_s, 1, {}},
        {u"select 编号, lower(药品名称) from YD_Yp where 药品名称 like '%参%' and 售价 >= 1"_s, 2, {}},
        {u"select count(*) from YD_Hz"_s, 1, {}},
        {u"select 名称 from YD_Fwsf where 名称 = 'a; delete from YD_Fwsf'"_s, 1, {}},

        {u""_s, 1, u"不能为空"_s},
        {u"select 名称 from YD_Fwsf"_s, 2, u"至少要有2列"_s},
        {u"select 名称 from YD_Fwsf; delete from YD_Fwsf"_s, 1, u"只能是一条select语句"_s},
        {u"delete from YD_Fwsf"_s, 1, u"只能是一条select语句"_s},
        {u"with x as (select 名称 from YD_Fwsf) select * from x"_s, 1, u"只能是一条select语句"_s},
        {u"select 名称 into 副本 from YD_Fwsf"_s, 1, u"不能使用“into”"_s},
        {u"select 名称 from YD_Fwsf for update"_s, 1, u"不能使用“for”"_s},
        {u"select 名称 from YD_Fwsf -- 说明"_s, 1, u"不能带注释"_s},
        {u"select 名称 from YD_Fwsf where 名称=?"_s, 1, u"不能使用字符“?”"_s},
        {u"select \"名称\" from YD_Fwsf"_s, 1, u"不能使用字符"_s},
        {u"select E'\\'' from YD_Fwsf"_s, 1, u"带前缀的字符串"_s},
        {u"select 名称 from YD_Fwsf where 名称='x"_s, 1, u"引号不成对"_s},
        {u"select 密码 from _Admin"_s, 1, u"不能读取表“_Admin”"_s},
        {u"select count(*) from _Admin"_s, 1, u"不能读取表“_Admin”"_s},
        {u"select 名称 from _Parameter where exists(select 1 from _Admin where 密码 like 'a%')"_s, 1,
         u"不能读取表“_Admin”"_s},
        {u"select 名称 from 账号"_s, 1, u"不能读取表"_s},
        {u"select 实收 from _Funding"_s, 1, u"不能读取表“_Funding”"_s},
        {u"select 操作项目 from _Recording"_s, 1, u"不能读取表“_Recording”"_s},
        {u"select name from sqlite_master"_s, 1, u"不能"_s},
        {u"select usename from pg_catalog.pg_user"_s, 1, u"不能"_s},
        {u"select 名称 from 没有的表"_s, 1, u"不能运行"_s},
        {u"select pg_sleep(10)"_s, 1, u"不能调用函数“pg_sleep”"_s},
        {u"select 名称 from YD_Fwsf union select pg_read_file('/etc/passwd')"_s, 1, u"pg_read_file"_s},
        {u"select load_extension('x')"_s, 1, u"不能调用函数“load_extension”"_s},
        {u"select randomblob(1000000000)"_s, 1, u"不能调用函数“randomblob”"_s},
        {u"select nextval('yd_fwsf_编号_seq')"_s, 1, u"不能调用函数“nextval”"_s},
        {u"select 名称 from YD_Fwsf where pg_catalog.set_config('a.b', 'c', false) <> ''"_s, 1,
         u"set_config"_s},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // An empty result means the query is accepted; otherwise the text is the reason to show.
        const QString fault = ListQueryFault(conn, c.sql, c.columns);
        if (c.refusal.isEmpty())
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        else
            EXPECT_TRUE(fault.contains(c.refusal)) << "got: " << fault.toStdString();
    }
    // Checking runs nothing: the deletes among the cases deleted no row.
    EXPECT_EQ(countRows(u"select 编号 from YD_Fwsf"_s), 2);
}

// In PostgreSQL a failed statement makes the whole transaction unusable until it is rolled back.
// The check therefore has to contain its own failure, or it would spoil the work of a caller that
// is in the middle of a transaction.
TEST_P(ListQueryTest, CheckingInsideATransactionLeavesItUsable) {
    Transaction transaction(conn);
    ASSERT_TRUE(transaction.ok());
    ASSERT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称) values('针灸')"_s));
    // The missing table makes the check fail inside the open transaction, and the insert after it
    // shows whether the transaction survived.
    EXPECT_FALSE(ListQueryFault(conn, u"select 名称 from 没有的表"_s, 1).isEmpty());
    EXPECT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称) values('推拿')"_s))
        << conn.lastError().toStdString();
    ASSERT_TRUE(transaction.commit());
    // Both rows must be there: the one from before the failed check was not rolled back with it,
    // and the one from after it was accepted.
    EXPECT_EQ(countRows(u"select 编号 from YD_Fwsf"_s), 2);
}

// Runs each test of the suite once for each database that AllDatabases gives, with DatabaseName
// naming the runs.
INSTANTIATE_TEST_SUITE_P(Databases, ListQueryTest, AllDatabases(), DatabaseName);

} // namespace
