// 零售 in both modes, driven as the cashier drives it: typing and scanning into the name box,
// picking a batch, the entry line, the payer panel, 收款 and 打印小票.

#include "admin/module_definitions.h"
#include "core/drug_search.h"
#include "core/grid_routines.h"
#include "core/window_modes.h"
#include "platform/form_window.h"
#include "platform/db/schema_catalogue.h"
#include "platform/grid/grid_control.h"
#include "platform/ini.h"
#include "trade/retail_window.h"
#include "trade/service_charge_window.h"
#include "trade/stock_view_request.h"
#include "trade_counter/counter_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Plays the cashier at the sale window and checks what ends up in the boxes, the messages and the
// tables. The usual road is to type into the name box, pick a batch from the search list, confirm
// quantity and price, and charge. A confirmed line is stored at once as pending, with parent 0,
// and the charge later binds it to a new record, lowers the stock and adds a ledger row. The
// helpers pack these steps, so a test can start at the point it is about. Focus matters
// throughout, because keys go to the box that holds it.
class RetailWindowTest : public CounterTest {
protected:
    std::unique_ptr<RetailWindow> open(const QString &mode = u"药品零售"_s) {
        // The mode is set before the window is built, which takes it from there.
        RetailMode() = mode;
        auto window = std::make_unique<RetailWindow>();
        window->show();
        window->activateWindow();
        // Lets the pending show and activation events run, so that the focus checks and key
        // presses of the tests find the window ready.
        QApplication::processEvents();
        return window;
    }
    // Types into the name box, lets the search run and picks the first batch with Enter.
    void pick(RetailWindow &w, const QString &typed) {
        auto &form = w.ui();
        // The search is called directly instead of waiting for the pause after typing. The batch
        // list must have the focus when Enter arrives, and row 1 is the first batch because row 0
        // holds the headings.
        form.编辑框_药品名称->setFocus();
        typeText(form.编辑框_药品名称, typed);
        w.searchByName();
        ASSERT_TRUE(form.高级表格_药品检索->isVisible());
        form.高级表格_药品检索->setFocus();
        form.高级表格_药品检索->SetFocusCell(1, 1);
        pressKey(form.高级表格_药品检索, Qt::Key_Return);
    }
    // A line as the cashier adds it: pick, quantity, Enter, Enter.
    void addLine(RetailWindow &w, const QString &typed, const QString &quantity) {
        pick(w, typed);
        auto &form = w.ui();
        typeText(form.编辑框_数量, quantity);  // the quantity box has its text selected
        // Enter in the quantity box only moves on to the price box; Enter there confirms the line
        // and stores it.
        pressKey(form.编辑框_数量, Qt::Key_Return);
        pressKey(form.编辑框_单价, Qt::Key_Return);
    }
    // Counts lines not yet bound to a record, for one mode and one operator, so lines of another
    // till or mode do not disturb a check.
    int pendingLines(const QString &mode = u"药品零售"_s, const QString &doctor = u"王五"_s) {
        return countRows(u"select 编号 from YD_Zdypmx where 对应ID=0 and 类别=? and 医师=?"_s, {mode, doctor});
    }
};

