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

    // The application_name of this process's sessions: "clinic/<pid>", so a session of another
    // workstation or program can be told from one of ours in pg_stat_activity.
    static QByteArray applicationName();

    DbKind kind() const override { return DbKind::Postgres; }
    bool run(const QString &sql, const QVariantList &params, ResultTable *out) override;
    qint64 changes() const override { return changes_; }
    bool inspect(const QString &sql, StatementInspection &out) override;
    QString commandTag() const override { return commandTag_; }

    // COPY ... FROM STDIN: copyBegin, copyPut for each piece of COPY text, then copyEnd, which
    // gives the rows the server took; copyAbort gives up (the statement fails). The reason of a
    // failure is kept for error().
    bool copyBegin(const QString &sql);
    bool copyPut(const char *data, qsizetype size);
    bool copyEnd(qint64 *rows);
    void copyAbort(const QString &reason);

private:
    PostgresBackend() = default;
    pg_conn *conn_ = nullptr;
    qint64 changes_ = 0;
    QString commandTag_;
};
