// The save of one visit with 30 drug lines and a service line, charged and dispensed, on a
// database holding 100,000 visits, 1,000,000 drug lines and 1,000,000 ledger rows, beside the
// same inserts and updates run bare in one transaction; one drug line written with the list the
// window reloads after it, beside the bare insert and select; and the 30 takes of a dispense
// through the stock routine beside 30 plain decrements of the same batches, each in one
// transaction. SQLite and PostgreSQL (CLINIC_TEST_PG, scripts/test_postgres.sh).

#include "bench_support.h"
#include "clinical/prescription_save.h"
#include "core/ledger.h"
#include "core/settings.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/scripted_host.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const int kDrugs = bench::Scaled(1000);
const int kPatients = bench::Scaled(1000);
const int kVisits = bench::Scaled(100'000);
// The drug line insert in Fill spells this 10 as a literal in (i-1)/10+1, so the two must change
// together. With 20 here alone, 100,000 visits would get 2,000,000 lines pointing at visits up to
// 200,000.
constexpr int kLinesPerVisit = 10; // 1,000,000 lines
// Must not fall below kVisits: Fill gives the first kVisits ledger rows to visits, one each, and a
// shorter ledger would leave the last visits without an income row.
const int kLedgerRows = bench::Scaled(1'000'000);
constexpr int kLinesPerSave = 30;
// Pending lines are found by this name, and kLineList and the rows in Fill repeat it as a literal.
// Changed here alone, the reloaded list would come back empty and the line benchmarks would time
// the wrong work.
const QString kDoctor = u"李医生"_s;

bool Fill(DbConnection &c) {
    const DbKind k = c.kind();
    // Carries its own SQL quotes because it is spliced into the statement text, not bound as a
    // parameter.
    const QString time = u"'2024-01-01 08:00:00'"_s;
    return bench::BulkLoad(c, [&] {
        return c.Execute(u"insert into YD_Yp(药品名称,简拼,规格,单位,拆包单位,拆包量,补偿,类别,售价,进价) "
                         "select '药品'||i,'yp'||i,'10mg×24','盒','粒',24,'是','西药',10,6 from "_s
                         + bench::Numbers(k, kDrugs))
               && c.Execute(u"insert into "
                            u"YD_Spkc(对应ID,对应药品ID,药品名称,简拼,进价,处方售价,零售售价,购进数量,库存数量,"
                            u"购进日期,类别) "
                            "select 1,i,'药品'||i,'yp'||i,6,10,10,1000000000,1000000000,"_s
                            + time + u",'药品购进' from "_s + bench::Numbers(k, kDrugs))
               && c.Execute(u"insert into YD_Hz(姓名,姓名简拼,性别) select '患者'||i,'hz'||i,'男' from "_s
                            + bench::Numbers(k, kPatients))
               && c.Execute(u"insert into "
                            u"YD_Zd(患者ID,就诊时间,诊断名称,处方类别,药品金额,服务金额,收费合计,医师,收费标记,取药标记) "
                            "select i%"_s + QString::number(kPatients) + u"+1,"_s + time
                            + u",'感冒','西药处方',100,10,110,'李医生','√','√' from "_s + bench::Numbers(k, kVisits))
               && c.Execute(u"insert into "
                            u"YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,拆包,单位,类别,医师,处方显示,"
                            u"增减,日期) "
                            "select (i-1)/10+1,i%"_s + QString::number(kDrugs) + u"+1,i%"_s + QString::number(kDrugs)
                            + u"+1,10,6,1,1,1,'否','盒','处方','李医生','是',-1,"_s + time + u" from "_s
                            + bench::Numbers(k, kVisits * kLinesPerVisit))
               && c.Execute(u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,补偿比例,医师,增减) "
                            "select i,'诊查费',1,10,0,'李医生',-1 from "_s + bench::Numbers(k, kVisits))
               // Each visit's income row, then the rest of ten years' rows, which belong to
               // purchases: no row claims a visit that is not there.
               && c.Execute(u"insert into "
                            u"_Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额) "
                            "select i,case when i<="_s + QString::number(kVisits) + u" then 'YD_Zd' else 'YD_Jhrk' end,"
                            "1,'收入','处方',110,110,'患者','李医生','现金',"_s
                            + time + u",i*110 from "_s + bench::Numbers(k, kLedgerRows));
    });
}

