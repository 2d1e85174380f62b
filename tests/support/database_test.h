#pragma once
// The fixture of every test that touches SQL: each case runs once on SQLite and once on
// PostgreSQL, each time on a fresh database of the shipped schema (seed rows included), with
// its own program folder, a scripted host, an open connection `conn` and record set `rs`, and
// dbSettings() pointing at that database, so windows opened by the test connect to it too.
//
//   class RetailChargeTest : public DatabaseTest {};
//   TEST_P(RetailChargeTest, ...) { ... }
//   INSTANTIATE_TEST_SUITE_P(Databases, RetailChargeTest, AllDatabases(), DatabaseName);
//
// Link clinic_database_test. PostgreSQL cases need CLINIC_TEST_PG (a libpq connection string to
// a cluster where the user may create databases; test.sh starts one); without it they are
// skipped.

#include "core/settings.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

class DatabaseTest : public ::testing::TestWithParam<DbKind> {
protected:
    void SetUp() override;
    void TearDown() override;

    DbKind kind() const { return GetParam(); }
    bool isPostgres() const { return GetParam() == DbKind::Postgres; }
    // Opens another connection to this case's database, as a second window or workstation.
    bool openAnother(DbConnection &other) const;
    // PostgreSQL cases: a local SQLite file of the shipped schema as data/data.db, where module
    // windows read their definitions whatever the data's kind; dbSettings().accessPath names it.
    // SQLite cases already have it (conn's own file). Call from SetUp with ASSERT_NO_FATAL_FAILURE.
    void openLocalDefinitionsFile(DbConnection &file);
    // The number of rows of a query on conn (-1 when it fails).
    int countRows(const QString &sql, const QVariantList &params = {});
    // The first field of a query's first row on conn; the query must run.
    double number(const QString &sql, const QVariantList &params = {});
    QString text(const QString &sql, const QVariantList &params = {});

    ProgramFolder folder;
    ScriptedHost ui;
    DbConnection conn;
    RecordSet rs;

private:
    DbSettings savedSettings_;
    QString database_;  // PostgreSQL: the case's own database
};

::testing::internal::ParamGenerator<DbKind> AllDatabases();
// Names the cases ".../SQLite" and ".../PostgreSQL".
std::string DatabaseName(const ::testing::TestParamInfo<DbKind> &info);
void PrintTo(DbKind kind, std::ostream *out);
