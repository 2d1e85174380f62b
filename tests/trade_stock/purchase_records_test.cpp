/*
 * Checks PurchaseRecordsWindow, the list of saved purchase and return vouchers: its search,
 * deletion, details, printing and export. saveVoucher() builds real vouchers with
 * AddPendingPurchaseLine() and SavePurchase(), open() then constructs the window for a mode, and
 * the tests select a grid row and click a button. Vouchers have to be saved before open(), because
 * the list is read when the window is built. Rights are changed through the shared appSettings(),
 * and the effects are read back from the tables.
 */
#include "core/ledger.h"
#include "core/window_modes.h"
#include "platform/grid/grid_control.h"
#include "trade/purchase_records_window.h"
#include "trade/stock_in.h"
#include "trade/stock_view_request.h"
#include "trade/stock_view_window.h"
#include "trade_stock/stock_fixture.h"

#include <memory>

using namespace Qt::StringLiterals;

// The totals paid are chosen by each test and are not derived from the lines: {100, 50} at a cost
// of 2 comes to 300, while the tests save it with 350.
class PurchaseRecordsTest : public StockInTest {
protected:
    // A saved voucher of the mode with its batches and expense row, as the purchase window saves it.
    qint64 saveVoucher(const QString &mode, const QString &supplier, const QDate &date, double paid,
                       std::initializer_list<double> quantities) {
        for (double q : quantities) {
            PurchaseLine line;
            line.drugId = drugs.amoxicillin;
            line.name = u"阿莫西林胶囊"_s;
            line.quantity = q;
            line.cost = 2;
            line.retailPrice = 3;
            // The batch number repeats the quantity, so {10, 4} gives B10 and B4, and a test can
            // tell the batches apart in a grid or a PDF.
            line.batchNumber = u"B"_s + QString::number(q);
            // The call returns the new line's number, and 0 when no line was written.
            EXPECT_GT(AddPendingPurchaseLine(conn, mode, u"王五"_s, line), 0);
        }
        // The lines above are still pending. SavePurchase() binds those of the same mode and
        // operator, so both values must match the ones passed to AddPendingPurchaseLine().
        PurchaseVoucher voucher;
        voucher.mode = mode;
        voucher.operatorName = u"王五"_s;
        voucher.supplier = supplier;
        voucher.date = date;
        voucher.billNumber = u"FP-"_s + supplier;
        voucher.handler = u"王五"_s;
        voucher.payable = voucher.paid = paid;
        voucher.paymentMethod = u"现金"_s;
        voucher.warehouse = u"主仓库"_s;
        voucher.time = QDateTime(date, QTime(9, 0));
        const PurchaseSaveResult saved = SavePurchase(conn, voucher);
        EXPECT_TRUE(saved);
        return saved.voucherId;
    }
    std::unique_ptr<PurchaseRecordsWindow> open(const QString &mode = u"药品购进记录"_s) {
        // Set before the constructor, which takes its title, columns and vouchers from the mode.
        PurchaseRecordsMode() = mode;
        return std::make_unique<PurchaseRecordsWindow>();
    }
    // Column 0 holds the voucher number. The title row and the totals row are not part of the
    // result, so it can be compared with the plain numbers.
    static QStringList ids(const GridControl &grid) { return StockInTest::column(grid, 0); }
};