// Follows one sale through every table it touches. Two boxes at 12.5 make 25, the cashier takes
// 20, half of the 25 is compensation (12.5), the batch falls from 10 to 8 and the ledger balance
// rises from 100 to 120.
TEST_P(RetailWindowTest, ASaleFromTypingToChargeWritesEveryRowOfTheRoad) {
    auto w = open();
    auto &form = w->ui();
    EXPECT_EQ(w->windowTitle(), u"药品零售"_s);
    EXPECT_EQ(form.标签_顶部标题->text(), u"药品零售"_s);
    EXPECT_EQ(form.编辑框_付款人->text(), u"张三"_s);
    EXPECT_EQ(form.编辑框_收款人->text(), u"王五"_s);
    EXPECT_EQ(form.组合框_付款方式->currentText(), u"现金"_s);

    // These letters begin the drug's short code amxljn, not its name, so the search has to look at
    // the codes as well.
    typeText(form.编辑框_药品名称, u"amx"_s);
    w->searchByName();
    // Only batches with stock: the sold-out batch of the same drug is not offered.
    EXPECT_EQ(column(*form.高级表格_药品检索, 0), QStringList{QString::number(ids.amoxBatch)});
    form.高级表格_药品检索->setFocus();
    form.高级表格_药品检索->SetFocusCell(1, 1);
    pressKey(form.高级表格_药品检索, Qt::Key_Return);
    EXPECT_FALSE(form.高级表格_药品检索->isVisible());
    EXPECT_EQ(form.编辑框_药品名称->text(), u"阿莫西林胶囊"_s);
    EXPECT_EQ(form.编辑框_单价->text(), u"12.5"_s);
    EXPECT_EQ(form.编辑框_数量->text(), u"1"_s);
    // The preset 1 is selected, so the typed 2 replaces it; otherwise the box would hold 1 and 2
    // together.
    EXPECT_EQ(form.编辑框_数量->selectedText(), u"1"_s);
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_数量);

    typeText(form.编辑框_数量, u"2"_s);
    pressKey(form.编辑框_数量, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_单价);
    pressKey(form.编辑框_单价, Qt::Key_Return);
    EXPECT_EQ(column(*form.高级表格_明细, 6), QStringList{u"25"_s});
    // The paid box follows the amount due until the cashier changes it.
    EXPECT_EQ(form.编辑框_应收->text(), u"25"_s);
    EXPECT_EQ(form.编辑框_实收->text(), u"25"_s);
    EXPECT_TRUE(form.编辑框_药品名称->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_药品名称);

    // Less than the 25 due, so that the columns for due and paid cannot be mixed up unnoticed.
    form.编辑框_实收->setText(u"20"_s);
    form.编辑框_备注->setPlainText(u"老顾客"_s);
    form.按钮_收款->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    const qint64 id = w->lastChargedId();
    ASSERT_GT(id, 0);
    RecordSet row;
    row.Bind(conn);
    ASSERT_TRUE(row.Open(u"select * from YD_Zd where 编号=?"_s, {id}));
    EXPECT_EQ(row.ReadInt(u"患者ID"_s), ids.patient);
    EXPECT_EQ(row.ReadDate(u"就诊时间"_s), Clock());
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"药品金额"_s), 25);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"收费合计"_s), 20);
    // Half of the drug amount of 25, not of the 20 that was paid.
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"补偿金额"_s), 12.5);
    EXPECT_EQ(row.ReadText(u"处方类别"_s), u"药品零售"_s);
    EXPECT_EQ(row.ReadText(u"收费标记"_s), u"√"_s);
    EXPECT_EQ(row.ReadText(u"取药标记"_s), u"√"_s);
    EXPECT_EQ(row.ReadText(u"收费"_s), u"王五"_s);
    EXPECT_EQ(row.ReadText(u"司药"_s), u"王五"_s);

    ASSERT_TRUE(row.Open(u"select * from YD_Zdypmx where 对应ID=?"_s, {id}));
    ASSERT_EQ(row.RecordCount(), 1);
    // A pending line carries 0 here; the charge turns it into -1, goods that have left the stock.
    EXPECT_EQ(row.ReadInt(u"增减"_s), -1);
    EXPECT_EQ(row.ReadInt(u"药品ID"_s), ids.amoxicillin);
    EXPECT_EQ(row.ReadInt(u"库存ID"_s), ids.amoxBatch);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"数量"_s), 2);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"剂量"_s), 2);
    EXPECT_EQ(row.ReadInt(u"次数"_s), 1);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"单价"_s), 12.5);
    // The cost comes from the batch and is kept on the line beside the selling price of 12.5.
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"进价"_s), 8);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"补偿比例"_s), 50);
    EXPECT_EQ(row.ReadText(u"拆包"_s), u"否"_s);
    EXPECT_EQ(row.ReadText(u"单位"_s), u"盒"_s);
    EXPECT_EQ(row.ReadText(u"类别"_s), u"药品零售"_s);
    EXPECT_EQ(row.ReadText(u"医师"_s), u"王五"_s);
    EXPECT_EQ(row.ReadText(u"处方显示"_s), u"是"_s);
    EXPECT_EQ(row.ReadDate(u"日期"_s), Clock());

    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 8);
    // The other batch of the same drug must stay untouched, since stock is taken from the picked
    // batch and not from the drug as a whole.
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxEmpty), 0);

    ASSERT_TRUE(row.Open(u"select * from _Funding where 对应ID=? and 对应表名='YD_Zd'"_s, {id}));
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.ReadInt(u"增减"_s), 1);
    EXPECT_EQ(row.ReadText(u"收支"_s), u"收入"_s);
    EXPECT_EQ(row.ReadText(u"科目"_s), u"药品零售"_s);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"应收"_s), 25);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"实收"_s), 20);
    EXPECT_EQ(row.ReadText(u"付款人"_s), u"张三"_s);
    EXPECT_EQ(row.ReadText(u"收款人"_s), u"王五"_s);
    EXPECT_EQ(row.ReadText(u"付款方式"_s), u"现金"_s);
    EXPECT_EQ(row.ReadText(u"备注"_s), u"老顾客"_s);
    EXPECT_EQ(row.ReadDate(u"时间"_s), Clock());
    // The earlier balance of 100 plus the 20 paid, not the 25 due.
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"收支余额"_s), 120);

    // A plain charge leaves no entry in the operation log.
    EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), 0);
    EXPECT_EQ(pendingLines(), 0);
    EXPECT_TRUE(form.编辑框_应收->text().isEmpty());
    EXPECT_TRUE(form.编辑框_实收->text().isEmpty());
    EXPECT_TRUE(form.编辑框_备注->toPlainText().isEmpty());
}

// One way of arriving at a unit price: the window's mode, the price class chosen in it and the
// price expected for the fixture's amoxicillin batch.
struct PriceCase {
    const char *name;
    const char16_t *mode;
    const char16_t *priceClass;  // nullptr: the class box is not offered
    const char16_t *price;
};

// The batch has three selling prices, 12.5, 11 and 10, and a cost of 8. A sale takes the one of
// its price class, a return to the supplier takes the cost.
const PriceCase priceCases[] = {
    {"Retail", u"药品零售", u"按零售价", u"12.5"},
    {"Prescription", u"药品零售", u"按处方价", u"11"},
    {"Discount", u"药品零售", u"按优惠价", u"10"},
    {"ReturnAtCost", u"购进退货", nullptr, u"8"},
};

TEST_P(RetailWindowTest, ThePickedBatchIsPricedByTheModeAndThePriceClass) {
    for (const PriceCase &c : priceCases) {
        SCOPED_TRACE(c.name);
        auto w = open(QString::fromUtf16(c.mode));
        auto &form = w->ui();
        // A return offers neither the price class nor the button that changes the payer, so both
        // are tied to the same condition.
        EXPECT_EQ(form.组合框_单价类别->isVisible(), c.priceClass != nullptr);
        EXPECT_EQ(form.按钮_更换患者->isVisible(), c.priceClass != nullptr);
        if (c.priceClass) form.组合框_单价类别->setCurrentText(QString::fromUtf16(c.priceClass));
        pick(*w, u"amx"_s);
        EXPECT_EQ(form.编辑框_单价->text(), QString::fromUtf16(c.price));
        // Changing the class afterwards reprices the picked batch.
        if (c.priceClass) {
            // No new pick is made here, so the price has to come from the batch already held by
            // the window.
            form.组合框_单价类别->setCurrentText(u"按零售价"_s);
            EXPECT_EQ(form.编辑框_单价->text(), u"12.5"_s);
        }
    }
}

