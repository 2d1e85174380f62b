/*
 * Copies, checks, swaps and compacts whole SQLite database files, each function on connections of
 * its own that are closed when it returns. The copy and the swap follow one pattern: a file is
 * made complete under a temporary name, renamed to its final name, and the folder is then flushed.
 * Where SQLite or the system refuses a step, the function gives up and leaves the reason as text
 * for the caller.
 */
#include "platform/db/sqlite_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Pages copied per backup step: small enough to stop between pieces, large enough that the
// steps cost nothing beside the copying.
constexpr int kPagesPerStep = 1024;
// VM instructions between two progress calls during VACUUM.
constexpr int kInstructionsPerProgress = 1000;

// Closes the connection on every way out, which also rolls back a transaction still open on it. A
// failed open can leave a connection behind too, and sqlite3_close_v2 ignores a null one.
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s; }
};

bool Open(Handle &handle, const QString &path, int flags, QString *error) {
    if (!QFileInfo(path).isFile()) {
        *error = u"no such file: "_s + path;
        return false;
    }
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db,
                                   flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        *error = handle.error();
        return false;
    }
    sqlite3_extended_result_codes(handle.db, 1);
    return true;
}

// *code is set on success and failure alike, *error only on failure; code lets a caller tell a
// lock from other errors.
bool Exec(Handle &handle, const char *sql, QString *error, int *code = nullptr) {
    const int rc = sqlite3_exec(handle.db, sql, nullptr, nullptr, nullptr);
    if (code) *code = rc;
    if (rc == SQLITE_OK) return true;
    *error = handle.error();
    return false;
}

