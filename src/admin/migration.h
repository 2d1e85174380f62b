#pragma once
// 数据迁升: moves the clinic from the SQLite file to a PostgreSQL database, without its window.
// The tables come from the program's own schema; every row is copied with its 编号 through the
// COPY protocol, each value converted by its column's type, each table checked by its row count,
// all in one transaction of the server; the identities then continue after the copied ids.
// Config.ini is switched to the server only once everything is on it.

#include "platform/db/db_connection.h"

#include <QString>
#include <functional>

struct MigrationLogin {
    QString host; // "host" or "host:port"
    QString user;
    QString password;
    QString database;
};

// CREATE DATABASE with the typed name as a quoted identifier (the name as typed, whatever it
// holds), UTF-8, on the server's maintenance database "postgres"; then connects target to it.
// On false reason says why.
bool CreateServerDatabase(DbConnection &target, const MigrationLogin &login, QString *reason);

// Why the SQLite file cannot be migrated (a table or column the schema does not know, whose
// rows would be lost), or "" when it can.
QString MigrationSourceProblem(const QString &sqliteFile);

// Creates the schema's tables (without their indexes, which follow the copy) in one transaction.
// Refused when the target already holds any of them: a second migration into the same database
// would mix two copies.
bool CreateServerTables(DbConnection &target, QString *reason);

// Copies every table of the SQLite file into the server's tables, then builds the indexes and
// moves the identities past the copied ids, in one transaction. On any failure the transaction
// is undone and the tables of CreateServerTables are dropped again, so the server is as it was.
// progress gets (table number from 1, table count, rows done, rows of the table).
using MigrationProgress = std::function<void(int table, int tables, qint64 done, qint64 rows)>;
bool MigrateTables(const QString &sqliteFile, DbConnection &target, QString *reason,
                   const MigrationProgress &progress = {});

// Drops the schema's tables on the server (after a failed copy).
bool DropServerTables(DbConnection &target);

// Step 4 whole: MigrateTables, then WriteServerConfiguration. When Config.ini cannot be switched
// the copied tables are dropped again, so a failure leaves the server, the file and Config.ini
// as they were.
bool FinishMigration(const QString &sqliteFile, DbConnection &target, const MigrationLogin &login,
                     const QString &configPath, QString *reason, const MigrationProgress &progress = {});

// Switches Config.ini to the server in one step: [System] Db_host, Db_user, Db_name, Db_pass
// (enciphered), Dtype "1" and install "Yes" are written into a copy, which replaces the file.
bool WriteServerConfiguration(const QString &configPath, const MigrationLogin &login, QString *reason);
