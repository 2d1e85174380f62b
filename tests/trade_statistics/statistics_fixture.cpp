/*
 * Fills the test database with a small clinic's rows, points the global settings and the clock at
 * a fixed operator and moment, and puts the global state back afterwards. Rows go in by
 * dependency: patients and drugs first, then records that name a patient, then drug and service
 * lines that name a record. The id of each insert is kept in ids, which later inserts and the
 * tests use instead of fixed numbers. The other helpers switch the operator or his rights and turn
 * grid cells, ids and log entries into values a test can compare.
 */
#include "trade_statistics/statistics_fixture.h"

#include "platform/grid/grid_control.h"
#include "trade/bookkeeping.h"
#include "trade/statistics.h"

using namespace Qt::StringLiterals;

void StatisticsTest::SetUp() {
    DatabaseTest::SetUp();
    // A skip or fatal failure in the base only ends the base's own SetUp, so it has to be asked
    // for here before the connection is used.
    if (IsSkipped() || HasFatalFailure()) return;
    savedApp_ = appSettings();
    AppSettings &app = appSettings();
    app.account = u"wangwu"_s;
    app.personName = u"王五"_s;
    app.allRights = u"是"_s;
    app.rights.clear();
    app.clinicName = u"岚溪中西医诊所"_s;
    ui.setNow(Clock());

    // EXPECT is used because a fatal ASSERT cannot stand in a lambda that returns a value. A
    // failed insert is reported with its SQL and the filling goes on.
    auto run = [&](const QString &sql, const QVariantList &params, const QString &table) {
        EXPECT_TRUE(conn.Execute(sql, params)) << conn.lastError().toStdString() << "\n" << sql.toStdString();
        return conn.lastInsertId(table);
    };
    auto patient = [&](const QString &name) {
        return run(u"insert into YD_Hz(姓名) values(?)"_s, {name}, u"YD_Hz"_s);
    };
    ids.zhang = patient(u"张三"_s);
    ids.li = patient(u"李梅"_s);
    auto drug = [&](const QString &name, const QString &unit, const QString &spec, const QString &origin) {
        return run(u"insert into YD_Yp(药品名称,单位,规格,产地) values(?,?,?,?)"_s, {name, unit, spec, origin}, u"YD_Yp"_s);
    };
    ids.amoxicillin = drug(u"阿莫西林胶囊"_s, u"盒"_s, u"0.25g×24粒"_s, u"华北制药"_s);
    ids.banlangen = drug(u"板蓝根颗粒"_s, u"袋"_s, u"10g×20袋"_s, u"广州白云山"_s);
    ids.ibuprofen = drug(u"布洛芬片"_s, u"瓶"_s, u"0.2g×100片"_s, u"中美史克"_s);

    auto record = [&](qint64 patientId, const QString &time, const QString &kind) {
        return run(u"insert into YD_Zd(患者ID,就诊时间,处方类别) values(?,?,?)"_s, {patientId, time, kind}, u"YD_Zd"_s);
    };
    ids.r[1] = record(ids.zhang, u"2024-02-10 09:00:00"_s, u"处方"_s);
    ids.r[2] = record(ids.li, u"2024-02-29 23:59:59"_s, u"药品零售"_s);
    ids.r[3] = record(ids.li, u"2024-03-01 00:00:00"_s, u"处方"_s);
    ids.r[4] = record(ids.zhang, u"2024-03-05 08:30:00"_s, u"药品零售"_s);
    ids.r[5] = record(ids.zhang, u"2024-03-05 09:00:00"_s, u"购进退货"_s);
    ids.r[6] = record(ids.zhang, u"2024-03-05 09:30:00"_s, u"服务收费"_s);

    // The dose is bound twice, to 数量 and 剂量, and the quantity sold is 次数 × 剂量: L1 has 2 × 1.5 = 3.
    // The unit is 盒 on every line, also for 板蓝根, whose drug row says 袋; a grid showing 袋 has
    // therefore taken it from the drug. Record 0 writes 对应ID 0, a line that belongs to no record
    // yet.
    auto line = [&](int record, qint64 drugId, int times, double dose, double price, double cost, int sign,
                    const QString &kind, const QString &doctor, const QString &time) {
        return run(u"insert into YD_Zdypmx(对应ID,药品ID,单价,进价,数量,剂量,次数,单位,日期,类别,医师,增减) "
                   "values(?,?,?,?,?,?,?,'盒',?,?,?,?)"_s,
                   {record ? ids.r[record] : 0, drugId, price, cost, dose, dose, times, time, kind, doctor, sign},
                   u"YD_Zdypmx"_s);
    };
    ids.l[1] = line(1, ids.amoxicillin, 2, 1.5, 10, 6, -1, u"处方"_s, u"张医生"_s, u"2024-02-10 09:00:00"_s);
    ids.l[2] = line(1, ids.banlangen, 1, 2, 5, 3, -1, u"处方"_s, u"张医生"_s, u"2024-02-10 09:00:00"_s);
    // L3 and L4 lie one second apart across the end of February, so a period bound that is off by
    // a second moves one of them into the wrong month.
    ids.l[3] = line(2, ids.amoxicillin, 1, 3, 12, 6, -1, u"药品零售"_s, u"王五"_s, u"2024-02-29 23:59:59"_s);
    ids.l[4] = line(3, ids.amoxicillin, 1, 1, 10, 6, -1, u"处方"_s, u"李医生"_s, u"2024-03-01 00:00:00"_s);
    ids.l[5] = line(3, ids.ibuprofen, 3, 1, 4, 2, 0, u"处方"_s, u"李医生"_s, u"2024-03-01 00:00:00"_s);
    ids.l[6] = line(4, ids.banlangen, 1, 4, 5, 3, -1, u"药品零售"_s, u"王五"_s, u"2024-03-05 08:30:00"_s);
    ids.l[7] = line(5, ids.amoxicillin, 1, 2, 8, 6, -1, u"购进退货"_s, u"王五"_s, u"2024-03-05 09:00:00"_s);
    ids.l[8] = line(0, ids.ibuprofen, 1, 1, 4, 2, 0, u"药品零售"_s, u"王五"_s, u"2024-03-05 09:40:00"_s);

    auto service = [&](int record, const QString &name, double count, double price, const QString &time) {
        return run(u"insert into YD_Zdfwmx(对应ID,名称,单价,次数,日期,医师) values(?,?,?,?,?,'王五')"_s,
                   {record ? ids.r[record] : 0, name, price, count, time}, u"YD_Zdfwmx"_s);
    };
    ids.s[1] = service(1, u"针灸"_s, 1, 30, u"2024-02-10 09:00:00"_s);
    ids.s[2] = service(3, u"针灸"_s, 2, 30, u"2024-03-01 00:00:00"_s);
    ids.s[3] = service(6, u"推拿"_s, 1, 50, u"2024-03-05 09:30:00"_s);
    ids.s[4] = service(6, u"针灸"_s, 1, 30, u"2024-03-05 09:30:00"_s);
    ids.s[5] = service(0, u"推拿"_s, 1, 50, u"2024-03-05 09:45:00"_s);
}

