/*
 * Backs up, restores and compacts the program's database, which is either a SQLite file or a
 * PostgreSQL server; BackupDatabase and RestoreDatabase choose by settings.isFile(). A server
 * backup and a file restore are first built in a temporary file beside the target, so a failure
 * midway leaves the target as it was. Server backup and restore run pg_dump and pg_restore, while
 * server compaction sends SQL over a DbConnection. DataAdminStep is asked between stages and can
 * end most of them early. The last functions keep the backup history in the INI file and propose a
 * name for the next backup.
 */
#include "admin/data_management.h"

#include "admin/data_admin_hook.h"
#include "core/config.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/postgres_backend.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sqlite_file.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "platform/run_directory.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How long a compaction or restore waits for another connection to finish its transaction.
constexpr int kBusyWaitMs = 3000;

// The PostgreSQL history is stored under this key whatever its wording; changing it would hide the
// entries already saved.
const QString kHistoryKey = u"SqlServer备份"_s;
const QString kHistorySeparator = u"|||"_s;

// DataResult is filled in the order success, in use, message. Of the helpers here only InUse sets
// the second flag, which lets a caller tell a busy database from a real failure.
DataResult Ok() {
    return {true, false, {}};
}
// The detail (a tool's or the system's words) goes to the log, and to the user when it helps.
DataResult Failed(const QString &reason, const QString &detail = {}, bool showDetail = true) {
    if (!detail.isEmpty()) qWarning().noquote() << reason << detail;
    // Reason X with detail Y reads X（Y）; without a detail, or with showDetail false, the user sees
    // X alone.
    return {false, false, detail.isEmpty() || !showDetail ? reason : reason + u"（"_s + detail + u"）"_s};
}
DataResult InUse() {
    return {false, true, u"数据库正在被其他窗口或工作站使用。"_s};
}

QStringList SchemaTableNames() {
    QStringList names;
    for (const SchemaTable &table : SchemaTables())
        names << table.name;
    return names;
}

bool MakeParentFolder(const QString &path) {
    // mkpath also succeeds when the folder already exists, so this can run before every backup.
    return QDir().mkpath(QFileInfo(path).absolutePath());
}

// The last non-empty lines a tool wrote: its error.
QString ToolError(const ProgramResult &run) {
    QStringList lines = QString::fromUtf8(run.output).split(u'\n', Qt::SkipEmptyParts);
    // Of five lines the last three stay, since mid(2) drops the first two; they are then joined
    // into one line for the message.
    if (lines.size() > 3) lines = lines.mid(lines.size() - 3);
    return lines.join(u' ').trimmed();
}

QString FindTool(const QString &name) {
    return FindProgramOnPath(name);
}

DataResult ToolMissing(const QString &name) {
    return Failed(u"找不到程序 %1，请安装 PostgreSQL 客户端（postgresql-client）。"_s.arg(name));
}

// Copies a closed file byte for byte into a new file (mode 0600) and flushes it to disk.
bool CopyToNewFile(const QString &from, const QByteArray &to, QString *error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    // There is no O_CREAT: the file must already exist, as NewFileBeside leaves it, and so keeps
    // its owner-only mode.
    const int out = ::open(to.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool ok = true;
    while (ok) {
        // Reading 1 MiB at a time keeps memory use flat for a large database. An empty block means
        // either the end of the file or a read error; in.error() tells them apart after the loop.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty()) break;
        qsizetype done = 0;
        while (ok && done < block.size()) {
            // write may take less than it is given: if it accepts 600,000 of 1,048,576 bytes, the
            // next turn sends the remaining 448,576 from that offset.
            const ssize_t n = ::write(out, block.constData() + done, size_t(block.size() - done));
            // A signal that arrived before anything was written is no failure; the same range is
            // tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                ok = false;
            else
                done += n;
        }
    }
    if (ok && in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        ok = false;
    } else if (!ok) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
    }
    // The content has to reach the disk before the caller renames the file, or a power cut could
    // leave the final name on incomplete data.
    ok = ok && ::fsync(out) == 0;
    // close stands first in the expression so that the descriptor is released even when ok is
    // already false; an error it reports counts as a failed copy.
    ok = ::close(out) == 0 && ok;
    if (!ok && error->isEmpty()) *error = QString::fromLocal8Bit(std::strerror(errno));
    return ok;
}

