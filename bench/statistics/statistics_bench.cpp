// The statistics windows on a year of data: 1,000,000 drug lines and 200,000 service lines of
// 250,000 records, 3,000 drugs, 40 services, 10,000 patients, stamped through 2026. Each summary
// and each detail list of one day and of one month runs beside its bare statement (the GROUP BY
// or SELECT alone, read into a record set) on the same connection in the same run; the ratio of
// the two is what the program adds: _Temp written in a transaction, the grid filled.
// SQLite always; PostgreSQL when CLINIC_TEST_PG names a cluster (scripts/test_postgres.sh).

#include "bench_support.h"
#include "core/db_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/grid/grid_control.h"
#include "platform/scripted_host.h"
#include "trade/statistics.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Registers pairs of benchmarks for SQLite and PostgreSQL, and builds a database the first time a
// case asks for it. Register ties each work to a body that takes Run::Ours or Run::Bare. The body
// goes through Ready to Prepare, which fills the database once and keeps its connection, record
// set and grid for later cases. The bare run opens a statement through the same record set that
// the measured routine uses. Building happens before the timed loop, so it stays out of the
// figures. The clock, the stamps and the literal dates all belong to 2026 and must move together.
constexpr int kDrugs = 3'000;
constexpr int kServices = 40;
constexpr int kPatients = 10'000;
// A tenth of the scale keeps the year and spaces the rows ten times as far apart.
const int kRecords = bench::Scaled(250'000);
// These constants are initialised in the order they stand, so kRecords has to come before the
// values derived from it.
const int kDrugLines = 4 * kRecords;        // four per record, 31.5 s apart through the year
const int kServiceLines = kDrugLines / 5;   // 157.5 s apart
// Seconds between two records: 126 for 250,000 records, 1260 for 25,000. The last record then
// falls 31,500,000 s after New Year, at 14:00 on 31 December, still inside the year.
const QString kRecordSpacing = QString::number(126 * 250'000 / kRecords);

// Six hours after the last stamp and on the same day, so the period 本日 has rows: about 1,600 drug
// lines at full scale.
const QDateTime kNow(QDate(2026, 12, 31), QTime(20, 0));
const QString kOperator = u"统计员"_s;

// Rows 1..count as "i".
QString Numbers(DbKind kind, int count) {
    const QString n = QString::number(count);
    if (kind == DbKind::Postgres) return u"generate_series(1,"_s + n + u") as i"_s;
    // The recursion yields 1 before it tests the limit, so count must be at least 1 here, while
    // generate_series gives no row for 0.
    return u"(with recursive n(i) as (select 1 union all select i+1 from n where i<"_s + n
           + u") select i from n) as t"_s;
}

// 2026-01-01 00:00:00 plus the seconds, as each database stores a date-time.
QString TimeAt(DbKind kind, const QString &seconds) {
    if (kind == DbKind::Postgres)
        return u"timestamp '2026-01-01 00:00:00' + ("_s + seconds + u") * interval '1 second'"_s;
    // In SQLite || binds tighter than * and /, so without the inner parentheses '+' would be
    // joined to the first factor alone. With i=2 and i*126/4 the modifier is '+63 seconds', giving
    // 00:01:03.
    return u"datetime('2026-01-01 00:00:00', '+' || ("_s + seconds + u") || ' seconds')"_s;
}

// Puts the row source in place of {n} and the stamp in place of {t}; a template without {t} leaves
// the seconds out. QString::arg would not do for these texts, because it would take the i%50 and
// i%3 in them for its own place markers.
QString Filled(QString sql, DbKind kind, int count, const QString &seconds = {}) {
    sql.replace(u"{n}"_s, Numbers(kind, count));
    if (!seconds.isEmpty()) sql.replace(u"{t}"_s, TimeAt(kind, seconds));
    return sql;
}

bool Fill(DbConnection &db) {
    const DbKind k = db.kind();
    const QString statements[] = {
        Filled(u"insert into YD_Yp(药品名称,规格,单位,产地,售价,进价) select '药品'||i,'10mg×20','盒','制药厂'||(i%50),"
               "10+(i%50),5+(i%30) from {n}"_s,
               k, kDrugs),
        Filled(u"insert into YD_Hz(姓名) select '患者'||i from {n}"_s, k, kPatients),
        Filled(u"insert into YD_Zd(患者ID,就诊时间,处方类别) select 1+(i%10000),{t},case when i%5=0 then '药品零售' "
               "else '处方' end from {n}"_s,
               k, kRecords, u"i*"_s + kRecordSpacing),
        // 80% prescriptions, 15% retail, 5% returns to the supplier; one line in twenty not dispensed.
        Filled(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,单位,日期,类别,医师,增减) select "
               "(i+3)/4,1+((i%3000)*7919)%3000,1,10+(i%50),5+(i%30),1+(i%3),1+(i%3),1+(i%2),'盒',{t},"
               "case when i%20<16 then '处方' when i%20<19 then '药品零售' else '购进退货' end,'医师'||(i%5),"
               "case when i%20=7 then 0 else -1 end from {n}"_s,
               k, kDrugLines, u"i*"_s + kRecordSpacing + u"/4"_s),
        Filled(u"insert into YD_Zdfwmx(对应ID,名称,单价,次数,日期,医师,增减) select (i*5+3)/4,'服务'||(i%40),"
               "20+(i%40),1+(i%3),{t},'医师'||(i%5),0 from {n}"_s,
               k, kServiceLines, u"i*"_s + kRecordSpacing + u"*5/4"_s),
    };
    for (const QString &sql : statements) {
        if (!db.Execute(sql)) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(db.lastError()), qPrintable(sql));
            return false;
        }
    }
    // A database made before the statistics: the upgrade adds what their conditions need.
    UpgradeSchema(db);
    // Run after the load so that the planner knows the real row counts. PostgreSQL refuses vacuum
    // inside a transaction block, so this call must stay outside one.
    return db.Execute(k == DbKind::Postgres ? u"vacuum analyze"_s : u"analyze"_s);
}