// One built database, or the reason there is none. Ready decides by failure alone, so a build step
// that fails has to leave text there.
struct Clinic {
    std::unique_ptr<DbConnection> connection;
    QString failure;
};

// Built on the first call and kept for the rest of the run, so a run filtered to the other
// database never pays for this one. dir is declared before clinic because statics are destroyed in
// reverse: the connection closes before the folder under it is deleted.
Clinic &SqliteClinic() {
    static QTemporaryDir dir;
    static Clinic clinic = [] {
        Clinic c;
        const QString path = dir.path() + u"/clinic.db"_s;
        // The temporary QFile creates a zero-length file and closes it at the end of the
        // statement; SQLite takes such a file as an empty database.
        QFile(path).open(QIODevice::WriteOnly);
        c.connection = std::make_unique<DbConnection>();
        // The order matters, as Fill needs the tables. The chain stops at the first failure, so
        // lastError() is read before a later step can replace it.
        if (!c.connection->OpenAccess(path) || !CreateSchema(*c.connection) || !Fill(*c.connection))
            c.failure = u"cannot build the SQLite clinic: "_s + c.connection->lastError();
        return c;
    }();
    return clinic;
}

Clinic &PostgresClinic() {
    static Clinic clinic = [] {
        Clinic c;
        c.connection = std::make_unique<DbConnection>();
        // The helper is handed failure to explain itself, and the early return keeps the message
        // below from overwriting that.
        if (!bench::CreatePostgresDatabase(u"clinic_clinical_bench"_s, *c.connection, &c.failure)) return c;
        if (!CreateSchema(*c.connection) || !Fill(*c.connection))
            c.failure = u"cannot build the PostgreSQL clinic: "_s + c.connection->lastError();
        return c;
    }();
    return clinic;
}

Clinic &ClinicOf(DbKind kind) { return kind == DbKind::Sqlite ? SqliteClinic() : PostgresClinic(); }

// A null result means the benchmark is already marked as skipped and the caller must simply
// return. The first call for a database also builds it; that happens before the timed loop begins,
// so the load is not measured.
DbConnection *Ready(benchmark::State &state, DbKind kind) {
    Clinic &clinic = ClinicOf(kind);
    if (!clinic.failure.isEmpty()) {
        state.SkipWithError(qPrintable(clinic.failure));
        return nullptr;
    }
    return clinic.connection.get();
}

// The i-th line of a visit, the same for both sides of a pair. Drug and batch share a number
// because Fill pairs them. With 1000 drugs, i=0 gives 1, i=1 gives 38 and i=28 gives
// 1036%1000+1=37; 37 has no factor in common with 1000, so the 30 lines of a save hit 30 different
// batches.
PrescriptionLine Line(int i) {
    PrescriptionLine line;
    line.drugId = line.batchId = 1 + (i * 37) % kDrugs;
    line.usage = u"口服，一日三次"_s;
    line.unit = u"盒"_s;
    // Dose 2 taken 3 times is 6 units out of stock, and at price 10 that is 60 a line. BareSave
    // has the resulting totals written in as constants, so a change to these numbers must be
    // carried there.
    line.quantity = line.dose = 2;
    line.times = 3;
    line.price = 10;
    line.cost = 6;
    return line;
}

const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 30));

