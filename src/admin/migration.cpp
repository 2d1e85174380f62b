#include "admin/migration.h"

#include "admin/data_admin_hook.h"
#include "core/cipher.h"
#include "platform/db/postgres_backend.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sql_text.h"
#include "platform/db/sqlite_file.h"
#include "platform/ini.h"
#include "platform/run_directory.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Bytes of COPY text sent at a time, and rows between two progress reports.
constexpr qsizetype kCopyChunk = 1 << 20;
constexpr qint64 kProgressRows = 8192;

QString QuotedIdentifier(const QString &name) {
    QString inner = name;
    inner.replace(u'"', u"\"\""_s);
    return u'"' + inner + u'"';
}

// The statements of the PostgreSQL schema, tables and indexes apart.
struct ServerDdl {
    QStringList tables;
    QStringList indexes;
};

const ServerDdl &TheServerDdl() {
    static const ServerDdl ddl = [] {
        ServerDdl out;
        static const QRegularExpression comment(uR"(^\s*--[^\n]*\n?)"_s, QRegularExpression::MultilineOption);
        for (QString statement : SplitSqlStatements(SchemaDdl(DbKind::Postgres))) {
            statement.remove(comment);
            statement = statement.trimmed();
            if (statement.startsWith(u"CREATE TABLE"_s, Qt::CaseInsensitive))
                out.tables << statement;
            else if (statement.startsWith(u"CREATE INDEX"_s, Qt::CaseInsensitive)
                     || statement.startsWith(u"CREATE UNIQUE INDEX"_s, Qt::CaseInsensitive))
                out.indexes << statement;
        }
        return out;
    }();
    return ddl;
}

// A read-only SQLite connection of the C API: the source is read row by row, never held whole.
struct Source {
    sqlite3 *db = nullptr;
    ~Source() { sqlite3_close_v2(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s; }
    bool open(const QString &path) {
        if (!QFileInfo(path).isFile()) return false;
        return sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    }
    bool exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

struct Statement {
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
    bool prepare(sqlite3 *db, const QString &sql) {
        const QByteArray text = sql.toUtf8();
        return sqlite3_prepare_v2(db, text.constData(), int(text.size()), &handle, nullptr) == SQLITE_OK;
    }
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(handle, column)));
    }
};

// Lower-case table name -> its columns, lower case, as the file declares them.
QHash<QString, QStringList> SourceColumns(Source &source, QString *error) {
    QHash<QString, QStringList> tables;
    Statement list;
    if (!list.prepare(source.db,
                      u"select name from sqlite_master where type='table' and name not like 'sqlite\\_%' "
                      u"escape '\\'"_s)) {
        *error = source.error();
        return {};
    }
    QStringList names;
    while (sqlite3_step(list.handle) == SQLITE_ROW)
        names << list.text(0);
    for (const QString &name : std::as_const(names)) {
        // The file's own upkeep: the server builds its own from the rows.
        if (IsSchemaUpkeepTable(name)) continue;
        Statement info;
        if (!info.prepare(source.db, u"pragma table_info("_s + QuotedIdentifier(name) + u')')) {
            *error = source.error();
            return {};
        }
        QStringList columns;
        while (sqlite3_step(info.handle) == SQLITE_ROW)
            columns << info.text(1).toLower();
        tables.insert(name.toLower(), columns);
    }
    return tables;
}

QString ProblemOf(const QHash<QString, QStringList> &source) {
    QStringList problems;
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        const SchemaTable *table = FindSchemaTable(it.key());
        if (!table) {
            problems << u"表 %1"_s.arg(it.key());
            continue;
        }
        for (const QString &column : it.value())
            if (!table->column(column)) problems << u"%1 的字段 %2"_s.arg(table->name, column);
    }
    if (problems.isEmpty()) return {};
    problems.sort();
    return u"数据库中有本系统不认识的数据，迁移会丢失它们：%1。"_s.arg(problems.join(u"、"_s));
}

// COPY text: a value with its special bytes escaped.
void AppendEscaped(QByteArray &out, const char *bytes, int length) {
    const char *end = bytes + length;
    while (bytes < end) {
        const char *run = bytes;
        while (run < end && *run != '\\' && *run != '\n' && *run != '\r' && *run != '\t')
            ++run;
        out.append(bytes, run - bytes);
        if (run == end) break;
        switch (*run) {
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        default: out.append("\\t", 2); break;
        }
        bytes = run + 1;
    }
}

