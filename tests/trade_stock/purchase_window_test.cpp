/*
 * Drives PurchaseWindow as an operator would: a drug is taken by pinyin, barcode or dictionary
 * number, typeLine() fills the boxes, and Enter in 编辑框_批号 writes a pending line to YD_Spkc with
 * 对应ID=0. 按钮_保存 then turns the operator's pending lines of the mode into one voucher in YD_Jhrk
 * with its entry in _Funding. The tests read both the form and the tables, and cover refused
 * input, changed and deleted lines, and a save that fails. The last class leaves the window aside
 * and lets two connections compete for one drug.
 */
#include "core/ledger.h"
#include "core/window_modes.h"
#include "platform/form_window.h"
#include "platform/grid/grid_control.h"
#include "trade/purchase_window.h"
#include "trade/stock_in.h"
#include "trade_stock/stock_fixture.h"

#include <QApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Kept as text, since the values go into edit boxes exactly as an operator types them.
struct TypedLine {
    QString quantity, cost, retail, batch;
};

}  // namespace

// open() builds a fresh window, typeLine() confirms one line in it, and pending() counts what has
// reached the database but no voucher yet.
class PurchaseWindowTest : public StockInTest {
protected:
    // The mode is set before the constructor, which takes its captions from it and discards old
    // pending lines of that mode.
    std::unique_ptr<PurchaseWindow> open(const QString &mode = u"药品购进"_s) {
        PurchaseMode() = mode;
        return std::make_unique<PurchaseWindow>();
    }
    // Fills the line boxes after a drug was taken and presses Enter in 编辑框_批号.
    static void typeLine(PurchaseWindow &w, const TypedLine &line) {
        auto &form = w.ui();
        form.编辑框_数量->setText(line.quantity);
        form.编辑框_进价->setText(line.cost);
        // Emptied first, because key clicks are inserted into whatever text the box already holds.
        // The price is then typed key by key, and the two other sale prices follow it.
        form.编辑框_零售售价->clear();
        QTest::keyClicks(form.编辑框_零售售价, line.retail);
        form.编辑框_批号->setText(line.batch);
        // This key confirms the line, so it has to come after all the other boxes are filled.
        QTest::keyClick(form.编辑框_批号, Qt::Key_Return);
    }
    // Pending lines are told apart by mode and operator together; lines of another operator or
    // mode are not counted.
    int pending(const QString &mode = u"药品购进"_s, const QString &op = u"王五"_s) {
        return countRows(u"select 编号 from YD_Spkc where 对应ID=0 and 类别=? and 操作员=?"_s, {mode, op});
    }
};

