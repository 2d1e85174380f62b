// 零售记录 in both modes and 药品明细: the day's records, the queries, the lines, the reprint,
// export and print of the list, and the delete that puts the goods back and takes the income out.

#include "core/window_modes.h"
#include "platform/grid/grid_control.h"
#include "trade/counter_sale.h"
#include "trade/line_details_window.h"
#include "trade/retail_records_window.h"
#include "trade_counter/counter_fixture.h"

#include <QFile>
#include <memory>

using namespace Qt::StringLiterals;

// Drives the records window over a small set of real charges and checks the list, the queries, the
// detail lines, the reprint and the delete. SetUp makes the records through the same charge
// functions the counter uses, so lines, ledger rows and stock agree before a test starts. A test
// then opens the window in one mode, picks a record by its number and clicks a button. What
// follows is read back from the grid, the recorded messages and the tables. The mode is shared
// state outside the window, so it has to be set before the window is built.
class RetailRecordsTest : public CounterTest {
protected:
    void SetUp() override {
        // The base may skip or fail, and a fatal assertion there leaves only its own function.
        // Without the check that follows, the charges would run on a database that was never set
        // up.
        CounterTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The four sell calls take 1, 2, 1 and 1 from a batch of 10, so each test starts with 5 in
        // stock. Their times are yesterday 16:00 and today 09:00, 09:50 and 09:55, which fixes the
        // order the list has to show.
        yesterday = sell(u"药品零售"_s, ids.patient, 1, QDateTime(QDate(2024, 3, 4), QTime(16, 0)));
        sale = sell(u"药品零售"_s, ids.patient, 2, Clock().addSecs(-3600));
        laterSale = sell(u"药品零售"_s, ids.otherPatient, 1, Clock().addSecs(-600));
        returned = sell(u"购进退货"_s, ids.patient, 1, Clock().addSecs(-300));
        addServiceLine(0, u"王五"_s, u"针灸"_s, 1, 30);
        CounterCharge charge = chargeOf(u"服务收费"_s, ids.patient, 30, Clock());
        service = ChargeServices(conn, charge).recordId;
        ASSERT_GT(service, 0);
    }

    // Any payer other than ids.patient gets the name 李梅, so only the fixture's two patients may be
    // passed.
    CounterCharge chargeOf(const QString &kind, qint64 payer, double paid, const QDateTime &time) {
        CounterCharge charge;
        charge.kind = kind;
        charge.payerId = payer;
        charge.payerName = payer == ids.patient ? u"张三"_s : u"李梅"_s;
        charge.operatorName = u"王五"_s;
        charge.paid = paid;
        charge.paymentMethod = u"现金"_s;
        charge.time = time;
        charge.compensationPercent = 50;
        return charge;
    }
    // One amoxicillin line of the quantity, charged 20 (less than its 12.5 × quantity).
    qint64 sell(const QString &kind, qint64 payer, double quantity, const QDateTime &time) {
        // The line is written pending, with parent 0, and the charge then takes up the pending
        // lines of its kind and operator. Kind and 王五 must therefore be the same in both calls, or
        // the charge finds no lines. The paid 20 equals neither 12.5 nor 25, so a test can tell
        // the paid amount from the drug amount.
        addDrugLine(0, kind, u"王五"_s, ids.amoxicillin, ids.amoxBatch, quantity, 12.5);
        const ChargeResult result = ChargeRetailSale(conn, chargeOf(kind, payer, 20, time));
        EXPECT_TRUE(result);
        return result.recordId;
    }
    std::unique_ptr<RetailRecordsWindow> open(const QString &mode = u"药品零售记录"_s) {
        // Set before the window is constructed, because the window comes up in the mode found
        // here.
        RetailRecordsMode() = mode;
        auto window = std::make_unique<RetailRecordsWindow>();
        window->show();
        return window;
    }
    static void select(RetailRecordsWindow &w, qint64 id) {
        // Column 0 holds the record number and row 0 the headings, so the search starts at 1. A
        // number that is not listed leaves the current row as it was.
        GridControl &grid = *w.ui().高级表格_记录;
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.CellText(row, 0) == QString::number(id)) grid.SetFocusCell(row, 1);
    }
    static QStringList listed(const RetailRecordsWindow &w) {
        return column(*const_cast<RetailRecordsWindow &>(w).ui().高级表格_记录, 0);
    }
    static QStringList list(std::initializer_list<qint64> records) {
        QStringList texts;
        for (qint64 id : records) texts << QString::number(id);
        return texts;
    }

