/*
 * Drives the stock window against four batches and checks what its grid, its messages and the
 * database hold afterwards. The batches are written before a window is built, because the window
 * fills its grid on opening. Options reach the window through the global stockViewRequest(), set
 * before construction and reset around each test. Dialogs and input boxes are answered by handlers
 * or queued values, which must be in place before the click that opens them.
 */
#include "platform/form_window.h"
#include "platform/grid/grid_control.h"
#include "trade/stock_view_request.h"
#include "trade/stock_view_window.h"
#include "trade_stock/stock_fixture.h"

#include <QLineEdit>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int kStock = 18;
constexpr int kSubtotal = 19;
}  // namespace

class StockViewTest : public StockInTest {
protected:
    void SetUp() override {
        StockInTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        stockViewRequest() = {};
        // No voucher row is written; 7 and 8 are just numbers on the batches. Stocks of 60, 5, 0
        // and 30 give the ascending order low, other, full and keep empty out of the opening list.
        voucher = 7;
        full = addBatch(drugs.amoxicillin, 100, 60, voucher);
        low = addBatch(drugs.banlangen, 20, 5, voucher);
        empty = addBatch(drugs.danggui, 10, 0, voucher);
        other = addBatch(drugs.danggui, 30, 30, 8);
    }
    void TearDown() override {
        // returnTarget may still point at a box local to the finished test, so the request is
        // cleared before the next one.
        stockViewRequest() = {};
        StockInTest::TearDown();
    }
    static QStringList ids(const GridControl &grid) { return StockInTest::column(grid, 0); }
    static QStringList list(std::initializer_list<qint64> batches) {
        QStringList texts;
        for (qint64 id : batches) texts << QString::number(id);
        return texts;
    }
    qint64 voucher = 0, full = 0, low = 0, empty = 0, other = 0;
};

// With a 进价 of 5 for each batch, the expected total is 5×5 + 30×5 + 60×5 = 475.
TEST_P(StockViewTest, TheMenuListsTheBatchesInStockLeastFirstWithTheirValue) {
    StockViewWindow w;
    const GridControl &grid = *w.ui().高级表格_库存;
    EXPECT_EQ(ids(grid), list({low, other, full}));
    EXPECT_EQ(grid.CellText(1, 1), u"板蓝根颗粒"_s);
    EXPECT_EQ(grid.CellText(1, 2), u"盒"_s);  // 规格 from the dictionary
    EXPECT_EQ(grid.CellText(1, kStock), u"5"_s);
    // The totals row: Σ 库存数量 × 进价.
    EXPECT_EQ(grid.CellText(grid.RowCount() - 1, kSubtotal), u"475"_s);
    EXPECT_TRUE(w.ui().按钮_引用选中数据->isHidden());
}

// 明细 of a voucher shows all its batches, emptied ones too, for that opening only.
TEST_P(StockViewTest, AVouchersBatchesAreShownOnce) {
    stockViewRequest().voucherId = voucher;
    {
        StockViewWindow w;
        EXPECT_EQ(ids(*w.ui().高级表格_库存), list({empty, low, full}));
    }
    // Opening the first window used up the voucher number, so this one shows the ordinary list
    // although the test resets nothing.
    StockViewWindow next;
    EXPECT_EQ(ids(*next.ui().高级表格_库存), list({low, other, full}));
}

TEST_P(StockViewTest, SearchingFindsBatchesWhateverTheirStock) {
    StockViewWindow w;
    auto &form = w.ui();
    struct Case {
        const char *what;
        QString item, word, keyword;
        QStringList expected;
    };
    const Case cases[] = {
        {"a voucher's batches", u"购进编号"_s, u"等于"_s, QString::number(voucher), list({empty, low, full})},
        {"no number, no rows", u"购进编号"_s, u"等于"_s, u"7 or 1=1"_s, {}},
        {"a name part", u"药品名称"_s, u"包含"_s, u"当"_s, list({empty, other})},
        {"a quote in the text", u"药品名称"_s, u"等于"_s, u"O'Neil"_s, {}},
        {"not that category", u"类别"_s, u"不等于"_s, u"药品购进"_s, {}},
    };
    // One window serves all the searches, so each must replace the rows of the one before; the
    // cases expecting no rows show that old ones really go.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        form.组合框_查询项目->setCurrentText(c.item);
        form.组合框_查询条件->setCurrentText(c.word);
        form.编辑框_关键字->setText(c.keyword);
        form.按钮_查询->click();
        EXPECT_EQ(ids(*form.高级表格_库存), c.expected);
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    form.编辑框_关键字->clear();
    form.按钮_查询->click();
    EXPECT_EQ(ui.lastMessage(), u"关键字不能为空！"_s);
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
    form.按钮_刷新->click();
    EXPECT_EQ(ids(*form.高级表格_库存), list({low, other, full}));
}

