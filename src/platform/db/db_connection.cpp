/*
 * Carries every statement of a connection through one backend_ and keeps the state that the
 * engines do not keep in common: the last error, the rows changed, the insert ids and the open
 * transaction levels. An open call drops the old session before it tries the new one. Execute and
 * Query both end in run, which adds the id clause and the savepoint that PostgreSQL needs;
 * transaction commands go through runControl instead. savedInsertIds_ has one entry per open
 * level, so its size is the nesting depth that begin, commit and rollback work from. Transaction
 * ties one such level to a scope.
 */
#include "platform/db/db_connection.h"

#include "platform/db/postgres_backend.h"
#include "platform/db/result_table.h"
#include "platform/db/schema_catalogue.h"
#include "platform/db/sql_text.h"
#include "platform/db/sqlite_backend.h"

#include <QDebug>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Nothing here tells which placeholder holds the secret, so a statement that mentions one loses
// all its values in the log, not just the sensitive one.
QString ValuesForLog(const QString &sql, const QVariantList &params) {
    if (params.isEmpty()) return {};
    if (MentionsSecret(sql)) return u" [values withheld]"_s;
    QStringList shown;
    for (const QVariant &value : params) {
        QString text = value.isNull() ? u"NULL"_s : value.toString();
        if (text.size() > 200) text = text.left(200) + u"..."_s;
        shown << text;
    }
    return u" ["_s + shown.join(u", "_s) + u']';
}

void LogFailure(const QString &sql, const QVariantList &params, const QString &error) {
    // PostgreSQL quotes the failing line and the offending value after the first line.
    const QString shown = MentionsSecret(sql) ? MaskQuoted(error.section(u'\n', 0, 0), true) : error;
    // The three texts go into a single arg call, which fills them in one pass. Chained calls would
    // replace a "%2" that happens to stand in the SQL, as in a LIKE pattern.
    qWarning().noquote() << u"SQL failed: %1\n    %2%3"_s.arg(shown, SqlForLog(sql), ValuesForLog(sql, params));
}

// "Key=Value;Key={va;lue};..." of an ADO connection string; keys in lower case.
QHash<QString, QString> ParseAdoString(const QString &text) {
    // "Driver={SQL Server};Pwd={a;b}" gives driver -> "SQL Server" and pwd -> "a;b". A key given
    // twice keeps its last value, and a part without a key before "=" is dropped.
    QHash<QString, QString> pairs;
    QString part;
    // The character that ends the quoted stretch being read, null outside one. While it is set, a
    // semicolon is ordinary text.
    QChar closing;
    auto take = [&] {
        const qsizetype eq = part.indexOf(u'=');
        // The split is at the first "=", so a value may contain more of them.
        if (eq > 0) {
            QString value = part.mid(eq + 1).trimmed();
            if (value.size() >= 2
                && ((value.front() == u'{' && value.back() == u'}')
                    || (value.front() == u'"' && value.back() == u'"')
                    || (value.front() == u'\'' && value.back() == u'\'')))
                value = value.mid(1, value.size() - 2);
            pairs.insert(part.left(eq).trimmed().toLower(), value);
        }
        part.clear();
    };
    for (QChar c : text) {
        if (!closing.isNull()) {
            // The closing character is still appended below, because take needs to see both ends
            // of the pair before it strips them.
            if (c == closing) closing = QChar();
        } else if (c == u'{') {
            closing = u'}';
        } else if (c == u'"' || c == u'\'') {
            closing = c;
        } else if (c == u';') {
            take();
            continue;
        }
        part += c;
    }
    // The last pair usually has no semicolon after it.
    take();
    return pairs;
}

// Tells run that the caller already asks for rows back, so that no second returning clause is
// appended.
bool HasReturning(const QString &sql) {
    static const QRegularExpression returning(uR"(\breturning\b)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    return returning.match(sql).hasMatch();
}

}  // namespace

DbConnection::DbConnection() = default;
DbConnection::~DbConnection() { Close(); }