public:
    // Public because the case tables form pointers such as &RetailRecordsTest::sale. The test
    // bodies are derived classes, and there C++ refuses a pointer to a protected member named
    // through its base.
    qint64 yesterday = 0, sale = 0, laterSale = 0, returned = 0, service = 0;
};

TEST_P(RetailRecordsTest, OpeningListsTodaysRecordsOfTheModeNewestFirstWithTotals) {
    auto w = open();
    auto &form = w->ui();
    EXPECT_EQ(w->windowTitle(), u"药品零售记录"_s);
    EXPECT_EQ(form.标签_顶部标题->text(), u"药品零售记录"_s);
    EXPECT_EQ(form.组合框_查询项目->currentText(), u"时间"_s);
    EXPECT_EQ(form.编辑框_关键字->text(), u"2024-03-05"_s);
    // Yesterday's sale is missing because of its day, the return to the supplier because of its
    // mode.
    EXPECT_EQ(listed(*w), list({laterSale, sale}));
    const GridControl &grid = *form.高级表格_记录;
    EXPECT_EQ(grid.CellText(0, 2), u"就诊时间"_s);
    EXPECT_EQ(grid.CellText(1, 1), u"李梅"_s);
    // The totals row is the last one of the grid, after the data rows.
    const int totals = grid.RowCount() - 1;
    EXPECT_EQ(grid.CellText(totals, 3), u"37.5"_s);   // 药品金额 25 + 12.5
    EXPECT_EQ(grid.CellText(totals, 4), u"18.75"_s);  // 补偿金额 half of it

    auto returns = open(u"购进退货记录"_s);
    EXPECT_EQ(returns->windowTitle(), u"购进退货记录"_s);
    EXPECT_EQ(listed(*returns), list({returned}));
    EXPECT_EQ(returns->ui().高级表格_记录->CellText(0, 2), u"时间"_s);
}

TEST_P(RetailRecordsTest, QueriesFindTheRecordsOfTheModeByNameTimeAndCashier) {
    struct Case {
        const char *name;
        const char16_t *item;
        const char16_t *word;
        const char16_t *keyword;
        // Members instead of values, because the record numbers exist only after SetUp. The loop
        // reads them through this when it builds the expected list.
        std::vector<qint64 RetailRecordsTest::*> expected;
    };
    // Results are expected newest first. The Quote case has to end in an empty list and no
    // message, so the apostrophe must reach the query as part of the name and not break the
    // statement.
    const Case cases[] = {
        {"NoSuchPatient", u"姓名", u"等于", u"无此人", {}},
        {"Patient", u"姓名", u"等于", u"张三", {&RetailRecordsTest::sale, &RetailRecordsTest::yesterday}},
        {"NotThePatient", u"姓名", u"不等于", u"张三", {&RetailRecordsTest::laterSale}},
        {"Quote", u"姓名", u"等于", u"张'三", {}},
        {"Day", u"时间", u"等于", u"2024-03-04", {&RetailRecordsTest::yesterday}},
        {"FromADay", u"时间", u"大于或等于", u"2024-03-04",
         {&RetailRecordsTest::laterSale, &RetailRecordsTest::sale, &RetailRecordsTest::yesterday}},
        {"Cashier", u"收费", u"等于", u"王五",
         {&RetailRecordsTest::laterSale, &RetailRecordsTest::sale, &RetailRecordsTest::yesterday}},
    };
    auto w = open();
    auto &form = w->ui();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form.组合框_查询项目->setCurrentText(QString::fromUtf16(c.item));
        form.组合框_查询条件->setCurrentText(QString::fromUtf16(c.word));
        // setCurrentText changes the choice without a drop-down list closing, so the handler for
        // that is called by hand. It comes before the keyword is typed because it adjusts the
        // keyword box.
        w->onListClosed();
        form.编辑框_关键字->setText(QString::fromUtf16(c.keyword));
        form.按钮_查询->click();
        QStringList expected;
        for (auto member : c.expected) expected << QString::number(this->*member);
        EXPECT_EQ(listed(*w), expected);
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    // Refreshing empties the keyword and lists all days of the mode, so yesterday's sale appears
    // too. The query after it then runs into the empty keyword, and its message is the first one
    // of the test.
    form.按钮_刷新->click();
    EXPECT_TRUE(form.编辑框_关键字->text().isEmpty());
    EXPECT_EQ(listed(*w), list({laterSale, sale, yesterday}));

    form.按钮_查询->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"关键字不能为空！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
}

