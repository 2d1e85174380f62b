/*
 * Runs SQL on one SQLite connection and copies the rows into a ResultTable. Opening checks the
 * file and sets the connection up; after that, each call to run prepares one statement, binds the
 * values, steps through the rows and finalizes. Inspecting prepares a statement without running it
 * and records what it would touch. Both clear the error text and the busy flag first and report
 * failure by returning false, so these two describe the latest call. The handle is used without a
 * mutex, so calls must not overlap between threads.
 */
#include "platform/db/sqlite_backend.h"

#include "platform/db/db_values.h"
#include "platform/db/result_table.h"
#include "platform/db/sql_text.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// How long a call waits for another connection's lock before it gives up as busy.
constexpr int kBusyTimeoutMs = 5000;

// Finalizes on every way out of a function, early returns included. A null handle is harmless to
// sqlite3_finalize.
struct Statement {
    sqlite3_stmt *handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// The index counts from 1, as SQLite numbers its parameters. False means that the value was not
// bound.
bool Bind(sqlite3_stmt *statement, int index, const QVariant &value) {
    switch (ClassifyValue(value)) {
    case ValueClass::Null: return sqlite3_bind_null(statement, index) == SQLITE_OK;
    case ValueClass::Bool: return sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0) == SQLITE_OK;
    case ValueClass::Int: return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case ValueClass::Real: return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    case ValueClass::Bytes: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy; the byte array is gone when this case
        // returns, long before the statement is stepped. The same holds for texts below.
        return sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT)
               == SQLITE_OK;
    }
    case ValueClass::Text: {
        const QByteArray bytes = ValueBytes(value);
        return sqlite3_bind_text64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8)
               == SQLITE_OK;
    }
    }
    return false;
}

QString Utf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

void AddOnce(QStringList &list, const QString &item) {
    // SQLite reports a table once per column read, so repeats are common. Names compare without
    // case, and the first spelling stays.
    if (!list.contains(item, Qt::CaseInsensitive)) list << item;
}

// Called by SQLite for every action of a statement while it is prepared: the record of what
// the statement would touch. Preparing runs nothing, so every action is let through.
int RecordAction(void *context, int action, const char *first, const char *second,
                 const char *database, const char *) {
    auto &out = *static_cast<StatementInspection *>(context);
    const QString schema = Utf8(database);
    switch (action) {
    case SQLITE_SELECT: break;
    case SQLITE_READ: {
        const QString table = Utf8(first);
        // A table of the main database is listed by its bare name, any other with its schema, such
        // as temp.x.
        AddOnce(out.tables, schema.isEmpty() || schema == u"main"_s ? table : schema + u'.' + table);
        break;
    }
    // For a function SQLite passes the name as the second text; the first is null.
    case SQLITE_FUNCTION: AddOnce(out.functions, Utf8(second)); break;
    default:
        // Other actions are kept as code and names: an insert into T is recorded as 18,
        // SQLITE_INSERT, followed by T.
        AddOnce(out.otherActions, QString::number(action) + u' ' + Utf8(first) + u' ' + Utf8(second));
        break;
    }
    return SQLITE_OK;
}

}  // namespace

// Accepts a null handle, so a backend whose opening failed can be destroyed as well.
SqliteBackend::~SqliteBackend() { sqlite3_close_v2(db_); }

std::unique_ptr<SqliteBackend> SqliteBackend::open(const QString &path, QString *error) {
    // Opening without the create flag would refuse a missing file too; this gives a clearer
    // message and also turns away a directory.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        *error = u"database file not found: "_s + path;
        return nullptr;
    }
    std::unique_ptr<SqliteBackend> backend(new SqliteBackend);
    // A connection belongs to one window on the UI thread: no mutex on every column read.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &backend->db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails. The backend already owns it, so
    // the message can be read from it and the destructor closes it. Without a handle, the code
    // alone supplies the text.
    if (rc != SQLITE_OK) {
        *error = backend->db_ ? QString::fromUtf8(sqlite3_errmsg(backend->db_))
                              : QString::fromUtf8(sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_extended_result_codes(backend->db_, 1);
    // Set before the first query, so that a file locked for a moment is waited for rather than
    // refused.
    sqlite3_busy_timeout(backend->db_, kBusyTimeoutMs);
    // Reading the catalogue proves that the file is a database ("file is not a database").
    if (!backend->run(u"select count(*) from sqlite_master"_s, {}, nullptr)) {
        *error = backend->error();
        return nullptr;
    }
    return backend;
}

// The connection's latest successful insert, not necessarily that of the last statement run; 0
// when there has been none.
qint64 SqliteBackend::lastRowid() const { return sqlite3_last_insert_rowid(db_); }

// Replaces the wait set on opening; zero or less means no waiting.
void SqliteBackend::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

// Asks SQLite itself, so a transaction that it rolled back on an error is not reported as open.
bool SqliteBackend::transactionOpen() const { return sqlite3_get_autocommit(db_) == 0; }

// Must run before another call on the connection replaces its message. Returns false so that a
// caller can return its result directly.
bool SqliteBackend::fail() {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
    // SQLITE_BUSY.
    const int code = sqlite3_extended_errcode(db_) & 0xff;
    busy_ = code == SQLITE_BUSY || code == SQLITE_LOCKED;
    return false;
}

bool SqliteBackend::inspect(const QString &sql, StatementInspection &out) {
    error_.clear();
    busy_ = false;
    out = {};
    const QByteArray text = sql.toUtf8();
    Statement statement;
    const char *tail = nullptr;
    sqlite3_set_authorizer(db_, RecordAction, &out);
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement.handle, &tail);
    // Removed before any return: the callback holds a pointer to the caller's out, which later
    // statements must not write to.
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail();
    // Blank text is an error here, while run accepts it as a statement that does nothing.
    if (!statement.handle) {
        error_ = u"no statement"_s;
        return false;
    }
    // The tail points into text, which must therefore live until this check is done.
    if (tail && !OnlyBlanksAndComments(QString::fromUtf8(tail))) {
        error_ = u"more than one statement in one call"_s;
        return false;
    }
    out.columns = sqlite3_column_count(statement.handle);
    out.writes = !sqlite3_stmt_readonly(statement.handle);
    return true;
}