bool IsBusy(int rc) {
    // Open switches extended codes on, so the primary code has to be cut out: SQLITE_BUSY_SNAPSHOT
    // is 517, and 517 & 0xff gives 5, which is SQLITE_BUSY.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// fsync flushes the file, whichever descriptor wrote it, so a read-only one opened afterwards is
// enough for what SQLite wrote.
bool SyncFile(const QByteArray &path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString SystemError(const QString &what) {
    return what + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}

QString FolderOf(const QString &path) {
    return QFileInfo(path).absolutePath();
}

} // namespace

void SyncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool BackupSqliteFile(const QString &source, const QString &target, QString *error,
                      const SqliteCheckpoint &checkpoint) {
    Handle from;
    // Read-write, though it only reads: a hot journal left by a killed writer is rolled back
    // first, where a read-only connection would refuse the file.
    if (!Open(from, source, SQLITE_OPEN_READWRITE, error)) return false;
    sqlite3_busy_timeout(from.db, 5000);
    // One read transaction over all the steps: the pieces come from the same moment, and a writer
    // waits for the copy instead of restarting it.
    if (!Exec(from, "begin", error) || !Exec(from, "select count(*) from sqlite_master", error)) return false;

    // The temporary file sits in the target's folder because rename works only within one file
    // system. mkstemp writes the unique name over the X's, so temp holds the real name from then
    // on.
    QByteArray temp = QFile::encodeName(target) + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *error = SystemError(u"cannot create a file beside "_s + target);
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    bool ok = false;
    {
        Handle to;
        if (sqlite3_open_v2(temp.constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            *error = to.error();
        } else if (sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main")) {
            int rc = SQLITE_OK;
            int piece = 0;
            int busyRounds = 0;
            // Busy rounds are counted over the whole copy and not reset by progress: 99 sleeps of
            // 50 ms make just under 5 seconds, and the hundredth busy answer reaches the break
            // below and fails the copy.
            while (true) {
                rc = sqlite3_backup_step(backup, kPagesPerStep);
                if (rc == SQLITE_DONE) break;
                if (IsBusy(rc) && ++busyRounds < 100) {
                    sqlite3_sleep(50);
                    continue;
                }
                if (rc != SQLITE_OK) break;
                // The step that finishes the copy returns SQLITE_DONE and never gets here: 2500
                // pages take steps of 1024, 1024 and 452, with checkpoints 1 and 2 only.
                if (checkpoint && !checkpoint(++piece)) {
                    rc = SQLITE_ABORT;
                    break;
                }
            }
            // Called however the loop ended, since it releases the backup, and before the
            // destination closes, whose connection holds the error text. It can return SQLITE_OK
            // for a backup given up early, so rc must be SQLITE_DONE as well.
            const int finish = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE && finish == SQLITE_OK)
                ok = true;
            else if (rc == SQLITE_ABORT)
                *error = u"stopped"_s;
            else
                *error = to.error();
        } else {
            *error = to.error();
        }
    }
    // Flushed before the rename, so that a crash cannot leave the target's name on pages that
    // never reached the disk.
    if (ok && !SyncFile(temp)) {
        *error = SystemError(u"cannot write "_s + target);
        ok = false;
    }
    if (ok && checkpoint && !checkpoint(0)) {
        *error = u"stopped"_s;
        ok = false;
    }
    if (ok && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        *error = SystemError(u"cannot rename the copy to "_s + target);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    SyncFolder(FolderOf(target));
    QString ignored;
    Exec(from, "commit", &ignored);
    return true;
}

QString CheckSqliteFile(const QString &path, const QStringList &tables) {
    Handle handle;
    QString error;
    if (!Open(handle, path, SQLITE_OPEN_READONLY, &error)) return error;
    sqlite3_stmt *statement = nullptr;
    // Reading the catalogue proves the file is a database ("file is not a database").
    if (sqlite3_prepare_v2(handle.db, "pragma integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        return handle.error();
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) return handle.error();
    // A sound file gives exactly one row, "ok". Otherwise the first five problems at most go into
    // the message.
    if (problems != QStringList{u"ok"_s}) return u"integrity_check: "_s + problems.mid(0, 5).join(u"; "_s);

    if (sqlite3_prepare_v2(handle.db, "select lower(name) from sqlite_master where type='table'", -1,
                           &statement, nullptr) != SQLITE_OK)
        return handle.error();
    QStringList present;
    while (sqlite3_step(statement) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    QStringList missing;
    for (const QString &table : tables)
        if (!present.contains(table.toLower())) missing << table;
    if (!missing.isEmpty()) return u"tables missing: "_s + missing.join(u", "_s);
    return {};
}

// The transaction on live stays open up to the final rollback; on an early return the handle's
// destructor ends it. Failed does not mean that nothing changed: a stop at point 2 leaves the new
// kept file, and one at point 3 comes after the replacement is in place.
SqliteReplaceResult ReplaceSqliteFile(const QString &live, const QString &replacement, const QString &kept,
                                      int busyTimeoutMs, QString *error, const SqliteCheckpoint &checkpoint) {
    Handle handle;
    if (!Open(handle, live, SQLITE_OPEN_READWRITE, error)) return SqliteReplaceResult::Failed;
    sqlite3_busy_timeout(handle.db, busyTimeoutMs);
    // The exclusive lock waits out every reader and writer and keeps new ones off until the file
    // is replaced; a hot journal of the live file is rolled back on the way.
    int code = SQLITE_OK;
    if (!Exec(handle, "begin exclusive", error, &code))
        return IsBusy(code) ? SqliteReplaceResult::Busy : SqliteReplaceResult::Failed;
    auto stop = [&](int point) {
        if (!checkpoint || checkpoint(point)) return false;
        *error = u"stopped"_s;
        return true;
    };
    if (stop(1)) return SqliteReplaceResult::Failed;
    const QByteArray liveName = QFile::encodeName(live);
    // A write-ahead log beside the live file would be replayed into the new one.
    if (QFileInfo::exists(live + u"-wal"_s)) {
        *error = u"the live database has a write-ahead log"_s;
        return SqliteReplaceResult::Failed;
    }
    ::unlink((liveName + "-journal").constData()); // not hot: the exclusive lock is ours

    // The live file gets its second name first, so it never stops being on disk.
    const QByteArray keptName = QFile::encodeName(kept);
    // link cannot replace an existing name, so the second name is made with the process id in it,
    // such as .tmp-4711, and then renamed over an older kept file in one step. A leftover under
    // that name is removed first.
    const QByteArray keptTemp = keptName + ".tmp-" + QByteArray::number(qint64(::getpid()));
    ::unlink(keptTemp.constData());
    if (::link(liveName.constData(), keptTemp.constData()) != 0) {
        // No hard links here: a byte copy of the locked (so unchanging) file does the same.
        bool copied = false;
        QFile in(live);
        if (in.open(QIODevice::ReadOnly)) {
            const int out = ::open(keptTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (out >= 0) {
                copied = true;
                // Copies in blocks of 1 MiB. An empty block means the end of the file or a read
                // error, which is why in.error() is asked afterwards; a short write counts as
                // failure.
                while (copied) {
                    const QByteArray block = in.read(1 << 20);
                    if (block.isEmpty()) break;
                    copied = ::write(out, block.constData(), size_t(block.size())) == block.size();
                }
                copied = copied && in.error() == QFileDevice::NoError && ::fsync(out) == 0;
                // close comes first in the expression, so the descriptor is released even when the
                // copy has already failed.
                copied = ::close(out) == 0 && copied;
            }
        }
        if (!copied) {
            *error = SystemError(u"cannot keep the replaced file as "_s + kept);
            ::unlink(keptTemp.constData());
            return SqliteReplaceResult::Failed;
        }
    }
    if (::rename(keptTemp.constData(), keptName.constData()) != 0) {
        *error = SystemError(u"cannot keep the replaced file as "_s + kept);
        ::unlink(keptTemp.constData());
        return SqliteReplaceResult::Failed;
    }
    // The old database's second name is flushed to disk before the live name is given away.
    SyncFolder(FolderOf(kept));
    if (stop(2)) return SqliteReplaceResult::Failed;
    if (::rename(QFile::encodeName(replacement).constData(), liveName.constData()) != 0) {
        *error = SystemError(u"cannot rename "_s + replacement);
        return SqliteReplaceResult::Failed;
    }
    SyncFolder(FolderOf(live));
    if (stop(3)) return SqliteReplaceResult::Failed;
    QString ignored;
    Exec(handle, "rollback", &ignored);
    return SqliteReplaceResult::Done;
}

namespace {

struct Progress {
    const SqliteCheckpoint *checkpoint = nullptr;
    int calls = 0;
    bool stopped = false;
};

int OnProgress(void *context) {
    auto *progress = static_cast<Progress *>(context);
    if (!(*progress->checkpoint)(++progress->calls)) {
        progress->stopped = true;
        return 1; // interrupts the statement
    }
    return 0;
}

} // namespace

SqliteVacuumResult VacuumSqliteFile(const QString &path, int busyTimeoutMs, QString *error,
                                    const SqliteCheckpoint &checkpoint) {
    Handle handle;
    if (!Open(handle, path, SQLITE_OPEN_READWRITE, error)) return SqliteVacuumResult::OpenFailed;
    sqlite3_busy_timeout(handle.db, busyTimeoutMs);
    Progress progress{&checkpoint};
    // Installed only when the checkpoint holds a function, because OnProgress calls it without
    // asking and an empty std::function throws.
    if (checkpoint) sqlite3_progress_handler(handle.db, kInstructionsPerProgress, OnProgress, &progress);
    int code = SQLITE_OK;
    if (Exec(handle, "vacuum", error, &code)) return SqliteVacuumResult::Done;
    // Takes the place of SQLite's own text for the interrupted statement; an interrupt is not a
    // busy code, so the result is Failed.
    if (progress.stopped) *error = u"stopped"_s;
    return IsBusy(code) ? SqliteVacuumResult::Busy : SqliteVacuumResult::Failed;
}
