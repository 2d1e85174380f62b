// The diagnosis records list on a clinic of ten years' size: 100,000 visits with 1,000,000 drug
// lines and 10,000 patients. Each list the window shows (today's visits when it opens, every
// visit after 刷新, one patient's visits by 姓名) is measured beside the bare SELECT of the same
// rows read into a record set on the same database in the same run.
// SQLite always; PostgreSQL when CLINIC_TEST_PG names a cluster (scripts/test_postgres.sh).

#include "bench_support.h"
#include "clinical/diagnosis_records.h"
#include "clinical/diagnosis_records_window.h"
#include "core/settings.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/db/schema_catalogue.h"
#include "platform/grid/grid_control.h"
#include "platform/scripted_host.h"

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

const int kPatients = bench::Scaled(10'000);
const int kVisits = bench::Scaled(100'000);
const int kLines = bench::Scaled(1'000'000);
constexpr int kDrugs = 1'000;
// The scripted clock, kToday and the date written in VisitTime must stay the same day, or the list
// of today's visits no longer matches the data.
const QDateTime kNow(QDate(2026, 12, 31), QTime(17, 0));
const QString kToday = u"2026-12-31"_s;
// Fill names patients 患者1 to 患者N, so this one exists while kPatients is at least 4321. At full
// size he has ten visits: 7760, 17760 and so on to 97760.
const QString kPatientName = u"患者4321"_s;

// A FROM item that yields the column i from 1 to count. PostgreSQL has generate_series; for SQLite
// a recursive query counts up. Keep count at 1 or more, because the SQLite form yields its first
// row even for 0, where PostgreSQL yields none.
QString Numbers(DbKind kind, int count) {
    if (kind == DbKind::Postgres) return u"generate_series(1,"_s + QString::number(count) + u") as i"_s;
    return u"(with recursive n(i) as (select 1 union all select i+1 from n where i<"_s + QString::number(count) +
           u") select i from n) as t"_s;
}

// The visit's time: one a day back from today over a year, eight in the morning on.
QString VisitTime(DbKind kind) {
    // Visit 1 falls on 2026-12-30 at 08:01 and visit 365 on 2026-12-31 at 14:05. At most 479
    // minutes are added, so the latest time is 15:59: no visit slips into the next day or past
    // kNow. Of 100,000 visits, 273 are today's.
    if (kind == DbKind::Postgres)
        return u"timestamp '2026-12-31 08:00:00' - (i%365) * interval '1 day' + (i%480) * interval '1 minute'"_s;
    return u"datetime('2026-12-31 08:00:00','-'||(i%365)||' days','+'||(i%480)||' minutes')"_s;
}

// Replaces markers such as {n} by name. QString::arg would not do here, because it would take the
// SQL remainder in i%365 for a place marker. Values go in one after another, so a value must not
// contain a later marker.
QString Sql(QString text, std::initializer_list<std::pair<const char *, QString>> values) {
    for (const auto &[name, value] : values)
        text.replace(u'{' + QString::fromLatin1(name) + u'}', value);
    return text;
}

bool Fill(DbConnection &db) {
    const DbKind k = db.kind();
    const QString statements[] = {
        Sql(u"insert into YD_Yp(药品名称,简拼,规格,单位,拆包单位,拆包量,补偿,类别,售价,进价) "
            "select '药品'||i,'yp'||i,'10mg×24','盒','粒',24,'是','西药',10,6 from {n}"_s,
            {{"n", Numbers(k, kDrugs)}}),
        Sql(u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,简拼,进价,处方售价,零售售价,购进数量,库存数量,类别) "
            "select 1,i,'药品'||i,'yp'||i,6,10,10,1000000000,1000000000,'药品购进' from {n}"_s,
            {{"n", Numbers(k, kDrugs)}}),
        Sql(u"insert into YD_Hz(卡号,姓名,姓名简拼,性别,出生日期,联系方式,医疗证号,身份证号,住址,婚姻状况,民族,职业,"
            "文化,既往史) select 'K'||i,'患者'||i,'hz'||i,'男','1980-05-12','1380000'||i,'YL'||i,'33010119800512'||i,"
            "'岚溪镇中心街'||i||'号','已婚','汉','农民','初中','高血压' from {n}"_s,
            {{"n", Numbers(k, kPatients)}}),
        Sql(u"insert into YD_Zd(患者ID,就诊时间,诊断名称,症状,处方类别,药品金额,服务金额,收费合计,补偿金额,医师,收费,"
            "司药,科室,医嘱,收费标记,取药标记) select 1+(i*7)%{p},{t},'急性上呼吸道感染','发热、咽痛',"
            "case when i%3=0 then '中药处方' else '西药处方' end,100,10,110,30,'李医生','王收费','赵司药','内科',"
            "'多饮水，注意休息','√','√' from {n}"_s,
            {{"p", QString::number(kPatients)}, {"t", VisitTime(k)}, {"n", Numbers(k, kVisits)}}),
        Sql(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,拆包,单位,类别,医师,处方显示,增减,"
            "日期) select (i-1)/10+1,i%{d}+1,i%{d}+1,10,6,1,1,1,'否','盒','处方','李医生','是',-1,"
            "'2026-01-01 08:00:00' from {n}"_s,
            {{"d", QString::number(kDrugs)}, {"n", Numbers(k, kLines)}}),
    };
    for (const QString &sql : statements) {
        if (!db.Execute(sql)) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(db.lastError()), qPrintable(sql));
            return false;
        }
    }
    // Gives the query planner statistics on the new rows, so that plans suit the real table sizes.
    // PostgreSQL rejects vacuum inside a transaction, so Fill must not be called within one.
    return db.Execute(k == DbKind::Postgres ? u"vacuum analyze"_s : u"analyze"_s);
}