// The road of a purchase: three drugs found three ways, the voucher saved, the batches bound,
// the expense posted and the supplier remembered.
TEST_P(PurchaseWindowTest, ThreeDrugsAreSavedAsOneVoucher) {
    auto w = open();
    auto &form = w->ui();
    EXPECT_EQ(w->windowTitle(), u"药品购进"_s);
    EXPECT_EQ(form.标签_顶部标题->text(), u"药品购进"_s);
    EXPECT_EQ(form.标签12->text(), u"供应商"_s);
    // A window opened without pending lines shows 0 here, whereas a finished save leaves the box
    // empty.
    EXPECT_EQ(form.编辑框_应付->text(), u"0"_s);
    EXPECT_EQ(form.编辑框_经手人->text(), u"王五"_s);
    EXPECT_EQ(form.组合框_质量状况->currentText(), u"完好"_s);
    EXPECT_EQ(form.组合框_付款方式->currentText(), u"现金"_s);

    // 1. By pinyin in the hits: Down, then Enter in the grid.
    QTest::keyClicks(form.编辑框_药品名称, u"AMX"_s);
    // isHidden() and not isVisible(): the window is never shown in this test, and Qt reports the
    // children of an unshown window as not visible. The capitals AMX must find the drug whose 简拼
    // is stored in small letters.
    ASSERT_FALSE(form.高级表格_药品检索1->isHidden());
    EXPECT_EQ(StockInTest::column(*form.高级表格_药品检索1, 1, false), QStringList{u"阿莫西林胶囊"_s});
    // Down moves from the name box into the hits and lands on row 1, the first hit below the
    // titles.
    QTest::keyClick(form.编辑框_药品名称, Qt::Key_Down);
    EXPECT_EQ(form.高级表格_药品检索1->CurrentRow(), 1);
    QTest::keyClick(form.高级表格_药品检索1, Qt::Key_Return);
    EXPECT_TRUE(form.高级表格_药品检索1->isHidden());
    EXPECT_EQ(form.编辑框_药品名称->text(), u"阿莫西林胶囊"_s);
    // Taking a drug fills in a quantity of 1.
    EXPECT_EQ(form.编辑框_数量->text(), u"1"_s);
    typeLine(*w, {u"100"_s, u"8"_s, u"12.5"_s, u"B01"_s});
    // 100 × 8 = 800. 实付 follows 应付 until someone types another sum.
    EXPECT_EQ(form.编辑框_应付->text(), u"800"_s);
    EXPECT_EQ(form.编辑框_实付->text(), u"800"_s);
    // After a line is written the form is ready for the next drug: back on 添加, with the name box
    // empty.
    EXPECT_TRUE(form.单选框_添加->isChecked());
    EXPECT_TRUE(form.编辑框_药品名称->text().isEmpty());

    // 2. By barcode: Enter in the name box.
    QTest::keyClicks(form.编辑框_药品名称, u"6902"_s);
    QTest::keyClick(form.编辑框_药品名称, Qt::Key_Return);
    EXPECT_EQ(form.编辑框_药品名称->text(), u"板蓝根颗粒"_s);
    // Adds 20 × 3.5 = 70, which brings the sum to 870.
    typeLine(*w, {u"20"_s, u"3.5"_s, u"6"_s, u"C02"_s});

    // 3. From the dictionary picker, which writes the drug's 编号 into 编辑框_编号.
    DeliverText(form.编辑框_编号, QString::number(drugs.danggui));
    EXPECT_EQ(form.编辑框_药品名称->text(), u"当归"_s);
    typeLine(*w, {u"500"_s, u"0.2"_s, u"0.35"_s, u"D03"_s});
    // 500 × 0.2 = 100 on top of 870.
    EXPECT_EQ(form.编辑框_应付->text(), u"970"_s);
    EXPECT_EQ(pending(), 3);

    ASSERT_TRUE(rs.Open(u"select * from YD_Spkc where 批号='B01'"_s));
    // 0 until the voucher is saved; the save puts the voucher's number here.
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 0);
    EXPECT_EQ(rs.ReadInt(u"对应药品ID"_s), drugs.amoxicillin);
    EXPECT_EQ(rs.ReadText(u"简拼"_s), u"amxljn"_s);
    EXPECT_EQ(rs.ReadText(u"条码"_s), u"6901"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"购进数量"_s), 100);
    // The stock of a new line starts equal to the quantity purchased.
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"库存数量"_s), 100);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"处方售价"_s), 12.5);  // the copy rule
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"优惠售价"_s), 12.5);
    EXPECT_EQ(rs.ReadText(u"质量状况"_s), u"完好"_s);
    EXPECT_EQ(rs.ReadDate(u"到期日期"_s), QDateTime(Today(), QTime(0, 0)));  // the date only
    rs.Close();

    // Set as free text: the supplier need not be in the list yet, and the save is expected to add
    // it.
    form.组合框_供应商->setEditText(u"康达医药"_s);
    form.编辑框_票据编号->setText(u"P-1"_s);
    form.按钮_保存->click();
    ASSERT_EQ(ui.lastMessage(), u"入库成功！"_s);
    EXPECT_EQ(ui.messages().back().icon, MessageIcon::None);

    ASSERT_TRUE(rs.Open(u"select * from YD_Jhrk"_s));
    ASSERT_EQ(rs.RecordCount(), 1);
    const qint64 voucher = rs.ReadInt(u"编号"_s);
    EXPECT_EQ(rs.ReadText(u"供应商"_s), u"康达医药"_s);
    EXPECT_EQ(rs.ReadDate(u"购进日期"_s), QDateTime(Today(), QTime(0, 0)));
    EXPECT_EQ(rs.ReadText(u"票据编号"_s), u"P-1"_s);
    EXPECT_EQ(rs.ReadText(u"经手人"_s), u"王五"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"应付金额"_s), 970);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"实付金额"_s), 970);
    EXPECT_EQ(rs.ReadText(u"付款方式"_s), u"现金"_s);
    EXPECT_EQ(rs.ReadText(u"仓库"_s), u"主仓库"_s);
    EXPECT_EQ(rs.ReadText(u"类别"_s), u"药品购进"_s);
    rs.Close();
    // All three lines now carry the voucher's number, and the warehouse and supplier have been
    // copied to each of them.
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 对应ID=? and 仓库='主仓库' and 客户名称='康达医药'"_s, {voucher}), 3);
    EXPECT_EQ(pending(), 0);

    ASSERT_TRUE(rs.Open(u"select * from _Funding"_s));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), voucher);
    EXPECT_EQ(rs.ReadText(u"对应表名"_s), u"YD_Jhrk"_s);
    EXPECT_EQ(rs.ReadText(u"科目"_s), u"药品购进"_s);
    // A purchase is an expense, so it is stored with -1 and lowers the balance: 0 - 970 = -970.
    EXPECT_EQ(rs.ReadInt(u"增减"_s), -1);
    EXPECT_EQ(rs.ReadText(u"收支"_s), u"支出"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"应收"_s), 970);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"实收"_s), 970);
    EXPECT_EQ(rs.ReadText(u"付款人"_s), u"王五"_s);
    EXPECT_EQ(rs.ReadText(u"收款人"_s), u"王五"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"收支余额"_s), -970);
    rs.Close();
    // _Parameter is a tree. The query joins it with itself to find the supplier as a child of the
    // top node 供应商, so the same name under another node would not count.
    const QString supplierList = u"select a.编号 from _Parameter a, _Parameter b where a.名称='康达医药' "
                                 "and a.父节点=b.编号 and b.名称='供应商' and b.父节点=0"_s;
    EXPECT_EQ(countRows(supplierList), 1);
    // Saving a voucher writes no entry to the operation log.
    EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), 0);

    // The voucher starts again.
    EXPECT_TRUE(form.组合框_供应商->currentText().isEmpty());
    EXPECT_TRUE(form.编辑框_票据编号->text().isEmpty());
    EXPECT_TRUE(form.编辑框_应付->text().isEmpty());
    EXPECT_EQ(form.编辑框_经手人->text(), u"王五"_s);

    // A second voucher of the same supplier adds it to the list once only.
    DeliverText(form.编辑框_编号, QString::number(drugs.danggui));
    // One unit at a cost of 1, so the balance moves from -970 to -971.
    typeLine(*w, {u"1"_s, u"1"_s, u"2"_s, u"E"_s});
    form.组合框_供应商->setEditText(u"康达医药"_s);
    form.按钮_保存->click();
    EXPECT_EQ(ui.lastMessage(), u"入库成功！"_s);
    EXPECT_EQ(countRows(supplierList), 1);
    // Sorted downwards so that the newest entry is the one read.
    EXPECT_DOUBLE_EQ(number(u"select 收支余额 from _Funding order by 编号 desc"_s), -971);
}

