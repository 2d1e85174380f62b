// Backup, restore and migration of a database with 1,000,000 sale lines (YD_Zdypmx) and
// 1,000,000 ledger rows (_Funding), each beside its bare baseline on the same data in the same run:
//   backup    ours: CopyDatabaseFile           bare: sqlite3 <db> ".backup <target>"
//   restore   ours: RestoreSqliteDatabase      bare: sqlite3 <db> ".restore <backup>"
//   migration ours: CreateServerTables + MigrateTables (COPY from the file)
//             bare: psql creating the same tables, \copy of the same rows from CSV, the same indexes
// The migration needs a PostgreSQL server: CLINIC_TEST_PG (scripts/test_postgres.sh starts one).
//   data_admin_bench [--benchmark_filter=...]   (CLINIC_BENCH_ROWS changes the row counts)

#include "bench_support.h"
#include "admin/data_management.h"
#include "admin/migration.h"
#include "platform/db/db_connection.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sql_text.h"
#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A positive CLINIC_BENCH_ROWS is taken as it is, without bench::Scaled. An unset, non-numeric,
// zero or negative value falls back to the scaled million. The number applies to each table, so
// 5000 gives 5000 sale lines and 5000 ledger rows, and the migration reports 10000.
int Rows() {
    const int rows = qEnvironmentVariableIntValue("CLINIC_BENCH_ROWS");
    return rows > 0 ? rows : bench::Scaled(1000000);
}

// Created on the first call and removed with everything in it when the program ends. The database,
// the backups, the CSV files and the psql script all live here.
QTemporaryDir &Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString PathOf(const QString &name) {
    return Folder().path() + u'/' + name;
}

