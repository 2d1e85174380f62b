/*
 * Gives each counter test a signed-in user, a fixed clock and a small stocked database, and offers
 * helpers to add bill lines, limit rights and drive widgets. SetUp inserts the rows and keeps
 * their keys in ids for the tests to refer to. The settings and hooks it changes are global to the
 * process, so TearDown resets them before it calls the base class.
 */
#include "trade_counter/counter_fixture.h"

#include "core/ledger.h"
#include "platform/grid/grid_control.h"
#include "platform/db/schema_catalogue.h"
#include "platform/ini.h"
#include "trade/counter_sale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QTest>

using namespace Qt::StringLiterals;

void CounterTest::SetUp() {
    DatabaseTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    savedApp_ = appSettings();
    AppSettings &app = appSettings();
    app.account = u"wangwu"_s;
    app.personName = u"王五"_s;
    app.accountId = 3;
    app.allRights = u"是"_s;
    app.rights.clear();
    app.compensationPercent = 50;
    app.clinicName = u"岚溪中西医诊所"_s;
    app.clinicAddress = u"岚溪镇中心街18号"_s;
    app.clinicPhone = u"0571-88886666"_s;
    app.printMode = 0;
    ui.setNow(Clock());
    SetBeepHook([this] { ++beeps_; });

    auto run = [&](const QString &sql, const QVariantList &params) {
        // ASSERT_TRUE returns from the lambda alone, not from SetUp; the message shows the
        // database error and the statement.
        ASSERT_TRUE(conn.Execute(sql, params)) << conn.lastError().toStdString() << "\n" << sql.toStdString();
    };
    auto patient = [&](const QString &name) {
        run(u"insert into YD_Hz(姓名,性别) values(?,?)"_s, {name, u"男"_s});
        // The key is read straight after the insert, before another insert can follow.
        return conn.lastInsertId(u"YD_Hz"_s);
    };
    ids.patient = patient(u"张三"_s);
    ids.otherPatient = patient(u"李梅"_s);

    auto drug = [&](const QString &name, const QString &pinyin, const QString &spec, const QString &origin,
                    const QString &compensated) {
        // The drug's own price is 0; the prices are set on the stock batches below.
        run(u"insert into YD_Yp(药品名称,简拼,规格,单位,产地,售价,补偿,类别) values(?,?,?,'盒',?,0,?,'西药')"_s,
            {name, pinyin, spec, origin, compensated});
        return conn.lastInsertId(u"YD_Yp"_s);
    };
    ids.amoxicillin = drug(u"阿莫西林胶囊"_s, u"amxljn"_s, u"0.25g×24粒"_s, u"华北制药"_s, u"是"_s);
    ids.ibuprofen = drug(u"布洛芬缓释胶囊"_s, u"blfhsjn"_s, u"0.3g×20粒"_s, u"中美天津史克"_s, u"否"_s);
    ids.banlangen = drug(u"板蓝根颗粒"_s, u"blgkl"_s, u"10g×20袋"_s, u"广州白云山"_s, u"是"_s);

    // The parameters are not in column order: 10, 12.5, 11, 10, 8 means stock 10, retail 12.5,
    // prescription 11, discount 10 and cost 8. The stock fills both the purchased and the
    // remaining quantity.
    auto batch = [&](qint64 drugId, const QString &name, const QString &pinyin, const QString &barcode, double stock,
                     double retail, double prescription, double discount, double cost) {
        run(u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,简拼,条码,进价,零售售价,处方售价,优惠售价,购进数量,库存数量,"
            "仓库,批号,到期日期,类别,操作员) values(5,?,?,?,?,?,?,?,?,?,?,'西药库','B01','2026-01-31 00:00:00','药品购进','王五')"_s,
            {drugId, name, pinyin, barcode, cost, retail, prescription, discount, stock, stock});
        return conn.lastInsertId(u"YD_Spkc"_s);
    };
    ids.amoxBatch = batch(ids.amoxicillin, u"阿莫西林胶囊"_s, u"amxljn"_s, u"690123"_s, 10, 12.5, 11, 10, 8);
    // Same drug and barcode as the batch above but with no stock, so a lookup by barcode meets
    // both a filled and an empty batch.
    ids.amoxEmpty = batch(ids.amoxicillin, u"阿莫西林胶囊"_s, u"amxljn"_s, u"690123"_s, 0, 12.5, 11, 10, 7);
    ids.ibuBatch = batch(ids.ibuprofen, u"布洛芬缓释胶囊"_s, u"blfhsjn"_s, u"690456"_s, 20, 22, 20, 18, 15);
    ids.blgBatch = batch(ids.banlangen, u"板蓝根颗粒"_s, u"blgkl"_s, u"690789"_s, 50, 9.8, 9, 8.5, 6);

    run(u"insert into YD_Fwsf(名称,单价,补偿比例) values('针灸',30,20)"_s, {});
    ids.acupuncture = conn.lastInsertId(u"YD_Fwsf"_s);
    run(u"insert into YD_Fwsf(名称,单价,补偿比例) values('推拿',50,0)"_s, {});


    // An income of 100, due and paid in full, dated the day before the lines that addDrugLine and
    // addServiceLine write.
    FundEntry first;
    first.parentTable = u"YD_Zd"_s;
    first.subject = u"处方"_s;
    first.sign = 1;
    first.due = first.paid = 100;
    first.direction = u"收入"_s;
    first.time = QDateTime(QDate(2024, 3, 4), QTime(9, 0));
    const FundPosting posted = PostFundEntry(conn, first);
    ASSERT_TRUE(posted.ok);
    ids.firstFundRow = posted.id;

    // The setting holds the key of a patient row, so it can only be written after that row exists.
    ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s, QString::number(ids.patient)));
}