// One database and the window open on it. A set window means ready and a non-empty failure means
// the build was tried and failed; with neither, the build has not run yet.
struct Clinic {
    std::unique_ptr<DbConnection> db; // the bare SELECTs run here
    std::unique_ptr<DiagnosisRecordsWindow> window;
    DbSettings settings; // what a window of this database connects with
    QString failure;
};

// The windows go before the application does.
std::vector<Clinic *> &Opened() {
    static std::vector<Clinic *> clinics;
    return clinics;
}

QTemporaryDir &Folder() {
    static QTemporaryDir dir;
    return dir;
}

// Call it after dbSettings() describes the clinic's database: the settings are copied here for
// Ready to put back later. The events are processed so that the work of first showing the window
// is not left to the first measurement.
void OpenWindow(Clinic &clinic) {
    clinic.settings = dbSettings();
    AppSettings &app = appSettings();
    app.personName = u"李医生"_s;
    app.account = u"li"_s;
    app.allRights = u"是"_s;
    clinic.window = std::make_unique<DiagnosisRecordsWindow>();
    clinic.window->show();
    QApplication::processEvents();
    Opened().push_back(&clinic);
}

Clinic &SqliteClinic() {
    static Clinic clinic;
    // The benchmark library may call a benchmark function several times, so the build runs once
    // and its outcome, good or bad, is kept.
    if (clinic.window || !clinic.failure.isEmpty()) return clinic;
    QDir().mkpath(Folder().path() + u"/data"_s);
    const QString path = Folder().path() + u"/data/data.db"_s;
    QFile(path).open(QIODevice::WriteOnly);
    clinic.db = std::make_unique<DbConnection>();
    QElapsedTimer timer;
    timer.start();
    if (!clinic.db->OpenAccess(path) || !CreateSchema(*clinic.db) || !Fill(*clinic.db)) {
        clinic.failure = u"cannot build the SQLite database"_s;
        return clinic;
    }
    std::fprintf(stderr, "SQLite database built in %.1f s\n", timer.elapsed() / 1000.0);
    DbSettings &db = dbSettings();
    // Starts from defaults, so nothing set for the PostgreSQL clinic carries over in the shared
    // settings.
    db = DbSettings();
    db.kind = u"0"_s;
    db.accessPath = path;
    OpenWindow(clinic);
    return clinic;
}

