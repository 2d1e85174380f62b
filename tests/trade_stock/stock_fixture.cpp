/*
 * Builds the database rows and global settings that the stock-in tests start from, and puts the
 * settings back afterwards. SetUp overwrites the shared appSettings() with the test's operator,
 * fixes the clock, then inserts the drugs whose ids tests hand to addBatch. The other helpers read
 * a grid column back as text or feed input to a widget.
 */
#include "trade_stock/stock_fixture.h"

#include "platform/grid/grid_control.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

using namespace Qt::StringLiterals;

void StockInTest::SetUp() {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Saved before the reference below starts changing the same global object; a later copy would
    // already hold the test's operator.
    savedApp_ = appSettings();
    AppSettings &app = appSettings();
    app.account = u"wangwu"_s;
    app.personName = u"王五"_s;
    app.allRights = u"是"_s;
    app.rights.clear();
    app.clinicName = u"岚溪中西医诊所"_s;
    ui.setNow(QDateTime(Today(), QTime(10, 0)));

    auto drug = [&](const QString &name, const QString &pinyin, const QString &barcode) {
        EXPECT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,简拼,条码,规格,单位,产地,售价,补偿) values(?,?,?,'盒','盒','华北制药',10,'是')"_s,
                                 {name, pinyin, barcode}));
        return conn.lastInsertId(u"YD_Yp"_s);
    };
    drugs.amoxicillin = drug(u"阿莫西林胶囊"_s, u"amxljn"_s, u"6901"_s);
    drugs.banlangen = drug(u"板蓝根颗粒"_s, u"blgkl"_s, u"6902"_s);
    drugs.danggui = drug(u"当归"_s, u"dg"_s, u"6903"_s);
    addParameter(u"仓库"_s, u"主仓库"_s);
    addParameter(u"供应商"_s, u"华东医药"_s);
}

void StockInTest::TearDown() {
    // A skipped run left SetUp before savedApp_ was filled, so copying it back would replace the
    // global settings with defaults.
    if (!IsSkipped()) appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

qint64 StockInTest::addParameter(const QString &list, const QString &value) {
    RecordSet root;
    root.Bind(conn);
    // List values are children of a root row whose 父节点 is 0, so the list must already exist under
    // that name.
    EXPECT_TRUE(root.Open(u"select 编号 from _Parameter where 名称=? and 父节点=0"_s, {list}));
    const qint64 parent = root.ReadInt(u"编号"_s);
    EXPECT_GT(parent, 0) << list.toStdString();
    EXPECT_TRUE(conn.Execute(u"insert into _Parameter(名称,父节点,排序) values(?,?,1)"_s, {value, parent}));
    return conn.lastInsertId(u"_Parameter"_s);
}

qint64 StockInTest::addBatch(qint64 drug, double quantity, double stock, qint64 voucher, const QString &mode,
                             const QString &operatorName, const QString &expires) {
    const QString name = text(u"select 药品名称 from YD_Yp where 编号=?"_s, {drug});
    // Prices are the same for every batch (进价 5), so expected sums follow from the stock alone; an
    // empty expires is stored as null, not as empty text.
    EXPECT_TRUE(conn.Execute(
        u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,购进数量,库存数量,进价,零售售价,处方售价,优惠售价,类别,操作员,到期日期) "
        "values(?,?,?,?,?,5,8,8,7,?,?,?)"_s,
        {voucher, drug, name, quantity, stock, mode, operatorName, expires.isEmpty() ? QVariant() : QVariant(expires)}));
    return conn.lastInsertId(u"YD_Spkc"_s);
}

QStringList StockInTest::column(const GridControl &grid, int col, bool skipTotals) {
    QStringList texts;
    for (int r = 1; r < grid.RowCount(); ++r) {
        const QString id = grid.CellText(r, 0);
        if (skipTotals && id.isEmpty()) continue;
        texts << grid.CellText(r, col);
    }
    return texts;
}

void StockInTest::typeText(QWidget *box, const QString &text) {
    for (const QChar ch : text) {
        // Characters from 0x80 up are committed one by one, so 当归 sends two input method events.
        if (ch.unicode() < 0x80) {
            QTest::keyClicks(box, QString(ch));
            continue;
        }
        QInputMethodEvent event;
        event.setCommitString(QString(ch));
        QApplication::sendEvent(box, &event);
    }
}

void StockInTest::selectRow(GridControl &grid, int row) { grid.SetFocusCell(row, 1); }