void StatisticsTest::TearDown() {
    SetStatisticsStepHook({});
    SetBookkeepingStepHook({});
    bookkeepingRequest() = BookkeepingRequest();
    // After a skip savedApp_ was never filled, and copying it back would overwrite the real
    // settings with empty ones.
    if (!IsSkipped()) appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

// The given text replaces the whole list of rights, so nothing granted earlier carries over.
void StatisticsTest::grantOnly(const QString &rights) {
    appSettings().allRights = rights == u"是"_s ? u"是"_s : u"否"_s;
    appSettings().rights = rights == u"是"_s ? QString() : rights;
}

void StatisticsTest::actAs(const QString &personName) { appSettings().personName = personName; }

QStringList StatisticsTest::column(const GridControl &grid, int col) {
    QStringList cells;
    // Row 0 is the header. A last row with an empty first cell is taken as the totals row: with 5
    // rows and such a last row, rows 1 to 3 are returned. A grid with only its header gives an
    // empty list.
    int last = grid.RowCount() - 1;
    if (last >= 1 && grid.CellText(last, 0).isEmpty()) --last;
    for (int row = 1; row <= last; ++row) cells << grid.CellText(row, col);
    return cells;
}

QString StatisticsTest::total(const GridControl &grid, int col) {
    const int last = grid.RowCount() - 1;
    // This is the same test for a totals row as in column(), so the two agree on which row is
    // data.
    if (last < 1 || !grid.CellText(last, 0).isEmpty()) return {};
    return grid.CellText(last, col);
}

QStringList StatisticsTest::texts(std::initializer_list<qint64> ids) {
    QStringList out;
    for (qint64 id : ids) out << QString::number(id);
    return out;
}

int StatisticsTest::logged(const QString &text) {
    return countRows(u"select 编号 from _Recording where 操作项目=?"_s, {text});
}
