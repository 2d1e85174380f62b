/*
 * Talks to PostgreSQL through libpq over one blocking connection. open makes the connection and
 * fixes the session settings that the other methods count on; run sends a statement with its
 * values as text and turns the text answer into typed cells. inspect has the server prepare and
 * explain a statement, then collects tables, functions and writes from the plan. Bulk loads go
 * copyBegin, any number of copyPut, then copyEnd or copyAbort, with no other statement in between.
 */
#include "platform/db/postgres_backend.h"

#include "platform/db/db_values.h"
#include "platform/db/result_table.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sql_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Type oids of pg_type that arrive as something other than text.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// How a column's text is read into a cell. The kind is settled once per column, before the rows
// are walked.
enum class ColumnKind { Text, Int, Real, Bool };

ColumnKind KindOf(Oid type) {
    switch (type) {
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid: return ColumnKind::Int;
    case kFloat4:
    case kFloat8:
    case kNumeric: return ColumnKind::Real;
    case kBool: return ColumnKind::Bool;
    // Dates, among other types, stay as the text the server sent.
    default: return ColumnKind::Text;
    }
}

// Frees the libpq result on every way out of a method, early returns included; PQclear accepts
// null.
struct Result {
    PGresult *handle = nullptr;
    ~Result() { PQclear(handle); }
};

QString ErrorText(const char *message) { return QString::fromUtf8(message).trimmed(); }

void IgnoreNotice(void *, const char *) {}

void AddOnce(QStringList &list, const QString &item) {
    if (!list.contains(item, Qt::CaseInsensitive)) list << item;
}

QString Qualified(const QJsonObject &node, const QString &nameKey) {
    const QString name = node.value(nameKey).toString();
    const QString schema = node.value(u"Schema"_s).toString();
    // "public" is left off, so its tables appear under their bare names, while one from elsewhere
    // reads like "pg_catalog.pg_class".
    return schema.isEmpty() || schema == u"public"_s ? name : schema + u'.' + name;
}

// One step of an EXPLAIN (FORMAT JSON, VERBOSE) plan and the steps below it.
void ReadPlan(const QJsonObject &node, StatementInspection &out) {
    const QString type = node.value(u"Node Type"_s).toString();
    // The step may sit deep in the plan, as when a WITH part of a select deletes rows, so one
    // match at any depth marks the whole statement. LockRows comes from "select ... for update".
    if (type == u"ModifyTable"_s || type == u"LockRows"_s) out.writes = true;
    if (node.contains(u"Relation Name"_s)) AddOnce(out.tables, Qualified(node, u"Relation Name"_s));
    if (node.contains(u"Function Name"_s)) AddOnce(out.functions, Qualified(node, u"Function Name"_s));
    for (const QJsonValue &child : node.value(u"Plans"_s).toArray()) ReadPlan(child.toObject(), out);
}

}  // namespace

PostgresBackend::~PostgresBackend() { PQfinish(conn_); }

QByteArray PostgresBackend::applicationName() { return "clinic/" + QByteArray::number(qint64(getpid())); }

std::unique_ptr<PostgresBackend> PostgresBackend::open(
    const QList<QPair<QByteArray, QByteArray>> &keywords, QString *error) {
    // A connection that cannot be made gives up after a few seconds instead of hanging the window.
    QList<QPair<QByteArray, QByteArray>> all{{"connect_timeout", "5"},
                                             {"client_encoding", "UTF8"},
                                             {"application_name", applicationName()}};
    // libpq lets a later entry override an earlier one with the same key, so a caller's own
    // connect_timeout replaces the 5 seconds.
    all += keywords;
    std::vector<const char *> keys, values;
    // The arrays hold bare pointers into the byte arrays of all, which must therefore live until
    // the connect call has returned.
    for (const auto &[key, value] : std::as_const(all)) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    // libpq finds the end of the arrays by the null key.
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // Made before connecting, so that each failure below closes the connection through the
    // destructor.
    std::unique_ptr<PostgresBackend> backend(new PostgresBackend);
    // The final 1 allows a dbname that holds a connection string to be expanded;
    // OpenConnectionString relies on it.
    backend->conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!backend->conn_ || PQstatus(backend->conn_) != CONNECTION_OK) {
        *error = backend->conn_ ? ErrorText(PQerrorMessage(backend->conn_))
                                : u"out of memory"_s;
        return nullptr;
    }
    // Without a processor of its own, libpq prints notices to stderr.
    PQsetNoticeProcessor(backend->conn_, IgnoreNotice, nullptr);
    // ISO dates come back as "YYYY-MM-DD HH:MM:SS"; doubled quotes are the only escape.
    Result setup{PQexec(backend->conn_,
                        "set datestyle to ISO, YMD; set standard_conforming_strings to on")};
    // PQexec stops at the first command that fails and returns the last result, so this one check
    // covers both settings.
    if (PQresultStatus(setup.handle) != PGRES_COMMAND_OK) {
        *error = ErrorText(PQerrorMessage(backend->conn_));
        return nullptr;
    }
    return backend;
}