TEST_P(PurchaseRecordsTest, TheWindowOpensOnTodaysVouchersOfItsKind) {
    // Today's voucher is saved first and gets the lower number, though its date is the later one;
    // the order of the list is checked against this below.
    const qint64 today = saveVoucher(u"药品购进"_s, u"华东医药"_s, Today(), 20, {10});
    const qint64 yesterday = saveVoucher(u"药品购进"_s, u"康达医药"_s, Today().addDays(-1), 30, {15});
    const qint64 customer = saveVoucher(u"销售退货"_s, u"O'Neil"_s, Today(), 4, {2});

    auto w = open();
    auto &form = w->ui();
    EXPECT_EQ(w->windowTitle(), u"药品购进记录"_s);
    EXPECT_EQ(form.组合框_查询项目->currentText(), u"购进日期"_s);
    // The fixture keeps Today() at a fixed date, so the text can be compared literally.
    EXPECT_EQ(form.编辑框_关键字->text(), u"2024-03-05"_s);
    EXPECT_EQ(ids(*form.高级表格_购进), QStringList{QString::number(today)});
    EXPECT_EQ(form.高级表格_购进->CellText(0, 1), u"供应商"_s);

    // Refreshing drops the date filter. Yesterday's voucher now comes first in spite of its higher
    // number.
    form.按钮_刷新->click();
    EXPECT_TRUE(form.编辑框_关键字->text().isEmpty());
    EXPECT_EQ(ids(*form.高级表格_购进), (QStringList{QString::number(yesterday), QString::number(today)}));
    const GridControl &grid = *form.高级表格_购进;
    // The last row is the totals row: 20 + 30 = 50. The 4 paid on the return voucher is not in it.
    EXPECT_EQ(grid.CellText(grid.RowCount() - 1, 6), u"50"_s);  // Σ 实付金额

    auto returns = open(u"销售退货记录"_s);
    auto &r = returns->ui();
    EXPECT_EQ(r.高级表格_购进->CellText(0, 1), u"患者姓名"_s);
    EXPECT_EQ(r.组合框_查询项目->itemText(0), u"患者姓名"_s);
    EXPECT_EQ(ids(*r.高级表格_购进), QStringList{QString::number(customer)});
    r.组合框_查询项目->setCurrentIndex(0);
    r.组合框_查询条件->setCurrentText(u"等于"_s);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it itself.
    emit r.组合框_查询项目->activated(0);
    // The apostrophe has to reach the query as part of the name and still find the voucher.
    r.编辑框_关键字->setText(u"O'Neil"_s);
    r.按钮_查询->click();
    EXPECT_EQ(ids(*r.高级表格_购进), QStringList{QString::number(customer)});
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
}

TEST_P(PurchaseRecordsTest, TheKeywordBoxFollowsTheQueryItem) {
    auto w = open();
    auto &form = w->ui();
    form.组合框_查询项目->setCurrentText(u"经手人"_s);
    form.组合框_查询条件->setCurrentText(u"大于或等于"_s);
    emit form.组合框_查询条件->activated(2);
    // With 经手人 as the item, 大于或等于 locks the keyword box. Going back to the date item unlocks it,
    // with the condition left as it is.
    EXPECT_FALSE(form.编辑框_关键字->isEnabled());
    form.组合框_查询项目->setCurrentText(u"购进日期"_s);
    emit form.组合框_查询项目->activated(1);
    EXPECT_TRUE(form.编辑框_关键字->isEnabled());
    EXPECT_NE(form.编辑框_关键字->validator(), nullptr);  // date input
    form.编辑框_关键字->clear();
    form.按钮_查询->click();
    EXPECT_EQ(ui.lastMessage(), u"关键字不能为空！"_s);
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
}

