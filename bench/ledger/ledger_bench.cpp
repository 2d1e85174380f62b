// One fund post (PostFundEntry in its own transaction) on a ledger of a million rows, beside a
// bare one-row insert of the same row in its own transaction, on SQLite and PostgreSQL; the
// edit of a recent row (a re-saved charged visit) beside the bare update of it; and on
// PostgreSQL two cashiers posting at the same time, each on its own connection, beside two
// cashiers doing bare inserts: the time is that of one post while the other cashier posts too.

#include "bench_support.h"
#include "core/ledger.h"
#include "platform/db/schema_catalogue.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const int kLedgerRows = bench::Scaled(1'000'000);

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

// The same row as the post writes, balance included, and nothing else.
bool BareInsert(DbConnection &connection, double balance) {
    const FundEntry e = Sale();
    Transaction tx(connection);
    return tx.ok()
           && connection.Execute(
               u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,备注,收支余额) "
               "values(?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
               {e.parentId, e.parentTable, e.sign, e.direction, e.subject, e.due, e.paid, e.payer, e.payee,
                e.paymentMethod, u"2024-03-05 09:00:00"_s, e.note, balance})
           && tx.commit();
}

bool Fill(DbConnection &c) {
    return bench::BulkLoad(c, [&] {
        return c.Execute(
            u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额) "
            "select i,'YD_Zd',1,'收入','药品零售',10,10,'王五','李四','现金','2024-01-01 00:00:00',i*10 from "_s
            + bench::Numbers(c.kind(), kLedgerRows));
    });
}

struct Ledger {
    std::unique_ptr<DbConnection> connection;
    QString failure;
    QString path;  // SQLite
    QString name;  // PostgreSQL
};

Ledger &SqliteLedger() {
    static QTemporaryDir dir;
    static Ledger ledger = [] {
        Ledger l;
        l.path = dir.path() + u"/ledger.db"_s;
        QFile(l.path).open(QIODevice::WriteOnly);
        l.connection = std::make_unique<DbConnection>();
        if (!l.connection->OpenAccess(l.path) || !CreateSchema(*l.connection) || !Fill(*l.connection))
            l.failure = u"cannot build the SQLite ledger: "_s + l.connection->lastError();
        return l;
    }();
    return ledger;
}

Ledger &PostgresLedger() {
    static Ledger ledger = [] {
        Ledger l;
        l.name = u"clinic_ledger_bench"_s;
        l.connection = std::make_unique<DbConnection>();
        if (!bench::CreatePostgresDatabase(l.name, *l.connection, &l.failure)) return l;
        if (!CreateSchema(*l.connection) || !Fill(*l.connection))
            l.failure = u"cannot build the PostgreSQL ledger: "_s + l.connection->lastError();
        return l;
    }();
    return ledger;
}

DbConnection *Ready(benchmark::State &state, Ledger &ledger) {
    if (!ledger.failure.isEmpty()) {
        state.SkipWithError(qPrintable(ledger.failure));
        return nullptr;
    }
    return ledger.connection.get();
}

void Post(benchmark::State &state, Ledger &ledger) {
    DbConnection *connection = Ready(state, ledger);
    if (!connection) return;
    const FundEntry entry = Sale();
    for (auto _ : state) {
        const FundPosting posted = PostFundEntry(*connection, entry);
        if (!posted) return state.SkipWithError("post failed");
        benchmark::DoNotOptimize(posted.balance);
    }
}

void Bare(benchmark::State &state, Ledger &ledger) {
    DbConnection *connection = Ready(state, ledger);
    if (!connection) return;
    for (auto _ : state)
        if (!BareInsert(*connection, 12.5)) return state.SkipWithError("insert failed");
}

// An edit of a row near the end of the ledger: the full sum over the rows before it, as the
// edit stores; beside the update of the same row alone.
void Edit(benchmark::State &state, Ledger &ledger, bool bare) {
    DbConnection *connection = Ready(state, ledger);
    if (!connection) return;
    FundEntry entry = Sale();
    entry.id = kLedgerRows - 10;
    int n = 0;
    for (auto _ : state) {
        entry.paid = entry.due = 10 + (n++ % 7);
        const bool ok = bare ? [&] {
            Transaction tx(*connection);
            return connection->Execute(u"update _Funding set 实收=?,应收=? where 编号=?"_s, {entry.paid, entry.due, entry.id})
                   && tx.commit();
        }()
                             : bool(PostFundEntry(*connection, entry));
        if (!ok) return state.SkipWithError("edit failed");
    }
}

