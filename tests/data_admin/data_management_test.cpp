// 数据备份, 数据恢复 and 压缩数据 on both databases.
#include "data_admin/data_admin_fixture.h"

#include "admin/component_form.h"
#include "admin/data_admin_menu.h"
#include "admin/data_management.h"
#include "admin/data_management_window.h"
#include "core/main_menu.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sqlite_file.h"
#include "platform/run_directory.h"
#include "support/program_folder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

// Drives the data management window against both databases: a test opens it in a mode, fills in a
// path, clicks the confirm button, then reads the captured messages and the row counts. Backup,
// restore and compaction share the fixture's conn, so a test that queries after a completed
// restore calls restart() first to get a new connection. Branches on isPostgres() mark where a
// server dump and a copied SQLite file behave differently. The plain tests at the end skip the
// window and call the Postgres backup with a changed PATH.
class DataManagementTest : public DataAdminTest {
  protected:
    // The mode is handed over through DataManagementMode() and not as a constructor argument, so
    // it has to be set before the window is built.
    std::unique_ptr<DataManagementWindow> openWindow(const QString &mode) {
        DataManagementMode() = mode;
        return std::make_unique<DataManagementWindow>();
    }
    // An empty path keeps the file name the window proposes. The path comes back whether or not
    // the backup succeeded, so callers check the message or the file themselves.
    QString backupTo(const QString &path = {}) {
        auto window = openWindow(u"备份"_s);
        if (!path.isEmpty()) window->ui().编辑框_文件名->setText(path);
        // Read before the click, so the returned path is the one the backup was asked to write.
        const QString target = window->ui().编辑框_文件名->text();
        window->ui().按钮_确定->click();
        return target;
    }
    // Restores from the file through the window; true when the program ended as it should.
    bool restoreFrom(const QString &path) {
        auto window = openWindow(u"恢复"_s);
        // The restore path goes into an editable combo box on Postgres and into the plain line
        // edit on SQLite; the backup uses the line edit on both.
        if (isPostgres())
            window->ui().组合框1->setEditText(path);
        else
            window->ui().编辑框_文件名->setText(path);
        // The click has to run inside endsProgram, because a restore that succeeds ends the
        // program; a refused one makes this return false.
        return ui.endsProgram([&] { window->ui().按钮_确定->click(); });
    }
    // The program starts again: a new connection to the configured database.
    void restart() {
        // The record set is closed before the connection it is bound to, and is bound again once
        // the new connection is open.
        rs.Close();
        conn.Close();
        // A failed ASSERT leaves only this helper, not the calling test, and rs then stays
        // unbound.
        ASSERT_TRUE(openAnother(conn));
        rs.Bind(conn);
    }
    // Returns the number of the new row. It uses EXPECT because ASSERT can only stand in functions
    // that return void.
    qint64 addService(const QString &name) {
        EXPECT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称,单价) values(?,?)"_s, {name, 12.5}));
        return conn.lastInsertId(u"YD_Fwsf"_s);
    }
    int services(const QString &name) {
        return countRows(u"select 编号 from YD_Fwsf where 名称=?"_s, {name});
    }
    // A second session that is not this program's: another workstation.
    bool connectOtherWorkstation(DbConnection &other) {
        // Logs in with the program's own settings. Only application_name differs, and by that name
        // the waiting loop later finds the session in pg_stat_activity.
        const DbSettings &s = dbSettings();
        const auto keywords = PostgresKeywords({s.host, s.name, s.user, s.password});
        QStringList parts{u"application_name=workstation2"_s};
        // The quotes keep an empty value or one with spaces together as a single libpq keyword
        // value.
        for (const auto &[key, value] : keywords)
            parts << QString::fromUtf8(key) + u"='"_s + QString::fromUtf8(value) + u'\'';
        return other.OpenConnectionString(parts.join(u' '));
    }
    // Postgres measures one table with its indexes and TOAST data, SQLite the whole database file.
    // The results can be compared only with earlier ones from the same database.
    qint64 storageSize() {
        if (isPostgres()) return qint64(number(u"select pg_total_relation_size('yd_zdypmx')"_s));
        return QFileInfo(dbSettings().accessPath).size();
    }
};