bool DbConnection::OpenAccess(const QString &path, const QString &password) {
    // SQLite has no database password: the file's mode protects it. The setting is still
    // accepted so the callers hand it on as before.
    Q_UNUSED(password);
    // The old session ends before the new one is tried, so a failed open leaves the connection
    // closed, with the reason in lastError_.
    Close();
    auto backend = SqliteBackend::open(path, &lastError_);
    if (!backend) {
        qWarning().noquote() << u"Cannot open the database file %1: %2"_s.arg(path, lastError_);
        return false;
    }
    backend_ = std::move(backend);
    return true;
}

bool DbConnection::OpenSqlServer(const QString &host, const QString &database, const QString &user,
                                 const QString &password) {
    return OpenPostgres({host, database, user, password});
}

// "db1:5433" gives port 5433 and host db1, and "[::1]:5433" gives host ::1. A bare "::1" does not
// match the pattern, since its first part may hold no colon, and passes through whole as the host.
// ":5433" sets the port alone.
QList<QPair<QByteArray, QByteArray>> PostgresKeywords(const PostgresLogin &login) {
    QList<QPair<QByteArray, QByteArray>> keywords;
    QString host = login.host.trimmed();
    // "host:port", "/socket/folder:port" or "[v6]:port"; a bare IPv6 address keeps its colons.
    static const QRegularExpression withPort(uR"(^(\[[^\]]*\]|[^:]*):(\d+)$)"_s);
    if (const auto m = withPort.match(host); m.hasMatch()) {
        host = m.captured(1);
        if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
        keywords.append({"port", m.captured(2).toUtf8()});
    }
    if (!host.isEmpty()) keywords.append({"host", host.toUtf8()});
    if (!login.database.isEmpty()) keywords.append({"dbname", login.database.toUtf8()});
    if (!login.user.isEmpty()) keywords.append({"user", login.user.toUtf8()});
    if (!login.password.isEmpty()) keywords.append({"password", login.password.toUtf8()});
    return keywords;
}

bool DbConnection::OpenPostgres(const PostgresLogin &login) {
    Close();
    // libpq considers only the first dbname for expansion. The entry put in front takes that
    // place, so the login's own dbname further on is read as a plain name.
    QList<QPair<QByteArray, QByteArray>> keywords = PostgresKeywords(login);
    // A dbname that looks like "key=value" must not be expanded into other settings.
    keywords.prepend({"dbname", QByteArray()});
    auto backend = PostgresBackend::open(keywords, &lastError_);
    if (!backend) {
        qWarning().noquote() << u"Cannot connect to PostgreSQL %1/%2 as %3: %4"_s.arg(
            login.host, login.database, login.user, lastError_);
        return false;
    }
    backend_ = std::move(backend);
    return true;
}

bool DbConnection::OpenConnectionString(const QString &text) {
    // A libpq string such as "host=a dbname=b" comes out as the single key "host", so it meets
    // none of the tests below and reaches the last branch.
    const QHash<QString, QString> ado = ParseAdoString(text);
    const bool jet = ado.value(u"provider"_s).contains(u"jet"_s, Qt::CaseInsensitive)
                     || ado.value(u"provider"_s).contains(u"ace"_s, Qt::CaseInsensitive);
    // A Jet or ACE provider decides by itself. Without one, a data source counts as a file only if
    // neither driver nor server is named.
    if (jet || (ado.contains(u"data source"_s) && !ado.contains(u"driver"_s)
                && !ado.contains(u"server"_s)))
        return OpenAccess(ado.value(u"data source"_s), ado.value(u"jet oledb:database password"_s));
    if (ado.contains(u"driver"_s) || ado.contains(u"server"_s)) {
        // Returns the value of the first key that is present, even an empty one; the synonyms
        // after it are then not looked at.
        auto first = [&](std::initializer_list<const char16_t *> keys) {
            for (const char16_t *key : keys)
                if (ado.contains(QString::fromUtf16(key))) return ado.value(QString::fromUtf16(key));
            return QString();
        };
        return OpenSqlServer(first({u"server", u"address", u"addr"}),
                             first({u"database", u"initial catalog"}), first({u"uid", u"user id"}),
                             first({u"pwd", u"password"}));
    }
    // A libpq "host=... dbname=..." string or a postgresql:// address.
    Close();
    // Here the expansion of dbname is wanted: libpq takes the whole text apart itself. The log
    // line below leaves the text out, as it can hold a password.
    auto backend = PostgresBackend::open({{"dbname", text.toUtf8()}}, &lastError_);
    if (!backend) {
        qWarning().noquote() << u"Cannot connect to PostgreSQL: %1"_s.arg(lastError_);
        return false;
    }
    backend_ = std::move(backend);
    return true;
}

