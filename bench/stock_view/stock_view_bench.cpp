// 药品库存 opened from the menu on 200,000 batches of 100,000 drugs (nine in ten in stock): the
// window created with its list of the batches in stock, least stock first, beside the bare
// SELECT of the same rows read into a record set. SQLite always; PostgreSQL when CLINIC_TEST_PG
// names a cluster (scripts/test_postgres.sh). Each case builds what it needs, so they run in
// any order.

#include "bench_support.h"
#include "core/settings.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/grid/grid_control.h"
#include "platform/scripted_host.h"
#include "trade/stock_view_request.h"
#include "trade/stock_view_window.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Times the creation of a StockViewWindow against a plain select, on SQLite and on PostgreSQL. A
// case calls Ready, which builds that database's stock on first use and copies its settings into
// the global dbSettings() before the window is made. The bare run uses the connection kept from
// the build instead. Both leave their clean-up out of the time, so the figures compare getting the
// rows and showing them.
const int kBatches = bench::Scaled(200'000);
const int kDrugs = bench::Scaled(100'000);

// The list as the window selects it (its condition for the batches in stock).
const QString kListSql =
    u"select a.编号,a.药品名称,b.规格,b.单位,b.产地,a.客户名称,a.仓库,a.类别,a.购进日期,a.生产日期,a.到期日期,a.质量状况,"
    "a.批号,a.进价,a.购进数量,a.零售售价,a.处方售价,a.优惠售价,a.库存数量,(a.库存数量*a.进价) as 库存小计 from YD_Spkc a,"
    "YD_Yp b where  a.库存数量>0  and b.编号=a.对应药品ID order by a.库存数量,a.编号"_s;

// Batch i belongs to drug 1+i%kDrugs, and the same expression builds its 药品名称, so number and name
// agree as long as the drugs' 编号 count from 1. At full scale each drug gets two batches. Stock is
// 0 for i=10, 97 for i=96 and 1 again for i=97, which leaves 180,000 batches to list; about 1,850
// share each quantity, so the order by 编号 within a quantity matters.
bool Fill(DbConnection &c) {
    const DbKind k = c.kind();
    const QString drugs = QString::number(kDrugs);
    return bench::BulkLoad(c, [&] {
        return c.Execute(u"insert into YD_Yp(药品名称,规格,单位,产地) select '药品'||i,'10g','盒','华北制药' from "_s
                         + bench::Numbers(k, kDrugs))
               && c.Execute(u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,进价,零售售价,处方售价,优惠售价,购进数量,库存数量,"
                            "购进日期,到期日期,批号,仓库,客户名称,类别) select 1+i/20,1+i%"_s + drugs + u",'药品'||(1+i%"_s
                            + drugs + u"),5.5,8,8,7,100,case when i%10=0 then 0 else 1+i%97 end,"
                            "'2024-03-05 00:00:00','2025-03-05 00:00:00','B'||i,'主仓库','华东医药','药品购进' from "_s
                            + bench::Numbers(k, kBatches));
    });
}

// The connection serves the fill and the bare select, the settings serve the window, and a failure
// that is not empty makes Ready skip the case.
struct Stock {
    std::unique_ptr<DbConnection> connection;
    DbSettings settings;
    QString failure;
};

Stock &SqliteStock() {
    // Declared before the stock and so destroyed after it: the connection closes before the folder
    // is removed.
    static QTemporaryDir dir;
    static Stock stock = [] {
        Stock s;
        const QString path = dir.path() + u"/data.db"_s;
        QFile(path).open(QIODevice::WriteOnly);
        s.connection = std::make_unique<DbConnection>();
        if (!s.connection->OpenAccess(path) || !CreateSchema(*s.connection) || !Fill(*s.connection))
            s.failure = u"cannot build the SQLite stock: "_s + s.connection->lastError();
        s.settings.kind = u"0"_s;
        s.settings.accessPath = path;
        return s;
    }();
    return stock;
}

Stock &PostgresStock() {
    static Stock stock = [] {
        Stock s;
        const QString name = u"clinic_stock_view_bench"_s;
        s.connection = std::make_unique<DbConnection>();
        // On this early return the settings stay at their defaults; Ready checks the failure first
        // and so does not copy them.
        if (!bench::CreatePostgresDatabase(name, *s.connection, &s.failure)) return s;
        if (!CreateSchema(*s.connection) || !Fill(*s.connection))
            s.failure = u"cannot build the PostgreSQL stock: "_s + s.connection->lastError();
        s.settings = bench::PostgresSettings(name);
        return s;
    }();
    return stock;
}

// The settings are copied on each call, not just after the build, because cases of both databases
// run in one process and the previous one may have left the other's settings.
Stock *Ready(benchmark::State &state, DbKind kind) {
    Stock &stock = kind == DbKind::Sqlite ? SqliteStock() : PostgresStock();
    if (!stock.failure.isEmpty()) {
        state.SkipWithError(qPrintable(stock.failure));
        return nullptr;
    }
    dbSettings() = stock.settings;
    return &stock;
}

void OpenStockView(benchmark::State &state, DbKind kind) {
    if (!Ready(state, kind)) return;
    // Starts from a default request, so nothing set earlier in the process changes which rows the
    // window lists.
    stockViewRequest() = StockViewRequest();
    int rows = 0;
    for (auto _ : state) {
        // Held by pointer so that the window can be destroyed while the clock is stopped; a plain
        // local would be destroyed at the end of the body, with the clock running again.
        auto window = std::make_unique<StockViewWindow>();
        // Counts grid rows rather than records, so this figure need not equal the one the bare run
        // reports.
        rows = window->ui().高级表格_库存->RowCount();
        state.PauseTiming();  // the window's teardown is not what the user waits for
        window.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

void BareSelect(benchmark::State &state, DbKind kind) {
    Stock *stock = Ready(state, kind);
    if (!stock) return;
    RecordSet rs;
    rs.Bind(*stock->connection);
    int rows = 0;
    for (auto _ : state) {
        if (!rs.Open(kListSql)) return state.SkipWithError("the select failed");
        rows = rs.RecordCount();
        state.PauseTiming();
        // Closed with the clock stopped, to match the window's teardown.
        rs.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedHost host;
    // The kind is captured by value because the cases run after this loop has ended. Neither
    // database is built here, so wrong arguments end the program before any filling starts.
    for (const auto &[kind, database] : {std::pair{DbKind::Sqlite, bench::kSqlite}, {DbKind::Postgres, bench::kPostgres}})
        bench::RegisterPair("stock view", database, [kind](auto &s) { OpenStockView(s, kind); },
                            [kind](auto &s) { BareSelect(s, kind); })
            .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(2)); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