TEST_P(PurchaseWindowTest, ACustomerReturnComesBackIntoStock) {
    auto w = open(u"销售退货"_s);
    auto &form = w->ui();
    EXPECT_EQ(w->windowTitle(), u"销售退货"_s);
    EXPECT_EQ(form.标签12->text(), u"患者姓名"_s);
    // In the return mode the box offers no suppliers, since it takes a patient's name.
    EXPECT_EQ(form.组合框_供应商->count(), 0);
    DeliverText(form.编辑框_编号, QString::number(drugs.amoxicillin));
    typeLine(*w, {u"2"_s, u"8"_s, u"12.5"_s, u"B01"_s});
    form.组合框_供应商->setEditText(u"赵六"_s);
    form.按钮_保存->click();
    ASSERT_EQ(ui.lastMessage(), u"入库成功！"_s);

    EXPECT_EQ(text(u"select 类别 from YD_Jhrk"_s), u"销售退货"_s);
    const qint64 voucher = qint64(number(u"select 编号 from YD_Jhrk"_s));
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 对应ID=? and 类别='销售退货' and 客户名称='赵六' and 库存数量=2"_s,
                        {voucher}),
              1);
    ASSERT_TRUE(rs.Open(u"select 科目,增减,收支,实收 from _Funding"_s));
    EXPECT_EQ(rs.ReadText(u"科目"_s), u"销售退货"_s);
    // Money is paid back to the customer, so a return lowers the balance just as a purchase does.
    // The sum is 2 × 8 = 16, reckoned with 进价 and not with the sale price of 12.5.
    EXPECT_EQ(rs.ReadInt(u"增减"_s), -1);
    EXPECT_EQ(rs.ReadText(u"收支"_s), u"支出"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"实收"_s), 16);
    rs.Close();
    // The save adds the name under 供应商 in this mode as well.
    EXPECT_EQ(countRows(u"select a.编号 from _Parameter a, _Parameter b where a.名称='赵六' and a.父节点=b.编号 "
                        "and b.名称='供应商'"_s),
              1);
}