Clinic &PostgresClinic() {
    static Clinic clinic;
    if (clinic.window || !clinic.failure.isEmpty()) return clinic;
    const QByteArray server = qgetenv("CLINIC_TEST_PG");
    if (server.isEmpty()) {
        clinic.failure = u"CLINIC_TEST_PG is not set"_s;
        return clinic;
    }
    DbConnection admin;
    if (!admin.OpenConnectionString(QString::fromUtf8(server))) {
        clinic.failure = u"cannot reach CLINIC_TEST_PG"_s;
        return clinic;
    }
    // A database left by an interrupted run is dropped first, so Fill starts with empty tables.
    admin.Execute(u"drop database if exists clinic_records_bench"_s);
    admin.Execute(u"create database clinic_records_bench"_s);
    clinic.db = std::make_unique<DbConnection>();
    QElapsedTimer timer;
    timer.start();
    // The added dbname overrides one already in the string, because libpq lets the later keyword
    // win. This needs CLINIC_TEST_PG in keyword=value form, not as a URI.
    if (!clinic.db->OpenConnectionString(QString::fromUtf8(server) + u" dbname=clinic_records_bench"_s) ||
        !CreateSchema(*clinic.db) || !Fill(*clinic.db)) {
        clinic.failure = u"cannot build the PostgreSQL database"_s;
        return clinic;
    }
    std::fprintf(stderr, "PostgreSQL database built in %.1f s\n", timer.elapsed() / 1000.0);
    // The window connects as a workstation does: host (a socket folder), port, user.
    DbSettings &db = dbSettings();
    db = DbSettings();
    db.kind = u"1"_s;
    db.name = u"clinic_records_bench"_s;
    PQconninfoOption *options = PQconninfoParse(server.constData(), nullptr);
    QString host, port;
    // Here a failed parse gives a null pointer, which ends the loop at once; PQconninfoFree
    // accepts null as well.
    for (PQconninfoOption *o = options; o && o->keyword; ++o) {
        if (!o->val) continue;
        const QByteArray key(o->keyword);
        if (key == "host")
            host = QString::fromUtf8(o->val);
        else if (key == "port")
            port = QString::fromUtf8(o->val);
        else if (key == "user")
            db.user = QString::fromUtf8(o->val);
        else if (key == "password")
            db.password = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    db.host = port.isEmpty() ? host : host + u':' + port;
    OpenWindow(clinic);
    return clinic;
}

Clinic *Ready(benchmark::State &state, Clinic &clinic) {
    if (!clinic.failure.isEmpty()) {
        state.SkipWithError(qPrintable(clinic.failure));
        return nullptr;
    }
    // The settings are global and the SQLite and PostgreSQL benchmarks take turns, so each one
    // puts its own back before a window can connect with them.
    dbSettings() = clinic.settings;
    return &clinic;
}

enum class List { Today, All, Name };

// Builds the filter for BareList. An empty condition stands for every visit.
QString Condition(List list, const DbConnection &db) {
    switch (list) {
    case List::Today: return BuildDiagnosisRecordCondition(kVisitTimeItem, u"等于"_s, kToday, db.dialect()).condition;
    case List::All: return {};
    case List::Name: return BuildDiagnosisRecordCondition(u"姓名"_s, u"等于"_s, kPatientName, db.dialect()).condition;
    }
    return {};
}

// What the window does for the list: the query and the grid filled with it.
void WindowList(benchmark::State &state, Clinic &clinic, List list) {
    DiagnosisRecordsWindow &w = *clinic.window;
    for (auto _ : state) {
        switch (list) {
        case List::Today: w.ShowTodaysDiagnosisRecords(); break;
        case List::All: w.onRefresh(); break;
        case List::Name:
            // Index 0 has to mean 姓名 in the first box and 等于 in the second, as in Condition, or
            // the window and the bare SELECT would read different rows.
            w.ui().组合框_查询项目->setCurrentIndex(0);
            w.ui().组合框_查询条件->setCurrentIndex(0);
            w.ui().编辑框_关键字->setText(kPatientName);
            w.onQuery();
            break;
        }
        benchmark::DoNotOptimize(w.ui().高级表格_记录->RowCount());
    }
    // Two grid rows are not counted as visits: a grid of 275 rows is reported as 273.
    state.counters["rows"] = w.ui().高级表格_记录->RowCount() - 2;
}

// The same SQL read into a record set: what the window adds is the difference.
void BareList(benchmark::State &state, Clinic &clinic, List list) {
    // The SQL text is made once, outside the loop, so the time covers opening the record set and
    // closing it.
    const QString sql = DiagnosisRecordSql(Condition(list, *clinic.db));
    RecordSet rs;
    rs.Bind(*clinic.db);
    for (auto _ : state) {
        if (!rs.Open(sql)) {
            state.SkipWithError("the query failed");
            return;
        }
        benchmark::DoNotOptimize(rs.RecordCount());
        rs.Close();
    }
}

// The window as the menu opens it: its connection, the query bar and today's visits.
void OpenRecordsWindow(benchmark::State &state, Clinic &) {
    for (auto _ : state) {
        // A new window is built and destroyed in every iteration, and both are timed. It is
        // separate from the clinic's own window.
        DiagnosisRecordsWindow w;
        benchmark::DoNotOptimize(w.ui().高级表格_记录->RowCount());
    }
}

// Makes one benchmark function per engine. The body may use s and c. When Ready returns null the
// body is skipped, and the benchmark is reported with the error already set.
#define CLINIC_BENCH(name, body)                                                                       \
    void name##OnSqlite(benchmark::State &s) {                                                         \
        if (Clinic *c = Ready(s, SqliteClinic())) body;                                                \
    }                                                                                                  \
    void name##OnPostgres(benchmark::State &s) {                                                       \
        if (Clinic *c = Ready(s, PostgresClinic())) body;                                              \
    }