TEST_P(RetailWindowTest, AReturnToTheSupplierLeavesStockAsIncomeWithoutCompensation) {
    auto w = open(u"购进退货"_s);
    auto &form = w->ui();
    EXPECT_EQ(w->windowTitle(), u"购进退货"_s);
    EXPECT_EQ(form.编辑框_付款人->text(), u"张三"_s);
    addLine(*w, u"amx"_s, u"2"_s);
    // Two boxes at the cost of 8, not at the retail price of 12.5.
    EXPECT_EQ(form.编辑框_应收->text(), u"16"_s);
    form.按钮_收款->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const qint64 id = w->lastChargedId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(text(u"select 处方类别 from YD_Zd where 编号=?"_s, {id}), u"购进退货"_s);
    // Compensation is zero although the drug itself is marked for it and a sale of the same batch
    // would give half.
    EXPECT_DOUBLE_EQ(number(u"select 补偿金额 from YD_Zd where 编号=?"_s, {id}), 0);
    EXPECT_DOUBLE_EQ(number(u"select 药品金额 from YD_Zd where 编号=?"_s, {id}), 16);
    EXPECT_EQ(text(u"select 类别 from YD_Zdypmx where 对应ID=?"_s, {id}), u"购进退货"_s);
    EXPECT_EQ(text(u"select 科目 from _Funding where 对应ID=?"_s, {id}), u"购进退货"_s);
    EXPECT_EQ(text(u"select 收支 from _Funding where 对应ID=?"_s, {id}), u"收入"_s);
    EXPECT_EQ(text(u"select 付款人 from _Funding where 对应ID=?"_s, {id}), u"张三"_s);
    // Money comes in while goods go out, so the ledger direction is 1 as for a sale.
    EXPECT_DOUBLE_EQ(number(u"select 增减 from _Funding where 对应ID=?"_s, {id}), 1);
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 8);
}

// A typed quantity, what the box holds once typing is done, and whether a message was due.
struct StockCase {
    const char *name;
    const char16_t *typed;
    const char16_t *after;
    bool refused;
};

// The batch holds 10. An excess of 0.5 is refused and replaced by 10, while an excess of
// 0.00000001 counts as rounding and stays as typed.
const StockCase stockCases[] = {
    {"ExactlyTheStock", u"10", u"10", false},
    {"AboveTheStock", u"10.5", u"10", true},
    {"WithinTheTolerance", u"10.00000001", u"10.00000001", false},
};

TEST_P(RetailWindowTest, AQuantityAboveTheBatchStockIsRefusedAndSetToTheStock) {
    auto w = open();
    auto &form = w->ui();
    for (const StockCase &c : stockCases) {
        SCOPED_TRACE(c.name);
        ui.clearMessages();
        pick(*w, u"amx"_s);
        // The check runs on each change of the text. With 10.5 the steps 1, 10 and 10. all pass
        // and only the last digit goes over, so exactly one message is expected.
        typeText(form.编辑框_数量, QString::fromUtf16(c.typed));
        EXPECT_EQ(form.编辑框_数量->text(), QString::fromUtf16(c.after));
        if (c.refused) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, u"库存量不足！\r\n阿莫西林胶囊当前库存量：10"_s);
            EXPECT_EQ(ui.messages()[0].title, u"库存不足"_s);
            EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
            // The corrected quantity is selected, ready to be typed over.
            EXPECT_EQ(form.编辑框_数量->selectedText(), u"10"_s);
        } else {
            EXPECT_TRUE(ui.messages().empty());
        }
        // The same window serves all cases, so the pick and the boxes are emptied before the next
        // one.
        w->ClearRetailEntryFields();
    }
}

// Another till sold the goods after the line was entered: the charge is refused with what the
// batch holds now, and nothing of the sale is recorded; the line waits for the cashier.
TEST_P(RetailWindowTest, AChargeThatFindsTheBatchSoldMeanwhileSaysWhatIsLeftAndRecordsNothing) {
    auto w = open();
    // Eight fit into the 10 in stock at this moment, so entering the line passes the stock check.
    addLine(*w, u"amx"_s, u"8"_s);
    ASSERT_EQ(pendingLines(), 1);
    DbConnection otherTill;
    ASSERT_TRUE(openAnother(otherTill));
    // Written over a second connection and behind the window's back, so only a fresh look at the
    // stock during the charge can notice it.
    ASSERT_TRUE(otherTill.Execute(u"update YD_Spkc set 库存数量=5 where 编号=?"_s, {ids.amoxBatch}));
    ui.clearMessages();
    w->ui().按钮_收款->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    // Unlike the message at entry, this one also names the batch and its stock number, since a
    // sale may hold several lines and batches.
    EXPECT_EQ(ui.messages()[0].text,
              u"库存量不足！\r\n阿莫西林胶囊（批号：B01，库存ID：%1）当前库存量：5"_s.arg(ids.amoxBatch));
    EXPECT_EQ(ui.messages()[0].title, u"库存不足"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 1);  // the fixture's earlier row only
    EXPECT_EQ(pendingLines(), 1);
    // The 5 left by the other till: the refused charge took nothing from it.
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 5);
}

