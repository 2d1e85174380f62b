#pragma once
// What one database engine does for DbConnection: open, run one statement with bound values,
// and hand back the rows. Logging, insert ids and transactions live in DbConnection.

#include "platform/db/sql_dialect.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class ResultTable;

// What the database makes of one statement when it only prepares it: nothing is run.
struct StatementInspection {
    int columns = 0;          // result columns
    bool writes = false;      // SQLite: not read-only; PostgreSQL: the plan changes or locks rows
    QStringList tables;       // tables read; "schema.table" outside the connection's own schema
    QStringList functions;    // SQLite: every function called; PostgreSQL: functions read as tables
    QStringList otherActions; // SQLite: whatever else the statement would do (pragma, attach ...)
};

class DbBackend {
public:
    virtual ~DbBackend() = default;
    virtual DbKind kind() const = 0;
    // Runs one statement; rows go to out when given. The error text is kept for error().
    virtual bool run(const QString &sql, const QVariantList &params, ResultTable *out) = 0;
    // Rows changed by the last statement that succeeded.
    virtual qint64 changes() const = 0;
    // SQLite: the rowid of the last insert of this connection. PostgreSQL: unused (RETURNING).
    virtual qint64 lastRowid() const { return 0; }
    // Prepares one statement without running it and says what it would do. False when the
    // database refuses it (a syntax error, an unknown name, more than one statement).
    virtual bool inspect(const QString &sql, StatementInspection &out) = 0;
    // The command tag of the last statement ("COMMIT", or "ROLLBACK" for a failed transaction).
    virtual QString commandTag() const { return {}; }
    // How long a statement waits for a database that another connection holds (SQLite only;
    // PostgreSQL waits for the row locks it needs).
    virtual void setBusyTimeout(int milliseconds) { Q_UNUSED(milliseconds); }
    // False when the engine has ended the open transaction by itself (SQLite rolls the whole
    // transaction back on a full disk).
    virtual bool transactionOpen() const { return true; }
    QString error() const { return error_; }
    // The last failure came from a database held by another connection (SQLite busy or locked,
    // a PostgreSQL lock that could not be had): trying again later may work.
    bool busy() const { return busy_; }

protected:
    QString error_;
    bool busy_ = false;
};
