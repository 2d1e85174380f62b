// FillGridFromSql of 100,000 stock batches by 12 columns, with totals and caption, on SQLite,
// next to a plain QTableWidget fill of the same rows. Both read the rows through the record set;
// BM_RecordSetOpen* time that shared part alone and BM_*LoadOnly the widgets alone, from texts
// read beforehand.
//
//   grid_bench                      the timings, with each variant's memory measured in a child
//   grid_bench --screenshot=DIR     grid_top.png and grid_bottom.png of the filled grid, and
//                                   grid_print.pdf, its print with a title
//
// Memory: a child process opens the database, resets its peak RSS, fills once and reports the
// peak and the RSS still held afterwards, both above what it used before the fill.

#include "bench_support.h"
#include "core/grid_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/grid/grid_control.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Compares filling the program's grid from a query with filling a QTableWidget from the same one,
// in time and in memory. main creates a temporary SQLite database, and the benchmarks then open it
// by way of gDatabase. For memory the program starts itself again with --probe and --db; that
// child fills one widget and prints two numbers, which the parent turns into counters. Widgets are
// destroyed with the timer paused, so the fill and load timings leave out their destruction.
const int kRows = bench::Scaled(100000);
const QString kSql = u"select 编号,药品名称,批号,仓库,客户名称,类别,进价,零售售价,购进数量,库存数量,购进日期,到期日期 "
                     u"from YD_Spkc order by 编号"_s;
// This list and kKinds have one entry for each of the twelve columns of kSql, by position, so a
// change to the select list must be made in all three. In kSums, 9 and 10 are the two quantity
// columns, counted from 1.
const QString kWidths = u"40,200,80,80,160,60,80,80,80,80,90,90"_s;
const QString kKinds = u"1,1,1,1,1,1,7,7,2,2,3,3"_s;
const QString kSums = u"9,10"_s;
const QString kCaption = u"1,2,合计"_s;

// Set by main before use: from --db in a memory child, otherwise to the file in the temporary
// folder.
QString gDatabase;  // the SQLite file

bool MakeDatabase(const QString &path) {
    QFile(path).remove();
    {
        // The block closes the new empty file before the connection opens it.
        QFile empty(path);
        if (!empty.open(QIODevice::WriteOnly)) return false;
    }
    DbConnection conn;
    if (!conn.OpenAccess(path) || !CreateSchema(conn)) return false;
    // The recursion stops adding at i = kRows, so exactly kRows rows result. For i = 1234 the
    // batch is P237, the prices are 234 * 0.37 = 86.58 and 234 * 0.481 = 112.554, the purchased
    // quantity is 64 + 10 = 74 and the stock 34.
    return conn.Execute(
        u"insert into YD_Spkc(药品名称,批号,仓库,客户名称,类别,进价,零售售价,购进数量,库存数量,购进日期,到期日期) "
        u"with recursive n(i) as (select 1 union all select i+1 from n where i<?) "
        u"select '阿莫西林胶囊'||i, 'P'||(i%997), '西药库', '岚溪医药有限公司', '西药', (i%500)*0.37, "
        u"(i%500)*0.481, i%90+10, i%50, '2023-07-01 08:05:09', '2025-12-31 00:00:00' from n"_s,
        {kRows});
}

void FillPlainTable(RecordSet &rs, QTableWidget &table) {
    rs.Open(kSql);
    // Both counts are read after Open, and the table is sized before it is filled, since setItem
    // needs an existing cell. The table takes ownership of the items. Field names go into the
    // header, not into a row.
    const int rows = rs.RecordCount(), columns = rs.FieldCount();
    table.setColumnCount(columns);
    table.setRowCount(rows);
    QStringList labels;
    for (int c = 0; c < columns; ++c) labels << rs.FieldName(c);
    table.setHorizontalHeaderLabels(labels);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) table.setItem(r, c, new QTableWidgetItem(rs.TextAt(r, c)));
    rs.Close();
}