// What the cases of one database share. Members are destroyed in reverse order, so the record set
// goes before the connection it is bound to.
struct Bench {
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<RecordSet> rs;
    std::unique_ptr<GridControl> grid;
    QString failure;
};

// Builds on the first call and returns at once on later ones. The connection object is created
// before anything can fail, so a failed build is not tried again and its failure text stays for
// the cases that follow.
Bench &Prepare(Bench &bench, bool postgres) {
    static QTemporaryDir dir;
    if (bench.db || !bench.failure.isEmpty()) return bench;
    bench.db = std::make_unique<DbConnection>();
    QElapsedTimer timer;
    timer.start();
    bool open = false;
    if (postgres) {
        const QByteArray server = qgetenv("CLINIC_TEST_PG");
        DbConnection admin;
        if (server.isEmpty() || !admin.OpenConnectionString(QString::fromUtf8(server))) {
            bench.failure = u"CLINIC_TEST_PG is not set or cannot be reached"_s;
            return bench;
        }
        // A database cannot be dropped from a connection to itself, hence the separate admin
        // connection. The drop clears what an earlier run left, so the fill starts from empty
        // tables.
        admin.Execute(u"drop database if exists clinic_statistics_bench"_s);
        admin.Execute(u"create database clinic_statistics_bench"_s);
        open = bench.db->OpenConnectionString(QString::fromUtf8(server) + u" dbname=clinic_statistics_bench"_s);
    } else {
        const QString path = dir.path() + u"/statistics.db"_s;
        // Leaves a file of zero length, which SQLite accepts as an empty database.
        QFile(path).open(QIODevice::WriteOnly);
        open = bench.db->OpenAccess(path);
    }
    if (!open || !CreateSchema(*bench.db) || !Fill(*bench.db)) {
        bench.failure = u"cannot build the database"_s;
        return bench;
    }
    std::fprintf(stderr, "%s database built in %.1f s\n", postgres ? "PostgreSQL" : "SQLite", timer.elapsed() / 1000.0);
    bench.rs = std::make_unique<RecordSet>();
    bench.rs->Bind(*bench.db);
    bench.grid = std::make_unique<GridControl>();
    return bench;
}