void DbConnection::Close() {
    // Closing the session rolls back whatever is still open.
    backend_.reset();
    forgetSession();
}

// Everything that belongs to one session goes, or a new session would start with old ids or seem
// to be inside a transaction. lastError_ stays readable after a Close.
void DbConnection::forgetSession() {
    insertIds_.clear();
    savedInsertIds_.clear();
    failedInTransaction_ = false;
    transactionLost_ = false;
    changes_ = 0;
}

bool DbConnection::isOpen() const { return backend_ != nullptr; }

bool DbConnection::Execute(const QString &sql, const QVariantList &params) {
    return run(sql, params, nullptr);
}

bool DbConnection::Query(const QString &sql, const QVariantList &params, ResultTable &out) {
    return run(sql, params, &out);
}

// Order matters here: the backend's answers are copied right after the statement, then the
// savepoint is settled, then the insert id is recorded, and only then is a failure reported.
bool DbConnection::run(const QString &sql, const QVariantList &params, ResultTable *out) {
    changes_ = 0;
    if (!backend_) {
        lastError_ = u"the connection is not open"_s;
        lastErrorBusy_ = false;
        LogFailure(sql, params, lastError_);
        return false;
    }
    // The engine is back in autocommit at this point, so a statement let through would be stored
    // at once, outside the change it belongs to.
    if (transactionLost_) {
        // lastError_ keeps the failure that ended the transaction.
        LogFailure(sql, params, u"the transaction was rolled back by the database"_s);
        if (out) out->clear();
        return false;
    }
    const SchemaTable *insertInto = nullptr;
    // Stays null for anything but an insert into a table of the schema catalogue; other statements
    // leave insertIds_ untouched.
    if (const QString table = InsertTable(sql); !table.isEmpty()) insertInto = FindSchemaTable(table);

    const bool postgres = backend_->kind() == DbKind::Postgres;
    QString text = sql;
    ResultTable returned;
    ResultTable *target = out;
    // "insert into t (a) values (?)" is sent with "returning 编号" on a line of its own, so a
    // trailing "--" comment cannot swallow it. A caller that passed out finds the id row there;
    // otherwise a local table takes it.
    if (insertInto && postgres && !HasReturning(sql)) {
        // The id of this session's own row; reading max(编号) would race other workstations.
        text = StripStatementEnd(sql) + u"\nreturning 编号"_s;
        if (!target) target = &returned;
    }
    // A failed statement would abort the whole PostgreSQL transaction; a savepoint keeps the
    // failure to this statement, as on SQLite.
    const bool guard = postgres && inTransaction();
    if (guard && !backend_->run(u"savepoint clinic_statement"_s, {}, nullptr)) {
        lastError_ = backend_->error();
        lastErrorBusy_ = backend_->busy();
        failedInTransaction_ = true;
        LogFailure(sql, params, lastError_);
        return false;
    }
    const bool ok = backend_->run(text, params, target);
    // Read now, because the savepoint commands below run on the same backend and overwrite its
    // error, busy flag and row count.
    const QString error = backend_->error();
    const bool busy = backend_->busy();
    const qint64 changes = backend_->changes();
    qint64 insertId = 0;
    if (ok && insertInto) {
        // SQLite keeps the rowid of an earlier insert when this one added no row, for example an
        // insert from an empty select. The row count tells the two apart.
        if (!postgres) insertId = changes > 0 ? backend_->lastRowid() : 0;
        else if (target && target->rowCount() > 0) {
            // An insert of several rows yields the id of the last row returned. If the caller's
            // own returning clause leaves out 编号, the id is 0.
            const int column = target->names.indexOf(u"编号"_s);
            if (column >= 0 && target->type(target->rowCount() - 1, column) == CellType::Int)
                insertId = target->intAt(target->rowCount() - 1, column);
        }
    }
    // Rolling back to a savepoint undoes the work but keeps the savepoint itself, so the failure
    // path must release it too, or one more would pile up with each failed statement.
    if (guard) {
        if (ok) backend_->run(u"release savepoint clinic_statement"_s, {}, nullptr);
        else {
            backend_->run(u"rollback to savepoint clinic_statement"_s, {}, nullptr);
            backend_->run(u"release savepoint clinic_statement"_s, {}, nullptr);
        }
    }
    // A failed insert is entered as 0. Keeping the older id would point the statements that follow
    // at a row from an earlier insert.
    if (insertInto) insertIds_.insert(insertInto->name.toLower(), insertId);
    if (!ok) {
        lastError_ = error;
        lastErrorBusy_ = busy;
        if (inTransaction()) {
            failedInTransaction_ = true;
            // Asked only after a failure inside a transaction. From here on run refuses statements
            // until commit or rollback has ended the outermost level.
            if (!backend_->transactionOpen()) transactionLost_ = true;
        }
        LogFailure(sql, params, error);
        if (out) out->clear();
        return false;
    }
    changes_ = changes;
    return true;
}

