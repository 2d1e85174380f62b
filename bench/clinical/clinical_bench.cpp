// The save of one visit with 30 drug lines and a service line, charged and dispensed, on a
// database holding 100,000 visits and 1,000,000 drug lines; one drug line written with the
// list the window reloads after it; and the 30 takes of a dispense through the stock routine
// beside 30 plain decrements of the same batches, each in one transaction. PostgreSQL runs
// when CLINIC_TEST_PG names a cluster (scripts/test_postgres.sh starts one).

#include "clinical/prescription_save.h"
#include "core/ledger.h"
#include "core/settings.h"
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

constexpr int kDrugs = 1000;
constexpr int kPatients = 1000;
constexpr int kVisits = 100'000;
constexpr int kLinesPerVisit = 10; // 1,000,000 lines
constexpr int kLinesPerSave = 30;
const QString kDoctor = u"李医生"_s;

// Rows 1..n as a table of one column i.
QString Numbers(DbKind kind) {
    return kind == DbKind::Sqlite
               ? u"(with recursive n(i) as (select 1 union all select i+1 from n where i<?) select i from n) as t"_s
               : u"generate_series(1,?::int) as i"_s;
}

bool Fill(DbConnection &c) {
    const QString n = Numbers(c.kind());
    const QString time = u"'2024-01-01 08:00:00'"_s;
    return c.Execute(u"insert into YD_Yp(药品名称,简拼,规格,单位,拆包单位,拆包量,补偿,类别,售价,进价) "
                     "select '药品'||i,'yp'||i,'10mg×24','盒','粒',24,'是','西药',10,6 from "_s +
                         n,
                     {kDrugs}) &&
           c.Execute(u"insert into "
                     u"YD_Spkc(对应ID,对应药品ID,药品名称,简拼,进价,处方售价,零售售价,购进数量,库存数量,"
                     u"购进日期,类别) "
                     "select 1,i,'药品'||i,'yp'||i,6,10,10,1000000000,1000000000,"_s +
                         time + u",'药品购进' from "_s + n,
                     {kDrugs}) &&
           c.Execute(u"insert into YD_Hz(姓名,姓名简拼,性别) select '患者'||i,'hz'||i,'男' from "_s + n,
                     {kPatients}) &&
           c.Execute(
               u"insert into "
               u"YD_Zd(患者ID,就诊时间,诊断名称,处方类别,药品金额,服务金额,收费合计,医师,收费标记,取药标记) "
               "select i%1000+1,"_s +
                   time + u",'感冒','西药处方',100,10,110,'李医生','√','√' from "_s + n,
               {kVisits}) &&
           c.Execute(u"insert into "
                     u"YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,拆包,单位,类别,医师,处方显示,"
                     u"增减,日期) "
                     "select (i-1)/10+1,i%1000+1,i%1000+1,10,6,1,1,1,'否','盒','处方','李医生','是',-1,"_s +
                         time + u" from "_s + n,
                     {kVisits * kLinesPerVisit}) &&
           c.Execute(u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,补偿比例,医师,增减) "
                     "select i,'诊查费',1,10,0,'李医生',-1 from "_s +
                         n,
                     {kVisits}) &&
           c.Execute(
               u"insert into "
               u"_Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额) "
               "select i,'YD_Zd',1,'收入','处方',110,110,'患者','李医生','现金',"_s +
                   time + u",i*110 from "_s + n,
               {kVisits});
}

DbConnection *SqliteClinic(benchmark::State &state) {
    static QTemporaryDir dir;
    static std::unique_ptr<DbConnection> connection;
    if (!connection) {
        const QString path = dir.path() + u"/clinic.db"_s;
        QFile(path).open(QIODevice::WriteOnly);
        connection = std::make_unique<DbConnection>();
        if (!connection->OpenAccess(path) || !CreateSchema(*connection) || !Fill(*connection) ||
            !connection->Execute(u"analyze"_s)) {
            state.SkipWithError("cannot build the SQLite clinic");
            connection.reset();
        }
    }
    return connection.get();
}

DbConnection *PostgresClinic(benchmark::State &state) {
    static std::unique_ptr<DbConnection> connection;
    if (!connection) {
        const QByteArray server = qgetenv("CLINIC_TEST_PG");
        if (server.isEmpty()) {
            state.SkipWithError("CLINIC_TEST_PG is not set");
            return nullptr;
        }
        DbConnection admin;
        if (!admin.OpenConnectionString(QString::fromUtf8(server))) {
            state.SkipWithError("cannot reach CLINIC_TEST_PG");
            return nullptr;
        }
        admin.Execute(u"drop database if exists clinic_clinical_bench"_s);
        admin.Execute(u"create database clinic_clinical_bench"_s);
        connection = std::make_unique<DbConnection>();
        if (!connection->OpenConnectionString(QString::fromUtf8(server) +
                                              u" dbname=clinic_clinical_bench"_s) ||
            !CreateSchema(*connection) || !Fill(*connection) || !connection->Execute(u"vacuum analyze"_s)) {
            state.SkipWithError("cannot build the PostgreSQL clinic");
            connection.reset();
        }
    }
    return connection.get();
}