// Two workstations, each on its own thread and connection, given one task at a time together.
class TwoCashiers {
public:
    explicit TwoCashiers(const QString &database) : start_(3), done_(3) {
        for (int i = 0; i < 2; ++i) {
            threads_[i] = std::thread([this, i, database] {
                DbConnection own;
                opened_[i] = own.OpenPostgres({bench::PostgresSettings(database).host, database,
                                               bench::PostgresSettings(database).user,
                                               bench::PostgresSettings(database).password});
                for (;;) {
                    start_.arrive_and_wait();
                    if (stop_) return;
                    ok_[i] = opened_[i] && task_(own);
                    done_.arrive_and_wait();
                }
            });
        }
    }
    ~TwoCashiers() {
        stop_ = true;
        start_.arrive_and_wait();
        for (auto &t : threads_) t.join();
    }
    // Both run the task `times` times over, side by side; the seconds one run of it took while
    // the other cashier ran it too (the time until both are done, over `times`), or a negative
    // number. Many runs a round keep the threads' start and end out of the figure.
    double run(int times, std::function<bool(DbConnection &)> task) {
        task_ = [times, task = std::move(task)](DbConnection &own) {
            for (int i = 0; i < times; ++i)
                if (!task(own)) return false;
            return true;
        };
        const auto begin = std::chrono::steady_clock::now();
        start_.arrive_and_wait();
        done_.arrive_and_wait();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
        return ok_[0] && ok_[1] ? elapsed.count() / times : -1;
    }

private:
    std::barrier<> start_;
    std::barrier<> done_;
    std::thread threads_[2];
    bool opened_[2] = {false, false};
    bool ok_[2] = {false, false};
    bool stop_ = false;
    std::function<bool(DbConnection &)> task_;
};

void TwoAtOnce(benchmark::State &state, bool bare) {
    Ledger &ledger = PostgresLedger();
    if (!Ready(state, ledger)) return;
    TwoCashiers cashiers(ledger.name);
    const FundEntry entry = Sale();
    for (auto _ : state) {
        const double seconds = cashiers.run(50, [&](DbConnection &own) {
            return bare ? BareInsert(own, 12.5) : bool(PostFundEntry(own, entry));
        });
        if (seconds < 0) return state.SkipWithError("a cashier failed");
        state.SetIterationTime(seconds);
    }
}

}  // namespace

int main(int argc, char **argv) {
    bench::RegisterPair("fund post", bench::kSqlite, [](auto &s) { Post(s, SqliteLedger()); },
                        [](auto &s) { Bare(s, SqliteLedger()); })
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(2)); });
    bench::RegisterPair("fund post", bench::kPostgres, [](auto &s) { Post(s, PostgresLedger()); },
                        [](auto &s) { Bare(s, PostgresLedger()); })
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(2)); });
    bench::RegisterPair("fund edit of a recent row", bench::kSqlite, [](auto &s) { Edit(s, SqliteLedger(), false); },
                        [](auto &s) { Edit(s, SqliteLedger(), true); })
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(1)); });
    bench::RegisterPair("fund edit of a recent row", bench::kPostgres, [](auto &s) { Edit(s, PostgresLedger(), false); },
                        [](auto &s) { Edit(s, PostgresLedger(), true); })
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(1)); });
    bench::RegisterPair("fund post, two cashiers at once", bench::kPostgres,
                        [](auto &s) { TwoAtOnce(s, false); }, [](auto &s) { TwoAtOnce(s, true); })
        // The time counted is a fiftieth of each round's: 0.1 s of it is five seconds of posting.
        .apply([](auto *b) { b->UseManualTime()->MinTime(bench::Time(0.1)); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::fprintf(stderr, "ledger of %d rows\n", kLedgerRows);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
