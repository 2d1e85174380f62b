// One fund post (insert, balance sum, balance update, commit) on a ledger of a million rows.
// PostgreSQL runs when CLINIC_TEST_PG names a cluster (scripts/test_postgres.sh starts one).

#include "core/ledger.h"
#include "platform/db/db_connection.h"
#include "platform/db/schema_catalogue.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLedgerRows = 1'000'000;

FundEntry Sale() {
    FundEntry entry;
    entry.parentId = 1;
    entry.parentTable = u"YD_Zd"_s;
    entry.subject = u"药品零售"_s;
    entry.sign = 1;
    entry.due = entry.paid = 12.5;
    entry.payer = u"王五"_s;
    entry.payee = u"李四"_s;
    entry.paymentMethod = u"现金"_s;
    entry.direction = u"收入"_s;
    entry.time = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    return entry;
}

void Post(benchmark::State &state, DbConnection &connection) {
    const FundEntry entry = Sale();
    for (auto _ : state) {
        const FundPosting posted = PostFundEntry(connection, entry);
        if (!posted) {
            state.SkipWithError("post failed");
            return;
        }
        benchmark::DoNotOptimize(posted.balance);
    }
}

DbConnection *SqliteLedger(benchmark::State &state) {
    static QTemporaryDir dir;
    static std::unique_ptr<DbConnection> connection;
    if (!connection) {
        const QString path = dir.path() + u"/ledger.db"_s;
        QFile(path).open(QIODevice::WriteOnly);
        connection = std::make_unique<DbConnection>();
        if (!connection->OpenAccess(path) || !CreateSchema(*connection)
            || !connection->Execute(
                u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额) "
                "select i,'YD_Zd',1,'收入','药品零售',10,10,'王五','李四','现金','2024-01-01 00:00:00',i*10 "
                "from (with recursive n(i) as (select 1 union all select i+1 from n where i<?) select i from n)"_s,
                {kLedgerRows})) {
            state.SkipWithError("cannot build the SQLite ledger");
            connection.reset();
        }
    }
    return connection.get();
}

DbConnection *PostgresLedger(benchmark::State &state) {
    static std::unique_ptr<DbConnection> connection;
    if (!connection) {
        const QByteArray server = qgetenv("CLINIC_TEST_PG");
        if (server.isEmpty()) {
            state.SkipWithError("CLINIC_TEST_PG is not set");
            return nullptr;
        }
        DbConnection admin;
        if (!admin.OpenConnectionString(QString::fromUtf8(server))) {
            state.SkipWithError("cannot reach CLINIC_TEST_PG");
            return nullptr;
        }
        admin.Execute(u"drop database if exists clinic_ledger_bench"_s);
        admin.Execute(u"create database clinic_ledger_bench"_s);
        connection = std::make_unique<DbConnection>();
        if (!connection->OpenConnectionString(QString::fromUtf8(server) + u" dbname=clinic_ledger_bench"_s)
            || !CreateSchema(*connection)
            || !connection->Execute(
                u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额) "
                "select i,'YD_Zd',1,'收入','药品零售',10,10,'王五','李四','现金','2024-01-01 00:00:00',i*10 "
                "from generate_series(1,?::int) as i"_s,
                {kLedgerRows})
            || !connection->Execute(u"vacuum analyze _Funding"_s)) {
            state.SkipWithError("cannot build the PostgreSQL ledger");
            connection.reset();
        }
    }
    return connection.get();
}

void PostOnSqlite(benchmark::State &state) {
    if (DbConnection *connection = SqliteLedger(state)) Post(state, *connection);
}

void PostOnPostgres(benchmark::State &state) {
    if (DbConnection *connection = PostgresLedger(state)) Post(state, *connection);
}

// The same with an index that holds everything the balance sum reads, to weigh adding it.
void PostOnSqliteCoveringIndex(benchmark::State &state) {
    DbConnection *connection = SqliteLedger(state);
    if (!connection) return;
    connection->Execute(u"create index if not exists bench_funding_sum on _Funding(编号,增减,实收)"_s);
    Post(state, *connection);
}

void PostOnPostgresCoveringIndex(benchmark::State &state) {
    DbConnection *connection = PostgresLedger(state);
    if (!connection) return;
    connection->Execute(u"create index if not exists bench_funding_sum on _Funding(编号) include (增减,实收)"_s);
    connection->Execute(u"vacuum analyze _Funding"_s);
    Post(state, *connection);
}

}  // namespace

BENCHMARK(PostOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(PostOnSqliteCoveringIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(PostOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(PostOnPostgresCoveringIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK_MAIN();
