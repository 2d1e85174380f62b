// Opening a record set of 100,000 rows x 12 columns on SQLite, the size of the largest lists:
// the time to open it beside the bare sqlite3 loop that steps the same query and reads every
// value, the time to read every cell as text (what a grid fill does) beside the same texts made
// straight from the statement, and the memory the open set holds.
//   db_bench [--benchmark_filter=...]

#include "bench_support.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

const int kRows = bench::Scaled(100000);
const QString kSelect = u"select 编号,对应ID,对应药品ID,药品名称,简拼,条码,进价,零售售价,库存数量,到期日期,批号,仓库 "
                        "from YD_Spkc order by 编号"_s;

// A database of the shipped schema with kRows stock batches, made once.
QString Database() {
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty()) return path;
    const QString file = dir.path() + u"/bench.db"_s;
    QFile(file).open(QIODevice::WriteOnly);
    DbConnection connection;
    if (!connection.OpenAccess(file) || !CreateSchema(connection)) return {};
    Transaction tx(connection);
    for (int i = 0; i < kRows; ++i)
        connection.Execute(u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,简拼,条码,进价,零售售价,库存数量,到期日期,批号,仓库) "
                           "values(?,?,?,?,?,?,?,?,?,?,?)"_s,
                           {i / 10, i % 5000, u"阿莫西林胶囊%1"_s.arg(i % 5000), u"AMXLJN"_s,
                            u"69%1"_s.arg(i, 11, 10, QChar(u'0')), 12.5 + i % 100 / 7.0, 18.8, double(i % 300),
                            u"2025-%1-15 00:00:00"_s.arg(i % 12 + 1, 2, 10, QChar(u'0')),
                            u"B%1"_s.arg(i), u"西药库"_s});
    tx.commit();
    path = file;
    return path;
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_OpenRecordSet(benchmark::State &state) {
    DbConnection connection;
    if (!connection.OpenAccess(Database())) {
        state.SkipWithError("no database");
        return;
    }
    RecordSet rs;
    rs.Bind(connection);
    std::size_t held = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        if (!rs.Open(kSelect) || rs.RecordCount() != kRows) state.SkipWithError("open failed");
        held = HeapInUse() - before;
        state.PauseTiming();
        rs.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["held_MB"] = double(held) / (1024.0 * 1024.0);
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_OpenRecordSet)->Name("record set open, 100,000 rows|SQLite|ours")->Unit(benchmark::kMillisecond);

// The least any reader of the rows does: step the statement and read every value once.
void BareStep(benchmark::State &state, bool asText) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(Database()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("no database");
    const QByteArray sql = kSelect.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr);
        qsizetype seen = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0, n = sqlite3_column_count(statement); c < n; ++c) {
                if (asText) {
                    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                    seen += QString::fromUtf8(text, sqlite3_column_bytes(statement, c)).size();
                } else {
                    seen += sqlite3_column_type(statement, c) == SQLITE_TEXT ? sqlite3_column_bytes(statement, c)
                                                                             : qsizetype(sqlite3_column_double(statement, c));
                }
            }
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(seen);
    }
    sqlite3_close(db);
}
void BM_BareStep(benchmark::State &state) { BareStep(state, false); }
BENCHMARK(BM_BareStep)->Name("record set open, 100,000 rows|SQLite|bare")->Unit(benchmark::kMillisecond);

void BM_ReadEveryCellAsText(benchmark::State &state) {
    DbConnection connection;
    connection.OpenAccess(Database());
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(kSelect)) {
        state.SkipWithError("open failed");
        return;
    }
    const int rows = rs.RecordCount();
    const int columns = rs.FieldCount();
    for (auto _ : state) {
        qsizetype characters = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) characters += rs.TextAt(r, c).size();
        benchmark::DoNotOptimize(characters);
    }
    state.counters["cells"] = double(rows) * columns;
}
BENCHMARK(BM_ReadEveryCellAsText)->Name("every cell as text, of an open set|SQLite")->Unit(benchmark::kMillisecond);

// Open and every cell as a text, as the grid reads them, beside the same texts made as the
// statement steps.
void BM_OpenAndReadEveryCell(benchmark::State &state) {
    DbConnection connection;
    connection.OpenAccess(Database());
    RecordSet rs;
    rs.Bind(connection);
    for (auto _ : state) {
        if (!rs.Open(kSelect)) return state.SkipWithError("open failed");
        qsizetype characters = 0;
        for (int r = 0, rows = rs.RecordCount(); r < rows; ++r)
            for (int c = 0, columns = rs.FieldCount(); c < columns; ++c) characters += rs.TextAt(r, c).size();
        benchmark::DoNotOptimize(characters);
        rs.Close();
    }
}
BENCHMARK(BM_OpenAndReadEveryCell)->Name("record set open, every cell as text|SQLite|ours")->Unit(benchmark::kMillisecond);
void BM_BareStepAsText(benchmark::State &state) { BareStep(state, true); }
BENCHMARK(BM_BareStepAsText)->Name("record set open, every cell as text|SQLite|bare")->Unit(benchmark::kMillisecond);

// The cursor path of the windows' loops: MoveNext and a read by name.
void BM_WalkAndReadByName(benchmark::State &state) {
    DbConnection connection;
    connection.OpenAccess(Database());
    RecordSet rs;
    rs.Bind(connection);
    if (!rs.Open(kSelect)) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state) {
        double sum = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) sum += rs.ReadNumber(u"库存数量"_s) + rs.ReadInt(u"对应id"_s);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_WalkAndReadByName)->Name("walk an open set, reads by name|SQLite")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