TEST_P(RetailRecordsTest, TheKeywordBoxFollowsTheChosenColumnAndOperator) {
    auto w = open();
    auto &form = w->ui();
    // The operator stays 大于或等于 while the column changes from 收费 to 时间, so it is the pair of both
    // choices that locks or frees the box.
    form.组合框_查询项目->setCurrentText(u"收费"_s);
    form.组合框_查询条件->setCurrentText(u"大于或等于"_s);
    w->onListClosed();
    EXPECT_FALSE(form.编辑框_关键字->isEnabled());
    form.组合框_查询项目->setCurrentText(u"时间"_s);
    w->onListClosed();
    EXPECT_TRUE(form.编辑框_关键字->isEnabled());
    EXPECT_NE(form.编辑框_关键字->validator(), nullptr);  // a date-time only
}

struct DeleteCase {
    const char *name;
    const char16_t *mode;
    qint64 RetailRecordsTest::*record;
    double quantity;  // what goes back to the batch
    const char16_t *log;
};

TEST_P(RetailRecordsTest, DeletingARecordPutsItsGoodsBackAndTakesItsIncomeOut) {
    const DeleteCase cases[] = {
        {"Sale", u"药品零售记录", &RetailRecordsTest::sale, 2, u"药品零售记录记录_删除"},
        {"Return", u"购进退货记录", &RetailRecordsTest::returned, 1, u"购进退货记录记录_删除"},
    };
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = this->*c.record;
        auto w = open(QString::fromUtf16(c.mode));
        const double stockBefore = stockOf(ids.amoxBatch);
        // Counted before the delete, so that afterwards exactly one ledger row must be gone, not
        // merely the one looked up by its record.
        const int fundRows = countRows(u"select 编号 from _Funding"_s);

        // The list after the delete is today's whatever the last query asked.
        w->ui().组合框_查询条件->setCurrentText(u"不等于"_s);
        select(*w, id);
        ui.clearMessages();
        // The first click is answered with No and must leave record and stock alone; only the
        // second, answered with Yes, deletes. With 5 in stock the sale brings the batch to 7, and
        // the return in the next round to 8.
        ui.queueAnswer(MessageAnswer::No);
        w->ui().按钮_删除->click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, u"删除记录将视为购进入库，药品库存增加，资金余额减少。\r\n确定要删除该条数据吗？"_s);
        EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
        EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {id}), 1);
        EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), stockBefore);

        ui.queueAnswer(MessageAnswer::Yes);
        w->ui().按钮_删除->click();
        EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {id}), 0);
        EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx where 对应ID=?"_s, {id}), 0);
        // The table name belongs to the condition, since a row number alone could also match a
        // ledger row of another table.
        EXPECT_EQ(countRows(u"select 编号 from _Funding where 对应ID=? and 对应表名='YD_Zd'"_s, {id}), 0);
        EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), fundRows - 1);
        EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), stockBefore + c.quantity);
        // The rows before keep their stored balances.
        EXPECT_DOUBLE_EQ(number(u"select 收支余额 from _Funding where 编号=?"_s, {ids.firstFundRow}), 100);
        // The log names the operator as wangwu, while the sale rows carry 王五.
        EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目=? and 操作员='wangwu'"_s,
                            {QString::fromUtf16(c.log)}),
                  1);
        EXPECT_FALSE(listed(*w).contains(QString::number(id)));
        // The operator box was set to 不等于 before the delete. Had that choice survived, yesterday's
        // sale would match and be listed, so these checks show that day and operator were both
        // reset.
        EXPECT_EQ(w->ui().编辑框_关键字->text(), u"2024-03-05"_s);
        EXPECT_EQ(w->ui().组合框_查询条件->currentText(), u"等于"_s);
        EXPECT_FALSE(listed(*w).contains(QString::number(yesterday)));
    }
}