void AppendNumber(QByteArray &out, qint64 value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

void AppendNumber(QByteArray &out, double value) {
    if (std::isnan(value)) {
        out.append("NaN");
        return;
    }
    if (std::isinf(value)) {
        out.append(value > 0 ? "Infinity" : "-Infinity");
        return;
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value); // shortest exact form
    out.append(buffer, result.ptr - buffer);
}

QByteArray Trimmed(const char *bytes, int length) {
    return QByteArray(bytes, length).trimmed();
}

std::optional<qint64> WholeNumber(const QByteArray &text) {
    qint64 value = 0;
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (result.ec == std::errc() && result.ptr == text.constData() + text.size()) return value;
    double real = 0;
    const auto asReal = std::from_chars(text.constData(), text.constData() + text.size(), real);
    if (asReal.ec == std::errc() && asReal.ptr == text.constData() + text.size() &&
        std::floor(real) == real && std::fabs(real) < 9.0e18)
        return qint64(real);
    return std::nullopt;
}

std::optional<double> RealNumber(const QByteArray &text) {
    double value = 0;
    const auto result = std::from_chars(text.constData(), text.constData() + text.size(), value);
    if (result.ec == std::errc() && result.ptr == text.constData() + text.size()) return value;
    return std::nullopt;
}

std::optional<bool> YesNo(const QByteArray &text) {
    const QString word = QString::fromUtf8(text).toLower();
    static const QStringList yes = {u"1"_s, u"-1"_s, u"true"_s, u"t"_s, u"yes"_s, u"是"_s, u"√"_s};
    static const QStringList no = {u"0"_s, u"false"_s, u"f"_s, u"no"_s, u"否"_s};
    if (yes.contains(word)) return true;
    if (no.contains(word)) return false;
    return std::nullopt;
}

QString TypeWord(ColumnType type) {
    switch (type) {
    case ColumnType::Integer: return u"整数"_s;
    case ColumnType::Real: return u"数值"_s;
    case ColumnType::DateTime: return u"日期"_s;
    case ColumnType::Boolean: return u"是/否"_s;
    case ColumnType::Text: return u"文本"_s;
    }
    return {};
}

// Appends one value of the row in COPY text; false when it cannot be a value of the column.
bool AppendValue(QByteArray &out, sqlite3_stmt *row, int index, ColumnType type) {
    const int storage = sqlite3_column_type(row, index);
    if (storage == SQLITE_NULL) {
        out.append("\\N", 2);
        return true;
    }
    const char *bytes = nullptr;
    int length = 0;
    if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
        bytes = storage == SQLITE_TEXT ? reinterpret_cast<const char *>(sqlite3_column_text(row, index))
                                       : static_cast<const char *>(sqlite3_column_blob(row, index));
        length = sqlite3_column_bytes(row, index);
    }
    switch (type) {
    case ColumnType::Text:
        if (storage == SQLITE_INTEGER)
            AppendNumber(out, qint64(sqlite3_column_int64(row, index)));
        else if (storage == SQLITE_FLOAT)
            AppendNumber(out, sqlite3_column_double(row, index));
        else
            AppendEscaped(out, bytes, length);
        return true;
    case ColumnType::Integer:
    case ColumnType::Boolean: {
        std::optional<qint64> number;
        if (storage == SQLITE_INTEGER)
            number = sqlite3_column_int64(row, index);
        else if (storage == SQLITE_FLOAT) {
            const double real = sqlite3_column_double(row, index);
            if (std::floor(real) == real && std::fabs(real) < 9.0e18) number = qint64(real);
        } else if (storage == SQLITE_TEXT) {
            const QByteArray text = Trimmed(bytes, length);
            // An empty text is no value: NULL, as an empty box is.
            if (text.isEmpty()) {
                out.append("\\N", 2);
                return true;
            }
            if (type == ColumnType::Boolean) {
                const std::optional<bool> flag = YesNo(text);
                if (!flag) return false;
                out.append(*flag ? "t" : "f", 1);
                return true;
            }
            number = WholeNumber(text);
        }
        if (!number) return false;
        if (type == ColumnType::Boolean)
            out.append(*number != 0 ? "t" : "f", 1);
        else
            AppendNumber(out, *number);
        return true;
    }
    case ColumnType::Real: {
        if (storage == SQLITE_INTEGER) {
            AppendNumber(out, qint64(sqlite3_column_int64(row, index)));
            return true;
        }
        if (storage == SQLITE_FLOAT) {
            AppendNumber(out, sqlite3_column_double(row, index));
            return true;
        }
        if (storage != SQLITE_TEXT) return false;
        const QByteArray text = Trimmed(bytes, length);
        if (text.isEmpty()) {
            out.append("\\N", 2);
            return true;
        }
        const std::optional<double> real = RealNumber(text);
        if (!real) return false;
        AppendNumber(out, *real);
        return true;
    }
    case ColumnType::DateTime: {
        if (storage != SQLITE_TEXT) return false;
        const QByteArray text = Trimmed(bytes, length);
        if (text.isEmpty())
            out.append("\\N", 2);
        else
            AppendEscaped(out, text.constData(), int(text.size()));
        return true;
    }
    }
    return false;
}