// Opening discards the operator's unsaved lines of the mode, except one a sale already draws on;
// saving binds exactly the operator's lines of the mode.
TEST_P(PurchaseWindowTest, PendingLinesBelongToTheirOperatorAndMode) {
    // The batches are made before open(), because the constructor does the discarding. This one
    // has no sale and is the only one that should go.
    const qint64 mine = addBatch(drugs.amoxicillin, 10, 10);
    const qint64 sold = addBatch(drugs.banlangen, 10, 7);
    // This row refers to the batch through 库存ID, and that reference is what keeps the batch from
    // being discarded.
    ASSERT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,库存ID,次数,剂量,数量,类别,医师) values(3,?,1,3,3,'药品零售','李四')"_s,
                             {sold}));
    const qint64 myReturn = addBatch(drugs.danggui, 4, 4, 0, u"销售退货"_s);
    const qint64 theirs = addBatch(drugs.danggui, 5, 5, 0, u"药品购进"_s, u"李四"_s);

    auto w = open();
    // Asks the database and not the grid, which lists only the lines of the current mode and
    // operator.
    auto exists = [&](qint64 id) { return countRows(u"select 编号 from YD_Spkc where 编号=?"_s, {id}) == 1; };
    EXPECT_FALSE(exists(mine));
    EXPECT_TRUE(exists(sold));
    EXPECT_TRUE(exists(myReturn));
    EXPECT_TRUE(exists(theirs));
    EXPECT_EQ(StockInTest::column(*w->ui().高级表格_明细1, 0), QStringList{QString::number(sold)});
    // The sum covers the 10 units purchased, though only 7 of them are left in stock.
    EXPECT_EQ(w->ui().编辑框_应付->text(), u"50"_s);

    w->ui().组合框_供应商->setEditText(u"华东医药"_s);
    w->ui().按钮_保存->click();
    ASSERT_EQ(ui.lastMessage(), u"入库成功！"_s);
    // The kept line is bound to the new voucher, while the return line and the other operator's
    // line stay at 0.
    EXPECT_GT(number(u"select 对应ID from YD_Spkc where 编号=?"_s, {sold}), 0);
    EXPECT_EQ(number(u"select 对应ID from YD_Spkc where 编号=?"_s, {myReturn}), 0);
    EXPECT_EQ(number(u"select 对应ID from YD_Spkc where 编号=?"_s, {theirs}), 0);
}

