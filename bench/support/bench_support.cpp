/*
 * Sets up benchmark runs: it scales row counts and times from one environment variable, registers
 * the benchmarks, and prepares databases to measure on. For PostgreSQL, one function creates and
 * opens a database, and another breaks the same server string into the settings for it. BulkLoad
 * wraps the caller's inserts, and Numbers gives rows to insert from. The scale is the only state
 * kept between calls.
 */
#include "bench_support.h"

#include "platform/db/schema_catalogue.h"

#include <QByteArray>
#include <cmath>
#include <libpq-fe.h>

using namespace Qt::StringLiterals;

namespace bench {

double Scale() {
    // Read once, on first use, so a later change to the variable has no effect. A missing,
    // unreadable, zero or negative value gives 1.
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("CLINIC_BENCH_SCALE").toDouble(&ok);
        return ok && value > 0 ? value : 1.0;
    }();
    return scale;
}

// At scale 0.1, 100000 becomes 10000, while 4 becomes 0.4, rounds to 0 and is raised to 1.
int Scaled(int count) { return std::max(1, int(std::lround(count * Scale()))); }

double Time(double seconds) { return Scale() < 1 ? std::min(seconds, 0.2) : seconds; }

Pair &Pair::apply(const std::function<void(benchmark::internal::Benchmark *)> &set) {
    set(ours);
    set(bare);
    return *this;
}

Pair RegisterPair(const std::string &work, const std::string &database, Body ours, Body bare) {
    Pair pair;
    pair.ours = benchmark::RegisterBenchmark((work + "|" + database + "|ours").c_str(),
                                             [ours](benchmark::State &state) { ours(state); });
    pair.bare = benchmark::RegisterBenchmark((work + "|" + database + "|bare").c_str(),
                                             [bare](benchmark::State &state) { bare(state); });
    pair.apply([](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); });
    return pair;
}

benchmark::internal::Benchmark *RegisterSingle(const std::string &name, Body body) {
    return benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State &state) { body(state); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

QString PostgresServer() { return qEnvironmentVariable("CLINIC_TEST_PG"); }

bool CreatePostgresDatabase(const QString &name, DbConnection &connection, QString *error) {
    const QString server = PostgresServer();
    if (server.isEmpty()) {
        *error = u"CLINIC_TEST_PG is not set"_s;
        return false;
    }
    DbConnection admin;
    if (!admin.OpenConnectionString(server)) {
        *error = u"cannot reach CLINIC_TEST_PG: "_s + admin.lastError();
        return false;
    }
    // The result is not checked: if the database is still there, the create below fails and gives
    // the reason. The force option ends sessions that would block the drop.
    admin.Execute(u"drop database if exists "_s + name + u" with (force)"_s);
    if (!admin.Execute(u"create database "_s + name)) {
        *error = admin.lastError();
        return false;
    }
    if (!connection.OpenConnectionString(server + u" dbname="_s + name)) {
        *error = connection.lastError();
        return false;
    }
    return true;
}

DbSettings PostgresSettings(const QString &name) {
    DbSettings settings;
    settings.kind = u"1"_s;
    settings.name = name;
    const QByteArray server = PostgresServer().toUtf8();
    PQconninfoOption *options = PQconninfoParse(server.constData(), nullptr);
    QString host, port;
    // A string that cannot be parsed gives a null list, so the loop is skipped and only kind and
    // name are filled in.
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        if (!o->val) continue;
        const QByteArray key(o->keyword);
        if (key == "host") host = QString::fromUtf8(o->val);
        else if (key == "port") port = QString::fromUtf8(o->val);
        else if (key == "user") settings.user = QString::fromUtf8(o->val);
        else if (key == "password") settings.password = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    // "host=localhost port=5433" becomes "localhost:5433".
    settings.host = port.isEmpty() ? host : host + u':' + port;
    return settings;
}

bool BulkLoad(DbConnection &connection, const std::function<bool()> &fill) {
    const bool postgres = connection.kind() == DbKind::Postgres;
    // SQLite's triggers are cheap enough per row; PostgreSQL's would queue a difference per row.
    if (postgres && !connection.Execute(u"alter table _Funding disable trigger tr_funding_total"_s)) return false;
    const bool filled = fill();
    // Runs even after a failed fill, so that the trigger does not stay disabled.
    if (postgres && !connection.Execute(u"alter table _Funding enable trigger tr_funding_total"_s)) return false;
    // PostgreSQL refuses vacuum inside a transaction block, so fill must have ended any
    // transaction it began.
    return filled && InstallSchemaUpkeep(connection)
           && connection.Execute(postgres ? u"vacuum analyze"_s : u"analyze"_s);
}

QString Numbers(DbKind kind, int count) {
    if (kind == DbKind::Postgres) return u"generate_series(1,"_s + QString::number(count) + u") as i"_s;
    // The row 1 exists before the limit is tested, so count must be at least 1; 3 gives 1, 2, 3.
    return u"(with recursive n(i) as (select 1 union all select i+1 from n where i<"_s + QString::number(count)
           + u") select i from n) as t"_s;
}

}  // namespace bench
