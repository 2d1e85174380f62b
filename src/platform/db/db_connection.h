#pragma once
// One database connection, over SQLite (the embedded file) or PostgreSQL (several workstations).
// A failed statement returns false and is written to the debug log with its SQL.

#include "platform/db/sql_dialect.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class DbBackend;
class ResultTable;

struct PostgresLogin {
    QString host;  // "host" or "host:port"; a folder starting with "/" is a socket folder
    QString database;
    QString user;
    QString password;
};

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

    DbKind kind() const;
    const SqlDialect &dialect() const;
    QString lastError() const;

    // Transactions; BEGIN IMMEDIATE on SQLite. Prefer the Transaction guard. A begin inside a
    // transaction opens a savepoint, so nested guards commit or roll back only their own part.
    // On PostgreSQL a failed statement inside a transaction is undone alone, as on SQLite.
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