// The check on every change and 确定 read the box alike: full-width digits are the amount they
// show, so they cannot slip past the stock.
TEST_P(RetailWindowTest, TheStockCheckReadsTheQuantityAsConfirmDoes) {
    auto w = open();
    pick(*w, u"amx"_s);
    // Set as a whole instead of key by key. Read as 12 it exceeds the 10 in stock, and the box is
    // put back to 10 in ordinary digits.
    w->ui().编辑框_数量->setText(u"１２"_s);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"库存量不足！\r\n阿莫西林胶囊当前库存量：10"_s);
    EXPECT_EQ(w->ui().编辑框_数量->text(), u"10"_s);
}

// Each case leaves out or spoils one thing and expects the message for just that. The cases
// together also fix the order of the checks: where several things are missing, the expected
// message shows which one is looked at first.
TEST_P(RetailWindowTest, RefusalsTellWhyAndWriteNothing) {
    struct Case {
        const char *name;
        // Does the steps on a freshly opened window, up to and including the click that is
        // refused.
        std::function<void(RetailWindow &)> act;
        const char16_t *message;  // nullptr: only a beep
        const char16_t *title;
    };
    const Case cases[] = {
        {"EmptyName", [](RetailWindow &w) { w.ui().按钮_确定->click(); }, u"药品名称不能为空！", u"错误"},
        {"EmptyQuantity",
         [](RetailWindow &w) {
             w.ui().编辑框_药品名称->setText(u"阿莫西林胶囊"_s);
             w.ui().按钮_确定->click();
         },
         u"数量不能为空！", u"错误"},
        {"EmptyPrice",
         [](RetailWindow &w) {
             w.ui().编辑框_药品名称->setText(u"阿莫西林胶囊"_s);
             w.ui().编辑框_数量->setText(u"1"_s);
             w.ui().按钮_确定->click();
         },
         u"单价不能为空！", u"错误"},
        {"DeleteWithoutSelection",
         [](RetailWindow &w) {
             // All three boxes are filled, so the empty-box checks pass and the missing selection
             // is the reason left.
             w.ui().编辑框_药品名称->setText(u"阿莫西林胶囊"_s);
             w.ui().编辑框_数量->setText(u"1"_s);
             w.ui().编辑框_单价->setText(u"12.5"_s);
             w.ui().单选框_删除->setChecked(true);
             w.ui().按钮_确定->click();
         },
         u"请在表格选取要删除的数据！", u"提示"},
        {"NameTypedWithoutAPick",
         [](RetailWindow &w) {
             // Typed like a cashier would, with a name that matches the drug exactly. Even so no
             // batch is known, and a line cannot be written without one.
             typeText(w.ui().编辑框_药品名称, u"阿莫西林胶囊"_s);
             w.ui().编辑框_数量->setText(u"1"_s);
             w.ui().编辑框_单价->setText(u"12.5"_s);
             w.ui().按钮_确定->click();
         },
         u"请从检索结果中选取药品！", u"提示"},
        {"ZeroQuantity",
         [](RetailWindow &w) {
             // No batch was picked here either, yet the message is about the quantity, so that
             // check comes before the one for a pick.
             w.ui().编辑框_药品名称->setText(u"阿莫西林胶囊"_s);
             w.ui().编辑框_数量->setText(u"0"_s);
             w.ui().编辑框_单价->setText(u"12.5"_s);
             w.ui().按钮_确定->click();
         },
         u"数量必须大于零！", u"错误"},
        {"NegativePrice",
         [this](RetailWindow &w) {
             // A real pick comes first, so a missing batch cannot be what stops the line. The
             // lambda captures this because pick belongs to the test class.
             pick(w, u"amx"_s);
             w.ui().编辑框_单价->setText(u"-12.5"_s);
             w.ui().按钮_确定->click();
         },
         u"单价不能为负数！", u"错误"},
        {"ChargeWithEmptyPaid",
         [](RetailWindow &w) {
             // With no line pending, the message names the missing lines and not the empty amount.
             // The next case leaves the paid box as it was on opening and gets a beep instead of a
             // message.
             w.ui().编辑框_实收->clear();
             w.ui().按钮_收款->click();
         },
         u"没发现处方内容或服务项目！", u"错误"},
        {"ChargeWithoutLines", [](RetailWindow &w) { w.ui().按钮_收款->click(); }, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so nothing typed in the case before can help or hinder this
        // one.
        auto w = open();
        ui.clearMessages();
        const int beepsBefore = beeps();
        c.act(*w);
        if (c.message) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, QString::fromUtf16(c.message));
            EXPECT_EQ(ui.messages()[0].title, QString::fromUtf16(c.title));
            EXPECT_EQ(beeps(), beepsBefore);
        } else {
            EXPECT_TRUE(ui.messages().empty());
            EXPECT_EQ(beeps(), beepsBefore + 1);
        }
        // Counts without a condition, so a line stored under any mode, operator or record would
        // show up.
        EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 0);
        EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
    }
}