// 删除/退单 removes the voucher, its batches and its own fund rows together; nothing else.
TEST_P(PurchaseRecordsTest, DeletingAVoucherTakesItsBatchesAndFundRows) {
    const qint64 voucher = saveVoucher(u"药品购进"_s, u"华东医药"_s, Today(), 350, {100, 50});
    // A batch with 10 of its 50 units gone does not hold the deletion up.
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 库存数量=40 where 对应ID=? and 购进数量=50"_s, {voucher}));  // partly sold
    FundEntry sale;
    sale.parentId = voucher;  // a sale that happens to carry the same number
    sale.parentTable = u"YD_Zd"_s;
    sale.sign = 1;
    sale.paid = 100;
    sale.direction = u"收入"_s;
    sale.time = QDateTime(Today(), QTime(11, 0));
    // 350 went out for the voucher and 100 came in here, so this entry stores a balance of -250.
    // Deleting the voucher later must not recompute it.
    const FundPosting later = PostFundEntry(conn, sale);
    ASSERT_TRUE(later);
    const qint64 pendingLine = addBatch(drugs.danggui, 5, 5);
    const qint64 otherVoucher = saveVoucher(u"药品购进"_s, u"康达医药"_s, Today(), 10, {5});

    auto w = open();
    auto &form = w->ui();
    // ids() starts at the first data row, while row 0 of the grid holds the titles, hence the + 1.
    // A voucher that is not found gives -1 + 1 = 0, which the next line rejects.
    const int rowOfVoucher = ids(*form.高级表格_购进).indexOf(QString::number(voucher)) + 1;
    ASSERT_GT(rowOfVoucher, 0);
    StockInTest::selectRow(*form.高级表格_购进, rowOfVoucher);
    ui.queueAnswer(MessageAnswer::No);
    form.按钮_删除->click();
    EXPECT_EQ(ui.lastMessage(), u"删除记录将视为出库退单，药品库存减少，资金余额增加。\r\n确定要删除该条数据吗？"_s);
    EXPECT_EQ(ui.messages().back().title, u"提示"_s);
    // After No both vouchers are still there.
    EXPECT_EQ(countRows(u"select 编号 from YD_Jhrk"_s), 2);

    StockInTest::selectRow(*form.高级表格_购进, rowOfVoucher);
    ui.queueAnswer(MessageAnswer::Yes);
    form.按钮_删除->click();
    EXPECT_EQ(countRows(u"select 编号 from YD_Jhrk where 编号=?"_s, {voucher}), 0);
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 对应ID=?"_s, {voucher}), 0);
    EXPECT_EQ(countRows(u"select 编号 from _Funding where 对应ID=? and 对应表名='YD_Jhrk'"_s, {voucher}), 0);
    EXPECT_EQ(countRows(u"select 编号 from _Funding where 对应ID=? and 对应表名='YD_Zd'"_s, {voucher}), 1);
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 编号=?"_s, {pendingLine}), 1);
    EXPECT_EQ(countRows(u"select 编号 from YD_Jhrk where 编号=?"_s, {otherVoucher}), 1);
    // Later balances stay as they were stored.
    EXPECT_DOUBLE_EQ(number(u"select 收支余额 from _Funding where 编号=?"_s, {later.id}), -250);
    // Exactly one entry, since the deletion answered with No logs nothing. The operator is logged
    // by login name, not by the display name used in the vouchers.
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='药品购进记录记录_删除' and 操作员='wangwu'"_s), 1);
    EXPECT_EQ(ids(*form.高级表格_购进), QStringList{QString::number(otherVoucher)});
}

TEST_P(PurchaseRecordsTest, DeleteNeedsTheRightAndARow) {
    const qint64 voucher = saveVoucher(u"药品购进"_s, u"华东医药"_s, Today(), 20, {10});
    // With allRights emptied, only the list in rights counts. It names the window but not its
    // deletion.
    appSettings().allRights.clear();
    appSettings().rights = u"药品购进记录"_s;
    auto w = open();
    auto &form = w->ui();
    StockInTest::selectRow(*form.高级表格_购进, 1);
    form.按钮_删除->click();
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    // Given while the window is open: the click below raises no refusal, so the right is looked up
    // at the click and not on opening.
    appSettings().rights = u"药品购进记录_删除"_s;
    ui.clearMessages();
    // Row 0 is the title row, so no voucher is selected and the click ends without a question.
    form.高级表格_购进->SetFocusCell(0, 0);
    form.按钮_删除->click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(countRows(u"select 编号 from YD_Jhrk where 编号=?"_s, {voucher}), 1);
}