void CounterTest::TearDown() {
    // The beep hook captures this fixture, so it must be gone before the fixture is destroyed.
    SetBeepHook({});
    SetCounterStepHook({});
    localFile_.Close();
    if (!IsSkipped()) appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

void CounterTest::makeLocalModuleFile() {
    if (!isPostgres()) return;
    const QString path = folder.file(u"data/data.db"_s);
    QDir().mkpath(folder.file(u"data"_s));
    // Creates the empty file; the temporary QFile closes it at the end of the statement, before
    // OpenAccess opens it.
    QFile(path).open(QIODevice::WriteOnly);
    ASSERT_TRUE(localFile_.OpenAccess(path) && CreateSchema(localFile_)) << localFile_.lastError().toStdString();
    dbSettings().accessPath = path;
}

void CounterTest::grantOnly(const QString &rights) {
    // "是" grants everything and clears the list; any other text switches full rights off and
    // becomes the list itself.
    appSettings().allRights = rights == u"是"_s ? u"是"_s : u"否"_s;
    appSettings().rights = rights == u"是"_s ? QString() : rights;
}

qint64 CounterTest::addDrugLine(qint64 parent, const QString &kind, const QString &doctor, qint64 drug, qint64 batch,
                                double quantity, double price) {
    // The quantity is also written as the dose, with a count of 1: quantity 2 gives 2, 2 and 1.
    // The cost is fixed at 8. EXPECT is used because ASSERT cannot return from a function with a
    // result.
    EXPECT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,拆包,单位,日期,类别,医师,处方显示) "
                             "values(?,?,?,?,8,?,?,1,'否','盒','2024-03-05 09:00:00',?,?,'是')"_s,
                             {parent, drug, batch, price, quantity, quantity, kind, doctor}));
    return conn.lastInsertId(u"YD_Zdypmx"_s);
}

qint64 CounterTest::addServiceLine(qint64 parent, const QString &doctor, const QString &name, double count, double price) {
    EXPECT_TRUE(conn.Execute(u"insert into YD_Zdfwmx(对应ID,名称,单价,次数,日期,医师) values(?,?,?,?,'2024-03-05 09:00:00',?)"_s,
                             {parent, name, price, count, doctor}));
    return conn.lastInsertId(u"YD_Zdfwmx"_s);
}

QStringList CounterTest::column(const GridControl &grid, int col, bool skipTotals) {
    QStringList texts;
    int last = grid.RowCount() - 1;
    // Row 0 is left out, and a last row with an empty first column counts as totals: with 4 rows
    // and totals, rows 1 and 2 are returned.
    if (skipTotals && last >= 1 && grid.CellText(last, 0).isEmpty()) --last;
    for (int row = 1; row <= last; ++row) texts << grid.CellText(row, col);
    return texts;
}

void CounterTest::typeText(QWidget *box, const QString &text) {
    bool ascii = true;
    // One character outside ASCII, as in "张三", sends the whole text as an input method commit,
    // since such characters have no key to click.
    for (QChar c : text) ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(box, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

void CounterTest::pressKey(QWidget *box, int key) { QTest::keyClick(box, Qt::Key(key)); }

void CounterTest::selectRow(GridControl &grid, int row) {
    grid.setFocus();
    grid.SetFocusCell(row, 1);
}