// A new empty file beside path, only the owner may read it; "" when none can be made.
QByteArray NewFileBeside(const QString &path, const char *suffix) {
    // mkstemp overwrites the six X in place, so the template has to be a writable byte array. The
    // result is in the file system's encoding, and callers use decodeName where they need a
    // QString.
    QByteArray name = QFile::encodeName(path) + suffix + "-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return {};
    ::fchmod(fd, 0600);
    ::close(fd);
    return name;
}

bool OpenServer(DbConnection &connection, const DbSettings &settings) {
    return connection.OpenPostgres({settings.host, settings.name, settings.user, settings.password});
}

} // namespace

// Passes the connection settings to the PostgreSQL tools as environment variables, which keeps the
// password out of the argument list that other users can see. Keywords other than the five handled
// here are left out.
QList<QPair<QString, QString>> PostgresToolEnvironment(const DbSettings &settings) {
    QList<QPair<QString, QString>> environment;
    const auto keywords = PostgresKeywords({settings.host, settings.name, settings.user, settings.password});
    for (const auto &[key, value] : keywords) {
        const QString text = QString::fromUtf8(value);
        if (key == "host")
            environment.append({u"PGHOST"_s, text});
        else if (key == "port")
            environment.append({u"PGPORT"_s, text});
        else if (key == "dbname")
            environment.append({u"PGDATABASE"_s, text});
        else if (key == "user")
            environment.append({u"PGUSER"_s, text});
        else if (key == "password")
            environment.append({u"PGPASSWORD"_s, text});
    }
    environment.append({u"PGAPPNAME"_s, QString::fromLatin1(PostgresBackend::applicationName())});
    // libpq counts this in seconds, while lock_timeout below has no unit and is in milliseconds;
    // both come to 10 seconds.
    environment.append({u"PGCONNECT_TIMEOUT"_s, u"10"_s});
    // Waiting for another workstation's locks fails after a while instead of hanging the window.
    environment.append({u"PGOPTIONS"_s, u"-c lock_timeout=10000"_s});
    return environment;
}

// ---------------------------------------------------------------------------------------------
// Backup

DataResult CopyDatabaseFile(const DbSettings &settings, const QString &target) {
    if (!FileExists(settings.accessPath)) return Failed(u"找不到数据库文件。"_s, settings.accessPath);
    if (!MakeParentFolder(target)) return Failed(u"无法建立备份文件夹。"_s, target);
    QString error;
    const bool ok = BackupSqliteFile(settings.accessPath, target, &error,
                                     [](int piece) { return DataAdminStep(DataStep::BackupPiece, piece); });
    if (!ok) return Failed(u"无法写入备份文件。"_s, error);
    return Ok();
}