TEST_P(PurchaseWindowTest, ALineIsWrittenOnlyWhenEveryBoxHoldsWhatItShould) {
    struct Case {
        // Shown by SCOPED_TRACE, so a failure names its case.
        const char *what;
        bool lookUp;  // take 阿莫西林胶囊 from the dictionary first
        QString name, quantity, cost, retail;
        // The one message expected. With every box empty the name is reported and nothing else, so
        // the check stops at the first fault.
        QString message;
    };
    const Case cases[] = {
        {"all empty", false, {}, {}, {}, {}, u"药品名称不能为空！"_s},
        {"no quantity", true, {}, u""_s, u"8"_s, u"10"_s, u"数量不能为空！"_s},
        {"no cost", true, {}, u"5"_s, {}, u"10"_s, u"进价不能为空！"_s},
        {"no retail price", true, {}, u"5"_s, u"8"_s, {}, u"零售售价不能为空！"_s},
        {"cost is no number", true, {}, u"5"_s, u"8元"_s, u"10"_s, u"进价必须是数字！"_s},
        {"quantity zero", true, {}, u"0"_s, u"8"_s, u"10"_s, u"数量必须大于零！"_s},
        {"name typed, never looked up", false, u"阿莫西林"_s, u"5"_s, u"8"_s, u"10"_s, u"请从药品检索中选取药品！"_s},
    };
    auto w = open();
    auto &form = w->ui();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The same window serves all the cases. Without this, a drug taken in one case would still
        // be set in the next.
        w->ClearPurchaseEntryFields();
        // Taken before the boxes are filled, since taking a drug writes into them, for instance
        // the quantity of 1.
        if (c.lookUp) DeliverText(form.编辑框_编号, QString::number(drugs.amoxicillin));
        if (!c.name.isEmpty()) StockInTest::typeText(form.编辑框_药品名称, c.name);
        // Skipped for the case in which every box has to stay empty.
        if (c.lookUp || !c.name.isEmpty()) {
            form.编辑框_数量->setText(c.quantity);
            form.编辑框_进价->setText(c.cost);
            form.编辑框_零售售价->setText(c.retail);
        }
        ui.clearMessages();
        form.按钮_确定->click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.lastMessage(), c.message);
        EXPECT_EQ(ui.messages().back().title, u"错误"_s);
        EXPECT_EQ(pending(), 0);
    }
    // A looked-up drug whose name is then edited is no longer that drug.
    w->ClearPurchaseEntryFields();
    DeliverText(form.编辑框_编号, QString::number(drugs.amoxicillin));
    // One deleted character is enough to drop the drug. The quantity still holds the 1 from the
    // look-up and both prices are filled in, so the missing pick is the only thing left to report.
    QTest::keyClick(form.编辑框_药品名称, Qt::Key_Backspace);
    form.编辑框_进价->setText(u"8"_s);
    form.编辑框_零售售价->setText(u"10"_s);
    form.按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"请从药品检索中选取药品！"_s);
    // An unknown barcode takes no drug.
    w->ClearPurchaseEntryFields();
    QTest::keyClicks(form.编辑框_药品名称, u"0000"_s);
    QTest::keyClick(form.编辑框_药品名称, Qt::Key_Return);
    EXPECT_EQ(form.编辑框_药品名称->text(), u"0000"_s);
    // The typed text stays in the box for correction, but no drug number is set.
    EXPECT_EQ(w->entry().drugId, 0);
    EXPECT_EQ(pending(), 0);
}

TEST_P(PurchaseWindowTest, WithoutTheRightNoLineIsWritten) {
    // The operator may save vouchers but not add lines, so the two rights are separate and the
    // refusal comes when the line is confirmed.
    appSettings().allRights.clear();
    appSettings().rights = u"药品购进_保存"_s;
    auto w = open();
    DeliverText(w->ui().编辑框_编号, QString::number(drugs.amoxicillin));
    typeLine(*w, {u"1"_s, u"1"_s, u"1"_s, u"X"_s});
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_EQ(ui.messages().back().title, u"操作受限"_s);
    EXPECT_EQ(pending(), 0);
}