// Without a chosen payer (a fresh install, or the chosen patient was deleted) the walk-in
// customer that the database ships pays; the choice in Config.ini is left as it was.
TEST_P(RetailWindowTest, WithoutAChosenPayerTheWalkInCustomerPays) {
    const qint64 walkIn = number(u"select 编号 from YD_Hz where 姓名='散客'"_s);
    ASSERT_GT(walkIn, 0);
    struct Case {
        const char *name;
        const char16_t *mode;
        // The raw text for the settings file; an empty one stands for a choice never made.
        QString payer;
    };
    // 999 is a number without a patient. The text 3 or 1=1 must count as no choice: put into a
    // query unchecked it would match some patient, and the payer would not be 散客.
    const Case cases[] = {
        {"FreshInstallSale", u"药品零售", QString()},
        {"DeletedPatient", u"药品零售", u"999"_s},
        {"NotANumber", u"药品零售", u"3 or 1=1"_s},
        {"FreshInstallReturn", u"购进退货", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the window opens, because the payer is shown as soon as it is open.
        ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s, c.payer));
        auto w = open(QString::fromUtf16(c.mode));
        EXPECT_EQ(w->ui().编辑框_付款人->text(), u"散客"_s);
        // Each of the four rounds really sells one box, so the batch of 10 lasts for all of them.
        addLine(*w, u"amx"_s, u"1"_s);
        ui.clearMessages();
        w->ui().按钮_收款->click();
        EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
        ASSERT_GT(w->lastChargedId(), 0);
        EXPECT_EQ(number(u"select 患者ID from YD_Zd where 编号=?"_s, {w->lastChargedId()}), walkIn);
        EXPECT_EQ(text(u"select 付款人 from _Funding where 对应ID=? and 对应表名='YD_Zd'"_s, {w->lastChargedId()}),
                  u"散客"_s);
        // The fallback is used for this charge only and is not stored as the cashier's choice.
        EXPECT_EQ(ReadIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s), c.payer);
    }
}

// A database without the walk-in customer (one made before it shipped) still asks for a payer;
// nothing is written and the line stays for the next try.
TEST_P(RetailWindowTest, AChargeWithoutAnyPayerIsRefusedWithAMessage) {
    // Both sources of a payer are removed, the walk-in customer here and the stored choice on the
    // next line.
    ASSERT_TRUE(conn.Execute(u"delete from YD_Hz where 姓名='散客'"_s));
    ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s, QString()));
    // The messages differ because a return has no button to change the payer, so its text sends
    // the cashier to the windows that have one.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"药品零售", u"请先选择付款人！"},
        {u"购进退货", u"没有默认付款人，请先在药品零售或服务收费窗口选择付款人！"}};
    for (const auto &[mode, message] : cases) {
        SCOPED_TRACE(QString::fromUtf16(mode).toStdString());
        auto w = open(QString::fromUtf16(mode));
        EXPECT_TRUE(w->ui().编辑框_付款人->text().isEmpty());
        addLine(*w, u"amx"_s, u"1"_s);
        ui.clearMessages();
        // The print button charges before it prints, so it has to meet the same refusal as 收款.
        w->ui().按钮_打印->click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, QString::fromUtf16(message));
        EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
        EXPECT_EQ(pendingLines(QString::fromUtf16(mode)), 1);
        EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 10);
    }
}

// With a line to charge, an empty 实收 is what is missing.
TEST_P(RetailWindowTest, AnEmptyPaidAmountIsNamedWhenThereIsSomethingToCharge) {
    auto w = open();
    addLine(*w, u"amx"_s, u"1"_s);
    // Confirming the line had filled this box with the amount due, so it has to be emptied on
    // purpose.
    w->ui().编辑框_实收->clear();
    ui.clearMessages();
    w->ui().按钮_收款->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"实收不能为空！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
    EXPECT_EQ(QApplication::focusWidget(), w->ui().编辑框_实收);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
    EXPECT_EQ(pendingLines(), 1);
}

TEST_P(RetailWindowTest, APaidAmountThatIsNotANumberIsRefused) {
    auto w = open();
    addLine(*w, u"amx"_s, u"1"_s);
    // A lone point is made of characters the box accepts but is no number, so the refusal has to
    // come from the charge itself.
    w->ui().编辑框_实收->setText(u"."_s);
    ui.clearMessages();
    w->ui().按钮_收款->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"实收必须是数字！"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
    EXPECT_EQ(pendingLines(), 1);
    // The box takes digits and one point only.
    w->ui().编辑框_实收->clear();
    // The letter and the second point are dropped while the digits around them stay, so 1a2.5.0
    // ends up as 12.50.
    typeText(w->ui().编辑框_实收, u"1a2.5.0"_s);
    EXPECT_EQ(w->ui().编辑框_实收->text(), u"12.50"_s);
}

TEST_P(RetailWindowTest, PrintingNeedsBothRightsAndARefusedChargePrintsNothing) {
    InstallPrinting();
    // The export is arranged although no preview may come: if one did, the file would exist and
    // the check below would catch it.
    const QString pdf = ExportNextPreview(u"refused"_s);
    // Grants printing but not charging. The print button does both, so one of the two rights is
    // not enough.
    grantOnly(u"药品零售_打印小票"_s);
    auto w = open();
    addLine(*w, u"amx"_s, u"1"_s);
    ui.clearMessages();
    w->ui().按钮_打印->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"您没有该项的操作权限！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"操作受限"_s);
    EXPECT_TRUE(ui.modalWindows().empty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
    EXPECT_EQ(pendingLines(), 1);
}

// The receipt of a sale of three drugs, printed after the charge has committed and read back
// from the PDF the preview exports.
TEST_P(RetailWindowTest, TheReceiptOfAThreeDrugSaleShowsEveryLineAndThePaidAmount) {
    InstallPrinting();
    auto w = open();
    addLine(*w, u"amx"_s, u"2"_s);
    addLine(*w, u"blf"_s, u"1"_s);
    addLine(*w, u"板蓝根"_s, u"3"_s);
    // 2 × 12.5 + 1 × 22 + 3 × 9.8 = 25 + 22 + 29.4 = 76.4. The third drug is typed by name, the
    // other two by short code.
    EXPECT_EQ(w->ui().编辑框_应收->text(), u"76.4"_s);
    const QString pdf = ExportNextPreview(u"sale"_s);
    // Differs from the 76.4 due, so the total on the receipt shows which amount was printed. Here
    // it is the paid one, in figures and in words.
    w->ui().编辑框_实收->setText(u"76"_s);
    w->ui().编辑框_备注->setFocus();
    pressKey(w->ui().编辑框_备注, Qt::Key_Return);  // Enter in 备注 charges and prints
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const qint64 id = w->lastChargedId();
    ASSERT_GT(id, 0);
    const QString receipt = PdfText(pdf);
    for (const QString &wanted :
         {u"岚溪中西医诊所"_s, u"单号：%1"_s.arg(id), u"收银员：3"_s, u"顾客：张三"_s, u"阿莫西林胶囊"_s, u"25.00"_s,
          u"布洛芬缓释胶囊"_s, u"22.00"_s, u"板蓝根颗粒"_s, u"29.40"_s, u"品种数：3"_s, u"合计：¥76.00"_s, u"大写：柒拾陆元整"_s})
        EXPECT_TRUE(receipt.contains(wanted)) << "missing " << wanted.toStdString() << "\n" << receipt.toStdString();
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 8);
    EXPECT_DOUBLE_EQ(stockOf(ids.ibuBatch), 19);
    EXPECT_DOUBLE_EQ(stockOf(ids.blgBatch), 47);
}

