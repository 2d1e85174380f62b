#pragma once
// What one database engine does for DbConnection: open, run one statement with bound values,
// and hand back the rows. Logging, insert ids and transactions live in DbConnection.

#include "platform/db/sql_dialect.h"

#include <QString>
#include <QVariantList>

class ResultTable;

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
    // The command tag of the last statement ("COMMIT", or "ROLLBACK" for a failed transaction).
    virtual QString commandTag() const { return {}; }
    QString error() const { return error_; }

protected:
    QString error_;
};