TEST_P(DataManagementTest, ABackupRestoredLaterBringsItsDataBackAfterARestart) {
    // The number of this row is the reference for the counter check after the restore.
    const qint64 kept = addService(u"针灸"_s);
    const QString backup = backupTo();
    ASSERT_EQ(ui.lastMessage(), u"数据备份成功！"_s)
        << (ui.messages().empty() ? "" : ui.lastMessage().toStdString());
    // Only the folders are compared: x is a placeholder, since the window picks the file name
    // itself.
    EXPECT_EQ(QFileInfo(backup).absolutePath(),
              QFileInfo(folder.file(u"data/Databackup/x"_s)).absolutePath());
    EXPECT_TRUE(backup.endsWith(u".bak"_s));
    ASSERT_TRUE(FileExists(backup));
    // The backup holds the whole database, so neither the group nor other users may read the file.
    EXPECT_EQ(QFileInfo(backup).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='数据管理-备份数据'"_s), 1);
    // A server backup is checked through the history, which must hold exactly this path. An SQLite
    // backup is opened and searched for two of the program's tables, an empty answer meaning no
    // complaint.
    if (isPostgres())
        EXPECT_EQ(PostgresBackupHistory(), QStringList{backup});
    else
        EXPECT_EQ(CheckSqliteFile(backup, {u"YD_Fwsf"_s, u"_Admin"_s}), QString());

    addService(u"推拿"_s); // the change the restore takes back
    // Drops the backup's message, so that the count below covers the restore alone.
    ui.clearMessages();
    ASSERT_TRUE(restoreFrom(backup)) << ui.lastMessage().toStdString();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.lastMessage(), u"数据恢复成功，请重新启动本软件！"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);

    restart();
    EXPECT_EQ(services(u"推拿"_s), 0);
    EXPECT_EQ(services(u"针灸"_s), 1);
    // The backup was made before this log row existed, so the row must have been written into the
    // data after it was restored.
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='数据管理-恢复数据'"_s), 1);
    // The counter is the backup's too: the next row follows the restored ones.
    EXPECT_EQ(addService(u"拔罐"_s), kept + 1);
    if (!isPostgres()) {
        EXPECT_EQ(text(u"pragma integrity_check"_s), u"ok"_s);
        // The replaced file stays beside the database, with the change in it.
        DbConnection kept;
        // Within this block kept is the connection to the replaced file and hides the row number
        // of the same name.
        ASSERT_TRUE(kept.OpenAccess(dbSettings().accessPath + u".before-restore"_s));
        RecordSet read;
        read.Bind(kept);
        ASSERT_TRUE(read.Open(u"select count(*) from YD_Fwsf where 名称='推拿'"_s));
        EXPECT_EQ(read.ReadInt(0), 1);
    }
}