TEST_P(RetailWindowTest, OpeningDiscardsOnlyTheOperatorsPendingLinesOfTheMode) {
    // Of these four lines only the first matches on mode, operator and being pending. Each of the
    // others differs in one point: the mode, the operator, or a record number of 12 that marks it
    // as already bound.
    addDrugLine(0, u"药品零售"_s, u"王五"_s, ids.amoxicillin, ids.amoxBatch, 1, 12.5);
    addDrugLine(0, u"购进退货"_s, u"王五"_s, ids.amoxicillin, ids.amoxBatch, 1, 8);
    addDrugLine(0, u"药品零售"_s, u"李四"_s, ids.amoxicillin, ids.amoxBatch, 1, 12.5);
    addDrugLine(12, u"药品零售"_s, u"王五"_s, ids.amoxicillin, ids.amoxBatch, 1, 12.5);
    auto w = open();
    EXPECT_EQ(pendingLines(u"药品零售"_s, u"王五"_s), 0);
    EXPECT_EQ(pendingLines(u"购进退货"_s, u"王五"_s), 1);
    EXPECT_EQ(pendingLines(u"药品零售"_s, u"李四"_s), 1);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx where 对应ID=12"_s), 1);
    // The discarded line must not linger in the amount due either.
    EXPECT_EQ(w->ui().编辑框_应收->text(), u"0"_s);
}

// A scanner types the code and Enter into whatever has the focus: from the moment the window
// opens that is the name box. Then the keyboard alone finishes the line.
TEST_P(RetailWindowTest, AScannedBarcodeListsItsBatchAndTheKeyboardFinishesTheLine) {
    auto w = open();
    auto &form = w->ui();
    // Asks the application for the focus instead of setting it, since a scanner cannot choose a
    // box.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_EQ(focus, form.编辑框_药品名称);
    QTest::keyClicks(focus, u"690123"_s);
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(form.高级表格_药品检索->isVisible());
    EXPECT_EQ(column(*form.高级表格_药品检索, 0), QStringList{QString::number(ids.amoxBatch)});
    // Focus and current row are already on the batch, so the next Enter picks it without a mouse
    // or arrow key.
    EXPECT_EQ(QApplication::focusWidget(), form.高级表格_药品检索);
    EXPECT_EQ(form.高级表格_药品检索->CurrentRow(), 1);
    EXPECT_EQ(form.高级表格_药品检索->CurrentColumn(), 1);
    // The digits' own name search must not replace the code's list a moment later.
    QTest::qWait(300);
    EXPECT_EQ(column(*form.高级表格_药品检索, 0), QStringList{QString::number(ids.amoxBatch)});

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.编辑框_数量);
    QTest::keyClicks(form.编辑框_数量, u"3"_s);
    QTest::keyClick(form.编辑框_数量, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.编辑框_单价);
    // Left and Right move between quantity and price, so a wrong quantity can be reached again
    // before the line is confirmed.
    QTest::keyClick(form.编辑框_单价, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_数量);
    QTest::keyClick(form.编辑框_数量, Qt::Key_Right);
    ASSERT_EQ(QApplication::focusWidget(), form.编辑框_单价);
    QTest::keyClick(form.编辑框_单价, Qt::Key_Return);
    EXPECT_EQ(pendingLines(), 1);
    // 3 × 12.5; the scanned digits went to the search and left no trace in the amounts.
    EXPECT_EQ(form.编辑框_应收->text(), u"37.5"_s);

    form.编辑框_实收->setFocus();
    QTest::keyClick(form.编辑框_实收, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_付款人);
    QTest::keyClick(form.编辑框_付款人, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_实收);
    QTest::keyClick(form.编辑框_实收, Qt::Key_Escape);  // Escape keeps the till open
    EXPECT_TRUE(w->isVisible());

    // Typing a name searches after a short pause; Down reaches the list at once.
    form.编辑框_药品名称->setFocus();
    QTest::keyClicks(form.编辑框_药品名称, u"blg"_s);
    // Pressed without any wait, so the search cannot be left to the typing pause: Down has to find
    // a filled list to move into.
    QTest::keyClick(form.编辑框_药品名称, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), form.高级表格_药品检索);
    EXPECT_EQ(column(*form.高级表格_药品检索, 0), QStringList{QString::number(ids.blgBatch)});
    // Emptying the box hides the list.
    form.编辑框_药品名称->setFocus();
    form.编辑框_药品名称->selectAll();
    QTest::keyClick(form.编辑框_药品名称, Qt::Key_Backspace);
    EXPECT_FALSE(form.高级表格_药品检索->isVisible());
}

