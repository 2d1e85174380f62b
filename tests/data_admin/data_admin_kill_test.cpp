// A workstation killed (kill -9) in the middle of a backup, a restore or a compaction leaves a
// database that opens, passes its checks and holds the old data or the new, never a mix.
#include "data_admin/data_admin_fixture.h"

#include "admin/data_management.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sqlite_file.h"
#include "platform/run_directory.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

QStringList SchemaTableNames() {
    QStringList names;
    for (const SchemaTable &table : SchemaTables())
        names << table.name;
    return names;
}

} // namespace

class KillTest : public DataAdminTest {
  protected:
    // Lines enough to span several pieces of a backup and many steps of a compaction.
    void fill(int rows) {
        Transaction tx(conn);
        const QString filler(200, u'药');
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,用法用量,处方显示) values(?,?,?)"_s,
                                     {i, filler, filler}));
        ASSERT_TRUE(tx.commit());
    }
    void addService(const QString &name) {
        ASSERT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称,单价) values(?,8)"_s, {name}));
    }
    struct State {
        std::map<QString, int> counts;
        double lines = 0; // a sum over the line texts: the contents, not only the count
        bool operator==(const State &) const = default;
    };
    State state() {
        return {tableCounts(), number(u"select coalesce(sum(length(用法用量)+对应ID),0) from YD_Zdypmx"_s)};
    }
    void expectSound() {
        if (!isPostgres()) {
            EXPECT_EQ(text(u"pragma integrity_check"_s), u"ok"_s);
        }
    }
    QString database() const { return dbSettings().accessPath; }
    // A killed session lingers on the server for a moment; the next restore would see it.
    void waitForOtherSessionsToEnd() {
        for (int i = 0; i < 200; ++i) {
            if (number(u"select count(*) from pg_stat_activity where datname=current_database() "
                       u"and pid<>pg_backend_pid()"_s) == 0)
                return;
            QThread::msleep(20);
        }
        ADD_FAILURE() << "other sessions did not end";
    }
};

class SqliteKillTest : public KillTest {};

TEST_P(SqliteKillTest, AKilledBackupLeavesTheDatabaseAndNoHalfBackup) {
    fill(10000); // about 12 MB: three pieces and more
    const State before = state();
    const QString target = folder.file(u"data/Databackup/k.bak"_s);
    auto backup = [&] { return CopyDatabaseFile(dbSettings(), target).ok; };
    for (int piece : {1, 2, 0}) {
        SCOPED_TRACE(piece);
        ASSERT_EQ(runKilledAt(DataStep::BackupPiece, piece, backup), kKilled);
        expectSound();
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(FileExists(target));
    }
    ASSERT_EQ(runKilledAt(DataStep::BackupPiece, -1, backup), 0);
    EXPECT_EQ(CheckSqliteFile(target, SchemaTableNames()), QString());
    DbConnection copy;
    ASSERT_TRUE(copy.OpenAccess(target));
    RecordSet lines;
    lines.Bind(copy);
    ASSERT_TRUE(lines.Open(u"select count(*) from YD_Zdypmx"_s));
    EXPECT_EQ(lines.ReadInt(0), 10000);
}

TEST_P(SqliteKillTest, AKilledRestoreLeavesTheOldDatabaseOrTheNewOneWhole) {
    fill(2000);
    addService(u"针灸"_s);
    const QString backup = folder.file(u"k.bak"_s);
    ASSERT_TRUE(CopyDatabaseFile(dbSettings(), backup).ok);
    const State restored = state();
    addService(u"推拿"_s);
    ASSERT_TRUE(conn.Execute(u"delete from YD_Zdypmx where 对应ID<500"_s));
    const State current = state();
    ASSERT_NE(current, restored);

    struct Point {
        DataStep step;
        int detail;
        bool replaced; // the kill came after the rename
    };
    const std::vector<Point> points = {{DataStep::RestoreCopied, 0, false},
                                       {DataStep::RestoreChecked, 0, false},
                                       {DataStep::RestoreReplacing, 1, false},
                                       {DataStep::RestoreReplacing, 2, false},
                                       {DataStep::RestoreReplacing, 3, true}};
    for (const Point &p : points) {
        SCOPED_TRACE(int(p.step) * 10 + p.detail);
        ASSERT_EQ(runKilledAt(p.step, p.detail, [&] { return RestoreSqliteDatabase(backup, database()).ok; }),
                  kKilled);
        expectSound();
        EXPECT_EQ(state(), p.replaced ? restored : current);
        if (p.replaced) {
            // Put the changed data back for the next point, as a restore of it would.
            conn.Close();
            ASSERT_TRUE(QFile::remove(database()));
            ASSERT_TRUE(QFile::copy(database() + u".before-restore"_s, database()));
            ASSERT_TRUE(openAnother(conn));
            rs.Bind(conn);
            EXPECT_EQ(state(), current);
        }
    }
    ASSERT_EQ(runKilledAt(DataStep::RestoreCopied, -1,
                          [&] { return RestoreSqliteDatabase(backup, database()).ok; }),
              0);
    expectSound();
    EXPECT_EQ(state(), restored);
}