// The fixture's own batches carry no 到期日期 and drop out of the result, while a batch that expired
// months ago still counts as due.
TEST_P(StockViewTest, ExpiringBatchesAreThoseInStockDueWithinTheDays) {
    // Today is 2024-03-05: 30 days reach 2024-04-04.
    const qint64 due = addBatch(drugs.amoxicillin, 9, 9, 9, u"药品购进"_s, u"王五"_s, u"2024-04-04 00:00:00"_s);
    // One day beyond the 30, which pins the limit as including 2024-04-04 itself.
    addBatch(drugs.amoxicillin, 8, 8, 9, u"药品购进"_s, u"王五"_s, u"2024-04-05 00:00:00"_s);
    const qint64 expired = addBatch(drugs.banlangen, 7, 7, 9, u"药品购进"_s, u"王五"_s, u"2023-12-01 00:00:00"_s);
    addBatch(drugs.banlangen, 7, 0, 9, u"药品购进"_s, u"王五"_s, u"2023-12-01 00:00:00"_s);  // none left
    StockViewWindow w;
    auto &form = w.ui();
    const QStringList before = ids(*form.高级表格_库存);

    ui.queueInput(std::nullopt);  // cancelled
    form.按钮_到期药品->click();
    EXPECT_EQ(ids(*form.高级表格_库存), before);

    ui.queueInput(u"30"_s);
    form.按钮_到期药品->click();
    EXPECT_EQ(ids(*form.高级表格_库存), list({expired, due}));

    // Refused input leaves the earlier result in the grid instead of clearing it or going back to
    // the opening list.
    ui.queueInput(u"三十"_s);
    form.按钮_到期药品->click();
    EXPECT_EQ(ui.lastMessage(), u"到期天数必须是整数！"_s);
    EXPECT_EQ(ids(*form.高级表格_库存), list({expired, due}));

    // A day past the calendar is refused, not taken as "no limit" (every batch in stock).
    ui.queueInput(u"2000000000"_s);
    form.按钮_到期药品->click();
    EXPECT_EQ(ui.lastMessage(), u"到期天数超出日期范围！"_s);
    EXPECT_EQ(ids(*form.高级表格_库存), list({expired, due}));
}

TEST_P(StockViewTest, ThePickerReturnsTheBatchEvenTwice) {
    QLineEdit target;
    int loads = 0;
    // QLineEdit emits textChanged only when the text differs, so setting the same number a second
    // time would not be counted. The test wants exactly one signal for each pick, the repeated one
    // included.
    QObject::connect(&target, &QLineEdit::textChanged, [&] { ++loads; });
    for (int pick = 1; pick <= 2; ++pick) {
        SCOPED_TRACE(pick);
        stockViewRequest().picker = true;
        stockViewRequest().returnTarget = &target;
        StockViewWindow w;
        EXPECT_FALSE(w.ui().按钮_引用选中数据->isHidden());
        w.ui().高级表格_库存->SetFocusCell(1, 1);
        emit w.ui().高级表格_库存->cellDoubleClicked(1, 1);
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(target.text(), QString::number(low));
        EXPECT_EQ(loads, pick);
    }
    // Not a picker once the window is gone: a double click does nothing.
    EXPECT_FALSE(stockViewRequest().picker);
    // Emptied first, so the number left by the picks cannot be mistaken for a new return.
    target.clear();
    StockViewWindow w;
    w.ui().高级表格_库存->SetFocusCell(1, 1);
    emit w.ui().高级表格_库存->cellDoubleClicked(1, 1);
    EXPECT_TRUE(target.text().isEmpty());
    EXPECT_NE(w.result(), QDialog::Accepted);
}