TEST_P(PurchaseWindowTest, LinesAreChangedAndDeletedInTheList) {
    auto w = open();
    auto &form = w->ui();
    // 修改 without a selected line adds one.
    DeliverText(form.编辑框_编号, QString::number(drugs.amoxicillin));
    // 修改 is chosen but no line is selected, and the entry is added as a new line instead of being
    // lost.
    form.单选框_修改->setChecked(true);
    typeLine(*w, {u"10"_s, u"8"_s, u"12"_s, u"B01"_s});
    ASSERT_EQ(pending(), 1);
    const qint64 line = qint64(number(u"select 编号 from YD_Spkc"_s));
    // The three sale prices now differ (12, 11 and 9.5), so a line loaded by copying the retail
    // price would show. The stock of 7 against 10 purchased stands for 3 units sold.
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 处方售价=11,优惠售价=9.5,库存数量=7 where 编号=?"_s, {line}));  // 3 sold
    // Changed behind the window's back, so the list has to be read again before the line is
    // selected.
    w->ListPendingPurchaseLines();

    // Selecting the line loads it with its own prices.
    StockInTest::selectRow(*form.高级表格_明细1, 1);
    // Selecting a line switches the form to 修改 by itself; the deletion steps below have to allow
    // for that.
    EXPECT_TRUE(form.单选框_修改->isChecked());
    EXPECT_EQ(form.编辑框_药品名称->text(), u"阿莫西林胶囊"_s);
    EXPECT_EQ(form.编辑框_数量->text(), u"10"_s);
    EXPECT_EQ(form.编辑框_零售售价->text(), u"12"_s);
    EXPECT_EQ(form.编辑框_处方售价->text(), u"11"_s);
    EXPECT_EQ(form.编辑框_优惠售价->text(), u"9.5"_s);
    // The quantity rises from 10 to 12, so the stock goes from 7 to 9. Setting it to 12 would
    // bring back the 3 units sold.
    form.编辑框_数量->setText(u"12"_s);
    form.按钮_确定->click();
    EXPECT_EQ(pending(), 1);
    // What was sold stays sold: stock follows the change of the quantity.
    EXPECT_DOUBLE_EQ(number(u"select 库存数量 from YD_Spkc where 编号=?"_s, {line}), 9);
    EXPECT_DOUBLE_EQ(number(u"select 购进数量 from YD_Spkc where 编号=?"_s, {line}), 12);
    // The prescription price keeps its own 11 and is not overwritten by the retail price of 12.
    EXPECT_DOUBLE_EQ(number(u"select 处方售价 from YD_Spkc where 编号=?"_s, {line}), 11);
    EXPECT_TRUE(form.单选框_添加->isChecked());

    // 删除 needs a selected line, asks, and deletes it.
    DeliverText(form.编辑框_编号, QString::number(drugs.amoxicillin));
    form.编辑框_进价->setText(u"8"_s);
    form.编辑框_零售售价->setText(u"12"_s);
    form.单选框_删除->setChecked(true);
    // Row 0 is the title row, so no line counts as selected.
    form.高级表格_明细1->SetFocusCell(0, 0);
    form.按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"请在表格选取要删除的数据！"_s);
    EXPECT_EQ(ui.messages().back().title, u"提示"_s);
    EXPECT_EQ(pending(), 1);

    StockInTest::selectRow(*form.高级表格_明细1, 1);
    // Checked after the row is selected, because the selection has just switched the form to 修改.
    // In the other order the click would change the line and not delete it.
    form.单选框_删除->setChecked(true);
    ui.queueAnswer(MessageAnswer::No);
    form.按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"确定要删除该条数据吗？"_s);
    EXPECT_EQ(pending(), 1);
    form.单选框_删除->setChecked(true);
    StockInTest::selectRow(*form.高级表格_明细1, 1);
    form.单选框_删除->setChecked(true);
    ui.queueAnswer(MessageAnswer::Yes);
    form.按钮_确定->click();
    EXPECT_EQ(pending(), 0);
    EXPECT_TRUE(form.单选框_添加->isChecked());
    // With the last line gone the sum is worked out again and falls to 0.
    EXPECT_EQ(form.编辑框_应付->text(), u"0"_s);
}

TEST_P(PurchaseWindowTest, ALineADrawnSaleUsesIsNotDeleted) {
    // The line survives the opening of the window because the sale below draws on it, which is why
    // it can be selected in the list.
    const qint64 sold = addBatch(drugs.banlangen, 10, 7);
    ASSERT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,库存ID,次数,剂量,数量,类别,医师) values(0,?,1,3,3,'药品零售','王五')"_s,
                             {sold}));
    auto w = open();
    auto &form = w->ui();
    StockInTest::selectRow(*form.高级表格_明细1, 1);
    form.单选框_删除->setChecked(true);
    // The question is answered with Yes, so the refusal comes from the check for use and not from
    // the operator.
    ui.queueAnswer(MessageAnswer::Yes);
    form.按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"该批药品已被销售或开方使用，不能删除！"_s);
    EXPECT_EQ(pending(), 1);
}

TEST_P(PurchaseWindowTest, TheVoucherNeedsItsFourBoxesAndNumbers) {
    auto w = open();
    auto &form = w->ui();
    form.编辑框_经手人->clear();
    form.编辑框_应付->clear();
    form.编辑框_实付->clear();
    form.按钮_保存->click();
    // All four boxes are empty, the supplier's included, yet only 实付 is reported.
    EXPECT_EQ(ui.lastMessage(), u"实付不能为空！"_s);
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
    // Asked of the window and not of QApplication: a window remembers its focus child even while
    // it is not shown or active.
    EXPECT_EQ(w->focusWidget(), form.编辑框_实付);

    struct Case {
        // Holds the box that must get the focus, so that the operator lands on the value to
        // correct.
        QString payable, paid, message;
        QWidget *focus;
    };
    // Both bad values begin with digits. A conversion that stops at the first other character
    // would let them through, and the second would then carry SQL along with it.
    const Case cases[] = {{u"12abc"_s, u"12"_s, u"应付必须是数字！"_s, form.编辑框_应付},
                          {u"12"_s, u"1;delete from YD_Spkc"_s, u"实付必须是数字！"_s, form.编辑框_实付}};
    for (const Case &c : cases) {
        // The boxes are filled anew for each case, so the value under test is the only one that
        // can be refused.
        form.组合框_供应商->setEditText(u"华东医药"_s);
        form.编辑框_经手人->setText(u"王五"_s);
        form.编辑框_应付->setText(c.payable);
        form.编辑框_实付->setText(c.paid);
        form.按钮_保存->click();
        EXPECT_EQ(ui.lastMessage(), c.message);
        EXPECT_EQ(w->focusWidget(), c.focus);
    }
    EXPECT_EQ(countRows(u"select 编号 from YD_Jhrk"_s), 0);
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 0);
}