TEST_P(DataManagementTest, AFileThatIsNotOneOfOurBackupsIsRefusedAndChangesNothing) {
    addService(u"针灸"_s);
    {
        // Rows enough that a server backup without its end still lists its tables: its restore
        // starts, then breaks off inside the transaction.
        Transaction tx(conn);
        for (int i = 0; i < 3000; ++i)
            ASSERT_TRUE(conn.Execute(u"insert into YD_Hz(姓名,住址) values(?,?)"_s,
                                     {u"患者"_s + QString::number(i), u"岚溪镇一号"_s}));
        ASSERT_TRUE(tx.commit());
    }
    const QString good = backupTo(folder.file(u"good.bak"_s));
    ASSERT_TRUE(FileExists(good));
    const QByteArray goodBytes = folder.read(u"good.bak"_s);
    // Added after the backup, so this row disappears if one of the refused files, or part of one,
    // does get restored.
    addService(u"推拿"_s);

    struct Case {
        const char *name;
        QString file;
    };
    folder.write(u"notes.bak"_s, "这是一个文本文件，不是数据库。\n");
    folder.write(u"half.bak"_s, goodBytes.left(goodBytes.size() / 2));
    // Cuts off just the last 100 bytes, so the start of the file still looks like a real backup.
    folder.write(u"short.bak"_s, goodBytes.left(goodBytes.size() - 100));
    folder.write(u"empty.bak"_s, QByteArray());
    std::vector<Case> cases = {{"text file", folder.file(u"notes.bak"_s)},
                               {"cut in half", folder.file(u"half.bak"_s)},
                               {"its end missing", folder.file(u"short.bak"_s)},
                               {"empty", folder.file(u"empty.bak"_s)},
                               {"missing", folder.file(u"gone.bak"_s)}};
    // A sound SQLite file of another program, without our tables.
    {
        // SQLite accepts a file of zero length as an empty database, and the table created below
        // turns it into a sound one.
        folder.write(u"other.db"_s, QByteArray());
        DbConnection other;
        ASSERT_TRUE(other.OpenAccess(folder.file(u"other.db"_s)));
        ASSERT_TRUE(other.Execute(u"create table t(a integer)"_s));
    }
    // The block above has ended, so the connection object is gone before its file gets the new
    // name.
    QFile::rename(folder.file(u"other.db"_s), folder.file(u"other.bak"_s));
    cases.push_back({"another program's database", folder.file(u"other.bak"_s)});

    // Taken after 推拿 was added. The counts include the log table, so a refused restore may not
    // leave a log row either.
    const auto before = tableCounts();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearMessages();
        EXPECT_FALSE(restoreFrom(c.file));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(
            ui.lastMessage().startsWith(u"数据恢复失败，遇到未知错误！\r\n请确认数据库是否被占用！"_s));
        EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
        // A new connection reads what is really stored, not what the old one may still hold.
        restart();
        EXPECT_EQ(tableCounts(), before);
        EXPECT_EQ(services(u"推拿"_s), 1);
        if (!isPostgres()) {
            EXPECT_EQ(text(u"pragma integrity_check"_s), u"ok"_s);
            // The copy of the replaced file exists only after a restore that went through, so a
            // refusal must not leave one.
            EXPECT_FALSE(FileExists(dbSettings().accessPath + u".before-restore"_s));
        }
    }
    // Nothing was left behind in the data folder.
    if (!isPostgres()) {
        // The full listing is compared, so a temporary or journal file left beside the database
        // fails the test too.
        EXPECT_EQ(QDir(folder.file(u"data"_s)).entryList(QDir::Files), QStringList{u"data.db"_s});
    }
}

TEST_P(DataManagementTest, AnEmptyPathAsksForOneAndDoesNothingElse) {
    auto backup = openWindow(u"备份"_s);
    // The window proposes a file name for a backup, so the field must be cleared to get an empty
    // path.
    backup->ui().编辑框_文件名->clear();
    backup->ui().按钮_确定->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.lastMessage(), u"缺少关键参数！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
    // The check for a path comes before the backup folder is made.
    EXPECT_FALSE(QDir(folder.file(u"data/Databackup"_s)).exists());

    // A server restore offers the backups made so far; none made yet, nothing to restore.
    auto restore = openWindow(u"恢复"_s);
    // isVisibleTo tells whether the field would show along with its window; isVisible would be
    // false because the window itself is not shown.
    EXPECT_EQ(restore->ui().组合框1->isVisibleTo(restore.get()), isPostgres());
    EXPECT_EQ(restore->ui().编辑框_文件名->isVisibleTo(restore.get()), !isPostgres());
    restore->ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"缺少关键参数！"_s);
    // One message from the backup and one from the restore: neither click brought up a second one.
    EXPECT_EQ(ui.messages().size(), 2u);
}