bool SqliteBackend::run(const QString &sql, const QVariantList &params, ResultTable *out) {
    error_.clear();
    busy_ = false;
    const QByteArray text = sql.toUtf8();
    Statement statement;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement.handle, &tail)
        != SQLITE_OK)
        return fail();
    // SQLite would run the first statement and ignore the rest; refuse, as PostgreSQL does.
    if (tail && !OnlyBlanksAndComments(QString::fromUtf8(tail))) {
        error_ = u"more than one statement in one call"_s;
        return false;
    }
    if (!statement.handle) {  // blanks or comments only
        changes_ = 0;
        if (out) out->setColumns({});
        return true;
    }
    const int expected = sqlite3_bind_parameter_count(statement.handle);
    // SQLite would read a missing value as NULL without complaint, so the counts must match
    // exactly.
    if (expected != params.size()) {
        error_ = u"the statement takes %1 values, %2 were given"_s.arg(expected).arg(params.size());
        return false;
    }
    for (int i = 0; i < params.size(); ++i)
        if (!Bind(statement.handle, i + 1, params[i])) return fail();

    const int columns = sqlite3_column_count(statement.handle);
    if (out) {
        QStringList names;
        names.reserve(columns);
        for (int c = 0; c < columns; ++c)
            names << QString::fromUtf8(sqlite3_column_name(statement.handle, c));
        // Set before stepping, so a result without rows still has its column names.
        out->setColumns(names);
    }
    int rc;
    while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
        // Without a table the rows are still stepped through, so that the statement runs to its
        // end.
        if (!out) continue;
        for (int c = 0; c < columns; ++c) {
            // One column call per cell; the value reads that follow skip the statement's checks.
            sqlite3_value *value = sqlite3_column_value(statement.handle, c);
            const char *bytes = nullptr;
            switch (sqlite3_value_type(value)) {
            // The continue belongs to the column loop: the cell is done, and the byte handling
            // below is skipped.
            case SQLITE_INTEGER: out->appendInt(sqlite3_value_int64(value)); continue;
            case SQLITE_FLOAT: out->appendReal(sqlite3_value_double(value)); continue;
            case SQLITE_NULL: out->appendNull(); continue;
            // Blobs take the same path as texts and end up as text cells with their bytes
            // unchanged.
            case SQLITE_BLOB: bytes = static_cast<const char *>(sqlite3_value_blob(value)); break;
            default: bytes = reinterpret_cast<const char *>(sqlite3_value_text(value)); break;
            }
            // Asked after the text, since reading it may convert the value to UTF-8 and change its
            // length.
            const int length = sqlite3_value_bytes(value);
            // A null pointer is normal for an empty blob; with a length above zero it means that
            // the memory ran out.
            if (length > 0 && !bytes) {
                error_ = u"out of memory"_s;
                out->clear();
                return false;
            }
            if (!out->appendText(bytes, std::size_t(length))) {
                error_ = u"result too large"_s;
                out->clear();
                return false;
            }
        }
        out->endRow();
    }
    if (rc != SQLITE_DONE) {
        // Drops the rows read so far, and the column names, so a partial result cannot pass for a
        // whole one.
        if (out) out->clear();
        return fail();
    }
    // SQLite keeps the count of the last write, so after a select it would still show an earlier
    // statement's rows; a read-only statement reports 0.
    changes_ = sqlite3_stmt_readonly(statement.handle) ? 0 : sqlite3_changes64(db_);
    return true;
}
