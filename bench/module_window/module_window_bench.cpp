// Opening the drug dictionary (module 2, as the menu opens it) over 100,000 drugs on SQLite:
// from the window's creation to a grid that holds every row, beside the bare SELECT of its rows
// read into a record set; to its first rows painted; the grid fill alone; and a keyword search
// beside its bare SELECT.
//
//   module_window_bench [--benchmark_...]

#include "admin/module_window.h"
#include "bench_support.h"
#include "core/grid_routines.h"
#include "core/settings.h"
#include "platform/db/db_connection.h"
#include "platform/db/schema_catalogue.h"
#include "platform/scripted_host.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const int kDrugs = bench::Scaled(100000);

bool MakeDatabase(const QString &path) {
    {
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly)) return false;
    }
    DbConnection conn;
    if (!conn.OpenAccess(path) || !CreateSchema(conn)) return false;
    return conn.Execute(u"insert into "
                        u"YD_Yp(药品名称,规格,单位,产地,条码,简拼,售价,进价,拆包量,拆包单位,拆包单价,补偿,"
                        u"用法用量,费别,类别) "
                        u"with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
                        u"select '阿莫西林胶囊'||i, '0.25g×24粒', '盒', '华北制药', '69'||(100000000+i), "
                        u"'amxljn'||i, (i%500)*0.37, "
                        u"(i%500)*0.25, 24, '粒', (i%500)*0.015, '是', '口服，一次2粒，一日3次', '甲类', "
                        u"case when i%3=0 then '中药' else '西药' end from n"_s,
                        {kDrugs});
}

// A name of the dictionary, near its end.
QString Keyword() { return u"阿莫西林胶囊"_s + QString::number(kDrugs * 7 / 9); }

ModuleWindowParameters DrugDictionary() {
    ModuleWindowGroups groups;
    groups.nameField = u"药品名称"_s;
    groups.pinyinField = u"简拼"_s;
    SetModuleWindowParameters(u"药品字典"_s, 2, groups);
    return moduleWindowParameters();
}

void BM_OpenDrugDictionary(benchmark::State &state) {
    const ModuleWindowParameters parameters = DrugDictionary();
    for (auto _ : state) {
        ModuleWindow window(parameters);
        if (window.ui().高级表格_->RowCount() < kDrugs + 1) state.SkipWithError("the grid is not filled");
        benchmark::DoNotOptimize(window.ui().高级表格_->CellText(kDrugs, 1));
    }
    state.counters["rows"] = kDrugs;
}
BENCHMARK(BM_OpenDrugDictionary)->Name("drug dictionary open, 100,000 drugs|SQLite|ours")->Unit(benchmark::kMillisecond)->Iterations(5);

// The SQL alone, read into a record set on an open connection: what any list of the rows pays.
void BareSelect(benchmark::State &state, const QString &where) {
    ModuleWindow window(DrugDictionary());
    const QString sql = u"select 编号,"_s + window.fieldList() + u" from YD_Yp"_s + where + u" order by 编号"_s;
    DbConnection conn;
    conn.OpenAccess(dbSettings().accessPath);
    RecordSet rs;
    rs.Bind(conn);
    for (auto _ : state) {
        if (!rs.Open(sql) || rs.RecordCount() < 1) state.SkipWithError("the select failed");
        benchmark::DoNotOptimize(rs.RecordCount());
        rs.Close();
    }
}
void BM_BareDictionarySelect(benchmark::State &state) { BareSelect(state, {}); }
BENCHMARK(BM_BareDictionarySelect)->Name("drug dictionary open, 100,000 drugs|SQLite|bare")->Unit(benchmark::kMillisecond)->Iterations(5);

// Creation plus the first paint of the window with its first rows, as the user sees it.
void BM_OpenAndPaintDrugDictionary(benchmark::State &state) {
    const ModuleWindowParameters parameters = DrugDictionary();
    for (auto _ : state) {
        ModuleWindow window(parameters);
        window.resize(1360, 758);
        const QPixmap shown = window.grab();
        benchmark::DoNotOptimize(shown.width());
    }
}
BENCHMARK(BM_OpenAndPaintDrugDictionary)->Name("drug dictionary open and painted|SQLite")->Unit(benchmark::kMillisecond)->Iterations(5);

// The grid fill alone, with the window's query and lists: what the window adds is the rest.
void BM_FillGridOnly(benchmark::State &state) {
    ModuleWindow window(DrugDictionary());
    const QString sql = u"select 编号,"_s + window.fieldList() + u" from YD_Yp order by 编号"_s;
    DbConnection conn;
    conn.OpenAccess(dbSettings().accessPath);
    RecordSet rs;
    rs.Bind(conn);
    for (auto _ : state) {
        GridControl grid;
        FillGridFromSql(rs, sql, grid, u"40,"_s + window.gridWidths(), u"1,"_s + window.gridKinds(),
                        QString(), u"2,5,合计"_s);
        benchmark::DoNotOptimize(grid.RowCount());
    }
}
BENCHMARK(BM_FillGridOnly)->Name("drug dictionary grid fill alone|SQLite")->Unit(benchmark::kMillisecond)->Iterations(5);

// A keyword search over the same rows (药品名称 等于), grid refilled.
void BM_SearchDrugDictionary(benchmark::State &state) {
    ModuleWindow window(DrugDictionary());
    window.ui().编辑框_关键字->setText(Keyword());
    for (auto _ : state) {
        window.ui().按钮_查询->click();
        if (window.ui().高级表格_->RowCount() < 2) state.SkipWithError("no row found");
    }
}
BENCHMARK(BM_SearchDrugDictionary)->Name("drug dictionary keyword search|SQLite|ours")->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BareKeywordSelect(benchmark::State &state) {
    BareSelect(state, u" where 药品名称 ='"_s + Keyword() + u"'"_s);
}
BENCHMARK(BM_BareKeywordSelect)->Name("drug dictionary keyword search|SQLite|bare")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    qputenv("CLINIC_HOME", QFile::encodeName(folder.path()));
    const QString path = folder.path() + u"/data.db"_s;
    if (!MakeDatabase(path)) {
        std::fprintf(stderr, "cannot build the benchmark database\n");
        return 1;
    }
    dbSettings().kind = u"0"_s;
    dbSettings().accessPath = path;
    ScriptedHost host;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