TEST_P(DataManagementTest, AFailedBackupSaysSoAndIsNotOfferedForARestore) {
    // A folder that cannot be made: its parent is a file.
    const QString blocked = folder.file(u"Config.ini/x.bak"_s);
    backupTo(blocked);
    EXPECT_TRUE(ui.lastMessage().startsWith(u"数据备份失败，遇到未知错误！\r\n请确认数据库是否被占用！"_s));
    // The log row belongs to a successful backup only, and so does the entry in the history
    // checked next.
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='数据管理-备份数据'"_s), 0);
    EXPECT_TRUE(PostgresBackupHistory().isEmpty());

    const QString first = backupTo(folder.file(u"data/Databackup/a.bak"_s));
    const QString second = backupTo(folder.file(u"data/Databackup/b.bak"_s));
    ASSERT_EQ(ui.lastMessage(), u"数据备份成功！"_s);
    // The list of earlier backups is offered for a server restore only, so the SQLite run ends
    // here.
    if (!isPostgres()) return;
    EXPECT_EQ(PostgresBackupHistory(), (QStringList{first, second}));
    auto restore = openWindow(u"恢复"_s);
    ASSERT_EQ(restore->ui().组合框1->count(), 2);
    // The history keeps the order in which the backups were made, and its first entry is the one
    // preselected.
    EXPECT_EQ(restore->ui().组合框1->currentText(), first);
}

TEST_P(DataManagementTest, ARestoreWaitsForNoOneElseAndIsRefusedWhileTheDatabaseIsInUse) {
    const QString backup = backupTo(folder.file(u"x.bak"_s));
    ASSERT_TRUE(FileExists(backup));
    // This row is missing from the backup: while it is there no restore took place, and once it is
    // gone one did.
    addService(u"推拿"_s);
    DbConnection other;
    if (isPostgres()) {
        // Another workstation connected, even idle, holds the database.
        ASSERT_TRUE(connectOtherWorkstation(other)) << other.lastError().toStdString();
    } else {
        // Another window inside a read.
        ASSERT_TRUE(openAnother(other));
        ASSERT_TRUE(other.Execute(u"begin"_s));
        // In SQLite a plain begin takes no lock yet. Only this first read makes the connection
        // hold the database.
        ASSERT_TRUE(other.Execute(u"select count(*) from YD_Fwsf"_s));
    }
    EXPECT_FALSE(restoreFrom(backup));
    EXPECT_TRUE(ui.lastMessage().startsWith(u"数据恢复失败，遇到未知错误！\r\n请确认数据库是否被占用！"_s));
    // The general failure text is followed by the actual reason, which must name the other user of
    // the database.
    EXPECT_TRUE(ui.lastMessage().contains(u"数据库正在被其他窗口或工作站使用。"_s));
    // Asked through the old connection without restart(): a refused restore leaves the program
    // able to work on.
    EXPECT_EQ(services(u"推拿"_s), 1);
    other.Close();
    // The server ends the closed session a moment later.
    for (int i = 0;
         i < 100 && isPostgres() &&
         number(u"select count(*) from pg_stat_activity where application_name='workstation2'"_s) > 0;
         ++i)
        QThread::msleep(20);
    // The wait above ends after 100 turns of 20 ms, about two seconds. A session still listed by
    // then would count as in use, and this restore would be refused.
    EXPECT_TRUE(restoreFrom(backup)) << ui.lastMessage().toStdString();
    restart();
    EXPECT_EQ(services(u"推拿"_s), 0);
}