QString ValueText(sqlite3_stmt *row, int index) {
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, index)));
    if (text.size() > 40) text = text.left(40) + u"…"_s;
    return text;
}

struct TableCopy {
    DbConnection &target;
    PostgresBackend &server;
    Source &source;
    QString *reason;
};

bool CopyTable(TableCopy &copy, const SchemaTable &table, const QStringList &present, int number, int tables,
               const MigrationProgress &progress) {
    QStringList names;
    QList<ColumnType> types;
    for (const SchemaColumn &column : table.columns)
        if (present.contains(column.name.toLower())) {
            names << column.name;
            types << column.type;
        }
    if (names.isEmpty()) return true;
    const QString columnList = names.join(u',');
    const bool ordered = table.column(u"编号"_s) && present.contains(u"编号"_s);
    const int idColumn = ordered ? int(names.indexOf(u"编号"_s)) : -1;

    Statement count;
    if (!count.prepare(copy.source.db, u"select count(*) from "_s + table.name) ||
        sqlite3_step(count.handle) != SQLITE_ROW) {
        *copy.reason = u"无法读取表 %1：%2"_s.arg(table.name, copy.source.error());
        return false;
    }
    const qint64 rows = sqlite3_column_int64(count.handle, 0);

    Statement read;
    if (!read.prepare(copy.source.db, u"select "_s + columnList + u" from "_s + table.name +
                                          (ordered ? u" order by 编号"_s : QString()))) {
        *copy.reason = u"无法读取表 %1：%2"_s.arg(table.name, copy.source.error());
        return false;
    }
    if (!copy.server.copyBegin(u"copy "_s + table.name + u" ("_s + columnList + u") from stdin"_s)) {
        *copy.reason = u"表 %1 迁移失败：%2"_s.arg(table.name, copy.server.error());
        return false;
    }
    QByteArray buffer;
    buffer.reserve(kCopyChunk + 4096);
    qint64 done = 0;
    int rc;
    bool sent = true;
    if (progress) progress(number, tables, 0, rows);
    while ((rc = sqlite3_step(read.handle)) == SQLITE_ROW) {
        for (int c = 0; c < names.size(); ++c) {
            if (c > 0) buffer.append('\t');
            if (!AppendValue(buffer, read.handle, c, types[c])) {
                const QString id =
                    idColumn >= 0 ? ValueText(read.handle, idColumn) : QString::number(done + 1);
                *copy.reason = u"表 %1 中编号为 %2 的行，字段 %3 的值“%4”不能作为%5迁移。"_s.arg(
                    table.name, id, names[c], ValueText(read.handle, c), TypeWord(types[c]));
                copy.server.copyAbort(*copy.reason);
                return false;
            }
        }
        buffer.append('\n');
        ++done;
        if (buffer.size() >= kCopyChunk) {
            sent = copy.server.copyPut(buffer.constData(), buffer.size());
            if (!sent) break;
            buffer.clear();
        }
        if (progress && done % kProgressRows == 0) progress(number, tables, done, rows);
    }
    if (!sent) {
        *copy.reason = u"表 %1 迁移失败：%2"_s.arg(table.name, copy.server.error());
        return false;
    }
    if (rc != SQLITE_DONE) {
        *copy.reason = u"无法读取表 %1：%2"_s.arg(table.name, copy.source.error());
        copy.server.copyAbort(*copy.reason);
        return false;
    }
    qint64 taken = -1;
    if ((!buffer.isEmpty() && !copy.server.copyPut(buffer.constData(), buffer.size())) ||
        !copy.server.copyEnd(&taken)) {
        *copy.reason = u"表 %1 迁移失败：%2"_s.arg(table.name, copy.server.error());
        return false;
    }
    // Counted again on the server, apart from what COPY reported.
    RecordSet counted;
    counted.Bind(copy.target);
    if (!counted.Open(u"select count(*) from "_s + table.name)) {
        *copy.reason = u"表 %1 迁移失败：%2"_s.arg(table.name, copy.target.lastError());
        return false;
    }
    const qint64 onServer = counted.ReadInt(0);
    if (onServer != rows || taken != rows || done != rows) {
        *copy.reason =
            u"表 %1 的行数不一致：本地 %2 行，服务器 %3 行。"_s.arg(table.name).arg(rows).arg(onServer);
        return false;
    }
    if (progress) progress(number, tables, rows, rows);
    return true;
}

