// A counter sale on a big database: 100,000 drugs, 200,000 batches, 100,000 earlier sales with
// 1,000,000 lines and as many fund rows as sales. One iteration of the sale is what the cashier
// does for ten lines: the search the typing asks for, the pick, the line written, and then the
// charge that commits. The pieces are measured apart too.
// SQLite always; PostgreSQL when CLINIC_TEST_PG names a cluster (scripts/test_postgres.sh).

#include "core/settings.h"
#include "core/window_modes.h"
#include "platform/db/db_connection.h"
#include "platform/db/schema_catalogue.h"
#include "platform/grid/grid_control.h"
#include "platform/ini.h"
#include "platform/scripted_host.h"
#include "trade/counter_sale.h"
#include "trade/retail_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDrugs = 100'000;
constexpr int kBatches = 200'000;
constexpr int kSales = 100'000;
constexpr int kSaleLines = 1'000'000;
constexpr int kPatients = 10'000;

// Rows 1..count as a source of "i", and i as zero-padded text, in each database's words.
QString Numbers(DbKind kind, int count) {
    if (kind == DbKind::Postgres) return u"generate_series(1,"_s + QString::number(count) + u") as i"_s;
    return u"(with recursive n(i) as (select 1 union all select i+1 from n where i<"_s + QString::number(count)
           + u") select i from n) as t"_s;
}
QString Padded(DbKind kind, const QString &expression, int width) {
    const QString w = QString::number(width);
    if (kind == DbKind::Postgres) return u"lpad(("_s + expression + u")::text,"_s + w + u",'0')"_s;
    return u"printf('%0"_s + w + u"d',"_s + expression + u")"_s;
}

// The text with each {name} replaced; SQL here uses % as the remainder, so no QString::arg.
QString Sql(QString text, std::initializer_list<std::pair<const char *, QString>> values) {
    for (const auto &[name, value] : values) text.replace(u'{' + QString::fromLatin1(name) + u'}', value);
    return text;
}

bool Fill(DbConnection &db) {
    const DbKind k = db.kind();
    const QString drug6 = Padded(k, u"i"_s, 6), batchDrug6 = Padded(k, u"(i+1)/2"_s, 6);
    const QString statements[] = {
        Sql(u"insert into YD_Yp(药品名称,规格,单位,产地,条码,简拼,售价,进价,补偿,类别) select '药品'||{d},'10mg×20','盒',"
            "'制药厂'||(i%500),'69'||{d},'yp'||{d},10+(i%50),5+(i%30),case when i%2=0 then '是' else '否' end,'西药' from {n}"_s,
            {{"d", drug6}, {"n", Numbers(k, kDrugs)}}),
        Sql(u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,简拼,条码,进价,零售售价,处方售价,优惠售价,购进数量,库存数量,仓库,批号,"
            "到期日期,类别,操作员) select 1+(i%1000),(i+1)/2,'药品'||{d},'yp'||{d},'69'||{d},5+(i%30),10+(i%50),9+(i%50),"
            "8+(i%50),1000000,case when i%10=0 then 0 else 1000000000 end,'西药库','B'||i,'2026-12-31 00:00:00','药品购进',"
            "'采购员' from {n}"_s,
            {{"d", batchDrug6}, {"n", Numbers(k, kBatches)}}),
        Sql(u"insert into YD_Hz(姓名,性别) select '患者'||i,'男' from {n}"_s, {{"n", Numbers(k, kPatients)}}),
        Sql(u"insert into YD_Zd(患者ID,就诊时间,药品金额,收费合计,处方类别,收费标记,收费,取药标记,司药) select 1+(i%{p}),"
            "'2024-01-01 08:00:00',125,125,'药品零售','√','收银员','√','收银员' from {n}"_s,
            {{"p", QString::number(kPatients)}, {"n", Numbers(k, kSales)}}),
        Sql(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,补偿比例,用法用量,拆包,单位,日期,类别,医师,处方显示,"
            "增减) select (i+9)/10,1+((i%{drugs})*7919)%{drugs},2*(1+((i%{drugs})*7919)%{drugs}),12.5,8,1,1,1,50,'','否','盒','2024-01-01 08:00:00',"
            "'药品零售','收银员','是',-1 from {n}"_s,
            {{"drugs", QString::number(kDrugs)}, {"n", Numbers(k, kSaleLines)}}),
        Sql(u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额) select i,'YD_Zd',1,"
            "'收入','药品零售',125,125,'患者','收银员','现金','2024-01-01 08:00:00',i*125 from {n}"_s,
            {{"n", Numbers(k, kSales)}}),
        u"insert into _Parameter(名称,父节点,显示,排序) select '现金',编号,'是',1 from _Parameter where 名称='付款方式' and 父节点=0"_s,
    };
    for (const QString &sql : statements) {
        if (!db.Execute(sql)) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(db.lastError()), qPrintable(sql));
            return false;
        }
    }
    return db.Execute(k == DbKind::Postgres ? u"vacuum analyze"_s : u"analyze"_s);
}