TEST_P(DataManagementTest, CompactionShrinksTheDataAfterMassDeletesAndRefusesWhileAnotherConnectionReads) {
    {
        Transaction tx(conn);
        // In UTF-8 this sign takes 3 bytes, so a field holds 600 bytes and 4000 rows with two such
        // fields come to about 4.8 MB.
        const QString filler(200, u'药');
        for (int i = 0; i < 4000; ++i)
            ASSERT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,用法用量,处方显示) values(?,?,?)"_s,
                                     {i, filler, filler}));
        ASSERT_TRUE(tx.commit());
    }
    ASSERT_TRUE(conn.Execute(u"delete from YD_Zdypmx"_s));
    // Measured after the delete, since deleting alone leaves the emptied pages in the storage; the
    // compaction has to give them back.
    const qint64 bloated = storageSize();
    const auto counts = tableCounts();

    DbConnection reader;
    ASSERT_TRUE(openAnother(reader));
    ASSERT_TRUE(reader.Execute(u"begin"_s));
    // The open transaction with a finished read keeps a lock, and this is what the compaction must
    // run into.
    ASSERT_TRUE(reader.Execute(u"select count(*) from YD_Zdypmx"_s));
    CompactConfiguredDatabase();
    ASSERT_EQ(ui.messages().size(), 1u);
    // The two databases report the same obstacle with different words.
    EXPECT_EQ(ui.lastMessage(), isPostgres() ? u"压缩失败！"_s : u"数据库正在使用！"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    EXPECT_EQ(storageSize(), bloated);
    // Ended before closing, so the compaction below never waits on how soon the session goes.
    ASSERT_TRUE(reader.Execute(u"rollback"_s));
    reader.Close();
    if (isPostgres()) {
        // VACUUM keeps deleted rows that a transaction still running anywhere on the server may
        // see, such as another test's long import: wait until all that began before now end.
        const double now = number(u"select txid_current()"_s);
        for (int i = 0; i < 1200 && number(u"select txid_snapshot_xmin(txid_current_snapshot())"_s) <= now; ++i)
            QThread::msleep(50);
    }

    CompactConfiguredDatabase();
    EXPECT_EQ(ui.lastMessage(), u"压缩成功！"_s);
    EXPECT_EQ(ui.messages().back().icon, MessageIcon::Information);
    // The table is empty by now, so a quarter of the former size leaves ample room for what the
    // database itself needs.
    EXPECT_LT(storageSize(), bloated / 4);
    if (!isPostgres()) {
        EXPECT_EQ(text(u"pragma integrity_check"_s), u"ok"_s);
    }
    // Compaction may change the size but no row count, and as the log table is counted too, it
    // adds no log row.
    EXPECT_EQ(tableCounts(), counts);
}

TEST_P(DataManagementTest, TheMenuItemsAndComponentFormReachTheRoutines) {
    RegisterDataAdminMenuItems();
    for (const QString &word : {u"初始数据"_s, u"数据备份"_s, u"数据恢复"_s, u"压缩数据"_s, u"数据迁升"_s})
        EXPECT_TRUE(HasWindowOpener(word)) << word.toStdString();
    // The mode 压缩 does its work at once and returns 0 without showing a window, unlike 恢复 below.
    EXPECT_EQ(ComponentForm().OpenDataManagementWindow(u"压缩"_s), 0);
    EXPECT_TRUE(ui.modalWindows().empty());
    // The handler has to be in place before the window opens. It checks the texts for the mode and
    // closes the window by returning Rejected.
    ui.onModal(u"数据管理"_s, [](QDialog &w) {
        auto &window = static_cast<DataManagementWindow &>(w);
        EXPECT_EQ(window.mode(), u"恢复"_s);
        EXPECT_EQ(window.ui().标签_顶部标题->text(), u"恢复数据库"_s);
        EXPECT_EQ(window.ui().标签_提示->text(), u"要还原的备份文件："_s);
        return int(QDialog::Rejected);
    });
    ComponentForm().OpenDataManagementWindow(u"恢复"_s);
    ASSERT_EQ(ui.modalWindows().size(), 1u);
    // An account without full rights that holds just this one right must be able to compact from
    // the menu.
    appSettings().rights = u"维护_数据压缩"_s;
    appSettings().allRights = u"否"_s;
    EXPECT_TRUE(RunMenuCommand(u"压缩数据"_s));
    EXPECT_EQ(ui.lastMessage(), u"压缩成功！"_s);
    // The openers are kept outside the fixture, so they are emptied again lest later tests find
    // them registered.
    for (const QString &word : {u"初始数据"_s, u"数据备份"_s, u"数据恢复"_s, u"压缩数据"_s, u"数据迁升"_s})
        RegisterWindowOpener(word, {});
    toolWindowOpeners().dataManagement = {};
    toolWindowOpeners().fileImport = {};
}

