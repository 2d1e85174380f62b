#pragma once
// One database connection, over SQLite (the embedded file) or PostgreSQL (several workstations).
// A failed statement returns false and is written to the debug log with its SQL.

#include "platform/db/sql_dialect.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class DbBackend;
struct StatementInspection;
class ResultTable;

struct PostgresLogin {
    QString host;  // "host" or "host:port"; a folder starting with "/" is a socket folder
    QString database;
    QString user;
    QString password;
};

// The libpq keywords of a login (host, port, dbname, user, password; empty ones left out), with
// the port taken from "host:port".
QList<QPair<QByteArray, QByteArray>> PostgresKeywords(const PostgresLogin &login);

class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // The program's two opens: the "Access file" is the SQLite file, "SQL Server" is PostgreSQL.
    bool OpenAccess(const QString &path, const QString &password = {});
    bool OpenSqlServer(const QString &host, const QString &database, const QString &user,
                       const QString &password);
    bool OpenPostgres(const PostgresLogin &login);
    // A full connection string: the Jet form opens the SQLite file named by its Data Source,
    // the SQL Server driver form opens PostgreSQL; a libpq "key=value" string works too.
    bool OpenConnectionString(const QString &text);
    void Close();
    bool isOpen() const;

    // Runs one statement; '?' placeholders take params in order. False on failure.
    bool Execute(const QString &sql, const QVariantList &params = {});
    // Rows changed by the last Execute.
    qint64 changes() const;
    // The 编号 of the row that this connection inserted last into the table, 0 when none or when
    // that insert failed (so "... where 编号=0" that follows touches no row).
    qint64 lastInsertId(const QString &table) const;
    // True once this connection has tried an insert into the table (lastInsertId is its answer).
    bool insertedInto(const QString &table) const;
    // Runs one statement and keeps its rows in out (RecordSet's reader). False on failure.
    bool Query(const QString &sql, const QVariantList &params, ResultTable &out);

    // Prepares one statement without running it and reports what the database says it would
    // read, call and write (see StatementInspection). False when the database refuses it.
    bool InspectStatement(const QString &sql, StatementInspection &out);

    DbKind kind() const;
    const SqlDialect &dialect() const;
    // The error of the last statement that failed (cleared when a transaction begins). A
    // rollback that fails after a failed statement (a full disk) does not replace it: the
    // statement's error is the one to show.
    QString lastError() const;
    // The last failure came from a database that another workstation held (SQLite busy after
    // its time-out, a PostgreSQL lock that could not be had): nothing was written.
    bool lastErrorBusy() const;
    // How long SQLite waits for a database held by another connection before it gives up.
    void setBusyTimeout(int milliseconds);

    // Transactions; BEGIN IMMEDIATE on SQLite. Prefer the Transaction guard. A begin inside a
    // transaction opens a savepoint, so nested guards commit or roll back only their own part.
    // On PostgreSQL a failed statement inside a transaction is undone alone, as on SQLite. When
    // SQLite ends the transaction itself (a full disk), every statement, begin and commit fails
    // until the outermost level has been rolled back.
    bool begin();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    DbBackend *backend() const { return backend_.get(); }

private:
    bool run(const QString &sql, const QVariantList &params, ResultTable *out);
    bool runControl(const QString &sql);
    void forgetSession();

    std::unique_ptr<DbBackend> backend_;
    QString lastError_;
    bool lastErrorBusy_ = false;
    // A statement failed inside the open transaction: its error outlives a failed rollback.
    bool failedInTransaction_ = false;
    // The engine rolled the open transaction back by itself: every statement fails until the
    // outermost level ends, so nothing runs half outside it in autocommit.
    bool transactionLost_ = false;
    qint64 changes_ = 0;
    // Insert ids by lower-case table name; one saved copy per open transaction level, so a
    // rollback also forgets the ids of the rows it removed.
    QHash<QString, qint64> insertIds_;
    std::vector<QHash<QString, qint64>> savedInsertIds_;
};

// Rolls back unless commit() was called: a business change spanning several rows is all or nothing.
class Transaction {
public:
    explicit Transaction(DbConnection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool ok() const { return began_; }
    bool commit();

private:
    DbConnection &connection_;
    bool began_ = false;
    bool done_ = false;
};