// Gives the built database, or null after marking the case as skipped; the caller must then return
// without entering its loop. The two statics keep the databases across cases and across the
// repeated calls the benchmark library makes to find its iteration count.
Bench *Ready(benchmark::State &state, bool postgres) {
    static Bench sqlite, pg;
    Bench &bench = Prepare(postgres ? pg : sqlite, postgres);
    if (!bench.failure.isEmpty()) {
        state.SkipWithError(qPrintable(bench.failure));
        return nullptr;
    }
    return &bench;
}

QString PeriodCondition(const Bench &bench, int period) {
    const PeriodDates dates = DatesOfPeriod(period, kNow);
    return BuildPeriodCondition(period, dates.from, dates.to, u"日期"_s, bench.db->dialect());
}

// The period text follows "and" directly, so it must not be empty and must bring its own leading
// space. Dispensed lines carry 增减 -1, which the factor -1 turns positive: 单价 10, 次数 2, 剂量 3 give
// 销量 6 and 销售额 60. Lines with 增减 0 add nothing, yet their drug still forms a group.
QString DrugGroupBy(const QString &period) {
    return u"select 药品ID,sum(次数*剂量*增减*-1) as 销量,sum(单价*次数*剂量*增减*-1) as 销售额,"
           "sum(进价*次数*剂量*增减*-1) as 成本 from YD_Zdypmx where 类别 in ('处方','药品零售') and 对应ID>0 and"_s
           + period + u" group by 药品ID"_s;
}

QString ServiceGroupBy(const QString &period) {
    return u"select 名称,sum(次数) as 总次数,sum(次数*单价) as 收费 from YD_Zdfwmx where  对应ID>0 and"_s + period
           + u" group by 名称 order by 总次数"_s;
}

// The detail lists' statements as the windows build them, for the bare runs.
QString DrugDetail(const QString &condition) {
    // The condition stands between "and" and the joins, so unless it is empty it must end with its
    // own "and"; the same holds for ServiceDetail.
    return u"select a.编号,b.药品名称,a.日期,b.单位,(a.次数*a.剂量) as 数量,a.单价,(a.次数*a.剂量*a.单价) as 收费,"
           "a.类别,d.姓名 from YD_Zdypmx a,YD_Yp b,YD_Zd c,YD_Hz d where a.增减=-1 and "_s
           + condition + u" b.编号=a.药品ID and c.编号=a.对应ID and d.编号=c.患者ID order by a.编号"_s;
}

QString ServiceDetail(const QString &condition) {
    return u"select a.编号,a.名称,a.日期,a.次数,a.单价,(a.次数*a.单价) as 收费,b.姓名 from YD_Zdfwmx a,YD_Hz b,"
           "YD_Zd c where a.对应ID>0 and "_s
           + condition + u" c.编号=a.对应ID and b.编号=c.患者ID order by a.编号"_s;
}

// 日期 等于 a day, or 日期 大于或等于 the first of the last month.
QString DetailCondition(const Bench &bench, bool month) {
    // The dates are literals inside the filled year. At full scale the day spans about 2,740 drug
    // lines and the month about 84,000, before the list's own conditions. Both detail lists
    // receive this same text.
    return BuildStatisticsDetailCondition(StatisticsKind::DrugSales, u"日期"_s, month ? u"大于或等于"_s : u"等于"_s,
                                          month ? u"2026-12-01"_s : u"2026-12-20"_s, bench.db->dialect())
        .condition;
}

enum class Run { Ours, Bare };

void Report(benchmark::State &state, int rows) { state.counters["rows"] = rows; }

void BareOpen(benchmark::State &state, Bench &bench, const QString &sql) {
    int rows = 0;
    for (auto _ : state) {
        if (!bench.rs->Open(sql)) {
            state.SkipWithError("the statement failed");
            // SkipWithError does not leave the loop by itself, so the return is needed.
            return;
        }
        rows = bench.rs->RecordCount();
        // Closing is part of the timed work, and each iteration starts from a closed set.
        bench.rs->Close();
    }
    Report(state, rows);
}