INSTANTIATE_TEST_SUITE_P(Databases, DataManagementTest, AllDatabases(), DatabaseName);

// pg_dump and pg_restore get the login in their environment, never on their command line, and
// are found on PATH. A stand-in pg_dump records what it was given.
class PostgresToolTest : public ProgramTest {};

TEST_F(PostgresToolTest, TheLoginReachesTheToolThroughTheEnvironmentOnly) {
    // The script writes its arguments one to a line, then its environment, and creates the file
    // named after --file=, because the backup is expected to produce one.
    folder.write(u"bin/pg_dump"_s,
                 "#!/bin/sh\n"
                 "printf '%s\\n' \"$@\" > \"$RECORD_DIR/args\"\n"
                 "env > \"$RECORD_DIR/env\"\n"
                 "for a in \"$@\"; do case \"$a\" in --file=*) echo dump > \"${a#--file=}\";; esac; done\n");
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(folder.file(u"bin/pg_dump"_s), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The script's folder goes in front of the old PATH, so this pg_dump is found before an
    // installed one while the script can still find env.
    qputenv("PATH", QFile::encodeName(folder.file(u"bin"_s)) + ':' + path);
    qputenv("RECORD_DIR", QFile::encodeName(folder.path()));
    DbSettings settings;
    settings.kind = u"1"_s;
    // Host and port share one setting. The backup has to split them, giving PGHOST db.clinic.lan
    // and PGPORT 5433.
    settings.host = u"db.clinic.lan:5433"_s;
    settings.name = u"诊所"_s;
    settings.user = u"clinic"_s;
    // The semicolon, quote and space must reach the tool unchanged, which quoting for a shell or a
    // connection string could spoil.
    settings.password = u"s3cret;'x y"_s;
    const DataResult result = BackupPostgresDatabase(settings, folder.file(u"out/x.bak"_s));
    // Put back before the first ASSERT, as a failure there would leave the changed PATH to the
    // tests that follow.
    qputenv("PATH", path);
    qunsetenv("RECORD_DIR");
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_EQ(folder.read(u"out/x.bak"_s), "dump\n");

    const QString args = QString::fromUtf8(folder.read(u"args"_s));
    EXPECT_FALSE(args.contains(u"s3cret"_s));
    // The word is part of both the user and the host name, so this one check keeps both off the
    // command line.
    EXPECT_FALSE(args.contains(u"clinic"_s));
    EXPECT_TRUE(args.contains(u"--format=custom"_s));
    // The script's env output has one variable to a line, so whole lines are compared and a value
    // with anything added or missing fails.
    const QStringList env = QString::fromUtf8(folder.read(u"env"_s)).split(u'\n');
    for (const QString &line : {u"PGPASSWORD=s3cret;'x y"_s, u"PGHOST=db.clinic.lan"_s, u"PGPORT=5433"_s,
                                u"PGUSER=clinic"_s, u"PGDATABASE=诊所"_s})
        EXPECT_TRUE(env.contains(line)) << line.toStdString();
}

TEST_F(PostgresToolTest, AMissingToolIsNamedAndNoFileIsLeft) {
    const QByteArray path = qgetenv("PATH");
    // No folder of this name is made, so the search for pg_dump finds nothing.
    qputenv("PATH", QFile::encodeName(folder.file(u"nothing-here"_s)));
    DbSettings settings;
    settings.kind = u"1"_s;
    const DataResult result = BackupPostgresDatabase(settings, folder.file(u"x.bak"_s));
    qputenv("PATH", path);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.reason.contains(u"pg_dump"_s));
    // The folder must hold no file at its top level, so even an empty x.bak left by the failed
    // start is noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList());
}
