#pragma once
// One database connection, over SQLite (the embedded file) or PostgreSQL (several workstations).
// A failed statement returns false and is written to the debug log with its SQL.

#include "platform/db/sql_dialect.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class DbBackend;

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

    // The Parts' two opens: the "Access file" is the SQLite file, "SQL Server" is PostgreSQL.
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
    // The 编号 of the row that this connection inserted last into the table, 0 when none.
    qint64 lastInsertId(const QString &table) const;

    DbKind kind() const;
    const SqlDialect &dialect() const;
    QString lastError() const;

    // Transactions; BEGIN IMMEDIATE on SQLite. Prefer the Transaction guard.
    bool begin();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    DbBackend *backend() const { return backend_.get(); }

private:
    std::unique_ptr<DbBackend> backend_;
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