bool PostgresBackend::inspect(const QString &sql, StatementInspection &out) {
    error_.clear();
    // Starts from an empty report, so nothing from an earlier statement mixes in.
    out = {};
    const auto fail = [this](PGresult *result) {
        error_ = ErrorText(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
        if (error_.isEmpty()) error_ = ErrorText(PQerrorMessage(conn_));
        return false;
    };
    int placeholders = 0;
    const QByteArray text = NumberPlaceholders(sql, &placeholders).toUtf8();
    // Neither the prepare nor the explain below supplies values, so a statement with placeholders
    // is refused here with a clear message.
    if (placeholders > 0) {
        error_ = u"the statement takes values"_s;
        return false;
    }
    // The extended protocol parses exactly one statement; a second one is an error.
    Result prepared{PQprepare(conn_, "", text.constData(), 0, nullptr)};
    if (PQresultStatus(prepared.handle) != PGRES_COMMAND_OK) return fail(prepared.handle);
    // The empty name is the session's unnamed statement, which the next prepare replaces; nothing
    // has to be freed on the server.
    Result described{PQdescribePrepared(conn_, "")};
    if (PQresultStatus(described.handle) != PGRES_COMMAND_OK) return fail(described.handle);
    out.columns = PQnfields(described.handle);
    // The plan names every table read, also through a view; without ANALYZE nothing runs.
    const QByteArray explain = "explain (verbose, format json) " + text;
    Result plan{PQexecParams(conn_, explain.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)};
    // A statement that EXPLAIN does not take, such as "create table", fails here although it could
    // be prepared.
    if (PQresultStatus(plan.handle) != PGRES_TUPLES_OK || PQntuples(plan.handle) < 1)
        return fail(plan.handle);
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(PQgetvalue(plan.handle, 0, 0), PQgetlength(plan.handle, 0, 0)));
    const QJsonArray plans = document.array();
    if (plans.isEmpty()) {
        error_ = u"no plan"_s;
        return false;
    }
    // One statement can yield several plans, for example when a rule rewrites it; their findings
    // are merged.
    for (const QJsonValue &entry : plans) ReadPlan(entry.toObject().value(u"Plan"_s).toObject(), out);
    return true;
}

