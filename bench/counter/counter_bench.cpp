// The counter on a clinic's database after ten years: 100,000 drugs with Chinese names and their
// 简拼, 200,000 batches (nine in ten in stock), 100,000 earlier sales with 1,000,000 lines and
// 1,000,000 ledger rows. SQLite always; PostgreSQL when CLINIC_TEST_PG names a cluster
// (scripts/test_postgres.sh).
//
// One keystroke's search (零售's 编辑框_药品名称 after the pause, the list filled and shown) for
// a name fragment of two hanzi, a 简拼 fragment of three letters, a single letter and a scanned
// barcode, each beside the index's bare lookup of the same text (the least an indexed search
// reads); the charge of ten lines beside its bare inserts and updates; and a whole sale of ten
// lines as the cashier makes it (typing, picking, the lines, the charge), which has no pair.

#include "bench_support.h"
#include "core/settings.h"
#include "core/text_routines.h"
#include "core/window_modes.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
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
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const int kDrugs = bench::Scaled(100'000);
const int kBatches = 2 * kDrugs;
const int kSales = bench::Scaled(100'000);
const int kSaleLines = 10 * kSales;
const int kLedgerRows = bench::Scaled(1'000'000);
const int kPatients = bench::Scaled(10'000);

// The characters drug names are made of, and the 简拼 letter of each.
const QString kHanzi =
    u"阿莫西林克拉维酸钾头孢氨苄呋辛曲松唑啉他定肟罗红霉素奇左氧氟沙星环丙诺甲硝替布洛芬对乙酰基酚双氯钠尼美舒利吲"
    "哚辛雷嗪苯海明维生钙铁锌硒硫胺核黄烟复方甘草合剂板蓝根感冒清热银翘解毒连花瘟六味地丸逍遥金匮肾气补中益藿香正柴胡"
    "肝当归党参白术茯苓川芎熟芍药桂枝麻杏仁石膏知母芩栀子大枣山泽泻丹皮枸杞菊薄荷防风荆芥羌活独桔梗半夏陈朴苍枳实竹茹天"
    "南贝款冬紫菀百部葶苈"_s;
QString Initials() {
    QString letters;
    for (const QChar c : kHanzi) {
        const QString initial = PinyinInitials(QString(c));
        letters += initial.isEmpty() ? u'x' : initial[0];
    }
    return letters;
}
const QString kForms[] = {u"片"_s, u"胶囊"_s, u"颗粒"_s, u"注射液"_s, u"口服液"_s, u"丸"_s, u"软膏"_s, u"糖浆"_s};

// Five characters of the pool chosen by the drug's number, then a dosage form: the same in both
// databases (and in NameOf), so both hold the same names. Each place takes its own residue, so
// the names do not repeat; the products stay within 32 bits.
const std::pair<int, int> kPlaces[] = {{1013, 1000003}, {1499, 999983}, {1777, 999979}, {1901, 999961}, {1999, 999959}};

QString NameExpression(const QString &pool, const QString &number) {
    const QString n = QString::number(pool.size());
    QStringList parts;
    for (const auto &[multiplier, prime] : kPlaces)
        parts << u"substr('"_s + pool + u"',(("_s + number + u"*"_s + QString::number(multiplier) + u")%"_s
                     + QString::number(prime) + u")%"_s + n + u"+1,1)"_s;
    QString expression = parts.join(u"||"_s);
    if (pool == kHanzi) {
        QString forms = u"case ("_s + number + u"%8)"_s;
        for (int i = 0; i < 8; ++i) forms += u" when "_s + QString::number(i) + u" then '"_s + kForms[i] + u'\'';
        expression += u"||"_s + forms + u" end"_s;
    }
    return expression;
}
QString NameOf(qint64 number, const QString &pool) {
    QString name;
    for (const auto &[multiplier, prime] : kPlaces) name += pool[(number * multiplier) % prime % pool.size()];
    return pool == kHanzi ? name + kForms[number % 8] : name;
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
    const QString letters = Initials();
    const QString drug = u"((i+1)/2)"_s;  // a batch's drug: two batches each
    const QString statements[] = {
        Sql(u"insert into YD_Yp(药品名称,规格,单位,产地,条码,简拼,售价,进价,补偿,类别) select {name},'10mg×20','盒',"
            "'制药厂'||(i%500),'69'||{code},{initials},10+(i%50),5+(i%30),case when i%2=0 then '是' else '否' end,'西药' "
            "from {n}"_s,
            {{"name", NameExpression(kHanzi, u"i"_s)}, {"initials", NameExpression(letters, u"i"_s)},
             {"code", Padded(k, u"i"_s, 6)}, {"n", bench::Numbers(k, kDrugs)}}),
        Sql(u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,简拼,条码,进价,零售售价,处方售价,优惠售价,购进数量,库存数量,仓库,批号,"
            "到期日期,类别,操作员) select 1+(i%1000),{drug},{name},{initials},'69'||{code},5+(i%30),10+(i%50),9+(i%50),"
            "8+(i%50),1000000,case when i%10=0 then 0 else 1000000000 end,'西药库','B'||i,'2026-12-31 00:00:00','药品购进',"
            "'采购员' from {n}"_s,
            {{"drug", drug}, {"name", NameExpression(kHanzi, drug)}, {"initials", NameExpression(letters, drug)},
             {"code", Padded(k, drug, 6)}, {"n", bench::Numbers(k, kBatches)}}),
        Sql(u"insert into YD_Hz(姓名,性别) select '患者'||i,'男' from {n}"_s, {{"n", bench::Numbers(k, kPatients)}}),
        Sql(u"insert into YD_Zd(患者ID,就诊时间,药品金额,收费合计,处方类别,收费标记,收费,取药标记,司药) select 1+(i%{p}),"
            "'2024-01-01 08:00:00',125,125,'药品零售','√','收银员','√','收银员' from {n}"_s,
            {{"p", QString::number(kPatients)}, {"n", bench::Numbers(k, kSales)}}),
        Sql(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,补偿比例,用法用量,拆包,单位,日期,类别,医师,处方显示,"
            "增减) select (i+9)/10,1+((i%{drugs})*7919)%{drugs},2*(1+((i%{drugs})*7919)%{drugs}),12.5,8,1,1,1,50,'','否','盒',"
            "'2024-01-01 08:00:00','药品零售','收银员','是',-1 from {n}"_s,
            {{"drugs", QString::number(kDrugs)}, {"n", bench::Numbers(k, kSaleLines)}}),
        // The sales' income rows, then the rest of ten years' rows (purchases).
        Sql(u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额) select i,"
            "case when i<={sales} then 'YD_Zd' else 'YD_Jhrk' end,1,'收入','药品零售',125,125,'患者','收银员','现金',"
            "'2024-01-01 08:00:00',i*125 from {n}"_s,
            {{"sales", QString::number(kSales)}, {"n", bench::Numbers(k, kLedgerRows)}}),
        u"insert into _Parameter(名称,父节点,显示,排序) select '现金',编号,'是',1 from _Parameter where 名称='付款方式' and 父节点=0"_s,
    };
    return bench::BulkLoad(db, [&] {
        for (const QString &sql : statements) {
            if (!db.Execute(sql)) {
                std::fprintf(stderr, "%s\n%s\n", qPrintable(db.lastError()), qPrintable(sql));
                return false;
            }
        }
        return true;
    });
}

struct Counter {
    std::unique_ptr<DbConnection> db;  // the bench's own look at the data
    std::unique_ptr<RetailWindow> window;
    DbSettings settings;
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
    dbSettings() = counter.settings;
    counter.window = std::make_unique<RetailWindow>();
    counter.window->show();
    QApplication::processEvents();
}

// The two counters live until main() closes them, before the application object goes.
Counter &SqliteCounter();
Counter &PostgresCounter();
Counter gSqlite, gPostgres;
bool gSqliteBuilt = false, gPostgresBuilt = false;

Counter &SqliteCounter() {
    if (gSqliteBuilt) return gSqlite;
    gSqliteBuilt = true;
    Counter &counter = gSqlite;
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
    counter.settings.kind = u"0"_s;
    counter.settings.accessPath = path;
    OpenWindow(counter);
    return counter;
}

Counter &PostgresCounter() {
    if (gPostgresBuilt) return gPostgres;
    gPostgresBuilt = true;
    Counter &counter = gPostgres;
    counter.db = std::make_unique<DbConnection>();
    const QString name = u"clinic_counter_bench"_s;
    if (!bench::CreatePostgresDatabase(name, *counter.db, &counter.failure)) return counter;
    QElapsedTimer timer;
    timer.start();
    if (!CreateSchema(*counter.db) || !Fill(*counter.db)) {
        counter.failure = u"cannot build the PostgreSQL database"_s;
        return counter;
    }
    std::fprintf(stderr, "PostgreSQL database built in %.1f s\n", timer.elapsed() / 1000.0);
    counter.settings = bench::PostgresSettings(name);
    OpenWindow(counter);
    return counter;
}

void CloseCounters() {
    for (Counter *c : {&gSqlite, &gPostgres}) {
        c->window.reset();
        c->db.reset();
    }
}

Counter *Ready(benchmark::State &state, DbKind kind) {
    Counter &counter = kind == DbKind::Sqlite ? SqliteCounter() : PostgresCounter();
    if (!counter.failure.isEmpty()) {
        state.SkipWithError(qPrintable(counter.failure));
        return nullptr;
    }
    dbSettings() = counter.settings;
    return &counter;
}

// What the cashier types for the n-th search: a fragment of a drug's name or 简拼 as the
// search lists it, or a single letter.
enum class Typing { Name, Initials, Letter };
QString Typed(Typing typing, int n) {
    const qint64 drug = 1 + (qint64(n) * 7919) % kDrugs;
    switch (typing) {
    case Typing::Name: return NameOf(drug, kHanzi).mid(1 + n % 3, 2);
    case Typing::Initials: return NameOf(drug, Initials()).mid(n % 3, 3);
    case Typing::Letter: break;
    }
    return QString(QChar(u"adghjlmqswxyz"[n % 13]));
}
QString Barcode(int n) { return u"69%1"_s.arg((qint64(n) * 7919) % kDrugs + 1, 6, 10, QChar(u'0')); }

void Search(benchmark::State &state, DbKind kind, Typing typing) {
    Counter *counter = Ready(state, kind);
    if (!counter) return;
    RetailWindow &w = *counter->window;
    int n = 0;
    double rows = 0;
    for (auto _ : state) {
        w.ui().编辑框_药品名称->setText(Typed(typing, n++));
        w.searchByName();
        rows += w.ui().高级表格_药品检索->RowCount() - 1;
    }
    state.counters["rows_shown"] = rows / double(state.iterations());
    w.ClearRetailEntryFields();
}

void BarcodeSearch(benchmark::State &state, DbKind kind) {
    Counter *counter = Ready(state, kind);
    if (!counter) return;
    RetailWindow &w = *counter->window;
    int n = 0;
    for (auto _ : state) {
        w.ui().编辑框_药品名称->setText(Barcode(n++));
        w.searchByBarcode();
        benchmark::DoNotOptimize(w.ui().高级表格_药品检索->RowCount());
    }
    w.ClearRetailEntryFields();
}

// The index's own lookup of the text: the ids of the batches that hold it, nothing more.
void BareLookup(benchmark::State &state, DbKind kind, Typing typing, bool barcode) {
    Counter *counter = Ready(state, kind);
    if (!counter) return;
    DbConnection &db = *counter->db;
    RecordSet rs;
    rs.Bind(db);
    if (kind == DbKind::Sqlite)
        db.Execute(u"create virtual table if not exists temp.terms using fts5vocab(main, _DrugSearch, 'instance')"_s);
    int n = 0;
    double rows = 0;
    for (auto _ : state) {
        bool ok = false;
        if (barcode) {
            ok = rs.Open(u"select 编号 from YD_Spkc where 条码=?"_s, {Barcode(n++)});
        } else {
            const QString text = Typed(typing, n++);
            if (kind == DbKind::Postgres) {
                ok = rs.Open(u"select 编号 from YD_Spkc where (drug_search_grams(药品名称) || drug_search_grams(简拼)) "
                             "@> drug_search_grams(?)"_s,
                             {text});
            } else if (text.size() >= 3) {
                ok = rs.Open(u"select rowid from _DrugSearch where _DrugSearch match ?"_s,
                             {u'"' + text + u'"'});
            } else {
                const char32_t highest[] = {0x10FFFF, 0x10FFFF};
                ok = rs.Open(u"select distinct doc from temp.terms where term>=? and term<=?"_s,
                             {text, text + QString::fromUcs4(highest, 2)});
            }
        }
        if (!ok) return state.SkipWithError("lookup failed");
        rows += rs.RecordCount();
    }
    state.counters["ids"] = rows / double(state.iterations());
}

CounterCharge Charge() {
    CounterCharge charge;
    charge.kind = u"药品零售"_s;
    charge.payerId = 1;
    charge.payerName = u"患者1"_s;
    charge.operatorName = u"收银台2"_s;
    charge.paid = 125;
    charge.paymentMethod = u"现金"_s;
    charge.time = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    charge.compensationPercent = 50;
    return charge;
}

void WritePendingLines(DbConnection &db, const CounterCharge &charge, int &n) {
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
}

// The charge alone: ten pending lines written straight into the table, then the one road.
void ChargeOnly(benchmark::State &state, DbKind kind) {
    Counter *counter = Ready(state, kind);
    if (!counter) return;
    DbConnection &db = *counter->db;
    const CounterCharge charge = Charge();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WritePendingLines(db, charge, n);
        state.ResumeTiming();
        if (!ChargeRetailSale(db, charge)) return state.SkipWithError("the charge failed");
    }
}

// What the charge writes, and only that: the header, the lines bound, the amounts, one fund
// row, and each line's batch decremented.
void ChargeBare(benchmark::State &state, DbKind kind) {
    Counter *counter = Ready(state, kind);
    if (!counter) return;
    DbConnection &db = *counter->db;
    const CounterCharge charge = Charge();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WritePendingLines(db, charge, n);
        state.ResumeTiming();
        Transaction tx(db);
        bool ok = db.Execute(u"insert into YD_Zd(患者ID,就诊时间,药品金额,收费合计,处方类别,收费标记,收费,取药标记,司药) "
                             "values(?,'2024-03-05 10:00:00',125,125,'药品零售','√',?,'√',?)"_s,
                             {charge.payerId, charge.operatorName, charge.operatorName});
        const qint64 id = db.lastInsertId(u"YD_Zd"_s);
        ok = ok
             && db.Execute(u"update YD_Zdypmx set 对应ID=?,增减=-1 where 对应ID=0 and 类别=? and 医师=?"_s,
                           {id, charge.kind, charge.operatorName})
             && db.Execute(u"update YD_Zd set 药品金额=?,补偿金额=? where 编号=?"_s, {125.0, 31.25, id})
             && db.Execute(u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,备注,收支余额) "
                           "values(?,'YD_Zd',1,'收入','药品零售',125,125,?,?,'现金','2024-03-05 10:00:00','',0)"_s,
                           {id, charge.payerName, charge.operatorName});
        RecordSet lines;
        lines.Bind(db);
        ok = ok && lines.Open(u"select 库存ID from YD_Zdypmx where 对应ID=?"_s, {id});
        for (lines.MoveFirst(); ok && !lines.Eof(); lines.MoveNext())
            ok = db.Execute(u"update YD_Spkc set 库存数量=库存数量-1 where 编号=?"_s, {lines.ReadInt(0)});
        if (!ok || !tx.commit()) return state.SkipWithError("the bare charge failed");
    }
}

