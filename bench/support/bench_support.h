#pragma once
// What the benchmark programs share.
//
// Scale: CLINIC_BENCH_SCALE multiplies every row count (1, the default, is a clinic after ten
// years; scripts/bench.sh --quick runs 0.1).
//
// Pairs: each measured work runs beside its bare baseline on the same data in the same run, as
// two benchmarks named "<work>|<database>|ours" and "<work>|<database>|bare"; scripts/bench.sh
// prints one table row per pair. Other entries (counters, parts of a work) are listed apart.
//
// PostgreSQL: CLINIC_TEST_PG names a cluster (scripts/test_postgres.sh starts one); without it
// the PostgreSQL benchmarks are skipped.

#include "core/settings.h"
#include "platform/db/db_connection.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bench {

double Scale();
// The count at the run's scale, at least 1.
int Scaled(int count);
// A benchmark's minimum time: as given at the full scale, short at a smaller one.
double Time(double seconds);

inline const char *kSqlite = "SQLite";
inline const char *kPostgres = "PostgreSQL";

// Registers the two benchmarks of one work; the returned pair is configured alike by the caller.
using Body = std::function<void(benchmark::State &)>;
struct Pair {
    benchmark::internal::Benchmark *ours = nullptr;
    benchmark::internal::Benchmark *bare = nullptr;
    // Applies the same settings to both: pair.apply([](auto *b) { b->MinTime(2); });
    Pair &apply(const std::function<void(benchmark::internal::Benchmark *)> &set);
};
// Both in milliseconds; the caller chooses the clock (UseRealTime: wall time, as the user waits).
Pair RegisterPair(const std::string &work, const std::string &database, Body ours, Body bare);
// A benchmark that has no pair (a part of a work, shown apart).
benchmark::internal::Benchmark *RegisterSingle(const std::string &name, Body body);

// The connection string of the test cluster, or empty.
QString PostgresServer();
// A new empty database of that name on the cluster (dropped first when it exists), opened on
// the connection; false with the reason.
bool CreatePostgresDatabase(const QString &name, DbConnection &connection, QString *error);
// The settings through which the windows connect to that database, as a workstation does.
DbSettings PostgresSettings(const QString &name);

// Rows written in bulk without the database's upkeep running per row (its triggers), which is
// then built from the rows at once, as for a database copied in. fill runs the inserts.
bool BulkLoad(DbConnection &connection, const std::function<bool()> &fill);

// Rows 1..count as a table of one column i, in each database's words (for insert ... select).
QString Numbers(DbKind kind, int count);

}  // namespace bench