// The visit's pending lines, and only those: what another benchmark left pending goes first.
bool WritePendingVisit(DbConnection &c) {
    Transaction tx(c);
    // A leftover line would be saved along with the new ones, giving 31 dispensed lines and
    // failing the count check in SaveChargeDispense.
    if (!DiscardPendingPrescriptionLines(c, kDoctor)) return false;
    for (int i = 0; i < kLinesPerSave; ++i)
        if (AddPrescriptionLine(c, 0, kDoctor, Line(i), 60, kNow) <= 0) return false;
    // Visit id 0 marks a row as pending; the save later replaces it with the new header's id.
    return AddPrescriptionServiceLine(c, 0, kDoctor, {u"诊查费"_s, 1, 10, 0}, kNow) > 0 && tx.commit();
}

// The input for both sides of the save pair. Patient 7 is called 患者7 because Fill names patients
// by their number. operatorName must equal the doctor the pending lines were written under, since
// BareSave binds lines by it.
PrescriptionSave ChargedAndDispensed() {
    PrescriptionSave save;
    save.patientId = 7;
    save.payerName = u"患者7"_s;
    save.diagnosis = u"感冒"_s;
    save.doctor = save.operatorName = kDoctor;
    save.kind = u"西药处方"_s;
    save.charge = save.dispense = true;
    save.cashier = u"王收费"_s;
    save.dispenser = u"赵司药"_s;
    save.time = kNow;
    save.compensationPercent = 60;
    return save;
}

void SaveChargeDispense(benchmark::State &state, DbConnection &c) {
    const PrescriptionSave save = ChargedAndDispensed();
    for (auto _ : state) {
        // Writing the 31 pending rows is preparation and stays off the clock. Saved visits are not
        // removed, so the tables grow by one visit per iteration.
        state.PauseTiming();
        if (!WritePendingVisit(c)) {
            state.SkipWithError("cannot write the lines");
            return;
        }
        state.ResumeTiming();
        const PrescriptionSaveResult result = SavePrescription(c, save);
        // The count is checked too: a save that succeeded but dispensed fewer lines would have
        // done less work and look faster than it is.
        if (!result || result.dispensedLines != kLinesPerSave) {
            state.SkipWithError("save failed");
            return;
        }
        benchmark::DoNotOptimize(result.total);
    }
}

// Both sides of the line pair run this same query, so their difference lies in the write. 对应ID=0
// limits it to pending lines, and 小计 for a line from Line() is 2*3*10=60.
const QString kLineList =
    u"select a.编号,b.药品名称,b.规格,a.拆包,a.单位,a.数量,a.次数,a.单价,(a.剂量*a.次数*a.单价) as 小计,"
    "a.用法用量,a.处方显示,b.产地,a.药品ID,a.库存ID,(b.单位) as 基本单位,b.拆包单位 from YD_Zdypmx a,"
    "YD_Yp b where a.对应ID=0 and a.类别='处方' and b.编号=a.药品ID and a.医师='李医生' order by a.编号"_s;

// What 按钮_确定_方药 costs: the line, then the list of the visit's lines read back.
void WriteLineAndReload(benchmark::State &state, DbConnection &c) {
    RecordSet rs;
    rs.Bind(c);
    int i = 0;
    for (auto _ : state) {
        if (AddPrescriptionLine(c, 0, kDoctor, Line(i++), 60, kNow) <= 0 || !rs.Open(kLineList)) {
            state.SkipWithError("line failed");
            return;
        }
        benchmark::DoNotOptimize(rs.RecordCount());
        rs.Close();
        // Clearing after every 30 lines keeps the reloaded list between 1 and 30 rows. Without it
        // the list would grow with the iteration count, and the time per line would depend on how
        // long the benchmark ran.
        if (i % kLinesPerSave == 0) {
            state.PauseTiming();
            DiscardPendingPrescriptionLines(c, kDoctor);
            state.ResumeTiming();
        }
    }
    // The loop can end between two clearings, so the remainder is dropped for the benchmarks that
    // follow.
    DiscardPendingPrescriptionLines(c, kDoctor);
}