bool DbConnection::InspectStatement(const QString &sql, StatementInspection &out) {
    if (!backend_) {
        lastError_ = u"the connection is not open"_s;
        return false;
    }
    // As in run: a refused statement must not abort an open PostgreSQL transaction.
    const bool guard = backend_->kind() == DbKind::Postgres && inTransaction();
    if (guard && !runControl(u"savepoint clinic_statement"_s)) return false;
    const bool ok = backend_->inspect(sql, out);
    // Copied before the savepoint commands, which would replace it.
    const QString error = backend_->error();
    if (guard) {
        if (!ok) backend_->run(u"rollback to savepoint clinic_statement"_s, {}, nullptr);
        // Needed after success as well as after failure, since a rollback to the savepoint leaves
        // it in place.
        backend_->run(u"release savepoint clinic_statement"_s, {}, nullptr);
    }
    if (!ok) {
        lastError_ = error;
        LogFailure(sql, {}, error);
    }
    return ok;
}

// For transaction commands. It goes past run, so changes_, the insert ids and the failure flags
// stay as they are, and a command still reaches the engine when run would refuse it.
bool DbConnection::runControl(const QString &sql) {
    if (!backend_) return false;
    if (backend_->run(sql, {}, nullptr)) return true;
    lastError_ = backend_->error();
    lastErrorBusy_ = backend_->busy();
    LogFailure(sql, {}, lastError_);
    return false;
}

qint64 DbConnection::changes() const { return changes_; }

qint64 DbConnection::lastInsertId(const QString &table) const {
    return insertIds_.value(table.toLower(), 0);
}

bool DbConnection::insertedInto(const QString &table) const {
    return insertIds_.contains(table.toLower());
}

// A closed connection answers Sqlite, so dialect works without a session.
DbKind DbConnection::kind() const { return backend_ ? backend_->kind() : DbKind::Sqlite; }

const SqlDialect &DbConnection::dialect() const { return DialectFor(kind()); }

QString DbConnection::lastError() const { return lastError_; }

bool DbConnection::lastErrorBusy() const { return lastErrorBusy_; }

// The value is not remembered: it has no effect on a closed connection and must be set again after
// each open.
void DbConnection::setBusyTimeout(int milliseconds) {
    if (backend_) backend_->setBusyTimeout(milliseconds);
}

bool DbConnection::begin() {
    if (!backend_) return false;
    // The number of levels already open names the savepoint: the first begin starts the real
    // transaction, the second makes clinic_level_1, the third clinic_level_2. commit and rollback
    // find the same name as depth - 1.
    const std::size_t depth = savedInsertIds_.size();
    const QString sql = depth > 0 ? u"savepoint clinic_level_%1"_s.arg(depth)
                        : kind() == DbKind::Sqlite ? u"begin immediate"_s
                                                   : u"begin"_s;
    if (depth == 0) {
        // What failed before this change is not why this change fails.
        lastError_.clear();
        lastErrorBusy_ = false;
    } else if (transactionLost_) {
        return false;  // a savepoint now would start a transaction of its own
    }
    if (!runControl(sql)) return false;
    if (depth == 0) failedInTransaction_ = false;
    // Pushed only after the engine has agreed. After a failed begin there is no level to end, and
    // a commit or rollback would hit the enclosing one.
    savedInsertIds_.push_back(insertIds_);
    return true;
}

