// The connection on both databases: statements and their values, transactions, the ids of
// this connection's own inserts, the ways to open, and what a failure writes to the log.

#include "support/database_test.h"

#include "core/db_routines.h"
#include "platform/db/db_backend.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Collects what the program writes to the debug log while it lives.
class LogCapture {
public:
    // The captured lines outlive a LogCapture, so they are emptied first. The handler found here
    // is kept, to be put back at the end.
    LogCapture() {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    QString text() const { return lines().join(u'\n'); }

private:
    // Qt calls a plain function and hands it no object, so the lines have to be static. Two
    // captures alive at once would therefore share them.
    static QStringList &lines() {
        static QStringList captured;
        return captured;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { lines() << message; }
    QtMessageHandler previous_ = nullptr;
};

}  // namespace

// insertVisit takes the connection as an argument so that a second workstation can insert too,
// while doctorOf reads through conn, whichever connection wrote the row. An unreadable row gives
// an empty name.
class ConnectionTest : public DatabaseTest {
protected:
    qint64 insertVisit(DbConnection &connection, const QString &doctor) {
        EXPECT_TRUE(connection.Execute(u"insert into YD_Zd(医师) values(?)"_s, {doctor}));
        return connection.lastInsertId(u"YD_Zd"_s);
    }
    QString doctorOf(qint64 id) {
        RecordSet read;
        read.Bind(conn);
        return read.Open(u"select 医师 from YD_Zd where 编号=?"_s, {id}) ? read.ReadText(u"医师"_s) : QString();
    }
};

TEST_P(ConnectionTest, ValuesAreBoundNeverSpliced) {
    const QString hostile = u"x'); delete from _Admin; --"_s;
    ASSERT_TRUE(conn.Execute(u"insert into _Recording(操作员,操作项目) values(?, 'what? and ''this''')"_s, {hostile}));
    EXPECT_EQ(conn.changes(), 1);
    ASSERT_TRUE(rs.Open(u"select * from _Recording"_s));
    EXPECT_EQ(rs.ReadText(u"操作员"_s), hostile);
    EXPECT_EQ(rs.ReadText(u"操作项目"_s), u"what? and 'this'"_s);  // a '?' inside a literal is text
    // The delete inside the text did not run: the one account is still there.
    EXPECT_EQ(countRows(u"select * from _Admin"_s), 1);
}

TEST_P(ConnectionTest, RefusesSeveralStatementsAndAWrongNumberOfValues) {
    EXPECT_FALSE(conn.Execute(u"update _Admin set 姓名='x'; delete from _Admin"_s));
    EXPECT_FALSE(conn.Execute(u"update _Admin set 姓名=? where 编号=?"_s, {u"x"_s}));
    EXPECT_FALSE(conn.Execute(u"update _Admin set 姓名=?"_s, {u"x"_s, 1}));
    // The old name shows that a refused text is not run in part: the update before the semicolon
    // did nothing either.
    EXPECT_EQ(countRows(u"select * from _Admin where 姓名='管理员'"_s), 1);
    EXPECT_TRUE(conn.Execute(u"update _Admin set 姓名='x';  -- one statement\n"_s));
}

TEST_P(ConnectionTest, ChangesCountsTheRowsOfTheLastStatement) {
    for (int i = 0; i < 3; ++i) insertVisit(conn, u"甲"_s);
    ASSERT_TRUE(conn.Execute(u"update YD_Zd set 科室='内科' where 医师=?"_s, {u"甲"_s}));
    EXPECT_EQ(conn.changes(), 3);
    // A statement that matches nothing must set the count to 0 and not leave the 3 of the update.
    ASSERT_TRUE(conn.Execute(u"delete from YD_Zd where 医师='没有'"_s));
    EXPECT_EQ(conn.changes(), 0);
}

TEST_P(ConnectionTest, ARolledBackTransactionLeavesNothing) {
    {
        Transaction tx(conn);
        ASSERT_TRUE(tx.ok());
        EXPECT_TRUE(conn.inTransaction());
        insertVisit(conn, u"甲"_s);
        ASSERT_TRUE(conn.Execute(u"update _Admin set 姓名='改'"_s));
    }  // no commit
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(countRows(u"select * from YD_Zd"_s), 0);
    EXPECT_EQ(countRows(u"select * from _Admin where 姓名='管理员'"_s), 1);
    // The rolled-back row is forgotten too: its 编号 may be handed out again.
    EXPECT_FALSE(conn.insertedInto(u"YD_Zd"_s));

    {
        Transaction tx(conn);
        insertVisit(conn, u"乙"_s);
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(countRows(u"select * from YD_Zd"_s), 1);
}

TEST_P(ConnectionTest, ANestedTransactionUndoesOnlyItsOwnPart) {
    Transaction outer(conn);
    insertVisit(conn, u"外"_s);
    {
        // An inner guard is a savepoint within the open transaction. The first one rolls back 内
        // alone; 内2 is kept, but becomes permanent only with the commit of outer.
        Transaction inner(conn);
        ASSERT_TRUE(inner.ok());
        insertVisit(conn, u"内"_s);
    }  // rolled back
    {
        Transaction inner(conn);
        insertVisit(conn, u"内2"_s);
        EXPECT_TRUE(inner.commit());
    }
    EXPECT_TRUE(conn.inTransaction());
    ASSERT_TRUE(outer.commit());
    EXPECT_FALSE(conn.inTransaction());
    ASSERT_TRUE(rs.Open(u"select 医师 from YD_Zd order by 编号"_s));
    QStringList doctors;
    for (; !rs.Eof(); rs.MoveNext()) doctors << rs.ReadText(u"医师"_s);
    EXPECT_EQ(doctors, (QStringList{u"外"_s, u"内2"_s}));
}

// After an error PostgreSQL refuses further statements in the transaction until a rollback, while
// SQLite goes on. A savepoint around the statement evens this out: the bad insert is undone alone
// and both visits are committed, giving 2 rows.
TEST_P(ConnectionTest, AFailedStatementInsideATransactionFailsAloneOnBothDatabases) {
    Transaction tx(conn);
    insertVisit(conn, u"甲"_s);
    EXPECT_FALSE(conn.Execute(u"insert into YD_Zd(没有这列) values(1)"_s));
    insertVisit(conn, u"乙"_s);
    ASSERT_TRUE(tx.commit());
    EXPECT_EQ(countRows(u"select * from YD_Zd"_s), 2);
}

TEST_P(ConnectionTest, ACommitThatTheServerTurnsIntoARollbackIsAFailure) {
    if (!isPostgres()) GTEST_SKIP() << "only PostgreSQL aborts a transaction on an error";
    Transaction tx(conn);
    insertVisit(conn, u"甲"_s);
    // Straight to the engine, past the statement savepoint: the transaction is now aborted.
    ASSERT_FALSE(conn.backend()->run(u"select 1/0"_s, {}, nullptr));
    // The server answers a commit of an aborted transaction with a rollback and reports no error,
    // so commit has to look at what was done, not only at whether the command succeeded. The
    // inserted ids are forgotten as after a plain rollback.
    EXPECT_FALSE(tx.commit());
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(countRows(u"select * from YD_Zd"_s), 0);
    EXPECT_FALSE(conn.insertedInto(u"YD_Zd"_s));
}

// A statement fails, and the rollback after it fails too: the user must read why the statement
// failed, not that a savepoint was missing.
TEST_P(ConnectionTest, TheFirstErrorOutlivesARollbackThatFailsAfterIt) {
    Transaction outer(conn);
    QString statementError;
    {
        // This inner level is the savepoint clinic_level_1. Releasing it by hand below leaves the
        // guard nothing to roll back to, so that its own rollback fails.
        Transaction inner(conn);
        ASSERT_TRUE(inner.ok());
        // Something has ended the inner level under the guard's feet.
        ASSERT_TRUE(conn.Execute(u"release savepoint clinic_level_1"_s));
        EXPECT_FALSE(conn.Execute(u"insert into YD_Zd(没有这列) values(1)"_s));
        statementError = conn.lastError();
        ASSERT_FALSE(statementError.isEmpty());
    }  // its rollback finds no savepoint
    EXPECT_EQ(conn.lastError(), statementError);
    // A transaction that begins starts with no error of the last one.
    outer.commit();
    Transaction next(conn);
    EXPECT_TRUE(conn.lastError().isEmpty());
}

// SQLite ends the whole transaction by itself on a full disk. What the change wrote before is
// gone with it, and nothing after it may run outside the transaction.
TEST_P(ConnectionTest, AFullDiskUndoesTheWholeChangeAndNothingRunsAfterIt) {
    if (isPostgres()) GTEST_SKIP() << "the full disk is the SQLite file's";
    ASSERT_TRUE(conn.Execute(u"create table 填充(a blob)"_s));
    RecordSet pages;
    pages.Bind(conn);
    ASSERT_TRUE(pages.Open(u"pragma page_count"_s));
    const qint64 count = pages.ReadInt(0);
    pages.Close();
    // The file may grow by two pages: one of 50 pages stops at 52. The small visit fits, while the
    // blob of 100000 bytes needs about 25 pages of 4096 bytes.
    ASSERT_TRUE(conn.Execute(u"pragma max_page_count=%1"_s.arg(count + 2)));
    {
        Transaction tx(conn);
        insertVisit(conn, u"甲"_s);
        {
            Transaction inner(conn);
            EXPECT_FALSE(conn.Execute(u"insert into 填充 values(randomblob(100000))"_s));
        }
        EXPECT_TRUE(conn.lastError().contains(u"full"_s)) << conn.lastError().toStdString();
        // SQLite is back in autocommit by now, so this insert would be kept on its own if it were
        // let through. It must fail as long as the outer guard of the lost transaction lives, and
        // so must the commit.
        EXPECT_FALSE(conn.Execute(u"insert into YD_Zd(医师) values('乙')"_s));
        EXPECT_FALSE(tx.commit());
    }
    // What the user reads of the failed change.
    EXPECT_EQ(SaveFailureText(u"收款失败，数据未保存！"_s, conn), u"收款失败，数据未保存！\r\ndatabase or disk is full"_s);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(countRows(u"select * from YD_Zd"_s), 0);
    // The connection works again for the next change.
    Transaction next(conn);
    insertVisit(conn, u"丙"_s);
    EXPECT_TRUE(next.commit());
    EXPECT_EQ(countRows(u"select * from YD_Zd"_s), 1);
}

// Another workstation holds the SQLite file: the change waits the busy time-out, then fails and
// says the database was busy, whether the begin or the commit could not have the file.
TEST_P(ConnectionTest, ABusyDatabaseWaitsItsTimeOutThenSaysSoAndWritesNothing) {
    if (isPostgres()) GTEST_SKIP() << "PostgreSQL waits for the row locks it needs";
    struct Case {
        const char *what;
        const char *holder;  // what the other workstation keeps open
        bool beginFails;
    };
    // The immediate begin takes the write lock at once, so tx cannot begin. A plain begin followed
    // by a read holds a shared lock: tx begins and writes, and only its commit, which needs the
    // file to itself, is refused.
    const Case cases[] = {
        {"a writer holds it", "begin immediate", true},
        {"a reader holds it at the commit", "begin", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DbConnection other;
        ASSERT_TRUE(openAnother(other));
        ASSERT_TRUE(other.Execute(QString::fromLatin1(c.holder)));
        RecordSet reading;
        reading.Bind(other);
        ASSERT_TRUE(reading.Open(u"select count(*) from YD_Zd"_s));  // a shared lock from now on
        conn.setBusyTimeout(100);
        QElapsedTimer clock;
        clock.start();
        bool committed = false;
        {
            Transaction tx(conn);
            EXPECT_EQ(tx.ok(), !c.beginFails);
            // After a failed begin the insert is left out, since without a transaction it would be
            // a change of its own.
            if (tx.ok()) {
                insertVisit(conn, u"甲"_s);
                committed = tx.commit();
            }
        }
        EXPECT_FALSE(committed);
        // The time-out is 100 ms; 90 leaves room for coarse timers and still proves that the call
        // did not give up at once.
        EXPECT_GE(clock.elapsed(), 90);
        EXPECT_TRUE(conn.lastErrorBusy()) << conn.lastError().toStdString();
        EXPECT_EQ(SaveFailureText(u"收款失败，数据未保存！"_s, conn),
                  u"收款失败，数据未保存！\r\n数据库正被其他工作站占用，请稍后再试。"_s);
        EXPECT_FALSE(conn.inTransaction());
        // Frees the file for the count and for the lock of the next case.
        ASSERT_TRUE(other.Execute(u"rollback"_s));
        EXPECT_EQ(countRows(u"select * from YD_Zd"_s), 0);
    }
}

TEST_P(ConnectionTest, EachConnectionGetsTheIdOfItsOwnInsert) {
    DbConnection other;
    ASSERT_TRUE(openAnother(other));
    const qint64 mine = insertVisit(conn, u"本机"_s);
    const qint64 theirs = insertVisit(other, u"他机"_s);
    ASSERT_GT(mine, 0);
    ASSERT_GT(theirs, 0);
    EXPECT_NE(mine, theirs);
    // Asked after the other connection's insert, so an answer taken from the newest row of the
    // table would give theirs.
    EXPECT_EQ(conn.lastInsertId(u"YD_Zd"_s), mine);
    // The table name is looked up without regard to case.
    EXPECT_EQ(conn.lastInsertId(u"yd_zd"_s), mine);
    EXPECT_EQ(other.lastInsertId(u"YD_Zd"_s), theirs);
    EXPECT_EQ(doctorOf(mine), u"本机"_s);
    EXPECT_EQ(doctorOf(theirs), u"他机"_s);
    EXPECT_EQ(conn.lastInsertId(u"_Funding"_s), 0);
    EXPECT_FALSE(conn.insertedInto(u"_Funding"_s));
}

TEST_P(ConnectionTest, AFailedInsertLeavesNoIdToWriteInto) {
    insertVisit(conn, u"甲"_s);
    EXPECT_FALSE(conn.Execute(u"insert into YD_Zd(没有这列) values(1)"_s));
    EXPECT_TRUE(conn.insertedInto(u"YD_Zd"_s));
    // insertedInto still knows of the first insert, but the id is 0 after the failed one. A caller
    // that missed the failure would otherwise write into the row of 甲.
    EXPECT_EQ(conn.lastInsertId(u"YD_Zd"_s), 0);
}

TEST_P(ConnectionTest, ADeletedIdIsNeverHandedOutAgain) {
    for (int i = 0; i < 3; ++i) insertVisit(conn, u"甲"_s);
    ASSERT_TRUE(conn.Execute(u"delete from YD_Zd where 编号=3"_s));
    // Ids 1 to 3 were given out. Highest id plus one would give 3 again after the delete, and old
    // references to 3 would then point to the new row, so the answer must be 4.
    EXPECT_EQ(insertVisit(conn, u"乙"_s), 4);
}

TEST_P(ConnectionTest, AFailureIsLoggedWithItsSqlButNoPassword) {
    LogCapture log;
    // The password is once a bound value and once part of the SQL, and must be missing from the
    // log both times. An ordinary bound value is logged, and so is the SQL with its placeholder.
    EXPECT_FALSE(conn.Execute(u"update _Admin set 密码=? where 没有这列=1"_s, {u"s3cret-bound"_s}));
    EXPECT_FALSE(conn.Execute(u"update _Admin set 密码='s3cret-literal' where 没有这列=1"_s));
    EXPECT_FALSE(conn.Execute(u"update _Admin set 姓名=? where 没有这列=1"_s, {u"visible-value"_s}));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(u"update _Admin set 密码=? where 没有这列=1"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"visible-value"_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"s3cret"_s)) << text.toStdString();
    EXPECT_FALSE(conn.lastError().isEmpty());
}

TEST_P(ConnectionTest, AFailedConnectionLogsNoPassword) {
    LogCapture log;
    DbConnection other;
    if (isPostgres()) {
        const DbSettings &settings = dbSettings();
        EXPECT_FALSE(other.OpenPostgres({settings.host, u"no_such_database"_s, settings.user, u"s3cret"_s}));
    } else {
        EXPECT_FALSE(other.OpenConnectionString(
            u"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=s3cret;Data Source=/no/such.db"_s));
    }
    EXPECT_FALSE(other.isOpen());
    // An empty log would pass the next check without proving anything.
    EXPECT_FALSE(log.text().isEmpty());
    EXPECT_FALSE(log.text().contains(u"s3cret"_s)) << log.text().toStdString();
}

TEST_P(ConnectionTest, TheProgramsConnectionStringsOpenTheirDatabase) {
    const DbSettings &settings = dbSettings();
    DbConnection other;
    QString text;
    // Both strings are written for other engines, SQL Server and Jet, and must still open
    // PostgreSQL and the SQLite file. arg with several values fills them in one pass, so a %1
    // inside a value is not replaced again.
    if (isPostgres())
        text = u"DRIVER={sql server};SERVER=%1;UID=%2;PWD=%3;DATABASE=%4"_s.arg(settings.host, settings.user,
                                                                               settings.password, settings.name);
    else
        text = u"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=;Data Source=%1"_s.arg(settings.accessPath);
    ASSERT_TRUE(other.OpenConnectionString(text)) << other.lastError().toStdString();
    EXPECT_EQ(other.kind(), kind());
    RecordSet read;
    read.Bind(other);
    ASSERT_TRUE(read.Open(u"select 名称 from _Admin"_s));
    EXPECT_EQ(read.ReadText(u"名称"_s), u"admin"_s);
}

TEST_P(ConnectionTest, ClosingEndsTheSessionAndItsOpenTransaction) {
    // begin is called directly, without a guard, so that the transaction is still open when Close
    // comes.
    ASSERT_TRUE(conn.begin());
    insertVisit(conn, u"甲"_s);
    conn.Close();
    EXPECT_FALSE(conn.isOpen());
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_FALSE(conn.Execute(u"select 1"_s));
    ASSERT_TRUE(openAnother(conn));
    EXPECT_EQ(countRows(u"select * from YD_Zd"_s), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, ConnectionTest, AllDatabases(), DatabaseName);

// Opening the SQLite file never makes one: a missing or foreign file is a failed connection.
class SqliteOpenTest : public ProgramTest {};

TEST_F(SqliteOpenTest, AMissingOrForeignFileIsNotOpenedAndNoFileIsMade) {
    DbConnection connection;
    const QString missing = folder.file(u"data/data.db"_s);
    // SQLite by default creates a file that is missing, and a wrong path would then look like an
    // empty clinic instead of an error.
    EXPECT_FALSE(connection.OpenAccess(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
    folder.write(u"data/text.db"_s, "this is not a database, only some text that is long enough");
    // SQLite reads the header of a file only when it is first used, so opening has to include a
    // read to find out that this is no database.
    EXPECT_FALSE(connection.OpenAccess(folder.file(u"data/text.db"_s)));
    // SQLite takes an empty file name as a temporary database of its own and would open it without
    // complaint.
    EXPECT_FALSE(connection.OpenAccess(QString()));
    EXPECT_FALSE(connection.isOpen());
}
