#pragma once
// The shipped schema: its tables and columns as data/schema/sqlite.sql declares them, the DDL
// for either database derived from that one file, and the seed rows of an empty database.

#include "platform/db/sql_dialect.h"

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;

enum class ColumnType { Integer, Real, Text, DateTime, Boolean };

struct SchemaColumn {
    QString name;
    ColumnType type = ColumnType::Text;
    bool identity = false;  // the AutoNumber 编号
};

struct SchemaTable {
    QString name;
    QList<SchemaColumn> columns;
    // Case-insensitive; nullptr when the table has no such column.
    const SchemaColumn *column(const QString &name) const;
};

struct SchemaIndex {
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;
};

const QList<SchemaTable> &SchemaTables();
// Case-insensitive; nullptr for a table that is not in the schema.
const SchemaTable *FindSchemaTable(const QString &name);
const QList<SchemaIndex> &SchemaIndexes();
// The schema's spelling of a column name that PostgreSQL folded (对应id -> 对应ID); any other
// name comes back as given.
QString SchemaColumnSpelling(const QString &name);

// The CREATE TABLE and CREATE INDEX statements for the kind of database.
QString SchemaDdl(DbKind kind);
// The seed rows (data/schema/seed.sql), the same SQL on both databases.
QString SchemaSeedSql();
// Creates every table and index, adds the seed rows and installs the upkeep, in one transaction.
bool CreateSchema(DbConnection &connection);

// What the database keeps up to date by itself, whoever writes the rows (data/schema/
// *_upkeep.sql): _FundingTotal, the ledger's running total that PostFundEntry reads, with the
// triggers that keep it; the drug search index with its triggers; the index of the batches in
// stock. These tables are not part of SchemaTables(): a copy of the data never copies them,
// each database builds its own from the rows.
QString SchemaUpkeepSql(DbKind kind);
// A table of the upkeep (or one that SQLite keeps for it, as an FTS5 table's own): not the
// clinic's data, so a copy of the data leaves it out. Case-insensitive.
bool IsSchemaUpkeepTable(const QString &name);
// True when every object of the upkeep is there (and the total's row).
bool SchemaUpkeepPresent(DbConnection &connection);
// Drops every object of the upkeep (with what depends on it); the rows of the data stay.
bool DropSchemaUpkeep(DbConnection &connection);
// Builds the upkeep from the rows the database holds, replacing what there was, in one
// transaction: for a database made before it, or one whose rows were copied in without it.
bool InstallSchemaUpkeep(DbConnection &connection);
// PostgreSQL: moves every table's identity past its highest 编号 (after rows with explicit ids).
bool AdvanceIdentitySequences(DbConnection &connection);