// Runs one prepared insert `rows` times, with `bind` setting the values for row i. It stops at the
// first row that does not end in SQLITE_DONE, and the statement is finalized on that path too. The
// caller owns the transaction.
bool Fill(sqlite3 *db, const char *sql, int rows, const std::function<void(sqlite3_stmt *, int)> &bind) {
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    for (int i = 0; ok && i < rows; ++i) {
        bind(statement, i);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        // A stepped statement has to be reset before it takes new bindings. Reset keeps the old
        // values, so a column that `bind` left out would silently repeat the previous row's value.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return ok;
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so pass string literals
// here, or memory that outlives the step.
void Text(sqlite3_stmt *s, int index, const char *text) {
    sqlite3_bind_text(s, index, text, -1, SQLITE_STATIC);
}

// The database of the shipped schema with the sale lines and ledger rows, made once.
QString Database() {
    static QString path;
    if (!path.isEmpty()) return path;
    const QString file = PathOf(u"clinic.db"_s);
    // Leaves an empty file at the path, which SQLite reads as a database without tables. WriteOnly
    // also truncates what an earlier failed attempt left behind.
    QFile(file).open(QIODevice::WriteOnly);
    {
        DbConnection connection;
        if (!connection.OpenAccess(file) || !CreateSchema(connection)) return {};
    }
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    // Both fills share one transaction. Without it every insert would commit on its own, and
    // building the data would take far longer.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    const int rows = Rows();
    const bool lines = Fill(
        db,
        "insert into "
        "YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,补偿比例,用法用量,拆包,单位,日期,类别,医师,"
        "处方显示,增减) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        rows, [](sqlite3_stmt *s, int i) {
            // Every value follows from i, so each run builds the same data. For i = 1000 the date
            // is 2016-05-21 08:40:00: year 16 + 0, month 1 + 4, day 1 + 20, hour 8 + 0, minute 40.
            char date[32];
            std::snprintf(date, sizeof date, "20%02d-%02d-%02d %02d:%02d:00", 16 + i % 10, 1 + i % 12,
                          1 + i % 28, 8 + i % 10, i % 60);
            // Integer division puts three lines under each 对应ID: rows 0, 1 and 2 get 1, row 3 gets
            // 2.
            sqlite3_bind_int(s, 1, i / 3 + 1);
            sqlite3_bind_int(s, 2, i % 2000 + 1);
            sqlite3_bind_int(s, 3, i % 9000 + 1);
            sqlite3_bind_double(s, 4, 12.5 + i % 37 * 0.1);
            sqlite3_bind_double(s, 5, 8.25 + i % 11 * 0.01);
            sqlite3_bind_double(s, 6, 1 + i % 5);
            sqlite3_bind_double(s, 7, 1);
            sqlite3_bind_int(s, 8, 1 + i % 3);
            sqlite3_bind_double(s, 9, i % 2 ? 0.3 : 0);
            Text(s, 10, "每日三次，每次一片，饭后服");
            Text(s, 11, i % 4 ? "否" : "是");
            Text(s, 12, "盒");
            // The buffer is local to the lambda and gone before Fill steps the statement, so
            // SQLite must take its own copy here, unlike the literals bound through Text.
            sqlite3_bind_text(s, 13, date, -1, SQLITE_TRANSIENT);
            Text(s, 14, i % 3 ? "西药" : "中药");
            Text(s, 15, "王医生");
            Text(s, 16, "阿莫西林胶囊 0.25g×24粒 一盒");
            sqlite3_bind_int(s, 17, -1);
        });
    const bool ledger =
        Fill(db,
             "insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,"
             "备注,收支余额) values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
             rows, [](sqlite3_stmt *s, int i) {
                 char date[32];
                 std::snprintf(date, sizeof date, "20%02d-%02d-%02d %02d:%02d:%02d", 16 + i % 10, 1 + i % 12,
                               1 + i % 28, 8 + i % 10, i % 60, i % 59);
                 sqlite3_bind_int(s, 1, i + 1);
                 Text(s, 2, "YD_Zd");
                 // One row in ten is an expense. The sign, 收支 and 科目 all test i % 10, so they
                 // agree within a row.
                 sqlite3_bind_int(s, 3, i % 10 ? 1 : -1);
                 Text(s, 4, i % 10 ? "收入" : "支出");
                 Text(s, 5, i % 10 ? "药品收入" : "药品购进");
                 sqlite3_bind_double(s, 6, 36.5 + i % 100);
                 sqlite3_bind_double(s, 7, 36.5 + i % 100);
                 Text(s, 8, "张三");
                 Text(s, 9, "李四");
                 Text(s, 10, "现金");
                 sqlite3_bind_text(s, 11, date, -1, SQLITE_TRANSIENT);
                 Text(s, 12, "");
                 sqlite3_bind_double(s, 13, 1000.0 + i * 0.5);
             });
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (!lines || !ledger) return {};
    // The path is remembered only after both fills succeed. After a failure it stays empty, and
    // the next caller builds the file again.
    path = file;
    return path;
}

DbSettings FileSettings(const QString &file) {
    DbSettings settings;
    settings.kind = u"0"_s;
    settings.accessPath = file;
    return settings;
}

// Success also needs silence: .backup and .restore print nothing when they work, so any output
// counts as a failure even with exit code 0.
bool Sqlite3(const QStringList &arguments) {
    const ProgramResult run = RunProgramAndWait(u"sqlite3"_s, arguments);
    return run.started && run.exitCode == 0 && run.output.isEmpty();
}

void BM_Backup_Ours(benchmark::State &state) {
    // The first benchmark to ask builds the database here, before the timed loop starts. Later
    // ones get the same file.
    const QString source = Database();
    if (source.isEmpty()) return state.SkipWithError("no database");
    const QString target = PathOf(u"ours.bak"_s);
    for (auto _ : state) {
        if (!CopyDatabaseFile(FileSettings(source), target).ok) state.SkipWithError("backup failed");
        state.PauseTiming();
        // Removing the copy with the clock stopped lets every iteration write a new file rather
        // than overwrite the last one.
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.counters["MB"] = double(QFileInfo(source).size()) / 1e6;
}

void BM_Backup_Sqlite3Cli(benchmark::State &state) {
    const QString source = Database();
    if (source.isEmpty()) return state.SkipWithError("no database");
    const QString target = PathOf(u"cli.bak"_s);
    for (auto _ : state) {
        // The measured time includes starting the sqlite3 process. The single quotes keep the path
        // one argument of the dot-command.
        if (!Sqlite3({source, u".backup '"_s + target + u"'"_s})) state.SkipWithError("sqlite3 failed");
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
}

// A backup to restore from, and a live file to restore it over.
QString Backup() {
    static QString path;
    // Both restore benchmarks read this one backup, so they start from identical bytes. The path
    // is set after a successful copy, so a failed one is tried again on the next call.
    if (path.isEmpty() && CopyDatabaseFile(FileSettings(Database()), PathOf(u"restore-from.bak"_s)).ok)
        path = PathOf(u"restore-from.bak"_s);
    return path;
}

void BM_Restore_Ours(benchmark::State &state) {
    const QString backup = Backup();
    if (backup.isEmpty()) return state.SkipWithError("no backup");
    const QString live = PathOf(u"live-ours.db"_s);
    // The live file starts as a full database, so the first restore already replaces data of the
    // same size, as the later iterations do.
    QFile::copy(backup, live);
    for (auto _ : state) {
        if (!RestoreSqliteDatabase(backup, live).ok) state.SkipWithError("restore failed");
    }
    QFile::remove(live);
    QFile::remove(live + u".before-restore"_s);
}

void BM_Restore_Sqlite3Cli(benchmark::State &state) {
    const QString backup = Backup();
    if (backup.isEmpty()) return state.SkipWithError("no backup");
    const QString live = PathOf(u"live-cli.db"_s);
    QFile::copy(backup, live);
    for (auto _ : state) {
        if (!Sqlite3({live, u".restore '"_s + backup + u"'"_s})) state.SkipWithError("sqlite3 failed");
    }
    QFile::remove(live);
}

// ---------------------------------------------------------------------------------------------
// Migration

struct Server {
    QString host; // "folder:port" or "host:port"
    QString user;
};

// Returns nothing when the variable is unset or libpq cannot parse it, and the migration
// benchmarks then skip themselves. PQconninfoParse gives a value just to the keywords present in
// the string, hence the null check. "host=/tmp/pg port=5433" becomes the host "/tmp/pg:5433".
std::optional<Server> TestServer() {
    const QByteArray conninfo = qgetenv("CLINIC_TEST_PG");
    if (conninfo.isEmpty()) return std::nullopt;
    PQconninfoOption *options = PQconninfoParse(conninfo.constData(), nullptr);
    if (!options) return std::nullopt;
    Server server;
    QString host, port;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const QByteArray key(o->keyword);
        if (key == "host")
            host = QString::fromUtf8(o->val);
        else if (key == "port")
            port = QString::fromUtf8(o->val);
        else if (key == "user")
            server.user = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    server.host = port.isEmpty() ? host : host + u':' + port;
    return server;
}

// The process id keeps parallel runs apart, and the counter, shared by both migration benchmarks,
// keeps iterations apart: process 4321 uses clinic_bench_4321_1, then clinic_bench_4321_2.
QString NextDatabase() {
    static int n = 0;
    return u"clinic_bench_%1_%2"_s.arg(getpid()).arg(++n);
}

// Connects to the postgres database because PostgreSQL cannot drop the database a session is
// connected to. Each call opens its own connection for one statement.
bool Admin(const Server &server, const QString &sql) {
    DbConnection admin;
    return admin.OpenPostgres({server.host, u"postgres"_s, server.user, {}}) && admin.Execute(sql);
}

// The two big tables as CSV files, for psql's \copy (made once, outside the timing).
bool ExportCsv(const QString &table, const QString &file) {
    // The table must be in the catalogue, as the result is used unchecked. The CSV has no header,
    // so its column order has to match the \copy list in BaselineScript; both take it from the
    // catalogue.
    const SchemaTable *schema = FindSchemaTable(table);
    QStringList columns;
    for (const SchemaColumn &column : schema->columns)
        columns << column.name;
    const ProgramResult run = RunProgramAndWait(
        u"sqlite3"_s, {u"-csv"_s, Database(), u".once '"_s + file + u"'"_s,
                       u"select "_s + columns.join(u',') + u" from "_s + table + u" order by 编号"_s});
    return run.started && run.exitCode == 0;
}

// The psql script of the bare baseline: the same tables, the rows from CSV, the same indexes and
// identities, in one transaction.
QString BaselineScript() {
    static QString script;
    if (!script.isEmpty()) return script;
    // Without ON_ERROR_STOP psql carries on after a failed statement and can still exit with 0,
    // and the exit code is what BM_Migration_PsqlCopy checks.
    QStringList lines{u"\\set ON_ERROR_STOP 1"_s, u"begin;"_s};
    QStringList indexes;
    static const QRegularExpression comment(uR"(^\s*--[^\n]*\n?)"_s, QRegularExpression::MultilineOption);
    for (QString statement : SplitSqlStatements(SchemaDdl(DbKind::Postgres))) {
        // Whole comment lines go first, so that the CREATE tests below see the statement's own
        // first word. A comment after code on the same line is not removed, and once the lines are
        // joined it would hide the rest of the statement.
        statement.remove(comment);
        statement = statement.trimmed();
        QString flat = statement;
        flat.replace(u'\n', u' ');
        if (statement.startsWith(u"CREATE TABLE"_s, Qt::CaseInsensitive))
            lines << flat + u';';
        else if (statement.startsWith(u"CREATE INDEX"_s, Qt::CaseInsensitive))
            indexes << flat + u';';
    }
    for (const QString &table : {u"YD_Zdypmx"_s, u"_Funding"_s}) {
        const QString csv = PathOf(table + u".csv"_s);
        if (!QFile::exists(csv) && !ExportCsv(table, csv)) return {};
        QStringList columns;
        for (const SchemaColumn &column : FindSchemaTable(table)->columns)
            columns << column.name;
        // \copy is a psql command that ends with its line, so it has to stay on one line and needs
        // no semicolon.
        lines << u"\\copy "_s + table + u" ("_s + columns.join(u',') + u") from '"_s + csv + u"' csv"_s;
    }
    // The indexes come after the rows, because building them once over loaded tables is cheaper
    // than updating them for every row copied.
    lines += indexes;
    // The rows bring their own 编号, which leaves the sequences behind. With false as the last
    // argument the next insert gets exactly the value set: 1000001 after a largest 编号 of 1000000,
    // and 1 for an empty table.
    for (const SchemaTable &table : SchemaTables())
        lines << u"select setval(pg_get_serial_sequence('%1', '编号'), coalesce((select max(编号) from %1), "
                 u"0) + 1, "
                 u"false);"_s.arg(table.name.toLower());
    lines << u"commit;"_s;
    script = PathOf(u"baseline.sql"_s);
    QFile out(script);
    if (!out.open(QIODevice::WriteOnly)) return {};
    out.write((lines.join(u'\n') + u'\n').toUtf8());
    return script;
}

void BM_Migration_Ours(benchmark::State &state) {
    const auto server = TestServer();
    if (!server) return state.SkipWithError("CLINIC_TEST_PG is not set");
    const QString file = Database();
    if (file.isEmpty()) return state.SkipWithError("no database");
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = NextDatabase();
        Admin(*server, u"create database "_s + name);
        DbConnection target;
        target.OpenPostgres({server->host, name, server->user, {}});
        state.ResumeTiming();
        QString reason;
        if (!CreateServerTables(target, &reason) || !MigrateTables(file, target, &reason))
            state.SkipWithError(reason.toUtf8().constData());
        state.PauseTiming();
        // The connection must be closed first, since PostgreSQL refuses to drop a database that
        // still has sessions.
        target.Close();
        Admin(*server, u"drop database "_s + name);
        state.ResumeTiming();
    }
    state.counters["rows"] = 2.0 * Rows();
}

void BM_Migration_PsqlCopy(benchmark::State &state) {
    const auto server = TestServer();
    if (!server) return state.SkipWithError("CLINIC_TEST_PG is not set");
    // Writes the script, and the CSV files it names, before the loop, so the export is not part of
    // the measured time.
    const QString script = BaselineScript();
    if (script.isEmpty()) return state.SkipWithError("no baseline script");
    // Splits what TestServer joined: "/tmp/pg:5433" gives PGHOST "/tmp/pg" and PGPORT "5433".
    const qsizetype colon = server->host.lastIndexOf(u':');
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = NextDatabase();
        Admin(*server, u"create database "_s + name);
        state.ResumeTiming();
        // -X skips the user's psqlrc, which could change settings or add output. The connection
        // details go through the environment, so the script stays the same for every database
        // name.
        const ProgramResult run = RunProgramAndWait(u"psql"_s, {u"-X"_s, u"-q"_s, u"-f"_s, script},
                                                    {{u"PGHOST"_s, server->host.left(colon)},
                                                     {u"PGPORT"_s, server->host.mid(colon + 1)},
                                                     {u"PGUSER"_s, server->user},
                                                     {u"PGDATABASE"_s, name}});
        if (!run.started || run.exitCode != 0) state.SkipWithError(run.output.constData());
        state.PauseTiming();
        Admin(*server, u"drop database "_s + name);
        state.ResumeTiming();
    }
}

} // namespace

// Real time is needed because the bare variants work in a child process, whose CPU time is not
// counted for this one. Names read work|engine|role, and a pair differs in the role alone.
BENCHMARK(BM_Backup_Ours)->Name("backup, 1,000,000 lines and ledger rows|SQLite|ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Backup_Sqlite3Cli)->Name("backup, 1,000,000 lines and ledger rows|SQLite|bare")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Restore_Ours)->Name("restore, 1,000,000 lines and ledger rows|SQLite|ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Restore_Sqlite3Cli)->Name("restore, 1,000,000 lines and ledger rows|SQLite|bare")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Migration_Ours)->Name("migration to the server, 1,000,000 lines and ledger rows|PostgreSQL|ours")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Migration_PsqlCopy)->Name("migration to the server, 1,000,000 lines and ledger rows|PostgreSQL|bare")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