// An existing backup of the same name is replaced only by the final rename, after the dump has
// succeeded and been flushed.
DataResult BackupPostgresDatabase(const DbSettings &settings, const QString &target) {
    const QString tool = FindTool(u"pg_dump"_s);
    if (tool.isEmpty()) return ToolMissing(u"pg_dump"_s);
    if (!MakeParentFolder(target)) return Failed(u"无法建立备份文件夹。"_s, target);
    const QByteArray temp = NewFileBeside(target, ".tmp");
    if (temp.isEmpty()) return Failed(u"无法写入备份文件。"_s, target);
    // The custom format is what pg_restore can list and restore later. With --no-password the tool
    // fails instead of waiting at a prompt that nobody can answer.
    const ProgramResult run = RunProgramAndWait(
        tool, {u"--format=custom"_s, u"--no-password"_s, u"--file="_s + QFile::decodeName(temp)},
        PostgresToolEnvironment(settings));
    // Each failure from here on returns through this lambda, so no partial dump stays in the
    // backup folder.
    auto give_up = [&](const DataResult &result) {
        ::unlink(temp.constData());
        return result;
    };
    if (!run.started) return give_up(ToolMissing(u"pg_dump"_s));
    if (run.exitCode != 0) return give_up(Failed(u"pg_dump 备份失败。"_s, ToolError(run)));
    // pg_dump closes its file without flushing it to disk.
    const int fd = ::open(temp.constData(), O_RDONLY | O_CLOEXEC);
    // fsync flushes the file's data whichever descriptor wrote it, so a fresh read-only one is
    // enough.
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) return give_up(Failed(u"无法写入备份文件。"_s, target));
    if (!DataAdminStep(DataStep::BackupToolRan)) return give_up(Failed(u"备份被中止。"_s));
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        return give_up(Failed(u"无法写入备份文件。"_s, QString::fromLocal8Bit(std::strerror(errno))));
    // The rename changes the folder's entry, which the fsync of the file does not cover.
    SyncFolder(QFileInfo(target).absolutePath());
    return Ok();
}

DataResult BackupDatabase(const DbSettings &settings, const QString &target) {
    return settings.isFile() ? CopyDatabaseFile(settings, target) : BackupPostgresDatabase(settings, target);
}

// ---------------------------------------------------------------------------------------------
// Restore

DataResult RestoreSqliteDatabase(const QString &backup, const QString &databaseFile) {
    if (backup.isEmpty() || databaseFile.isEmpty()) return Failed(u"缺少备份文件或数据库文件。"_s);
    if (!FileExists(backup)) return Failed(u"备份文件不存在。"_s, backup);
    if (!FileExists(databaseFile)) return Failed(u"找不到数据库文件。"_s, databaseFile);
    // The copy is made beside the database (one file system, so the rename is atomic) and it is
    // the copy that is checked: what is checked is what goes into place.
    const QByteArray temp = NewFileBeside(databaseFile, ".restore");
    if (temp.isEmpty()) return Failed(u"无法在数据库文件夹中写入文件。"_s, databaseFile);
    auto give_up = [&](const DataResult &result) {
        ::unlink(temp.constData());
        return result;
    };
    QString error;
    if (!CopyToNewFile(backup, temp, &error)) return give_up(Failed(u"无法复制备份文件。"_s, error));
    if (!DataAdminStep(DataStep::RestoreCopied)) return give_up(Failed(u"恢复被中止。"_s));
    // The copy must pass against the table names of the schema; an empty answer means it was
    // accepted. The problem text goes to the log only, because of the false at the end.
    if (const QString problem = CheckSqliteFile(QFile::decodeName(temp), SchemaTableNames());
        !problem.isEmpty())
        return give_up(Failed(u"所选文件不是本系统的数据库备份，数据库没有改动。"_s, problem, false));
    if (!DataAdminStep(DataStep::RestoreChecked)) return give_up(Failed(u"恢复被中止。"_s));
    // The temporary file has mode 0600, so the old database's permissions are carried over;
    // otherwise other accounts could lose access. The mask drops the file type bits: 0100644
    // becomes 0644.
    struct stat st {};
    if (::stat(QFile::encodeName(databaseFile).constData(), &st) == 0)
        ::chmod(temp.constData(), st.st_mode & 07777);
    // For data.db the name passed for the old file is data.db.before-restore. This is the step
    // that touches the live database, so it comes after all checks.
    const SqliteReplaceResult replaced = ReplaceSqliteFile(
        databaseFile, QFile::decodeName(temp), databaseFile + u".before-restore"_s, kBusyWaitMs, &error,
        [](int point) { return DataAdminStep(DataStep::RestoreReplacing, point); });
    // Only the two failing outcomes go through give_up, which removes the temporary copy; Busy is
    // kept apart so that the user hears the database is in use.
    if (replaced == SqliteReplaceResult::Done) return Ok();
    if (replaced == SqliteReplaceResult::Busy) return give_up(InUse());
    return give_up(Failed(u"无法替换数据库文件。"_s, error));
}