QStringList ExistingServerTables(DbConnection &target, bool *ok) {
    RecordSet list;
    list.Bind(target);
    QStringList names;
    *ok = list.Open(
        u"select lower(table_name) from information_schema.tables where table_schema=current_schema()"_s);
    for (; *ok && !list.Eof(); list.MoveNext())
        names << list.ReadText(0);
    return names;
}

} // namespace

bool CreateServerDatabase(DbConnection &target, const MigrationLogin &login, QString *reason) {
    DbConnection maintenance;
    if (!maintenance.OpenPostgres({login.host, u"postgres"_s, login.user, login.password})) {
        *reason = maintenance.lastError();
        return false;
    }
    if (!maintenance.Execute(u"create database "_s + QuotedIdentifier(login.database) +
                             u" encoding 'UTF8' template template0"_s)) {
        *reason = maintenance.lastError();
        return false;
    }
    maintenance.Close();
    if (!target.OpenPostgres({login.host, login.database, login.user, login.password})) {
        *reason = target.lastError();
        return false;
    }
    return true;
}

QString MigrationSourceProblem(const QString &sqliteFile) {
    Source source;
    if (!source.open(sqliteFile)) return u"无法打开本地数据库文件：%1"_s.arg(sqliteFile);
    QString error;
    const QHash<QString, QStringList> columns = SourceColumns(source, &error);
    if (!error.isEmpty()) return u"无法读取本地数据库：%1"_s.arg(error);
    return ProblemOf(columns);
}

bool CreateServerTables(DbConnection &target, QString *reason) {
    bool ok = false;
    const QStringList existing = ExistingServerTables(target, &ok);
    if (!ok) {
        *reason = target.lastError();
        return false;
    }
    QStringList clash;
    for (const SchemaTable &table : SchemaTables())
        if (existing.contains(table.name.toLower())) clash << table.name;
    if (!clash.isEmpty()) {
        *reason = u"目标数据库中已经有本系统的数据表（%1），不能再次迁移。请选择新建一个空数据库。"_s.arg(
            clash.mid(0, 5).join(u"、"_s) + (clash.size() > 5 ? u" 等"_s : QString()));
        return false;
    }
    Transaction tx(target);
    if (!tx.ok()) {
        *reason = target.lastError();
        return false;
    }
    for (const QString &statement : TheServerDdl().tables)
        if (!target.Execute(statement)) {
            *reason = target.lastError();
            return false;
        }
    if (!tx.commit()) {
        *reason = target.lastError();
        return false;
    }
    return true;
}

bool DropServerTables(DbConnection &target) {
    Transaction tx(target);
    if (!tx.ok() || !DropSchemaUpkeep(target)) return false;
    for (const SchemaTable &table : SchemaTables())
        if (!target.Execute(u"drop table if exists "_s + table.name)) return false;
    return tx.commit();
}