// The dispense's stock statements alone: ours take only what is there (and read nothing more
// when it is); the bare baseline subtracts unconditionally.
void ThirtyTakes(benchmark::State &state, DbConnection &c, bool bare) {
    for (auto _ : state) {
        Transaction tx(c);
        for (int i = 0; i < kLinesPerSave; ++i) {
            const PrescriptionLine line = Line(i);
            // 3 times 2 gives 6 units per batch, the amount BareSave also subtracts.
            const double quantity = line.times * line.dose;
            const bool ok = bare ? c.Execute(u"update YD_Spkc set 库存数量=库存数量-? where 编号=?"_s,
                                             {quantity, line.batchId})
                                 : bool(MoveStockForVisit(c, line.batchId, quantity, StockSign::Out));
            if (!ok) {
                state.SkipWithError("take failed");
                return;
            }
        }
        // The commit is inside the timed loop for both variants, so its cost is part of each
        // result.
        if (!tx.commit()) {
            state.SkipWithError("commit failed");
            return;
        }
    }
}

// What the save writes, and only that, in one transaction: the header, the lines bound, the
// amounts, the charge (marks, the service lines, one fund row with its balance), the dispense
// (each line marked and its batch decremented) and the log. No checks, no reads.
bool BareSave(DbConnection &c, const PrescriptionSave &save, double balance) {
    Transaction tx(c);
    if (!tx.ok()) return false;
    const QString time = FormatDateTime(save.time);
    if (!c.Execute(u"insert into YD_Zd(患者ID,就诊时间,诊断名称,症状,医师,科室,医嘱,处方类别) values(?,?,?,?,?,?,?,?)"_s,
                   {save.patientId, time, save.diagnosis, save.symptom, save.doctor, save.department, save.advice,
                    save.kind}))
        return false;
    // Read straight after the header insert, before the fund row's insert can change what the last
    // id is. Every later statement on this visit uses it.
    const qint64 id = c.lastInsertId(u"YD_Zd"_s);
    // The lines are bound first, because the service mark and the dispense below find them by the
    // new id. The amounts follow from Line(): 30 lines at 60 make 1800, the service brings 1810,
    // and 60 percent of 1800 is 1080.
    if (!c.Execute(u"update YD_Zdypmx set 对应ID=? where 对应ID=0 and 类别='处方' and 医师=?"_s, {id, save.operatorName})
        || !c.Execute(u"update YD_Zdfwmx set 对应ID=? where 对应ID=0 and 医师=?"_s, {id, save.operatorName})
        || !c.Execute(u"update YD_Zd set 药品金额=?,服务金额=?,收费合计=?,补偿金额=? where 编号=?"_s,
                      {1800.0, 10.0, 1810.0, 1080.0, id})
        || !c.Execute(u"update YD_Zd set 收费标记='√',收费=? where 编号=?"_s, {save.cashier, id})
        || !c.Execute(u"update YD_Zdfwmx set 增减=-1 where 对应ID=?"_s, {id})
        || !c.Execute(u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,备注,收支余额) "
                      "values(?,'YD_Zd',1,'收入','处方',?,?,?,?,'现金',?,'',?)"_s,
                      {id, 1810.0, 1810.0, save.payerName, save.doctor, time, balance})
        || !c.Execute(u"update YD_Zd set 取药标记='√',司药=? where 编号=?"_s, {save.dispenser, id}))
        return false;
    RecordSet lines;
    lines.Bind(c);
    // The lines' ids were written by the pause before; a bare dispense knows them.
    if (!lines.Open(u"select 编号,库存ID from YD_Zdypmx where 对应ID=?"_s, {id})) return false;
    // Column 0 is the line's own id and column 1 its batch. The 6.0 is dose 2 times 3.
    for (lines.MoveFirst(); !lines.Eof(); lines.MoveNext()) {
        if (!c.Execute(u"update YD_Zdypmx set 增减=-1 where 编号=?"_s, {lines.ReadInt(0)})
            || !c.Execute(u"update YD_Spkc set 库存数量=库存数量-? where 编号=?"_s, {6.0, lines.ReadInt(1)}))
            return false;
    }
    return c.Execute(u"insert into _Recording(时间,操作员,操作项目) values(?,?,?)"_s, {time, u"li"_s, u"操作诊断开方"_s})
           && tx.commit();
}