PrescriptionLine Line(int i) {
    PrescriptionLine line;
    line.drugId = line.batchId = 1 + (i * 37) % kDrugs;
    line.usage = u"口服，一日三次"_s;
    line.unit = u"盒"_s;
    line.quantity = line.dose = 2;
    line.times = 3;
    line.price = 10;
    line.cost = 6;
    return line;
}

const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 30));

bool WritePendingVisit(DbConnection &c) {
    for (int i = 0; i < kLinesPerSave; ++i)
        if (AddPrescriptionLine(c, 0, kDoctor, Line(i), 60, kNow) <= 0) return false;
    return AddPrescriptionServiceLine(c, 0, kDoctor, {u"诊查费"_s, 1, 10, 0}, kNow) > 0;
}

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
        state.PauseTiming();
        if (!WritePendingVisit(c)) {
            state.SkipWithError("cannot write the lines");
            return;
        }
        state.ResumeTiming();
        const PrescriptionSaveResult result = SavePrescription(c, save);
        if (!result || result.dispensedLines != kLinesPerSave) {
            state.SkipWithError("save failed");
            return;
        }
        benchmark::DoNotOptimize(result.total);
    }
}

// What 按钮_确定_方药 costs: the line, then the list of the visit's lines read back.
void WriteLineAndReload(benchmark::State &state, DbConnection &c) {
    RecordSet rs;
    rs.Bind(c);
    int i = 0;
    for (auto _ : state) {
        if (AddPrescriptionLine(c, 0, kDoctor, Line(i++), 60, kNow) <= 0 ||
            !rs.Open(
                u"select a.编号,b.药品名称,b.规格,a.拆包,a.单位,a.数量,a.次数,a.单价,(a.剂量*a.次数*a.单价) "
                u"as 小计,"
                "a.用法用量,a.处方显示,b.产地,a.药品ID,a.库存ID,(b.单位) as 基本单位,b.拆包单位 from "
                "YD_Zdypmx a,"
                "YD_Yp b where a.对应ID=0 and a.类别='处方' and b.编号=a.药品ID and a.医师='李医生' order by a.编号"_s)) {
            state.SkipWithError("line failed");
            return;
        }
        benchmark::DoNotOptimize(rs.RecordCount());
        rs.Close();
        if (i % kLinesPerSave == 0) {
            state.PauseTiming();
            DiscardPendingPrescriptionLines(c, kDoctor);
            state.ResumeTiming();
        }
    }
}

// The dispense's stock statements alone: ours take only what is there (and read nothing more
// when it is); the bare baseline subtracts unconditionally.
void ThirtyTakes(benchmark::State &state, DbConnection &c, bool bare) {
    for (auto _ : state) {
        Transaction tx(c);
        for (int i = 0; i < kLinesPerSave; ++i) {
            const PrescriptionLine line = Line(i);
            const double quantity = line.times * line.dose;
            const bool ok = bare ? c.Execute(u"update YD_Spkc set 库存数量=库存数量-? where 编号=?"_s,
                                             {quantity, line.batchId})
                                 : bool(MoveStockForVisit(c, line.batchId, quantity, StockSign::Out));
            if (!ok) {
                state.SkipWithError("take failed");
                return;
            }
        }
        if (!tx.commit()) {
            state.SkipWithError("commit failed");
            return;
        }
    }
}

void TakesOnSqlite(benchmark::State &state) {
    if (DbConnection *c = SqliteClinic(state)) ThirtyTakes(state, *c, false);
}
void BareTakesOnSqlite(benchmark::State &state) {
    if (DbConnection *c = SqliteClinic(state)) ThirtyTakes(state, *c, true);
}
void TakesOnPostgres(benchmark::State &state) {
    if (DbConnection *c = PostgresClinic(state)) ThirtyTakes(state, *c, false);
}
void BareTakesOnPostgres(benchmark::State &state) {
    if (DbConnection *c = PostgresClinic(state)) ThirtyTakes(state, *c, true);
}

void SaveOnSqlite(benchmark::State &state) {
    if (DbConnection *c = SqliteClinic(state)) SaveChargeDispense(state, *c);
}
void SaveOnPostgres(benchmark::State &state) {
    if (DbConnection *c = PostgresClinic(state)) SaveChargeDispense(state, *c);
}
void LineOnSqlite(benchmark::State &state) {
    if (DbConnection *c = SqliteClinic(state)) WriteLineAndReload(state, *c);
}
void LineOnPostgres(benchmark::State &state) {
    if (DbConnection *c = PostgresClinic(state)) WriteLineAndReload(state, *c);
}

} // namespace

BENCHMARK(SaveOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(LineOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(TakesOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BareTakesOnSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(SaveOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(LineOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(TakesOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BareTakesOnPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

int main(int argc, char **argv) {
    ScriptedHost host; // the log's clock and account come from the host and the settings
    appSettings().account = u"li"_s;
    appSettings().personName = kDoctor;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