namespace {

// The tables a pg_restore archive holds, from its table of contents; empty when the file is no
// archive that pg_restore reads.
std::optional<QStringList> ArchiveTables(const QString &tool, const QString &file, QString *error) {
    // Listing reads just the archive and contacts no server, so no connection environment is
    // passed.
    const ProgramResult run = RunProgramAndWait(tool, {u"--list"_s, file});
    if (!run.started || run.exitCode != 0) {
        *error = ToolError(run);
        return std::nullopt;
    }
    // In a contents line such as "215; 1259 16385 TABLE public orders postgres", the word after
    // the schema is captured, here orders.
    static const QRegularExpression entry(uR"(^\d+;\s+\d+\s+\d+\s+TABLE\s+\S+\s+(\S+)\s)"_s,
                                          QRegularExpression::MultilineOption);
    QStringList tables;
    for (auto it = entry.globalMatch(QString::fromUtf8(run.output)); it.hasNext();)
        tables << it.next().captured(1).toLower();
    return tables;
}

} // namespace

DataResult RestorePostgresDatabase(const DbSettings &settings, const QString &backup) {
    if (backup.isEmpty()) return Failed(u"缺少备份文件。"_s);
    if (!FileExists(backup)) return Failed(u"备份文件不存在。"_s, backup);
    const QString tool = FindTool(u"pg_restore"_s);
    if (tool.isEmpty()) return ToolMissing(u"pg_restore"_s);
    QString error;
    // No value means pg_restore could not read the file. An empty list is a readable archive
    // without tables, and the check for missing names deals with it.
    const std::optional<QStringList> tables = ArchiveTables(tool, backup, &error);
    if (!tables) return Failed(u"所选文件不是本系统的数据库备份，数据库没有改动。"_s, error, false);
    // Names are compared in lower case on both sides. Additional tables in the archive do not
    // matter; one absent schema table is enough to refuse it.
    QStringList missing;
    for (const QString &name : SchemaTableNames())
        if (!tables->contains(name.toLower())) missing << name;
    if (!missing.isEmpty())
        return Failed(u"所选文件不是本系统的数据库备份，数据库没有改动。"_s,
                      u"tables missing: "_s + missing.join(u", "_s), false);
    {
        // As a server restore needs the database to itself: every other session is a workstation
        // (or a program) that would go on working on data replaced under it.
        DbConnection check;
        if (!OpenServer(check, settings)) return Failed(u"无法连接数据库服务器。"_s, check.lastError());
        RecordSet others;
        others.Bind(check);
        // coalesce matters for sessions with a null application name: comparing null with <> gives
        // null, and the row would drop out of the count.
        if (!others.Open(u"select count(*) from pg_stat_activity where datname=current_database() "
                         u"and pid<>pg_backend_pid() and coalesce(application_name,'')<>?"_s,
                         {QString::fromLatin1(PostgresBackend::applicationName())}))
            return Failed(u"无法连接数据库服务器。"_s, check.lastError());
        if (others.ReadInt(0) > 0) return InUse();
    }
    // One transaction: a failure (or a kill) anywhere leaves the database as it was.
    const ProgramResult run = RunProgramAndWait(
        tool,
        {u"--clean"_s, u"--if-exists"_s, u"--single-transaction"_s, u"--exit-on-error"_s, u"--no-owner"_s,
         u"--no-privileges"_s, u"--no-password"_s, u"--dbname="_s, backup},
        PostgresToolEnvironment(settings), {}, [](qint64) { DataAdminStep(DataStep::RestoreToolStarted); });
    if (!run.started) return ToolMissing(u"pg_restore"_s);
    if (run.exitCode != 0) {
        const QString detail = ToolError(run);
        // A lock held longer than the limit set in PostgresToolEnvironment ends the tool with this
        // message; it is reported as in use, not as a failed restore.
        if (detail.contains(u"lock timeout"_s, Qt::CaseInsensitive)) return InUse();
        return Failed(u"pg_restore 恢复失败，数据库没有改动。"_s, detail);
    }
    return Ok();
}