// Prepares with the same untimed WritePendingVisit as SaveChargeDispense, so both sides start from
// identical pending rows.
void SaveBare(benchmark::State &state, DbConnection &c) {
    const PrescriptionSave save = ChargedAndDispensed();
    for (auto _ : state) {
        state.PauseTiming();
        if (!WritePendingVisit(c)) return state.SkipWithError("cannot write the lines");
        state.ResumeTiming();
        // The balance is passed as a fixed figure, because reading the ledger for the previous one
        // would add a query to the baseline.
        if (!BareSave(c, save, 1810.0)) return state.SkipWithError("bare save failed");
    }
}

// Mirrors WriteLineAndReload step by step: the same sequence of lines, the same reload and the
// same clearing every 30, so the list lengths match as well.
void LineBare(benchmark::State &state, DbConnection &c) {
    RecordSet rs;
    rs.Bind(c);
    int i = 0;
    for (auto _ : state) {
        const PrescriptionLine line = Line(i++);
        if (!c.Execute(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,用法用量,拆包,类别,单位,数量,次数,剂量,单价,进价,"
                       "补偿比例,日期,处方显示,医师) values(0,?,?,?,'否','处方',?,?,?,?,?,?,60,?,'是',?)"_s,
                       {line.drugId, line.batchId, line.usage, line.unit, line.quantity, line.times, line.dose,
                        line.price, line.cost, FormatDateTime(kNow), kDoctor})
            || !rs.Open(kLineList))
            return state.SkipWithError("line failed");
        benchmark::DoNotOptimize(rs.RecordCount());
        rs.Close();
        if (i % kLinesPerSave == 0) {
            state.PauseTiming();
            DiscardPendingPrescriptionLines(c, kDoctor);
            state.ResumeTiming();
        }
    }
    DiscardPendingPrescriptionLines(c, kDoctor);
}

void Register(DbKind kind, const char *database) {
    // Turns a body that takes a connection into the one-argument form the library calls. Both
    // captures are by value, since the closure runs long after Register has returned. When Ready
    // gives null, the body is not entered.
    auto on = [kind](void (*body)(benchmark::State &, DbConnection &)) {
        return [kind, body](benchmark::State &state) {
            if (DbConnection *c = Ready(state, kind)) body(state, *c);
        };
    };
    // The measured routine goes first and its bare baseline second. Wall-clock time is used
    // because PostgreSQL works in its own server process, whose effort this process's CPU time
    // would miss.
    bench::RegisterPair("prescription save", database, on(SaveChargeDispense), on(SaveBare))
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(3)); });
    bench::RegisterPair("prescription line and its list", database, on(WriteLineAndReload), on(LineBare))
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(2)); });
    bench::RegisterPair("dispense takes, 30 batches", database,
                        on([](benchmark::State &s, DbConnection &c) { ThirtyTakes(s, c, false); }),
                        on([](benchmark::State &s, DbConnection &c) { ThirtyTakes(s, c, true); }))
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(2)); });
}

} // namespace

int main(int argc, char **argv) {
    ScriptedHost host; // the log's clock and account come from the host and the settings
    host.setNow(kNow);
    // The same account BareSave writes into its log row as a literal.
    appSettings().account = u"li"_s;
    appSettings().personName = kDoctor;
    // Registering opens no database; that waits until a benchmark first calls Ready.
    Register(DbKind::Sqlite, bench::kSqlite);
    Register(DbKind::Postgres, bench::kPostgres);
    benchmark::Initialize(&argc, argv);
    // An unknown flag ends the program here, before any database has been built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