TEST_P(RetailRecordsTest, DetailsShowTheDrugLinesOfTheRecordAndAreLogged) {
    auto w = open();
    select(*w, sale);
    // Service details opened before do not decide what this window shows.
    lineDetailsRequest() = LineDetailsRequest{QString::number(service), u"服务收费"_s};
    QStringList names, quantities, totals;
    QString who, title;
    // The texts are copied out while the dialog is open, since the checks run after it has closed.
    ui.onModal(u"药品明细"_s, [&](QDialog &dialog) {
        auto &details = static_cast<LineDetailsWindow &>(dialog);
        title = details.windowTitle();
        who = details.ui().标签_姓名->text();
        names = column(*details.ui().高级表格_方药明细, 1);
        quantities = column(*details.ui().高级表格_方药明细, 3);
        totals = column(*details.ui().高级表格_方药明细, 5);
        return int(QDialog::Rejected);
    });
    w->ui().按钮_明细->click();
    EXPECT_EQ(title, u"药品明细"_s);
    EXPECT_EQ(who, u"张三"_s);
    EXPECT_EQ(names, QStringList{u"阿莫西林胶囊"_s});
    EXPECT_EQ(quantities, QStringList{u"2"_s});
    EXPECT_EQ(totals, QStringList{u"25"_s});
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='药品零售记录记录_查看处方详情'"_s), 1);
}

TEST_P(RetailRecordsTest, TheReprintShowsTheDrugAmountNotWhatWasPaid) {
    InstallPrinting();
    auto w = open();
    select(*w, sale);
    // Must be arranged before the click, because the click itself brings up the preview that gets
    // exported.
    const QString pdf = ExportNextPreview(u"reprint"_s);
    w->ui().按钮_打印小票->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const QString receipt = PdfText(pdf);
    // The sale was 2 × 12.5 = 25 with 20 paid, so ¥25.00 can only come from the drug amount.
    for (const QString &wanted : {u"单号：%1"_s.arg(sale), u"顾客：张三"_s, u"阿莫西林胶囊"_s, u"合计：¥25.00"_s,
                                  u"大写：贰拾伍元整"_s})
        EXPECT_TRUE(receipt.contains(wanted)) << "missing " << wanted.toStdString() << "\n" << receipt.toStdString();
}

TEST_P(RetailRecordsTest, ExportAndPrintOfTheListAreLogged) {
    auto w = open();
    QString printedTitle;
    const auto previous = GridControl::SetPreviewHook([&](GridControl &grid) { printedTitle = grid.PrintTitle(); });
    w->ui().按钮_打印->click();
    // The hook is shared by all grids and refers to a local variable, so the previous one is put
    // back before this test ends.
    GridControl::SetPreviewHook(previous);
    EXPECT_EQ(printedTitle, u"岚溪中西医诊所药品零售记录记录"_s);
    w->ui().按钮_导出->click();
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"数据导出"_s});
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='药品零售记录记录_打印'"_s), 1);
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='药品零售记录记录_导出'"_s), 1);
}

// Without its right a button tells so and does nothing; without a selected record the buttons
// that need one do nothing at all.
TEST_P(RetailRecordsTest, RefusedRightsAndMissingSelectionsChangeNothing) {
    struct Case {
        const char *name;
        QPushButton *Ui::RetailRecordsWindow::*button;
        const char16_t *right;
    };
    const Case cases[] = {
        {"Delete", &Ui::RetailRecordsWindow::按钮_删除, u"药品零售记录_删除"},
        {"Details", &Ui::RetailRecordsWindow::按钮_明细, u"药品零售记录_明细"},
        {"Reprint", &Ui::RetailRecordsWindow::按钮_打印小票, u"药品零售记录_打印小票"},
        {"Export", &Ui::RetailRecordsWindow::按钮_导出, u"药品零售记录_导出"},
        {"Print", &Ui::RetailRecordsWindow::按钮_打印, u"药品零售记录_打印"},
    };
    int previews = 0;
    const auto previous = GridControl::SetPreviewHook([&](GridControl &) { ++previews; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Grants the window's own right without any button's right.
        grantOnly(u"药品零售记录"_s);
        auto w = open();
        select(*w, sale);
        ui.clearMessages();
        (w->ui().*c.button)->click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, u"您没有该项的操作权限！"_s);
        // With the right but no record selected: nothing.
        grantOnly(QString::fromUtf16(c.right));
        auto fresh = open();
        // Row 0 is the heading row, so making it current leaves no record selected.
        fresh->ui().高级表格_记录->SetFocusCell(0, 0);
        ui.clearMessages();
        // Export and print work on the whole list and need no selection, so they are left out
        // here.
        if (c.button != &Ui::RetailRecordsWindow::按钮_导出 && c.button != &Ui::RetailRecordsWindow::按钮_打印) {
            (fresh->ui().*c.button)->click();
            EXPECT_TRUE(ui.messages().empty());
        }
    }
    GridControl::SetPreviewHook(previous);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(ui.modalWindows().empty());
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {sale}), 1);
    EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, RetailRecordsTest, AllDatabases(), DatabaseName);