TEST_P(PurchaseRecordsTest, DetailsShowTheVouchersBatches) {
    const qint64 voucher = saveVoucher(u"药品购进"_s, u"华东医药"_s, Today(), 20, {10, 4});
    // A batch that is sold out must still be listed in the details of its voucher.
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 库存数量=0 where 对应ID=? and 购进数量=4"_s, {voucher}));
    // Its batch B3 must not show up among the details.
    saveVoucher(u"药品购进"_s, u"康达医药"_s, Today().addDays(-1), 6, {3});
    auto w = open();
    QStringList shown;
    // The column is copied inside the handler, because the stock window exists only while the
    // click on 按钮_明细 is running. The cast relies on the title belonging to a StockViewWindow.
    ui.onModal(u"药品库存"_s, [&](QDialog &dialog) {
        shown = StockInTest::column(*static_cast<StockViewWindow &>(dialog).ui().高级表格_库存, 12);
        return int(QDialog::Rejected);
    });
    StockInTest::selectRow(*w->ui().高级表格_购进, 1);
    w->ui().按钮_明细->click();
    // Sorted as text, so B10 comes before B4 whatever the order in the grid.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{u"B10"_s, u"B4"_s}));
    // The request is shared state, and the voucher number has to be cleared from it once the
    // window has closed.
    EXPECT_EQ(stockViewRequest().voucherId, 0);
}

// The voucher prints through the bridge after the save committed; the PDF shows the voucher.
TEST_P(PurchaseRecordsTest, TheVoucherPrintsWithItsBatches) {
    InstallPrinting();
    const qint64 voucher = saveVoucher(u"药品购进"_s, u"华东医药"_s, Today(), 350, {100, 50});
    auto w = open();
    StockInTest::selectRow(*w->ui().高级表格_购进, 1);
    // Arranged before the click, because it applies to the next preview that opens; the file is
    // read afterwards.
    const QString pdf = ExportNextPreview(u"购进凭证"_s);
    w->ui().按钮_打印凭证->click();
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"报表预览"_s});
    const QString printed = PdfText(pdf);
    for (const QString &wanted : {u"药品购进凭证"_s, u"供应商：华东医药"_s, u"票据编号：FP-华东医药"_s, u"B100"_s, u"B50"_s,
                                  u"阿莫西林胶囊"_s, u"实付金额：¥350.00"_s, u"大写：叁佰伍拾元整"_s})
        EXPECT_TRUE(printed.contains(wanted)) << wanted.toStdString() << "\n" << printed.toStdString();
    // Printing a single voucher is not logged, unlike printing the list, which the next test
    // checks.
    EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), 0);
    (void)voucher;
}

TEST_P(PurchaseRecordsTest, ExportAndPrintOfTheListAskTheirRights) {
    saveVoucher(u"药品购进"_s, u"华东医药"_s, Today(), 20, {10});
    appSettings().allRights.clear();
    // The names of these two rights repeat 记录, whereas the deletion right used above is 药品购进记录_删除.
    appSettings().rights = u"药品购进记录记录_打印,药品购进记录记录_导出"_s;
    auto w = open();
    QString title;
    // The hook takes the place of the preview and only notes the title. It is shared by all grids
    // and refers to a local variable, so the previous hook is put back before the test ends.
    const auto previous = GridControl::SetPreviewHook([&](GridControl &grid) { title = grid.PrintTitle(); });
    ui.onModal(u"数据导出"_s, [](QDialog &) { return int(QDialog::Rejected); });
    w->ui().按钮_打印->click();
    w->ui().按钮_导出->click();
    GridControl::SetPreviewHook(previous);
    EXPECT_EQ(title, u"岚溪中西医诊所药品购进记录记录"_s);
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"数据导出"_s});
    // Both actions are logged, the export too, although its dialog was rejected.
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目 in ('药品购进记录记录_打印','药品购进记录记录_导出')"_s), 2);
}

INSTANTIATE_TEST_SUITE_P(Databases, PurchaseRecordsTest, AllDatabases(), DatabaseName);
