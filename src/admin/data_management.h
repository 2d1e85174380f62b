#pragma once
// 数据备份, 数据恢复 and 压缩数据 of the whole database, without their window.
// SQLite: a consistent copy through the online backup API; a restore copies the chosen file beside
// the database, checks the copy and renames it into place, keeping the replaced file; VACUUM.
// PostgreSQL: pg_dump and pg_restore (custom format) found on PATH, the login handed to them in the
// environment only; VACUUM FULL per table. Nothing half-done is ever left: a failed or killed run
// leaves the database as it was.

#include "core/settings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct DataResult {
    bool ok = false;
    bool inUse = false; // failed because another connection or workstation holds the database
    QString reason;     // why it failed, in words the user can act on ("" when ok)
};

// SQLite: copies the database file of the settings into target.
DataResult CopyDatabaseFile(const DbSettings &settings, const QString &target);
// PostgreSQL: pg_dump of the configured database into target.
DataResult BackupPostgresDatabase(const DbSettings &settings, const QString &target);
// Either, by the settings' kind.
DataResult BackupDatabase(const DbSettings &settings, const QString &target);

// SQLite: puts the backup in place of the database file; the replaced file stays beside it as
// "<file>.before-restore". Refuses a file that is not a sound database of this program.
DataResult RestoreSqliteDatabase(const QString &backup, const QString &databaseFile);
// PostgreSQL: restores the configured database from a pg_dump file in one transaction. Refused
// while another workstation or program is connected to the database.
DataResult RestorePostgresDatabase(const DbSettings &settings, const QString &backup);
DataResult RestoreDatabase(const DbSettings &settings, const QString &backup);

// SQLite compaction: 0 done, 1 the file cannot be opened, 2 the compaction failed, 3 the database
// is in use (another connection stays inside a transaction).
int CompactSqliteDatabase(const QString &databaseFile, QString *reason = nullptr);
// PostgreSQL: false when a table could not be compacted (in use, or not owned by the login).
bool ShrinkPostgresDatabase(const DbSettings &settings, QString *reason = nullptr);

// The environment that hands the settings' login to pg_dump and pg_restore.
QList<QPair<QString, QString>> PostgresToolEnvironment(const DbSettings &settings);

// Config.ini [系统设置] SqlServer备份: the PostgreSQL backups made, oldest first.
QStringList PostgresBackupHistory();
bool AddPostgresBackupToHistory(const QString &path);

// The proposed local backup: data/Databackup/<stamp>.bak, with _1, _2 ... when taken.
QString ProposedBackupPath();