TEST_P(StockViewTest, APriceChangeTouchesOneBatchAndZeroIsRefused) {
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 条码='690' where 编号=?"_s, {low}));
    StockViewWindow w;
    auto &form = w.ui();
    form.高级表格_库存->SetFocusCell(1, 1);  // the batch of 板蓝根颗粒

    struct Attempt {
        QString retail, prescription, discount, barcode;
        QString message;  // empty: saved
    };
    // The refused attempts come first and must leave the stored 8 in place, which is why the
    // dialog is expected to open with 8 each time, even before the final save.
    std::vector<Attempt> attempts = {
        {u"0"_s, u"13"_s, u"10"_s, u"691"_s, u"请填入零售售价"_s},
        {u"11"_s, u"abc"_s, u"10"_s, u"691"_s, u"请填入处方售价"_s},
        {u"11"_s, u"13"_s, u""_s, u"691"_s, u"请填入优惠售价"_s},
        {u"11"_s, u"13"_s, u"-2"_s, u"691"_s, {}},  // a negative price is taken
    };
    for (const Attempt &a : attempts) {
        ui.clearMessages();
        QString shownRetail;
        // Registered before the click, because the handler works the dialog while that click is
        // still running; it refers to a and shownRetail of this turn of the loop.
        ui.onModal(u"调价"_s, [&](QDialog &dialog) {
            auto &adjust = static_cast<PriceAdjustWindow &>(dialog).ui();
            shownRetail = adjust.编辑框_零售售价->text();
            adjust.编辑框_零售售价->setText(a.retail);
            adjust.编辑框_处方售价->setText(a.prescription);
            adjust.编辑框_优惠售价->setText(a.discount);
            adjust.编辑框_条码->setText(a.barcode);
            adjust.按钮1->click();
            return dialog.result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        form.按钮_调整价格->click();
        EXPECT_EQ(shownRetail, u"8"_s);
        if (a.message.isEmpty()) {
            EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
        } else {
            EXPECT_EQ(ui.lastMessage(), a.message);
            EXPECT_EQ(ui.messages().back().title, u"错误"_s);
            EXPECT_DOUBLE_EQ(number(u"select 零售售价 from YD_Spkc where 编号=?"_s, {low}), 8);
        }
    }
    // 进价 and 库存数量 are read as well, to show that the saved change left them alone.
    ASSERT_TRUE(rs.Open(u"select 零售售价,处方售价,优惠售价,条码,进价,库存数量 from YD_Spkc where 编号=?"_s, {low}));
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"零售售价"_s), 11);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"处方售价"_s), 13);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"优惠售价"_s), -2);
    EXPECT_EQ(rs.ReadText(u"条码"_s), u"691"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"进价"_s), 5);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"库存数量"_s), 5);
    rs.Close();
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 零售售价=8"_s), 3);  // the other batches
    EXPECT_EQ(ids(*form.高级表格_库存), list({low, other, full}));
    // The grid already shows the new price, with no click on 按钮_刷新.
    EXPECT_EQ(form.高级表格_库存->CellText(1, 15), u"11"_s);
}

TEST_P(StockViewTest, ExportAndPrintAskTheirRightAndLog) {
    // With allRights empty, access rests on the rights list, which is empty too, so all three
    // buttons are refused.
    appSettings().allRights.clear();
    appSettings().rights.clear();
    StockViewWindow w;
    auto &form = w.ui();
    int previews = 0;
    // The hook outlives this scope unless replaced and refers to the local previews, so the
    // earlier hook must be put back before the test returns.
    const auto previous = GridControl::SetPreviewHook([&](GridControl &grid) {
        ++previews;
        EXPECT_EQ(grid.PrintTitle(), u"岚溪中西医诊所仓库"_s);
    });
    form.按钮_打印->click();
    form.按钮_导出->click();
    form.按钮_药品购进->click();
    EXPECT_EQ(ui.messages().size(), 3u);
    for (const RecordedMessage &m : ui.messages()) EXPECT_EQ(m.text, u"您没有该项的操作权限！"_s);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(ui.modalWindows().empty());

    appSettings().rights = u"药品库存_打印,药品库存_导出"_s;
    // The export dialog is cancelled here, yet its log row is expected below: logging does not
    // wait for a finished export.
    ui.onModal(u"数据导出"_s, [](QDialog &) { return int(QDialog::Rejected); });
    form.按钮_打印->click();
    form.按钮_导出->click();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"数据导出"_s});
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='库存_打印'"_s), 1);
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='库存_导出'"_s), 1);
    GridControl::SetPreviewHook(previous);
}

INSTANTIATE_TEST_SUITE_P(Databases, StockViewTest, AllDatabases(), DatabaseName);