// Ends exactly one level whether it succeeds or not, so a caller must not follow a failed commit
// with a rollback. On success the ids gathered in this level pass to the one around it; on failure
// those from before it return.
bool DbConnection::commit() {
    if (!backend_ || savedInsertIds_.empty()) return false;
    const std::size_t depth = savedInsertIds_.size();
    // Each enclosing level still has to be ended by its own call. The flags fall with the last
    // one, and the connection is usable again.
    if (transactionLost_) {
        insertIds_ = savedInsertIds_.back();
        savedInsertIds_.pop_back();
        if (savedInsertIds_.empty()) transactionLost_ = failedInTransaction_ = false;
        return false;
    }
    if (depth > 1) {
        const bool ok = runControl(u"release savepoint clinic_level_%1"_s.arg(depth - 1));
        if (!ok) insertIds_ = savedInsertIds_.back();
        savedInsertIds_.pop_back();
        return ok;
    }
    bool ok = runControl(u"commit"_s);
    // PostgreSQL answers COMMIT of a failed transaction with "ROLLBACK" and no error.
    if (ok && kind() == DbKind::Postgres && backend_->commandTag() != u"COMMIT"_s) {
        ok = false;
        lastError_ = u"the transaction was rolled back"_s;
        LogFailure(u"commit"_s, {}, lastError_);
    }
    if (!ok) {
        backend_->run(u"rollback"_s, {}, nullptr);  // SQLite keeps a transaction whose commit failed
        insertIds_ = savedInsertIds_.back();
    }
    savedInsertIds_.pop_back();
    failedInTransaction_ = false;
    return ok;
}

// Gives back the insert ids as they were when this level began, whether or not the engine accepted
// the command.
bool DbConnection::rollback() {
    if (!backend_ || savedInsertIds_.empty()) return false;
    const std::size_t depth = savedInsertIds_.size();
    if (transactionLost_) {
        // The database has undone everything already; only the outermost level's end is news.
        insertIds_ = savedInsertIds_.back();
        savedInsertIds_.pop_back();
        if (savedInsertIds_.empty()) transactionLost_ = failedInTransaction_ = false;
        return depth == 1;
    }
    // runControl overwrites both on failure, so they are kept aside for the check further down.
    const QString firstError = lastError_;
    const bool firstBusy = lastErrorBusy_;
    bool ok;
    if (depth > 1) {
        const QString name = u"clinic_level_%1"_s.arg(depth - 1);
        // The second command removes the savepoint that the first leaves standing; it is skipped
        // when the first fails.
        ok = runControl(u"rollback to savepoint "_s + name)
             && runControl(u"release savepoint "_s + name);
    } else {
        ok = runControl(u"rollback"_s);
    }
    // A full disk fails the statement and then the rollback: the user must read the first.
    if (!ok && failedInTransaction_) {
        lastError_ = firstError;
        lastErrorBusy_ = firstBusy;
    }
    insertIds_ = savedInsertIds_.back();
    savedInsertIds_.pop_back();
    if (savedInsertIds_.empty()) failedInTransaction_ = false;
    return ok;
}

bool DbConnection::inTransaction() const { return !savedInsertIds_.empty(); }

// The guard holds a reference, so the connection must outlive it. If begin fails, ok() is false
// and the destructor leaves the connection alone.
Transaction::Transaction(DbConnection &connection) : connection_(connection) {
    began_ = connection_.begin();
}

Transaction::~Transaction() {
    if (began_ && !done_) connection_.rollback();
}

bool Transaction::commit() {
    if (!began_ || done_) return false;
    // Set before the attempt: a failed commit has already ended this level, and a rollback from
    // the destructor would then undo the level around it.
    done_ = true;
    return connection_.commit();
}
