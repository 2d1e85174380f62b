#pragma once
#include "platform/db/db_backend.h"

#include <memory>

struct sqlite3;

class SqliteBackend final : public DbBackend {
public:
    ~SqliteBackend() override;
    // Opens an existing database file for reading and writing; a missing file is an error, not
    // a new empty database.
    static std::unique_ptr<SqliteBackend> open(const QString &path, QString *error);

    DbKind kind() const override { return DbKind::Sqlite; }
    bool run(const QString &sql, const QVariantList &params, ResultTable *out) override;
    qint64 changes() const override { return changes_; }
    qint64 lastRowid() const override;
    void setBusyTimeout(int milliseconds) override;
    bool transactionOpen() const override;
    bool inspect(const QString &sql, StatementInspection &out) override;

private:
    SqliteBackend() = default;
    bool fail();  // keeps the error of the connection's last call
    sqlite3 *db_ = nullptr;
    qint64 changes_ = 0;
};