// A save that fails half-way shows no success and leaves the lines pending.
TEST_P(PurchaseWindowTest, AFailedSaveIsReportedAndWritesNothing) {
    auto w = open();
    auto &form = w->ui();
    DeliverText(form.编辑框_编号, QString::number(drugs.amoxicillin));
    typeLine(*w, {u"10"_s, u"8"_s, u"12"_s, u"B01"_s});
    // Without this column the entry in _Funding cannot be written, so the save breaks after its
    // first steps. Voucher, binding and supplier must then be undone together.
    ASSERT_TRUE(conn.Execute(u"alter table _Funding rename column 收支余额 to 旧余额"_s));
    form.组合框_供应商->setEditText(u"新供应商"_s);
    form.按钮_保存->click();
    // The fixed text, then why, as the database said it.
    EXPECT_TRUE(ui.lastMessage().startsWith(u"入库失败，数据未保存！\r\n"_s)) << ui.lastMessage().toStdString();
    // The column's name can only come from the database's own error text, so the reason was passed
    // on.
    EXPECT_TRUE(ui.lastMessage().contains(u"收支余额"_s)) << ui.lastMessage().toStdString();
    EXPECT_FALSE(ui.saw(u"入库成功！"_s));
    EXPECT_EQ(countRows(u"select 编号 from YD_Jhrk"_s), 0);
    // The line is pending as before and not bound to a voucher that does not exist.
    EXPECT_EQ(pending(), 1);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 名称='新供应商'"_s), 0);
    EXPECT_EQ(form.编辑框_应付->text(), u"80"_s);  // the voucher is kept for another try
}

TEST_P(PurchaseWindowTest, TheRetailPriceIsCopiedUntilOverwritten) {
    auto w = open();
    auto &form = w->ui();
    QTest::keyClicks(form.编辑框_零售售价, u"12.5"_s);
    EXPECT_EQ(form.编辑框_处方售价->text(), u"12.5"_s);
    EXPECT_EQ(form.编辑框_优惠售价->text(), u"12.5"_s);
    // Changing one of the copies touches neither the retail price nor the other copy.
    form.编辑框_优惠售价->setText(u"11"_s);
    EXPECT_EQ(form.编辑框_处方售价->text(), u"12.5"_s);
    // Clearing the retail price empties both other boxes, even the one overwritten with 11.
    form.编辑框_零售售价->clear();
    EXPECT_TRUE(form.编辑框_处方售价->text().isEmpty());
    EXPECT_TRUE(form.编辑框_优惠售价->text().isEmpty());
}

TEST_P(PurchaseWindowTest, EnterAndTheArrowsWalkTheLine) {
    auto w = open();
    auto &form = w->ui();
    // Shown and activated, because QApplication::focusWidget() gives a widget only while one of
    // the application's windows is active.
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Listed in the order in which the focus must travel.
    const std::vector<QWidget *> chain = {form.编辑框_数量,     form.编辑框_进价,     form.编辑框_零售售价, form.编辑框_处方售价,
                                          form.编辑框_优惠售价, form.日期框_生产日期, form.日期框_到期日期, form.组合框_质量状况};
    // Returns the box of the chain that has the focus, so it can be compared with the chain
    // directly.
    auto focused = [&] {
        QWidget *f = QApplication::focusWidget();
        // A date box's inner line edit has the focus for it.
        if (f && !std::count(chain.begin(), chain.end(), f) && f->parentWidget()
            && qobject_cast<QDateEdit *>(f->parentWidget()))
            f = f->parentWidget();
        return f;
    };
    form.编辑框_数量->setFocus();
    // Eight boxes need seven key presses, so the loop stops before the last one, which is checked
    // after it.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(focused(), chain[i]);
        // Even steps press Enter and odd ones Right, so both keys are tried on the way: Enter
        // leaves 数量, Right leaves 进价, and so on. The key goes to the widget that really has the
        // focus, which in a date box is the inner edit.
        QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Right : Qt::Key_Return);
    }
    EXPECT_EQ(focused(), form.组合框_质量状况);
    // Back out of a date box.
    form.日期框_到期日期->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(focused(), form.日期框_生产日期);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(focused(), form.编辑框_优惠售价);
    // Enter in 编辑框_批号 confirms the line.
    DeliverText(form.编辑框_编号, QString::number(drugs.amoxicillin));
    form.编辑框_进价->setText(u"8"_s);
    form.编辑框_零售售价->setText(u"12"_s);
    form.编辑框_批号->setFocus();
    QTest::keyClick(form.编辑框_批号, Qt::Key_Return);
    EXPECT_EQ(pending(), 1);
    // The focus returns to the name box, ready for the next drug.
    EXPECT_EQ(focused(), form.编辑框_药品名称);
}