void BM_FillGridFromSql(benchmark::State &state) {
    DbConnection conn;
    conn.OpenAccess(gDatabase);
    RecordSet rs;
    rs.Bind(conn);
    for (auto _ : state) {
        auto grid = std::make_unique<GridControl>();
        FillGridFromSql(rs, kSql, *grid, kWidths, kKinds, kSums, kCaption);
        benchmark::DoNotOptimize(grid->RowCount());
        state.PauseTiming();
        // The grid holds a title row and a totals row besides the data, so 100,000 batches make
        // 100,002 rows. The check runs with the timer paused.
        if (grid->RowCount() != kRows + 2) state.SkipWithError("wrong row count");
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}

void BM_QTableWidgetFill(benchmark::State &state) {
    DbConnection conn;
    conn.OpenAccess(gDatabase);
    RecordSet rs;
    rs.Bind(conn);
    for (auto _ : state) {
        auto table = std::make_unique<QTableWidget>();
        FillPlainTable(rs, *table);
        benchmark::DoNotOptimize(table->rowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}

// The record set alone: the part of both fills that is the database's.
void BM_RecordSetOpen(benchmark::State &state) {
    DbConnection conn;
    conn.OpenAccess(gDatabase);
    RecordSet rs;
    rs.Bind(conn);
    for (auto _ : state) {
        rs.Open(kSql);
        benchmark::DoNotOptimize(rs.RecordCount());
        rs.Close();
    }
}

// Open and every cell through TextAt: what any fill of these rows pays before its grid.
void BM_RecordSetOpenAndReadAll(benchmark::State &state) {
    DbConnection conn;
    conn.OpenAccess(gDatabase);
    RecordSet rs;
    rs.Bind(conn);
    for (auto _ : state) {
        rs.Open(kSql);
        const int rows = rs.RecordCount(), columns = rs.FieldCount();
        // Summing the lengths and passing the sum to DoNotOptimize keeps the compiler from
        // dropping the reads.
        qsizetype length = 0;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) length += rs.TextAt(r, c).size();
        benchmark::DoNotOptimize(length);
        rs.Close();
    }
}

// The grid side alone: the same cells already read into texts, loaded into each widget.
std::vector<std::vector<QString>> ReadTexts() {
    DbConnection conn;
    conn.OpenAccess(gDatabase);
    RecordSet rs;
    rs.Bind(conn);
    rs.Open(kSql);
    // Stored by column: texts[c][0] is the field name and texts[c][r + 1] the value in row r.
    // Connection and record set end with this function, so the loops that use the texts do not
    // touch the database.
    std::vector<std::vector<QString>> texts(rs.FieldCount());
    for (int c = 0; c < rs.FieldCount(); ++c) {
        texts[c].push_back(rs.FieldName(c));
        for (int r = 0; r < rs.RecordCount(); ++r) texts[c].push_back(rs.TextAt(r, c));
    }
    return texts;
}

void BM_GridLoadOnly(benchmark::State &state) {
    const auto texts = ReadTexts();
    for (auto _ : state) {
        auto grid = std::make_unique<GridControl>();
        // Built anew in each iteration because LoadColumns is handed the columns by move.
        // Appending the texts is therefore part of the time. Entry 0 of each column is its title,
        // so the row count passed includes it.
        std::vector<GridColumn> columns(texts.size());
        for (size_t c = 0; c < texts.size(); ++c) {
            columns[c].reserve(int(texts[c].size()));
            for (const QString &text : texts[c]) columns[c].append(text);
        }
        grid->LoadColumns(int(texts[0].size()), std::move(columns));
        benchmark::DoNotOptimize(grid->RowCount());
        state.PauseTiming();
        grid.reset();
        state.ResumeTiming();
    }
}

void BM_QTableWidgetLoadOnly(benchmark::State &state) {
    const auto texts = ReadTexts();
    for (auto _ : state) {
        auto table = std::make_unique<QTableWidget>();
        // Entry 0 is the label, which goes into the header, so there is one row fewer than texts.
        const int rows = int(texts[0].size()) - 1, columns = int(texts.size());
        table->setColumnCount(columns);
        table->setRowCount(rows);
        QStringList labels;
        for (int c = 0; c < columns; ++c) labels << texts[c][0];
        table->setHorizontalHeaderLabels(labels);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) table->setItem(r, c, new QTableWidgetItem(texts[c][r + 1]));
        benchmark::DoNotOptimize(table->rowCount());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}

long StatusKb(const char *field) {
    // The field is passed with its colon. From a line such as "VmRSS:   51200 kB" the name is cut
    // off, the rest trimmed and the first word, 51200, returned. The result is -1 if the file does
    // not open or has no such line.
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Child: fills once and prints "peak held" in kB above the RSS before the fill.
int Probe(const QString &variant) {
    DbConnection conn;
    if (!conn.OpenAccess(gDatabase)) return 1;
    RecordSet rs;
    rs.Bind(conn);
    // Both widgets exist before the first reading, whichever is filled, so building them empty is
    // not counted as memory of the fill.
    GridControl grid;
    QTableWidget table;
    QFile clear(u"/proc/self/clear_refs"_s);  // "5" resets the peak RSS to the current RSS
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) return 1;
    // QFile buffers the write, so closing is what passes the "5" to the kernel. It has to come
    // before the reading of the starting RSS and the fill.
    clear.close();
    const long before = StatusKb("VmRSS:");
    if (variant == u"grid"_s) FillGridFromSql(rs, kSql, grid, kWidths, kKinds, kSums, kCaption);
    else FillPlainTable(rs, table);
    std::printf("%ld %ld\n", StatusKb("VmHWM:") - before, StatusKb("VmRSS:") - before);
    return 0;
}

void AddMemoryCounters(benchmark::State &state, const QString &variant) {
    QProcess child;
    // A process of its own for each variant keeps one fill's heap out of the other's figures. The
    // child gets the path of the existing database and has 120 seconds to finish.
    child.start(QCoreApplication::applicationFilePath(), {u"--probe="_s + variant, u"--db="_s + gDatabase});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        state.SkipWithError("memory probe failed");
        return;
    }
    const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
    // The child prints kB, so "51200 40960" becomes a peak of 50 and 40 still held.
    state.counters["peak_MB"] = kb.value(0).toDouble() / 1024;
    state.counters["held_MB"] = kb.value(1).toDouble() / 1024;
}

int Screenshots(const QString &folder) {
    DbConnection conn;
    if (!conn.OpenAccess(gDatabase)) return 1;
    RecordSet rs;
    rs.Bind(conn);
    GridControl grid;
    grid.resize(1280, 640);
    FillGridFromSql(rs, kSql, grid, kWidths, kKinds, kSums, kCaption);
    grid.show();
    // Lets the pending show, layout and paint events run before the picture is taken; the same is
    // done after scrolling.
    QApplication::processEvents();
    QDir().mkpath(folder);
    bool ok = grid.grab().save(folder + u"/grid_top.png"_s);
    grid.SetFocusCell(grid.RowCount() - 3, 1);
    grid.scrollToBottom();
    QApplication::processEvents();
    // save() stands before && ok, so the second picture is written even if the first one failed.
    ok = grid.grab().save(folder + u"/grid_bottom.png"_s) && ok;
    std::printf("rows %d, scrolled to %d of %d\n", grid.RowCount(), grid.verticalScrollBar()->value(),
                grid.verticalScrollBar()->maximum());

    grid.SetPrintTitle(u"岚溪中西医诊所仓库"_s, u"宋体"_s, 20);
    QElapsedTimer timer;
    timer.start();
    QPdfWriter pdf(folder + u"/grid_print.pdf"_s);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    const int pages = grid.PrintTo(pdf);
    std::printf("printed %d pages in %lld ms\n", pages, timer.elapsed());
    return ok && pages > 0 ? 0 : 1;
}

} // namespace