bool AddLine(RetailWindow &w, const QString &typed) {
    auto &form = w.ui();
    form.编辑框_药品名称->setText(typed);
    w.onNameEdited(typed);
    w.searchByName();  // what the pause after the last keystroke runs
    form.高级表格_药品检索->SetFocusCell(1, 1);
    w.pickFromSearchGrid();
    if (!w.picked().valid) return false;
    form.编辑框_数量->setText(u"1"_s);
    w.onConfirm();
    return true;
}

void SaleOfTenLines(benchmark::State &state, DbKind kind) {
    Counter *counter = Ready(state, kind);
    if (!counter) return;
    RetailWindow &w = *counter->window;
    int n = 0;
    for (auto _ : state) {
        for (int line = 0; line < 10; ++line)
            if (!AddLine(w, Typed(Typing::Initials, n++))) return state.SkipWithError("no batch to pick");
        const qint64 before = w.lastChargedId();
        if (!w.onCharge() || w.lastChargedId() == before) return state.SkipWithError("the charge failed");
    }
}

void Register(DbKind kind, const char *database) {
    const std::pair<const char *, Typing> searches[] = {
        {"search name", Typing::Name}, {"search initials", Typing::Initials}, {"search letter", Typing::Letter}};
    for (const auto &[work, typing] : searches)
        bench::RegisterPair(work, database, [kind, typing](auto &s) { Search(s, kind, typing); },
                            [kind, typing](auto &s) { BareLookup(s, kind, typing, false); })
            .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(1)); });
    bench::RegisterPair("search barcode", database, [kind](auto &s) { BarcodeSearch(s, kind); },
                        [kind](auto &s) { BareLookup(s, kind, Typing::Name, true); })
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(1)); });
    bench::RegisterPair("counter charge, ten lines", database, [kind](auto &s) { ChargeOnly(s, kind); },
                        [kind](auto &s) { ChargeBare(s, kind); })
        .apply([](auto *b) { b->UseRealTime()->MinTime(bench::Time(1)); });
    bench::RegisterSingle(std::string("counter sale of ten lines, typed and picked|") + database,
                          [kind](auto &s) { SaleOfTenLines(s, kind); })
        ->MinTime(bench::Time(2));
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedHost host;  // the clock, and any message the till would show
    host.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    qputenv("CLINIC_HOME", Folder().path().toUtf8());
    WriteIniValue(Folder().path() + u"/Config.ini"_s, u"系统设置"_s, u"零售付款人ID"_s, u"1"_s);
    Register(DbKind::Sqlite, bench::kSqlite);
    Register(DbKind::Postgres, bench::kPostgres);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!host.messages().empty())
        std::fprintf(stderr, "the till showed %zu message(s), the first: %s\n", host.messages().size(),
                     qPrintable(host.messages().front().text));
    // The windows go before the application object: a widget must not outlive it.
    CloseCounters();
    return 0;
}