struct Counter {
    std::unique_ptr<DbConnection> db;  // the bench's own look at the data
    std::unique_ptr<RetailWindow> window;
    QString failure;
};

QTemporaryDir &Folder() {
    static QTemporaryDir dir;
    return dir;
}

void OpenWindow(Counter &counter) {
    AppSettings &app = appSettings();
    app.personName = u"王五"_s;
    app.account = u"wangwu"_s;
    app.allRights = u"是"_s;
    app.compensationPercent = 50;
    RetailMode() = u"药品零售"_s;
    counter.window = std::make_unique<RetailWindow>();
    counter.window->show();
    QApplication::processEvents();
}

Counter &SqliteCounter() {
    static Counter counter;
    if (counter.window || !counter.failure.isEmpty()) return counter;
    QDir().mkpath(Folder().path() + u"/data"_s);
    const QString path = Folder().path() + u"/data/data.db"_s;
    QFile(path).open(QIODevice::WriteOnly);
    counter.db = std::make_unique<DbConnection>();
    QElapsedTimer timer;
    timer.start();
    if (!counter.db->OpenAccess(path) || !CreateSchema(*counter.db) || !Fill(*counter.db)) {
        counter.failure = u"cannot build the SQLite database"_s;
        return counter;
    }
    std::fprintf(stderr, "SQLite database built in %.1f s\n", timer.elapsed() / 1000.0);
    DbSettings &db = dbSettings();
    db.kind = u"0"_s;
    db.accessPath = path;
    OpenWindow(counter);
    return counter;
}

Counter &PostgresCounter() {
    static Counter counter;
    if (counter.window || !counter.failure.isEmpty()) return counter;
    const QByteArray server = qgetenv("CLINIC_TEST_PG");
    if (server.isEmpty()) {
        counter.failure = u"CLINIC_TEST_PG is not set"_s;
        return counter;
    }
    DbConnection admin;
    if (!admin.OpenConnectionString(QString::fromUtf8(server))) {
        counter.failure = u"cannot reach CLINIC_TEST_PG"_s;
        return counter;
    }
    admin.Execute(u"drop database if exists clinic_counter_bench"_s);
    admin.Execute(u"create database clinic_counter_bench"_s);
    counter.db = std::make_unique<DbConnection>();
    QElapsedTimer timer;
    timer.start();
    if (!counter.db->OpenConnectionString(QString::fromUtf8(server) + u" dbname=clinic_counter_bench"_s)
        || !CreateSchema(*counter.db) || !Fill(*counter.db)) {
        counter.failure = u"cannot build the PostgreSQL database"_s;
        return counter;
    }
    std::fprintf(stderr, "PostgreSQL database built in %.1f s\n", timer.elapsed() / 1000.0);
    // The windows connect as a workstation does: host (a socket folder), port, user.
    DbSettings &db = dbSettings();
    db = DbSettings();
    db.kind = u"1"_s;
    db.name = u"clinic_counter_bench"_s;
    PQconninfoOption *options = PQconninfoParse(server.constData(), nullptr);
    QString host, port;
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        if (!o->val) continue;
        const QByteArray key(o->keyword);
        if (key == "host") host = QString::fromUtf8(o->val);
        else if (key == "port") port = QString::fromUtf8(o->val);
        else if (key == "user") db.user = QString::fromUtf8(o->val);
        else if (key == "password") db.password = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    db.host = port.isEmpty() ? host : host + u':' + port;
    OpenWindow(counter);
    return counter;
}

Counter *Ready(benchmark::State &state, Counter &counter) {
    if (!counter.failure.isEmpty()) {
        state.SkipWithError(qPrintable(counter.failure));
        return nullptr;
    }
    return &counter;
}

// What the cashier types for the n-th line: four digits of a drug's pinyin code, which lists
// the hundred drugs that share them (about 180 batches in stock).
QString Typed(int n) { return u"yp%1"_s.arg((n * 37) % 900 + 100, 4, 10, QChar(u'0')); }

bool AddLine(RetailWindow &w, const QString &typed) {
    auto &form = w.ui();
    form.编辑框_药品名称->setText(typed);
    w.onNameEdited(typed);
    w.searchByName();  // what the pause after the last keystroke runs
    form.高级表格_药品检索->SetFocusCell(1, 1);
    w.pickFromSearchGrid();
    if (!w.picked().valid) {
        std::fprintf(stderr, "typed %s: %d rows, row %d visible %d\n", qPrintable(typed), form.高级表格_药品检索->RowCount(),
                     form.高级表格_药品检索->CurrentRow(), int(form.高级表格_药品检索->isVisible()));
        return false;
    }
    form.编辑框_数量->setText(u"1"_s);
    w.onConfirm();
    return true;
}