bool MigrateTables(const QString &sqliteFile, DbConnection &target, QString *reason,
                   const MigrationProgress &progress) {
    reason->clear();
    auto *server = dynamic_cast<PostgresBackend *>(target.backend());
    if (!server) {
        *reason = u"目标不是 PostgreSQL 数据库。"_s;
        return false;
    }
    bool copied = false;
    {
        Source source;
        if (!source.open(sqliteFile)) {
            *reason = u"无法打开本地数据库文件：%1"_s.arg(sqliteFile);
            return false;
        }
        sqlite3_busy_timeout(source.db, 5000);
        // One read transaction: every table as of the same moment.
        if (!source.exec("begin") || !source.exec("select count(*) from sqlite_master")) {
            *reason = u"无法读取本地数据库：%1"_s.arg(source.error());
            return false;
        }
        QString error;
        const QHash<QString, QStringList> columns = SourceColumns(source, &error);
        if (!error.isEmpty()) {
            *reason = u"无法读取本地数据库：%1"_s.arg(error);
            return false;
        }
        if (const QString problem = ProblemOf(columns); !problem.isEmpty()) {
            *reason = problem;
            return false;
        }
        Transaction tx(target);
        copied = tx.ok();
        TableCopy copy{target, *server, source, reason};
        const QList<SchemaTable> &tables = SchemaTables();
        for (int i = 0; copied && i < tables.size(); ++i) {
            const QStringList present = columns.value(tables[i].name.toLower());
            copied = CopyTable(copy, tables[i], present, i + 1, int(tables.size()), progress);
            if (copied && !DataAdminStep(DataStep::MigrationTable, i + 1)) {
                *reason = u"迁移被中止。"_s;
                copied = false;
            }
        }
        for (int i = 0; copied && i < TheServerDdl().indexes.size(); ++i)
            copied = target.Execute(TheServerDdl().indexes[i]);
        copied = copied && AdvanceIdentitySequences(target);
        // The ledger's total and the drug search index, built once from the rows just copied.
        copied = copied && InstallSchemaUpkeep(target);
        if (copied && !DataAdminStep(DataStep::MigrationCopied)) {
            *reason = u"迁移被中止。"_s;
            copied = false;
        }
        if (copied) copied = tx.commit();
        if (!copied && reason->isEmpty()) *reason = target.lastError();
    }
    if (!copied) DropServerTables(target);
    return copied;
}

bool WriteServerConfiguration(const QString &configPath, const MigrationLogin &login, QString *reason) {
    // The keys go into a copy first: the switch is one rename, so the file is either the old one
    // or the whole new one.
    QByteArray temp = QFile::encodeName(configPath) + ".switch-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *reason = u"无法写入配置文件：%1"_s.arg(configPath);
        return false;
    }
    struct stat st {};
    ::fchmod(fd, ::stat(QFile::encodeName(configPath).constData(), &st) == 0 ? st.st_mode & 07777 : 0600);
    ::close(fd);
    const QString copy = QFile::decodeName(temp);
    bool ok = true;
    if (QFileInfo::exists(configPath)) {
        bool read = false;
        const QByteArray bytes = ReadFileBytes(configPath, &read);
        ok = read && WriteFileBytes(copy, bytes);
    }
    const QString key = ConfigKey();
    const QString system = u"System"_s;
    ok = ok && WriteIniValue(copy, system, u"Db_host"_s, EncipherConfigValue(login.host, key)) &&
         WriteIniValue(copy, system, u"Db_user"_s, EncipherConfigValue(login.user, key)) &&
         WriteIniValue(copy, system, u"Db_name"_s, EncipherConfigValue(login.database, key)) &&
         WriteIniValue(copy, system, u"Db_pass"_s, EncipherConfigValue(login.password, key)) &&
         WriteIniValue(copy, system, u"Dtype"_s, u"1"_s) &&
         WriteIniValue(copy, system, u"install"_s, u"Yes"_s);
    if (ok && !DataAdminStep(DataStep::MigrationConfig)) ok = false;
    ok = ok && ::rename(temp.constData(), QFile::encodeName(configPath).constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        *reason = u"无法写入配置文件：%1"_s.arg(configPath);
        return false;
    }
    SyncFolder(QFileInfo(configPath).absolutePath());
    return true;
}

bool FinishMigration(const QString &sqliteFile, DbConnection &target, const MigrationLogin &login,
                     const QString &configPath, QString *reason, const MigrationProgress &progress) {
    if (!MigrateTables(sqliteFile, target, reason, progress)) return false;
    bool switched = DataAdminStep(DataStep::MigrationCommitted);
    if (!switched) *reason = u"迁移被中止。"_s;
    switched = switched && WriteServerConfiguration(configPath, login, reason);
    if (!switched) DropServerTables(target);
    return switched;
}