// commandTag_ and changes_ move only when a statement succeeds, while error_ and busy_ are reset
// at the start of each call.
bool PostgresBackend::run(const QString &sql, const QVariantList &params, ResultTable *out) {
    error_.clear();
    busy_ = false;
    int placeholders = 0;
    const QByteArray text = NumberPlaceholders(sql, &placeholders).toUtf8();
    if (placeholders != params.size()) {
        error_ = u"the statement takes %1 values, %2 were given"_s.arg(placeholders).arg(params.size());
        return false;
    }
    // Owns the bytes that values points to until the call has returned.
    std::vector<QByteArray> storage;
    std::vector<const char *> values;
    std::vector<int> lengths;
    storage.reserve(std::size_t(params.size()));
    for (const QVariant &param : params) {
        if (ClassifyValue(param) == ValueClass::Null) {
            storage.emplace_back();
            // A null pointer is how libpq is told SQL NULL. An empty string has a valid pointer
            // and length 0, so the two stay distinct.
            values.push_back(nullptr);
        } else {
            storage.push_back(ValueBytes(param));
            values.push_back(storage.back().constData());
        }
        lengths.push_back(int(storage.back().size()));
    }
    // No parameter types are given, so the server infers each from where the placeholder stands.
    // The final 0 asks for the results as text, which the cell code below expects.
    Result result{PQexecParams(conn_, text.constData(), int(params.size()), nullptr, values.data(),
                               lengths.data(), nullptr, 0)};
    const ExecStatusType status = PQresultStatus(result.handle);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        error_ = ErrorText(result.handle ? PQresultErrorMessage(result.handle) : PQerrorMessage(conn_));
        // A lost connection can leave the result without a message of its own; the connection then
        // has the reason.
        if (error_.isEmpty()) error_ = ErrorText(PQerrorMessage(conn_));
        // lock_not_available, deadlock_detected, serialization_failure: another session held it.
        const char *state = result.handle ? PQresultErrorField(result.handle, PG_DIAG_SQLSTATE) : nullptr;
        const QByteArray code(state ? state : "");
        busy_ = code == "55P03" || code == "40P01" || code == "40001";
        return false;
    }
    commandTag_ = QString::fromUtf8(PQcmdStatus(result.handle));
    // "INSERT 0 3" gives 3. A command without a row count gives an empty text, which converts to
    // 0.
    changes_ = QByteArray(PQcmdTuples(result.handle)).toLongLong();
    if (!out) return true;

    const int columns = PQnfields(result.handle);
    const int rows = PQntuples(result.handle);
    QStringList names;
    std::vector<ColumnKind> kinds;
    for (int c = 0; c < columns; ++c) {
        // Unquoted names come back folded (对应id); give them the schema's spelling again.
        names << SchemaColumnSpelling(QString::fromUtf8(PQfname(result.handle, c)));
        kinds.push_back(KindOf(PQftype(result.handle, c)));
    }
    out->setColumns(names);
    out->reserveRows(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Has to come first: for a null cell PQgetvalue returns an empty string, which would
            // otherwise pass for empty text or the number 0.
            if (PQgetisnull(result.handle, r, c)) {
                out->appendNull();
                continue;
            }
            const char *value = PQgetvalue(result.handle, r, c);
            const int length = PQgetlength(result.handle, r, c);
            switch (kinds[std::size_t(c)]) {
            case ColumnKind::Int: {
                qint64 number = 0;
                std::from_chars(value, value + length, number);
                out->appendInt(number);
                break;
            }
            case ColumnKind::Real: {
                // Not strtod: the program's locale may use a decimal comma.
                double number = 0;
                std::from_chars(value, value + length, number);
                out->appendReal(number);
                break;
            }
            // In text form a boolean arrives as "t" or "f".
            case ColumnKind::Bool: out->appendBool(value[0] == 't'); break;
            case ColumnKind::Text:
                if (!out->appendText(value, std::size_t(length))) {
                    error_ = u"result too large"_s;
                    // The rows read so far are dropped, so a caller never takes part of a result
                    // for the whole.
                    out->clear();
                    return false;
                }
                break;
            }
        }
        out->endRow();
    }
    return true;
}

// Success means the server now waits for data. The connection takes no ordinary statement until
// copyEnd or copyAbort has finished the copy.
bool PostgresBackend::copyBegin(const QString &sql) {
    error_.clear();
    Result result{PQexec(conn_, sql.toUtf8().constData())};
    if (PQresultStatus(result.handle) != PGRES_COPY_IN) {
        error_ = ErrorText(result.handle ? PQresultErrorMessage(result.handle) : PQerrorMessage(conn_));
        if (error_.isEmpty()) error_ = ErrorText(PQerrorMessage(conn_));
        return false;
    }
    return true;
}

bool PostgresBackend::copyPut(const char *data, qsizetype size) {
    // The connection blocks, so 1 means sent; -1 a broken connection.
    while (size > 0) {
        // libpq takes the length as an int, so larger data is cut at 1 GiB: 2.5 GiB goes out as 1,
        // 1 and 0.5. A cut may fall inside a row, as the server reads the pieces as one stream.
        const int piece = int(std::min<qsizetype>(size, 1 << 30));
        if (PQputCopyData(conn_, data, piece) != 1) {
            error_ = ErrorText(PQerrorMessage(conn_));
            return false;
        }
        data += piece;
        size -= piece;
    }
    return true;
}

// Sending the end mark proves little: bad rows and broken constraints show up only in the results
// read below.
bool PostgresBackend::copyEnd(qint64 *rows) {
    if (PQputCopyEnd(conn_, nullptr) != 1) {
        error_ = ErrorText(PQerrorMessage(conn_));
        return false;
    }
    bool ok = true;
    // The COPY's own result, then the end of the results.
    while (PGresult *raw = PQgetResult(conn_)) {
        Result result{raw};
        if (PQresultStatus(raw) != PGRES_COMMAND_OK) {
            if (ok) error_ = ErrorText(PQresultErrorMessage(raw));
            ok = false;
        } else {
            commandTag_ = QString::fromUtf8(PQcmdStatus(raw));
            changes_ = QByteArray(PQcmdTuples(raw)).toLongLong();
            if (rows) *rows = changes_;
        }
    }
    return ok;
}

// A reason instead of null makes the server fail the COPY, so none of its rows are kept. That
// error is expected, so the results are only drained, and error_ carries the caller's reason.
// Inside a transaction the failure aborts that transaction too.
void PostgresBackend::copyAbort(const QString &reason) {
    PQputCopyEnd(conn_, reason.toUtf8().constData());
    while (PGresult *raw = PQgetResult(conn_))
        PQclear(raw);
    error_ = reason;
}