TEST_P(SqliteKillTest, AKilledCompactionLeavesTheSameDataInASoundFile) {
    fill(6000);
    ASSERT_TRUE(conn.Execute(u"delete from YD_Zdypmx where 对应ID % 3 <> 0"_s));
    const State before = state();
    // How many steps and how long a whole compaction of this file takes, so the kills land
    // inside it: at its steps while the new file is built, and at moments of the copy back.
    int steps = 0;
    QElapsedTimer clock;
    {
        const QString probe = folder.file(u"probe.db"_s);
        ASSERT_TRUE(QFile::copy(database(), probe));
        SetDataAdminHook([&](DataStep step, int detail) {
            if (step == DataStep::CompactRunning) steps = detail;
            return true;
        });
        clock.start();
        ASSERT_EQ(CompactSqliteDatabase(probe), 0);
        SetDataAdminHook({});
    }
    const int took = int(clock.elapsed());
    ASSERT_GT(steps, 20);
    const qint64 size = QFileInfo(database()).size();
    auto compact = [&] { return CompactSqliteDatabase(database()) == 0; };
    for (int at : {1, steps / 4, steps / 2, steps * 3 / 4, steps - 1}) {
        SCOPED_TRACE(at);
        ASSERT_EQ(runKilledAt(DataStep::CompactRunning, at, compact), kKilled);
        expectSound();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(QFileInfo(database()).size(), size);
    }
    for (int percent : {50, 70, 85, 95}) {
        SCOPED_TRACE(percent);
        if (runKilledAfter(std::max(1, took * percent / 100), compact) == 0) break; // done before the kill
        expectSound();
        EXPECT_EQ(state(), before);
    }
    ASSERT_EQ(
        runKilledAt(DataStep::CompactRunning, -1, [&] { return CompactSqliteDatabase(database()) == 0; }), 0);
    expectSound();
    EXPECT_EQ(state(), before);
    EXPECT_LT(QFileInfo(database()).size(), size);
}

INSTANTIATE_TEST_SUITE_P(File, SqliteKillTest, ::testing::Values(DbKind::Sqlite), DatabaseName);

class PostgresKillTest : public KillTest {};

TEST_P(PostgresKillTest, AKilledRestoreLeavesTheOldDatabaseOrTheNewOneWhole) {
    fill(20000);
    addService(u"针灸"_s);
    const QString backup = folder.file(u"k.bak"_s);
    ASSERT_TRUE(BackupPostgresDatabase(dbSettings(), backup).ok);
    const State restored = state();
    addService(u"推拿"_s);
    ASSERT_TRUE(conn.Execute(u"delete from YD_Zdypmx where 对应ID<5000"_s));
    const State current = state();
    // pg_restore dies with the program; its transaction is undone by the server.
    for (int delay : {0, 30, 100, 250}) {
        SCOPED_TRACE(delay);
        waitForOtherSessionsToEnd();
        const int code = runKilledAt(
            DataStep::RestoreToolStarted, 0, [&] { return RestorePostgresDatabase(dbSettings(), backup).ok; },
            delay);
        EXPECT_TRUE(code == kKilled || code == 0) << code;
        const State now = state();
        // Killed as pg_restore starts, it cannot have replaced anything.
        if (delay == 0)
            EXPECT_EQ(now, current);
        else
            EXPECT_TRUE(now == current || now == restored);
        if (now == restored) break; // this one finished before the kill
    }
}

INSTANTIATE_TEST_SUITE_P(Server, PostgresKillTest, ::testing::Values(DbKind::Postgres), DatabaseName);