// The lines are first summed into _Temp under kOperator, then listed for that same operator, so
// the two calls must keep this order and name. If the first fails, && keeps the list from showing
// rows of an earlier iteration. The flag profit chooses the list alone; the bare statement is the
// same for both and sums the cost too.
void DrugSummary(benchmark::State &state, bool postgres, Run run, bool profit, int periodKind) {
    Bench *bench = Ready(state, postgres);
    if (!bench) return;
    const QString period = PeriodCondition(*bench, periodKind);
    if (run == Run::Bare) return BareOpen(state, *bench, DrugGroupBy(period));
    for (auto _ : state) {
        if (postgres) {
            // What autovacuum does between two summaries: the rows replaced by the last one go.
            state.PauseTiming();
            bench->db->Execute(u"vacuum _Temp"_s);
            state.ResumeTiming();
        }
        const bool listed = SummariseDrugLines(*bench->db, kOperator, period)
                            && (profit ? ListDrugProfitSummary(*bench->rs, *bench->grid, kOperator)
                                       : ListDrugSalesSummary(*bench->rs, *bench->grid, kOperator));
        if (!listed) {
            state.SkipWithError("the summary failed");
            return;
        }
    }
    Report(state, bench->grid->RowCount() - 2);  // header and totals
}

// The period goes straight to the list routine, with no separate summing call before it. The bare
// grouping yields at most 40 rows, one for each service name.
void ServiceSummary(benchmark::State &state, bool postgres, Run run, int periodKind) {
    Bench *bench = Ready(state, postgres);
    if (!bench) return;
    const QString period = PeriodCondition(*bench, periodKind);
    if (run == Run::Bare) return BareOpen(state, *bench, ServiceGroupBy(period));
    for (auto _ : state) {
        if (!ListServiceSummary(*bench->rs, *bench->grid, period)) {
            state.SkipWithError("the summary failed");
            return;
        }
    }
    Report(state, bench->grid->RowCount() - 2);
}

void Detail(benchmark::State &state, bool postgres, Run run, StatisticsKind kind, bool month) {
    Bench *bench = Ready(state, postgres);
    if (!bench) return;
    const QString condition = DetailCondition(*bench, month);
    if (run == Run::Bare)
        return BareOpen(state, *bench, kind == StatisticsKind::Services ? ServiceDetail(condition) : DrugDetail(condition));
    for (auto _ : state) ListStatisticsDetail(kind, *bench->rs, *bench->grid, condition);
    Report(state, bench->grid->RowCount() - 2);  // header and totals
}

// Periods: 本日, 本月, 本年 (the whole year of data). Details: one day, one month.
void Register(bool postgres) {
    const char *database = postgres ? bench::kPostgres : bench::kSqlite;
    // The body is copied into both registered functions, because they run from main after Register
    // has returned. Real time is used since PostgreSQL works in its own server process, whose CPU
    // time this process does not count.
    auto pair = [&](const std::string &work, std::function<void(benchmark::State &, Run)> body) {
        bench::RegisterPair(work, database, [body](auto &s) { body(s, Run::Ours); },
                            [body](auto &s) { body(s, Run::Bare); })
            .apply([](auto *b) { b->UseRealTime(); });
    };
    const std::pair<const char *, int> periods[] = {{"本日", Today}, {"本月", ThisMonth}, {"本年", ThisYear}};
    for (const auto &[name, period] : periods) {
        const std::string of = std::string(", ") + name;
        pair("drug sales summary" + of,
             [=](auto &s, Run run) { DrugSummary(s, postgres, run, false, period); });
        pair("drug profit summary" + of, [=](auto &s, Run run) { DrugSummary(s, postgres, run, true, period); });
        pair("service summary" + of, [=](auto &s, Run run) { ServiceSummary(s, postgres, run, period); });
    }
    for (const bool month : {false, true}) {
        const std::string of = month ? ", a month" : ", a day";
        pair("drug sales details" + of,
             [=](auto &s, Run run) { Detail(s, postgres, run, StatisticsKind::DrugSales, month); });
        pair("service details" + of,
             [=](auto &s, Run run) { Detail(s, postgres, run, StatisticsKind::Services, month); });
    }
}

}  // namespace

int main(int argc, char **argv) {
    // Must be set before QApplication is constructed, which reads it to choose the platform
    // plugin; the grids in turn need the application to exist.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedHost host;
    host.setNow(kNow);
    Register(false);
    // Registered even without a cluster: its cases then report the failure text and are skipped,
    // while the SQLite ones run.
    Register(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