// The entries ending in bare and ours form one comparison: reading each cell from the record set
// against the full grid fill.
BENCHMARK(BM_RecordSetOpen)->Name("record set open, the grid's rows|SQLite")->Unit(benchmark::kMillisecond)->MinTime(bench::Time(2.0));
BENCHMARK(BM_RecordSetOpenAndReadAll)->Name("grid fill, 100,000 rows|SQLite|bare")->Unit(benchmark::kMillisecond)->MinTime(bench::Time(2.0));
BENCHMARK(BM_FillGridFromSql)->Name("grid fill, 100,000 rows|SQLite|ours")->Unit(benchmark::kMillisecond)->MinTime(bench::Time(2.0));
BENCHMARK(BM_QTableWidgetFill)->Name("QTableWidget fill of the same rows|SQLite")->Unit(benchmark::kMillisecond)->MinTime(bench::Time(2.0));
BENCHMARK(BM_GridLoadOnly)->Name("grid load of texts read before|-")->Unit(benchmark::kMillisecond)->MinTime(bench::Time(2.0));
BENCHMARK(BM_QTableWidgetLoadOnly)->Name("QTableWidget load of texts read before|-")->Unit(benchmark::kMillisecond)->MinTime(bench::Time(2.0));

// The memory figures, once each; reported as counters of a zero-time entry.
void BM_Memory_FillGridFromSql(benchmark::State &state) {
    // The empty loop is there because the library expects each benchmark to run its iterations;
    // the measuring follows it.
    for (auto _ : state) {
    }
    AddMemoryCounters(state, u"grid"_s);
}
void BM_Memory_QTableWidgetFill(benchmark::State &state) {
    for (auto _ : state) {
    }
    AddMemoryCounters(state, u"table"_s);
}
// With a fixed count the library need not call the function repeatedly to find one, and each call
// would start another child.
BENCHMARK(BM_Memory_FillGridFromSql)->Name("grid fill, memory held|SQLite")->Iterations(1);
BENCHMARK(BM_Memory_QTableWidgetFill)->Name("QTableWidget fill, memory held|SQLite")->Iterations(1);

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString probe, screenshots;
    // Arguments not recognised below are collected here for the benchmark library, after the
    // program name it expects first. The offsets 8, 5 and 13 are the lengths of the prefixes,
    // equals sign included.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(u"--probe="_s)) probe = arg.mid(8);
        else if (arg.startsWith(u"--db="_s)) gDatabase = arg.mid(5);
        else if (arg.startsWith(u"--screenshot="_s)) screenshots = arg.mid(13);
        else rest.push_back(argv[i]);
    }
    // Comes before the database is made: the child reads its parent's file and must not build
    // another.
    if (!probe.isEmpty()) return Probe(probe);

    // Lives until main returns, so the database file lasts through the benchmarks and the children
    // they start.
    QTemporaryDir dir;
    gDatabase = dir.filePath(u"data.db"_s);
    if (!MakeDatabase(gDatabase)) {
        std::fprintf(stderr, "cannot make the database\n");
        return 1;
    }
    if (!screenshots.isEmpty()) return Screenshots(screenshots);

    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
