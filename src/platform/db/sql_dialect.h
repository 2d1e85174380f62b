#pragma once
// The few pieces of SQL that SQLite and PostgreSQL write differently. SQL is written once in the
// subset both share; a caller asks the connection's dialect for the rest.

#include <QDateTime>
#include <QString>

enum class DbKind { Sqlite, Postgres };

class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    virtual DbKind kind() const = 0;
    // A date-time literal with its quotes: '2023-07-01 00:00:00' (zero-padded ISO on both).
    virtual QString dateLiteral(const QDateTime &time) const;
    // A condition that is true when the text column holds the value, ignoring letter case.
    // The value is quoted here (quotes doubled); % and _ in it match themselves.
    virtual QString contains(const QString &column, const QString &value) const = 0;
    // "column like '%value%'" with the value quoted here; % and _ in it stay wildcards, a
    // backslash is a backslash. Ignores letter case on both databases (ILIKE on PostgreSQL).
    virtual QString likeContains(const QString &column, const QString &value) const = 0;
    // The expression folded to lower case.
    virtual QString lower(const QString &expression) const;
    // " limit n", appended to a select.
    virtual QString limit(int count) const;
    // a || b || ...
    virtual QString concat(const QStringList &parts) const;
    // The current time as an expression of the database.
    virtual QString currentTime() const = 0;
    // Appended to a select of rows that must not be deleted before this transaction ends (a
    // new row that refers to them): " for key share" on PostgreSQL; SQLite has one writer.
    virtual QString keyShareLock() const { return {}; }
    // A text value as an SQL literal with its single quotes doubled.
    static QString quote(const QString &value);
};

const SqlDialect &DialectFor(DbKind kind);