// A line is written for the batch picked for it: a loaded line keeps its own batch and cost,
// and a batch picked before the name was edited is not used for what the box names now.
TEST_P(RetailWindowTest, ALineIsAlwaysWrittenForTheBatchPickedForIt) {
    auto w = open();
    auto &form = w->ui();
    addLine(*w, u"amx"_s, u"2"_s);
    // The line just added has the highest number; it is remembered to check later that this same
    // row was changed.
    const qint64 line = qint64(number(u"select max(编号) from YD_Zdypmx"_s));

    // Pick another drug, then load the first line to change it.
    pick(*w, u"blf"_s);
    // Making the row current loads the line into the boxes and switches to changing, which must
    // also replace the batch picked just before.
    selectRow(*form.高级表格_明细, 1);
    EXPECT_TRUE(form.单选框_修改->isChecked());
    EXPECT_EQ(form.编辑框_药品名称->text(), u"阿莫西林胶囊"_s);
    EXPECT_EQ(form.编辑框_数量->text(), u"2"_s);
    EXPECT_EQ(form.编辑框_单价->text(), u"12.5"_s);
    // The check is against the line's own batch (10), not the ibuprofen batch (20).
    ui.clearMessages();
    // 15 lies between the two stocks, so it is refused against the line's own batch but would pass
    // against the ibuprofen batch.
    form.编辑框_数量->setText(u"15"_s);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"库存量不足！\r\n阿莫西林胶囊当前库存量：10"_s);
    form.编辑框_数量->setText(u"3"_s);
    // Updates the stored line in place, so there is still one pending line, and the window returns
    // to adding.
    form.按钮_确定->click();
    RecordSet row;
    row.Bind(conn);
    ASSERT_TRUE(row.Open(u"select * from YD_Zdypmx where 编号=?"_s, {line}));
    EXPECT_EQ(row.ReadInt(u"药品ID"_s), ids.amoxicillin);
    EXPECT_EQ(row.ReadInt(u"库存ID"_s), ids.amoxBatch);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"进价"_s), 8);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"数量"_s), 3);
    EXPECT_EQ(pendingLines(), 1);
    EXPECT_TRUE(form.单选框_添加->isChecked());

    // A pick, then the name edited by hand: the old batch is not used for it.
    pick(*w, u"blf"_s);
    form.编辑框_药品名称->setFocus();
    // Puts the cursor at the end without selecting, so Backspace removes one character and not the
    // whole name.
    form.编辑框_药品名称->end(false);
    QTest::keyClick(form.编辑框_药品名称, Qt::Key_Backspace);
    form.编辑框_数量->setText(u"1"_s);
    // Quantity and price are filled in by hand, which leaves the outdated pick as the only thing
    // to refuse.
    form.编辑框_单价->setText(u"22"_s);
    ui.clearMessages();
    form.按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"请从检索结果中选取药品！"_s);
    EXPECT_EQ(pendingLines(), 1);

    // Deleting a selected line asks first.
    selectRow(*form.高级表格_明细, 1);
    form.单选框_删除->setChecked(true);
    // Answering No must keep the line, and the selection survives it: the second click needs no
    // new one.
    ui.queueAnswer(MessageAnswer::No);
    form.按钮_确定->click();
    EXPECT_EQ(pendingLines(), 1);
    ui.queueAnswer(MessageAnswer::Yes);
    ui.clearMessages();
    form.按钮_确定->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"确定要删除该条数据吗？"_s);
    EXPECT_EQ(pendingLines(), 0);
    EXPECT_TRUE(form.单选框_添加->isChecked());
    EXPECT_EQ(form.编辑框_应收->text(), u"0"_s);
}

TEST_P(RetailWindowTest, TheStockViewPicksABatchAndASoldOutBatchGivesNoLine) {
    auto w = open();
    auto &form = w->ui();
    // Captured by reference in the hook, so a later assignment changes which batch the stock
    // window hands back.
    qint64 chosen = ids.ibuBatch;
    ui.onModal(u"药品库存"_s, [&chosen](QDialog &) {
        EXPECT_TRUE(stockViewRequest().picker);
        // Hands over the batch number as text to the target the sale window named in its request,
        // as a choice in the stock window would.
        DeliverText(stockViewRequest().returnTarget, QString::number(chosen));
        return int(QDialog::Accepted);
    });
    form.按钮_引用->click();
    EXPECT_EQ(form.编辑框_药品名称->text(), u"布洛芬缓释胶囊"_s);
    EXPECT_EQ(form.编辑框_单价->text(), u"22"_s);
    EXPECT_EQ(form.编辑框_数量->text(), u"1"_s);
    EXPECT_EQ(w->picked().batchId, ids.ibuBatch);
    // The same batch picked twice still loads it.
    w->ClearRetailEntryFields();
    form.按钮_引用->click();
    EXPECT_EQ(form.编辑框_药品名称->text(), u"布洛芬缓释胶囊"_s);

    chosen = ids.amoxEmpty;
    ui.clearMessages();
    form.按钮_引用->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"仓库缺货！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"缺货"_s);
    // The earlier ibuprofen pick must be gone as well, or a line could be confirmed for a batch
    // that was not chosen last.
    EXPECT_FALSE(w->picked().valid);
    EXPECT_TRUE(form.编辑框_药品名称->text().isEmpty());
}