// The two routines take their arguments in different order: the SQLite one wants the backup first
// and then the database file, both plain strings that the compiler would not notice being swapped.
DataResult RestoreDatabase(const DbSettings &settings, const QString &backup) {
    return settings.isFile() ? RestoreSqliteDatabase(backup, settings.accessPath)
                             : RestorePostgresDatabase(settings, backup);
}

// ---------------------------------------------------------------------------------------------
// Compaction

int CompactSqliteDatabase(const QString &databaseFile, QString *reason) {
    QString error;
    const SqliteVacuumResult result = VacuumSqliteFile(databaseFile, kBusyWaitMs, &error, [](int count) {
        return DataAdminStep(DataStep::CompactRunning, count);
    });
    if (result != SqliteVacuumResult::Done) qWarning().noquote() << u"Compaction failed:"_s << error;
    // Written on every outcome, so the caller should go by the return code and not by whether the
    // text is empty.
    if (reason) *reason = error;
    switch (result) {
    case SqliteVacuumResult::Done: return 0;
    case SqliteVacuumResult::OpenFailed: return 1;
    case SqliteVacuumResult::Failed: return 2;
    case SqliteVacuumResult::Busy: return 3;
    }
    // The switch has no default, which lets the compiler warn about a result without a case; any
    // other value counts as Failed.
    return 2;
}

bool ShrinkPostgresDatabase(const DbSettings &settings, QString *reason) {
    DbConnection connection;
    // Reads the connection's last error, so it has to be called right after the statement that
    // failed.
    auto failed = [&] {
        if (reason) *reason = connection.lastError();
        return false;
    };
    if (!OpenServer(connection, settings)) return failed();
    // VACUUM FULL rewrites each table without its dead rows and gives the space back; it needs
    // the table to itself, so a table in use stops it after a short wait.
    if (!connection.Execute(u"set lock_timeout = '3s'"_s)) return failed();
    // VACUUM cannot run inside a transaction block, so each table is compacted on its own: if the
    // third one fails, the first two stay compacted. A table name cannot be a bound parameter; it
    // comes from the schema list.
    for (const SchemaTable &table : SchemaTables())
        if (!connection.Execute(u"vacuum (full, analyze) "_s + table.name)) return failed();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The history and the proposed path

QStringList PostgresBackupHistory() {
    const QString text = ReadIniValue(ConfigPath(), u"系统设置"_s, kHistoryKey);
    // The value a|||b gives a and b, oldest first; skipping empty parts makes an empty value an
    // empty list instead of one blank path.
    return text.split(kHistorySeparator, Qt::SkipEmptyParts);
}

// Appends at the end and keeps duplicates. The path must not contain the separator, or it would be
// read back as two entries.
bool AddPostgresBackupToHistory(const QString &path) {
    const QString old = ReadIniValue(ConfigPath(), u"系统设置"_s, kHistoryKey);
    return WriteIniValue(ConfigPath(), u"系统设置"_s, kHistoryKey,
                         old.isEmpty() ? path : old + kHistorySeparator + path);
}

QString ProposedBackupPath() {
    const QString folder = ProgramPath(u"data/Databackup"_s);
    const QString stamp = TimeStampText(true);
    QString path = folder + u'/' + stamp + u".bak"_s;
    // When the stamped name is taken, _1, _2 and so on are tried until one is free: S.bak, then
    // S_1.bak. Nothing is created here, so the name is only a proposal.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + u'/' + stamp + u'_' + QString::number(n) + u".bak"_s;
    return path;
}
