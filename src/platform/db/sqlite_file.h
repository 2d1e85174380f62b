#pragma once
// Work on a whole SQLite database file through SQLite's C API: a consistent copy while other
// connections are open, the check that a file is a sound database, putting a checked file in
// place of the live one, and compaction. Each opens its own connection.
//
// A checkpoint is called at the points each function names; returning false makes the
// function fail there as if the step had failed (tests stop the work half-way with it).

#include <QString>
#include <QStringList>
#include <functional>

using SqliteCheckpoint = std::function<bool(int point)>;

// Copies the database into target with the online backup API, in one read transaction, so the
// copy is the database as of one moment even while other connections write. The copy is written
// to a temporary file beside target (mode 0600) and renamed over it when complete: target is
// either left as it was or is the whole copy. Checkpoints: 1, 2, ... after each piece of pages,
// 0 once the copy is complete on disk, before the rename.
bool BackupSqliteFile(const QString &source, const QString &target, QString *error,
                      const SqliteCheckpoint &checkpoint = {});

// "" when the file opens as an SQLite database, passes integrity_check and holds every table
// named (letter case ignored); otherwise why not, in words for the log.
QString CheckSqliteFile(const QString &path, const QStringList &tables);

enum class SqliteReplaceResult { Done, Busy, Failed };
// Puts the database file `replacement` (beside `live`, on the same file system) in place of the
// database `live`. While no other connection is inside a transaction (it waits busyTimeoutMs for
// them), the live file is kept under the name `kept` (replacing an older one) and `replacement`
// is renamed over `live`. At every moment `live` is the old database or the new one.
// Checkpoints: 1 the live file locked, 2 kept, 3 replaced.
SqliteReplaceResult ReplaceSqliteFile(const QString &live, const QString &replacement, const QString &kept,
                                      int busyTimeoutMs, QString *error,
                                      const SqliteCheckpoint &checkpoint = {});

enum class SqliteVacuumResult { Done, OpenFailed, Failed, Busy };
// VACUUM: rebuilds the file without its free pages. Busy when another connection holds a
// transaction open for longer than busyTimeoutMs. SQLite's journal keeps the file whole if the
// process dies half-way. Checkpoints: 1, 2, ... while it runs (every few thousand instructions).
SqliteVacuumResult VacuumSqliteFile(const QString &path, int busyTimeoutMs, QString *error,
                                    const SqliteCheckpoint &checkpoint = {});

// Flushes a folder's entries (a rename in it) to disk.
void SyncFolder(const QString &folder);
