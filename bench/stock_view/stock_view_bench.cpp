// The stock view's list of the batches in stock with 100,000 batches on SQLite: the query with
// its join and order and the grid fill, as 按钮_刷新 runs them.

#include "core/settings.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/scripted_host.h"
#include "trade/stock_view_window.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBatches = 100'000;
constexpr int kDrugs = 2'000;

bool BuildStock(const QString &path) {
    QFile(path).open(QIODevice::WriteOnly);
    DbConnection connection;
    return connection.OpenAccess(path) && CreateSchema(connection)
           && connection.Execute(
               u"insert into YD_Yp(药品名称,规格,单位,产地) select '药品'||i,'10g','盒','华北制药' "
               "from (with recursive n(i) as (select 1 union all select i+1 from n where i<?) select i from n)"_s,
               {kDrugs})
           && connection.Execute(
               u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,进价,零售售价,处方售价,优惠售价,购进数量,库存数量,"
               "购进日期,到期日期,批号,仓库,客户名称,类别) select 1+i/20,1+i%?,'药品'||(1+i%?),5.5,8,8,7,100,1+i%97,"
               "'2024-03-05 00:00:00','2025-03-05 00:00:00','B'||i,'主仓库','华东医药','药品购进' "
               "from (with recursive n(i) as (select 1 union all select i+1 from n where i<?) select i from n)"_s,
               {kDrugs, kDrugs, kBatches});
}

void ListBatchesInStock(benchmark::State &state) {
    static QTemporaryDir dir;
    const QString path = dir.path() + u"/data.db"_s;
    if (!QFile::exists(path) && !BuildStock(path)) {
        state.SkipWithError("cannot build the stock");
        return;
    }
    dbSettings().kind = u"0"_s;
    dbSettings().accessPath = path;
    StockViewWindow window;
    for (auto _ : state) {
        window.ListStockBatches({}, false);
        benchmark::DoNotOptimize(window.ui().高级表格_库存->RowCount());
    }
    state.counters["rows"] = window.ui().高级表格_库存->RowCount();
}

// The query alone, read into a record set: what the grid fill adds is the difference.
void QueryBatchesInStock(benchmark::State &state) {
    DbConnection connection;
    if (!connection.OpenAccess(dbSettings().accessPath)) {
        state.SkipWithError("run after ListBatchesInStock");
        return;
    }
    RecordSet rs;
    rs.Bind(connection);
    for (auto _ : state) {
        rs.Open(u"select a.编号,a.药品名称,b.规格,b.单位,b.产地,a.客户名称,a.仓库,a.类别,a.购进日期,a.生产日期,"
                "a.到期日期,a.质量状况,a.批号,a.进价,a.购进数量,a.零售售价,a.处方售价,a.优惠售价,a.库存数量,"
                "(a.库存数量*a.进价) as 库存小计 from YD_Spkc a,YD_Yp b where a.库存数量>0 and b.编号=a.对应药品ID "
                "order by a.库存数量,a.编号"_s);
        benchmark::DoNotOptimize(rs.RecordCount());
        rs.Close();
    }
}

}  // namespace

BENCHMARK(ListBatchesInStock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QueryBatchesInStock)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedHost host;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
