#pragma once
#include "platform/db/db_backend.h"

#include <QList>
#include <QPair>
#include <memory>

struct pg_conn;

class PostgresBackend final : public DbBackend {
public:
    ~PostgresBackend() override;
    // Opens a session from libpq keywords (host, port, dbname, user, password, ...). A value of
    // "dbname" that is itself a "key=value" string is expanded.
    static std::unique_ptr<PostgresBackend> open(const QList<QPair<QByteArray, QByteArray>> &keywords,
                                                 QString *error);

    DbKind kind() const override { return DbKind::Postgres; }
    bool run(const QString &sql, const QVariantList &params, ResultTable *out) override;
    qint64 changes() const override { return changes_; }
    bool inspect(const QString &sql, StatementInspection &out) override;
    QString commandTag() const override { return commandTag_; }

private:
    PostgresBackend() = default;
    pg_conn *conn_ = nullptr;
    qint64 changes_ = 0;
    QString commandTag_;
};