// The payer chosen last becomes the default of the next retail or service charge.
TEST_P(RetailWindowTest, AChosenPayerIsShownAndBecomesTheDefaultOfBothCounters) {
    {
        // The module definitions come from the local file, also on a server installation.
        DbConnection localFile;
        // On PostgreSQL the test connection leads to the server, so a local SQLite file is made
        // with the schema and entered in the settings. The empty file is a valid SQLite database
        // that CreateSchema then fills.
        if (isPostgres()) {
            QDir().mkpath(folder.file(u"data"_s));
            QFile(folder.file(u"data/data.db"_s)).open(QIODevice::WriteOnly);
            ASSERT_TRUE(localFile.OpenAccess(folder.file(u"data/data.db"_s)) && CreateSchema(localFile));
            dbSettings().accessPath = folder.file(u"data/data.db"_s);
        }
        auto w = open();
        // A copy of the request, taken while the dialog is open, so it can be checked after the
        // click has returned.
        ModuleWindowParameters asked;
        ui.onModal(u"模块自动化"_s, [&](QDialog &) {
            asked = moduleWindowParameters();
            // Plays the choice of a patient by writing the number into the box the request names;
            // the window then looks up the name itself.
            DeliverText(asked.returnTarget, QString::number(ids.otherPatient));
            return int(QDialog::Accepted);
        });
        w->ui().按钮_更换患者->click();
        EXPECT_EQ(asked.title, u"患者管理"_s);
        EXPECT_EQ(asked.moduleId, u"1"_s);
        EXPECT_TRUE(asked.returnFlag);
        // The patient number goes to its own box, apart from the payer's name, and column 0 is
        // where the list holds it.
        EXPECT_EQ(asked.returnTarget.data(), w->ui().编辑框_患者ID);
        EXPECT_EQ(asked.returnColumn, 0);
        EXPECT_EQ(w->ui().编辑框_付款人->text(), u"李梅"_s);
        addLine(*w, u"amx"_s, u"1"_s);
        w->ui().按钮_收款->click();
        EXPECT_EQ(text(u"select 付款人 from _Funding where 对应ID=?"_s, {w->lastChargedId()}), u"李梅"_s);
        EXPECT_EQ(number(u"select 患者ID from YD_Zd where 编号=?"_s, {w->lastChargedId()}), ids.otherPatient);
    }
    // The choice has reached the settings file, from which the service window opened next takes
    // its default.
    EXPECT_EQ(ReadIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s),
              QString::number(ids.otherPatient));
    ServiceChargeWindow service;
    EXPECT_EQ(service.ui().编辑框_付款人->text(), u"李梅"_s);
}

// A name in many batches fills the list a part at a time: the rows that fill the list at once,
// the next ones as the cashier scrolls down, the totals row after the last; in the end the
// list of every batch there always was.
TEST_P(RetailWindowTest, AListOfManyBatchesComesAsTheCashierScrollsToIt) {
    // The stock 1 + i % 7 runs from 1 to 7 and is never zero, so all 60 batches qualify. With the
    // fixture's one stocked batch that makes 61; the sold-out one stays out.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(对应药品ID,药品名称,简拼,零售售价,库存数量,批号) values(?,'阿莫西林胶囊',"
                                 "'amxljn',12.5,?,?)"_s,
                                 {ids.amoxicillin, 1 + i % 7, u"C%1"_s.arg(i)}));
    // The same list filled in one go, as the measure for headings, rows, order and totals of the
    // one that grows in parts.
    GridControl everything;
    FillGridFromSql(rs, u"select b.编号,b.药品名称,a.规格,a.单位,a.产地,b.零售售价,b.库存数量,b.处方售价,b.优惠售价,b.仓库,b.批号,"
                        "b.到期日期,b.对应药品ID,b.进价 from YD_Yp a,YD_Spkc b where (b.药品名称 like '%amx%' or b.简拼 "
                        "like '%amx%') and b.库存数量>0 and a.编号=b.对应药品ID order by b.编号"_s,
                    everything, {}, {}, u"7"_s, {});
    ASSERT_EQ(everything.RowCount(), 63);  // the header, 61 batches, the totals row

    struct Limits {
        int pageRows;
        const char *what;
    };
    // Twenty rows overfill the list at once. Two rows do not, so further parts must be fetched
    // unasked until there is something to scroll.
    for (const Limits limits : {Limits{20, "a part fills the list"}, Limits{2, "a part leaves the list half empty"}}) {
        SCOPED_TRACE(limits.what);
        // The limits are not tied to one window, so they are set before it opens.
        DrugSearch::setLimits(5, limits.pageRows);
        auto w = open();
        GridControl &list = *w->ui().高级表格_药品检索;
        typeText(w->ui().编辑框_药品名称, u"amx"_s);
        w->searchByName();
        QApplication::processEvents();
        const int shown = list.RowCount();
        EXPECT_LT(shown, everything.RowCount());
        // Without a scroll range the cashier could not scroll, and the remaining batches would
        // never be fetched.
        EXPECT_GE(list.verticalScrollBar()->maximum(), 1) << "the first rows fill the list";
        // Each jump to the bottom asks for the next part. The bound of 100 ends the loop if the
        // list stops growing, and the row count below then reports it.
        for (int scrolls = 0; scrolls < 100 && list.RowCount() < everything.RowCount(); ++scrolls) {
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
            QApplication::processEvents();
        }
        ASSERT_EQ(list.RowCount(), everything.RowCount());
        // Compares cell by cell from the headings to the totals row, so a batch missing, doubled
        // or out of order at the seam of two parts is found.
        for (int r = 0; r < list.RowCount(); ++r)
            for (int c = 0; c < list.ColumnCount(); ++c)
                ASSERT_EQ(list.CellText(r, c), everything.CellText(r, c)) << r << "," << c;
    }
    // The changed limits would outlast this test, so larger ones are set for those that follow.
    DrugSearch::setLimits(1000, 50);
}

INSTANTIATE_TEST_SUITE_P(Databases, RetailWindowTest, AllDatabases(), DatabaseName);