INSTANTIATE_TEST_SUITE_P(Databases, PurchaseWindowTest, AllDatabases(), DatabaseName);

// A separate suite, because these tests work on connections and threads and need no window.
class DrugDeleteRaceTest : public StockInTest {};

// A purchase line is being written for a drug on one workstation while another deletes the
// drug: the delete waits for the line and then finds its stock, so no batch is left without
// its drug. A line for a drug that is gone is not written at all.
TEST_P(DrugDeleteRaceTest, ADrugIsNotDeletedFromUnderABatchBeingWritten) {
    PurchaseLine line;
    line.drugId = drugs.banlangen;
    line.name = u"板蓝根颗粒"_s;
    line.quantity = 20;
    line.cost = 3.5;
    {
        // Held open on purpose: the line below is written but not committed while the other
        // connection tries to delete the drug.
        Transaction writing(conn);
        ASSERT_TRUE(writing.ok());
        ASSERT_GT(AddPendingPurchaseLine(conn, u"药品购进"_s, u"王五"_s, line), 0);
        // Read here while the other thread may be writing it, hence atomic. deleted is a plain
        // object and is read only after join().
        std::atomic<bool> finished{false};
        DrugDelete deleted;
        std::thread other([&] {
            // The thread needs a connection of its own. On the shared one the delete would run
            // inside the open transaction and have nothing to wait for.
            DbConnection own;
            if (openAnother(own)) deleted = DeleteDrug(own, drugs.banlangen, u"药品字典-删除数据"_s);
            finished = true;
        });
        // Gives the delete time to reach the point where it waits. A delete that did not wait
        // would normally have finished by then.
        QThread::msleep(300);
        EXPECT_FALSE(finished.load()) << "the delete did not wait for the batch being written";
        // Has to come before join(): the delete waits for this transaction, and joining first
        // would leave both threads waiting for each other.
        ASSERT_TRUE(writing.commit());
        other.join();
        // Once released, the delete sees the committed batch and refuses, giving the 20 units it
        // found.
        EXPECT_EQ(deleted.status, DrugDelete::HasStock);
        EXPECT_DOUBLE_EQ(deleted.units, 20);
    }
    EXPECT_EQ(countRows(u"select 编号 from YD_Yp where 编号=?"_s, {drugs.banlangen}), 1);
    // A refused deletion leaves no entry in the operation log.
    EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), 0);

    // Once the drug is gone, no line can be written for it.
    ASSERT_TRUE(conn.Execute(u"delete from YD_Spkc where 对应药品ID=?"_s, {drugs.banlangen}));
    // Works now because the batch was removed just before; with stock left it would be refused as
    // above.
    ASSERT_EQ(DeleteDrug(conn, drugs.banlangen, u"药品字典-删除数据"_s).status, DrugDelete::Deleted);
    // 0 means that no line was written; the call checks the drug itself and does not rely on the
    // window.
    EXPECT_EQ(AddPendingPurchaseLine(conn, u"药品购进"_s, u"王五"_s, line), 0);
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 对应药品ID=?"_s, {drugs.banlangen}), 0);
}

// The suite has its own instantiation, so the race is run on each database with that database's
// locking.
INSTANTIATE_TEST_SUITE_P(Databases, DrugDeleteRaceTest, AllDatabases(), DatabaseName);