void SaleOfTenLines(benchmark::State &state, Counter &counter) {
    RetailWindow &w = *counter.window;
    int n = 0;
    for (auto _ : state) {
        for (int line = 0; line < 10; ++line) {
            if (!AddLine(w, Typed(n++))) {
                state.SkipWithError("no batch to pick");
                return;
            }
        }
        const qint64 before = w.lastChargedId();
        if (!w.onCharge() || w.lastChargedId() == before) {
            state.SkipWithError("the charge failed");
            return;
        }
    }
}

void NameSearch(benchmark::State &state, Counter &counter, bool oneLetter) {
    RetailWindow &w = *counter.window;
    int n = 0;
    for (auto _ : state) {
        w.ui().编辑框_药品名称->setText(oneLetter ? u"y"_s : Typed(n++));
        w.searchByName();
        benchmark::DoNotOptimize(w.ui().高级表格_药品检索->RowCount());
    }
    state.counters["rows"] = w.ui().高级表格_药品检索->RowCount() - 2;
    w.ClearRetailEntryFields();
}

void BarcodeSearch(benchmark::State &state, Counter &counter) {
    RetailWindow &w = *counter.window;
    int n = 0;
    for (auto _ : state) {
        w.ui().编辑框_药品名称->setText(u"69%1"_s.arg((n++ * 7919) % kDrugs + 1, 6, 10, QChar(u'0')));
        w.searchByBarcode();
        benchmark::DoNotOptimize(w.ui().高级表格_药品检索->RowCount());
    }
    w.ClearRetailEntryFields();
}

// The charge alone: ten pending lines written straight into the table, then the one road.
void ChargeOnly(benchmark::State &state, Counter &counter) {
    DbConnection &db = *counter.db;
    CounterCharge charge;
    charge.kind = u"药品零售"_s;
    charge.payerId = 1;
    charge.payerName = u"患者1"_s;
    charge.operatorName = u"收银台2"_s;
    charge.paid = 125;
    charge.paymentMethod = u"现金"_s;
    charge.time = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    charge.compensationPercent = 50;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int line = 0; line < 10; ++line) {
            RetailLine l;
            l.batchId = 2 * ((n * 7919) % kDrugs + 1) - 1;
            l.drugId = (l.batchId + 1) / 2;
            l.unit = u"盒"_s;
            l.quantity = 1;
            l.price = 12.5;
            l.cost = 8;
            ++n;
            AddPendingRetailLine(db, charge.kind, charge.operatorName, l, 50, charge.time);
        }
        state.ResumeTiming();
        if (!ChargeRetailSale(db, charge)) {
            state.SkipWithError("the charge failed");
            return;
        }
    }
}

void SaleOnSqlite(benchmark::State &s) { if (Counter *c = Ready(s, SqliteCounter())) SaleOfTenLines(s, *c); }
void SaleOnPostgres(benchmark::State &s) { if (Counter *c = Ready(s, PostgresCounter())) SaleOfTenLines(s, *c); }
void NameSearchOnSqlite(benchmark::State &s) { if (Counter *c = Ready(s, SqliteCounter())) NameSearch(s, *c, false); }
void NameSearchOnPostgres(benchmark::State &s) { if (Counter *c = Ready(s, PostgresCounter())) NameSearch(s, *c, false); }
void OneLetterOnSqlite(benchmark::State &s) { if (Counter *c = Ready(s, SqliteCounter())) NameSearch(s, *c, true); }
void OneLetterOnPostgres(benchmark::State &s) { if (Counter *c = Ready(s, PostgresCounter())) NameSearch(s, *c, true); }
void BarcodeOnSqlite(benchmark::State &s) { if (Counter *c = Ready(s, SqliteCounter())) BarcodeSearch(s, *c); }
void BarcodeOnPostgres(benchmark::State &s) { if (Counter *c = Ready(s, PostgresCounter())) BarcodeSearch(s, *c); }
void ChargeOnSqlite(benchmark::State &s) { if (Counter *c = Ready(s, SqliteCounter())) ChargeOnly(s, *c); }
void ChargeOnPostgres(benchmark::State &s) { if (Counter *c = Ready(s, PostgresCounter())) ChargeOnly(s, *c); }

}  // namespace

BENCHMARK(SaleOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(NameSearchOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneLetterOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BarcodeOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ChargeOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaleOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(NameSearchOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OneLetterOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BarcodeOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ChargeOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedHost host;  // the clock, and any message the till would show
    host.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    qputenv("CLINIC_HOME", Folder().path().toUtf8());
    WriteIniValue(Folder().path() + u"/Config.ini"_s, u"系统设置"_s, u"零售付款人ID"_s, u"1"_s);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!host.messages().empty())
        std::fprintf(stderr, "the till showed %zu message(s), the first: %s\n", host.messages().size(),
                     qPrintable(host.messages().front().text));
    return 0;
}