CLINIC_BENCH(Today, WindowList(s, *c, List::Today))
CLINIC_BENCH(TodayBare, BareList(s, *c, List::Today))
CLINIC_BENCH(Refresh, WindowList(s, *c, List::All))
CLINIC_BENCH(RefreshBare, BareList(s, *c, List::All))
CLINIC_BENCH(Name, WindowList(s, *c, List::Name))
CLINIC_BENCH(NameBare, BareList(s, *c, List::Name))
CLINIC_BENCH(Open, OpenRecordsWindow(s, *c))

} // namespace

// Adjacent literals join into names such as "diagnosis records, today's visits|SQLite|ours". Real
// time is used because the PostgreSQL server works in another process. The last line has no
// semicolon; the place of use supplies it.
#define REGISTER(name, work, role)                                                                     \
    BENCHMARK(name##OnSqlite)->Name(work "|SQLite" role)->Unit(benchmark::kMillisecond)->UseRealTime();   \
    BENCHMARK(name##OnPostgres)->Name(work "|PostgreSQL" role)->Unit(benchmark::kMillisecond)->UseRealTime()

REGISTER(Today, "diagnosis records, today's visits", "|ours");
REGISTER(TodayBare, "diagnosis records, today's visits", "|bare");
REGISTER(Refresh, "diagnosis records, every visit", "|ours");
REGISTER(RefreshBare, "diagnosis records, every visit", "|bare");
REGISTER(Name, "diagnosis records, one patient's visits", "|ours");
REGISTER(NameBare, "diagnosis records, one patient's visits", "|bare");
REGISTER(Open, "diagnosis records window open", "");

int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. Offscreen
    // lets the windows open without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedHost host; // the clock, and any message the window would show
    host.setNow(kNow);
    // The clinics are built on first use inside the benchmarks, so the clock and this folder are
    // in place before any window opens.
    qputenv("CLINIC_HOME", Folder().path().toUtf8());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The clinics are function statics and would outlive main, while their widgets need the
    // QApplication that ends with it.
    for (Clinic *clinic : Opened())
        clinic->window.reset();
    // Messages are reported on stderr and do not change the exit code. One here suggests that a
    // window did not do the work that was timed.
    if (!host.messages().empty())
        std::fprintf(stderr, "the window showed %zu message(s), the first: %s\n", host.messages().size(),
                     qPrintable(host.messages().front().text));
    return 0;
}
