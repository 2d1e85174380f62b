// Splitting a schema script into its statements: literals, comments, SQLite trigger bodies and
// PostgreSQL function bodies keep their own semicolons.

#include "platform/db/sql_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The expected statements have no closing semicolon and no space around them, and empty ones are
// dropped: the first script ends in ";;" and still gives two.
TEST(SplitSqlStatementsTest, EachStatementKeepsTheSemicolonsInsideIt) {
    struct Case {
        const char *what;
        QString script;
        QStringList statements;
    };
    // A comment stays with the statement that follows it. The word END inside a comment must not
    // close a trigger, and a trigger without BEGIN ends at its first semicolon.
    const Case cases[] = {
        {"plain statements", u"create table a (x int); insert into a values (1);;"_s,
         {u"create table a (x int)"_s, u"insert into a values (1)"_s}},
        {"a semicolon in a literal and a comment", u"insert into a values ('x;y'); -- c;d\nselect 1"_s,
         {u"insert into a values ('x;y')"_s, u"-- c;d\nselect 1"_s}},
        {"an SQLite trigger body",
         u"create trigger t after insert on a begin update b set n = n + 1; delete from c; end; select 2;"_s,
         {u"create trigger t after insert on a begin update b set n = n + 1; delete from c; end"_s, u"select 2"_s}},
        {"a trigger after a comment naming END",
         u"-- the end; of it\nCREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; END;"_s,
         {u"-- the end; of it\nCREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; END"_s}},
        {"a PostgreSQL trigger has no body of its own",
         u"create trigger t after insert on a for each row execute function f(); select 3;"_s,
         {u"create trigger t after insert on a for each row execute function f()"_s, u"select 3"_s}},
        {"a dollar-quoted function body",
         u"create function f() returns int language plpgsql as $$ begin perform 1; return 2; end $$; select 4;"_s,
         {u"create function f() returns int language plpgsql as $$ begin perform 1; return 2; end $$"_s, u"select 4"_s}},
    };
    // The name of the case is printed on failure, since the loop runs them all from one line.
    for (const Case &c : cases) EXPECT_EQ(SplitSqlStatements(c.script), c.statements) << c.what;
}

TEST(SqlWithoutCommentsTest, CommentsGoLiteralsStay) {
    // The "--" inside the quotes is text and stays. simplified() reduces each run of spaces and
    // line breaks to one space, so the test does not depend on how much blank a removed comment
    // leaves.
    EXPECT_EQ(SqlWithoutComments(u"select '--x' -- y\n, 1 /* z */ from t"_s).simplified(), u"select '--x' , 1 from t"_s);
}
