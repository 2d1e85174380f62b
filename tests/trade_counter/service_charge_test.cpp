// 服务收费 and 服务收费记录: services charged at the counter without a visit, their receipt,
// their records, lines, reprint and delete.

#include "platform/grid/grid_control.h"
#include "platform/ini.h"
#include "trade/line_details_window.h"
#include "trade/service_charge_records_window.h"
#include "trade/service_charge_window.h"
#include "trade_counter/counter_fixture.h"

#include <QApplication>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Base for both suites here; ids, conn, ui and the typing helpers come from CounterTest. A line in
// YD_Zdfwmx whose 对应ID is 0 is pending: added in the window but not yet charged. Charging gives it
// the id of its YD_Zd header.
class ServiceChargeTest : public CounterTest {
protected:
    // The window is activated and events are processed because tests check
    // QApplication::focusWidget() right after opening. Opening also discards the operator's
    // pending lines, so lines a test wants to charge must be added after this call.
    std::unique_ptr<ServiceChargeWindow> open() {
        auto window = std::make_unique<ServiceChargeWindow>();
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        return window;
    }
    // Chooses the item as the cashier does, types the count, Enter, Enter.
    void addItem(ServiceChargeWindow &w, int index, const QString &count) {
        auto &form = w.ui();
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice. The signal
        // is emitted by hand because the window fills in the price and a count of 1 on it.
        form.组合框_服务名称->setCurrentIndex(index);
        emit form.组合框_服务名称->activated(index);
        typeText(form.编辑框_服务次数, count);
        // The first Enter moves from count to price, the second submits the line with the price
        // that the chosen item filled in.
        pressKey(form.编辑框_服务次数, Qt::Key_Return);
        pressKey(form.编辑框_单价, Qt::Key_Return);
    }
    // The default doctor is the operator the tests run as, so a plain pendingLines() counts what
    // the open window has collected.
    int pendingLines(const QString &doctor = u"王五"_s) {
        return countRows(u"select 编号 from YD_Zdfwmx where 对应ID=0 and 医师=?"_s, {doctor});
    }
};

TEST_P(ServiceChargeTest, AServiceChargeWritesItsHeaderLinesAndIncomeAndMovesNoStock) {
    auto w = open();
    auto &form = w->ui();
    EXPECT_EQ(w->windowTitle(), u"服务收费"_s);
    // Fatal on a mismatch, since the steps below pick entries by index.
    ASSERT_EQ(form.组合框_服务名称->count(), 2);
    EXPECT_EQ(form.组合框_服务名称->itemData(0).toLongLong(), ids.acupuncture);
    EXPECT_EQ(QApplication::focusWidget(), form.组合框_服务名称);

    form.组合框_服务名称->setCurrentIndex(0);
    emit form.组合框_服务名称->activated(0);
    EXPECT_EQ(form.编辑框_单价->text(), u"30"_s);
    EXPECT_EQ(form.编辑框_服务次数->text(), u"1"_s);
    // The preset 1 is selected, so a count typed by the cashier replaces it instead of being
    // appended to it.
    EXPECT_EQ(form.编辑框_服务次数->selectedText(), u"1"_s);
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_服务次数);
    typeText(form.编辑框_服务次数, u"2"_s);
    pressKey(form.编辑框_服务次数, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.编辑框_单价);
    pressKey(form.编辑框_单价, Qt::Key_Return);
    // 2 × 30 = 60, and 实收 follows 应收 until someone edits it.
    EXPECT_EQ(form.编辑框_应收->text(), u"60"_s);
    EXPECT_EQ(form.编辑框_实收->text(), u"60"_s);

    // Read before the charge, to be compared with the stock after it.
    const double stock = stockOf(ids.amoxBatch);
    form.按钮_收款->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const qint64 id = w->lastChargedId();
    ASSERT_GT(id, 0);
    RecordSet row;
    row.Bind(conn);
    ASSERT_TRUE(row.Open(u"select * from YD_Zd where 编号=?"_s, {id}));
    EXPECT_EQ(row.ReadInt(u"患者ID"_s), ids.patient);
    // Header and line are both compared with Clock(), so it must give the same value here as it
    // did when the charge was written.
    EXPECT_EQ(row.ReadDate(u"就诊时间"_s), Clock());
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"服务金额"_s), 60);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"收费合计"_s), 60);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"药品金额"_s), 0);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"补偿金额"_s), 0);
    EXPECT_EQ(row.ReadText(u"处方类别"_s), u"服务收费"_s);
    EXPECT_EQ(row.ReadText(u"收费标记"_s), u"√"_s);
    EXPECT_EQ(row.ReadText(u"取药标记"_s), u"√"_s);
    EXPECT_EQ(row.ReadText(u"收费"_s), u"王五"_s);
    EXPECT_EQ(row.ReadText(u"医师"_s), u"王五"_s);
    ASSERT_TRUE(row.Open(u"select * from YD_Zdfwmx where 对应ID=?"_s, {id}));
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.ReadText(u"名称"_s), u"针灸"_s);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"次数"_s), 2);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"单价"_s), 30);
    EXPECT_EQ(row.ReadInt(u"增减"_s), 0);
    EXPECT_EQ(row.ReadDate(u"日期"_s), Clock());
    // The income row points back through an id and a table name together; the id alone does not
    // say which table it belongs to.
    ASSERT_TRUE(row.Open(u"select * from _Funding where 对应ID=? and 对应表名='YD_Zd'"_s, {id}));
    ASSERT_EQ(row.RecordCount(), 1);
    EXPECT_EQ(row.ReadText(u"科目"_s), u"服务收费"_s);
    EXPECT_EQ(row.ReadText(u"收支"_s), u"收入"_s);
    EXPECT_EQ(row.ReadInt(u"增减"_s), 1);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"应收"_s), 60);
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"实收"_s), 60);
    EXPECT_EQ(row.ReadText(u"付款人"_s), u"张三"_s);
    EXPECT_EQ(row.ReadText(u"收款人"_s), u"王五"_s);
    // The running balance: the 100 already on the first fund row plus the 60 received.
    EXPECT_DOUBLE_EQ(row.ReadNumber(u"收支余额"_s), 160);
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), stock);
    // A charge leaves no entry in _Recording, unlike the actions of the records window tested
    // below.
    EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), 0);
    EXPECT_TRUE(form.编辑框_应收->text().isEmpty());
    EXPECT_TRUE(form.编辑框_实收->text().isEmpty());
    EXPECT_EQ(pendingLines(), 0);
}

TEST_P(ServiceChargeTest, ATypedServiceNameIsStoredAsTypedAndALoadedLineKeepsItsOwnCount) {
    auto w = open();
    auto &form = w->ui();
    ASSERT_EQ(QApplication::focusWidget(), form.组合框_服务名称);
    typeText(QApplication::focusWidget(), u"换药"_s);
    pressKey(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_服务次数);
    // Left and Right move between the two fields. The check after the round trip shows that the
    // typed name, which is not in the list, survives it.
    pressKey(form.编辑框_服务次数, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), form.组合框_服务名称);
    pressKey(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), form.编辑框_服务次数);
    EXPECT_EQ(form.组合框_服务名称->currentText(), u"换药"_s);
    // Setting the texts directly skips the Enter path, so 按钮_确定 has to submit the line. The count
    // may be a fraction: 1.5 × 15 = 22.5.
    form.编辑框_服务次数->setText(u"1.5"_s);
    form.编辑框_单价->setText(u"15"_s);
    form.按钮_确定->click();
    EXPECT_EQ(text(u"select 名称 from YD_Zdfwmx where 对应ID=0"_s), u"换药"_s);
    EXPECT_EQ(form.编辑框_应收->text(), u"22.5"_s);

    // Row 0 of the grid holds the headings, so row 1 is the first line. Selecting it switches to
    // 修改 and loads the stored values; the count must come back as 1.5, not as the preset 1.
    selectRow(*form.高级表格_明细, 1);
    EXPECT_TRUE(form.单选框_修改->isChecked());
    EXPECT_EQ(form.组合框_服务名称->currentText(), u"换药"_s);
    EXPECT_EQ(form.编辑框_服务次数->text(), u"1.5"_s);
    EXPECT_EQ(form.编辑框_单价->text(), u"15"_s);
    form.编辑框_单价->setText(u"20"_s);
    form.按钮_确定->click();
    // Still one row: the change updates the line in place. The total becomes 1.5 × 20 = 30, and
    // the mode returns to 添加, so the next entry does not overwrite this line.
    EXPECT_EQ(pendingLines(), 1);
    EXPECT_DOUBLE_EQ(number(u"select 次数 from YD_Zdfwmx where 对应ID=0"_s), 1.5);
    EXPECT_DOUBLE_EQ(number(u"select 单价 from YD_Zdfwmx where 对应ID=0"_s), 20);
    EXPECT_EQ(form.编辑框_应收->text(), u"30"_s);
    EXPECT_TRUE(form.单选框_添加->isChecked());
}

TEST_P(ServiceChargeTest, OpeningDiscardsEveryPendingServiceLineOfTheOperatorOnly) {
    // The rows must exist before open(), which does the discarding. Together they show that it
    // goes by operator and 对应ID=0, not by service name.
    addServiceLine(0, u"王五"_s, u"针灸"_s, 1, 30);  // left by this window
    addServiceLine(0, u"王五"_s, u"诊查费"_s, 1, 10);  // left by an unsaved new visit
    addServiceLine(0, u"李四"_s, u"针灸"_s, 1, 30);
    addServiceLine(12, u"王五"_s, u"诊查费"_s, 1, 10);  // an existing visit's line
    auto w = open();
    EXPECT_EQ(pendingLines(u"王五"_s), 0);
    EXPECT_EQ(pendingLines(u"李四"_s), 1);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdfwmx where 对应ID=12"_s), 1);
}

TEST_P(ServiceChargeTest, RefusalsTellWhyAndWriteNothing) {
    struct Case {
        const char *name;
        std::function<void(ServiceChargeWindow &)> act;
        const char16_t *message;  // nullptr: only a beep
        const char16_t *title;
    };
    // The first three cases fill in one more field each time, so each gets past the earlier checks
    // and reaches its own refusal.
    const Case cases[] = {
        {"EmptyName", [](ServiceChargeWindow &w) { w.ui().按钮_确定->click(); }, u"服务名称不能为空！", u"错误"},
        {"EmptyCount",
         [](ServiceChargeWindow &w) {
             // setEditText sets just the name. It does not emit activated, so no count or price is
             // filled in.
             w.ui().组合框_服务名称->setEditText(u"针灸"_s);
             w.ui().按钮_确定->click();
         },
         u"服务次数不能为空！", u"错误"},
        {"EmptyPrice",
         [](ServiceChargeWindow &w) {
             w.ui().组合框_服务名称->setEditText(u"针灸"_s);
             w.ui().编辑框_服务次数->setText(u"1"_s);
             w.ui().按钮_确定->click();
         },
         u"服务单价不能为空！", u"错误"},
        {"DeleteWithoutSelection",
         [](ServiceChargeWindow &w) {
             // All fields are valid here, which leaves the missing grid selection as the sole
             // reason to refuse.
             w.ui().组合框_服务名称->setEditText(u"针灸"_s);
             w.ui().编辑框_服务次数->setText(u"1"_s);
             w.ui().编辑框_单价->setText(u"30"_s);
             w.ui().单选框_删除->setChecked(true);
             w.ui().按钮_确定->click();
         },
         u"请在表格选取要删除的数据！", u"提示"},
        {"ZeroCount",
         [](ServiceChargeWindow &w) {
             w.ui().组合框_服务名称->setEditText(u"针灸"_s);
             w.ui().编辑框_服务次数->setText(u"0"_s);
             w.ui().编辑框_单价->setText(u"30"_s);
             w.ui().按钮_确定->click();
         },
         u"服务次数必须大于零！", u"错误"},
        {"ChargeWithEmptyPaid",
         [](ServiceChargeWindow &w) {
             // With 实收 cleared and no lines, the message names the missing lines, not the empty
             // amount. The next case clicks the same button with 实收 as the window opened it and
             // gets a beep without a message.
             w.ui().编辑框_实收->clear();
             w.ui().按钮_收款->click();
         },
         u"没发现处方内容或服务项目！", u"错误"},
        {"ChargeWithoutLines", [](ServiceChargeWindow &w) { w.ui().按钮_收款->click(); }, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case keeps its texts and mode from reaching the next. Messages are
        // cleared and beeps counted after opening, so the checks see what act caused.
        auto w = open();
        ui.clearMessages();
        const int beepsBefore = beeps();
        c.act(*w);
        if (c.message) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, QString::fromUtf16(c.message));
            EXPECT_EQ(ui.messages()[0].title, QString::fromUtf16(c.title));
        } else {
            EXPECT_TRUE(ui.messages().empty());
            EXPECT_EQ(beeps(), beepsBefore + 1);
        }
        EXPECT_EQ(countRows(u"select 编号 from YD_Zdfwmx"_s), 0);
        EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
    }
}

TEST_P(ServiceChargeTest, WithoutAChosenPayerTheWalkInCustomerPays) {
    // Must be written before open(), because the payer is already shown when the window appears.
    // With the setting blank, the payer falls back to 散客.
    ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s, QString()));
    auto w = open();
    EXPECT_EQ(w->ui().编辑框_付款人->text(), u"散客"_s);
    addItem(*w, 0, u"1"_s);
    // With a line to charge, an empty 实收 is what is missing.
    w->ui().编辑框_实收->clear();
    ui.clearMessages();
    w->ui().按钮_收款->click();
    EXPECT_EQ(ui.lastMessage(), u"实收不能为空！"_s);
    // The refusal keeps the line pending, so filling in 实收 and clicking again charges it without
    // re-entry.
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
    w->ui().编辑框_实收->setText(u"30"_s);
    ui.clearMessages();
    w->ui().按钮_收款->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // Joins through 患者ID, which proves that the header refers to a real YD_Hz row and not just to
    // a displayed name.
    EXPECT_EQ(text(u"select b.姓名 from YD_Zd a, YD_Hz b where b.编号=a.患者ID"_s), u"散客"_s);
    EXPECT_EQ(pendingLines(), 0);

    ASSERT_TRUE(conn.Execute(u"delete from YD_Hz where 姓名='散客'"_s));  // a database without it
    auto again = open();
    addItem(*again, 0, u"1"_s);
    ui.clearMessages();
    again->ui().按钮_收款->click();
    EXPECT_EQ(ui.lastMessage(), u"请先选择付款人！"_s);
    // The one header is from the first charge. The refused second charge adds none and leaves its
    // line pending.
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 1);
    EXPECT_EQ(pendingLines(), 1);
}

TEST_P(ServiceChargeTest, TheServiceReceiptIsPrintedAfterTheCharge) {
    InstallPrinting();
    auto w = open();
    addItem(*w, 0, u"2"_s);
    addItem(*w, 1, u"1"_s);
    // Arranged before the click, since it applies to the next preview. The file can be read once
    // the click has returned.
    const QString pdf = ExportNextPreview(u"service"_s);
    // The 合计 expected on this receipt equals the amount entered here. The reprint test differs: it
    // expects the service amount.
    w->ui().编辑框_实收->setText(u"100"_s);
    // This button charges as well as prints, hence the check of lastChargedId() without a click on
    // 按钮_收款.
    w->ui().按钮_打印->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    ASSERT_GT(w->lastChargedId(), 0);
    const QString receipt = PdfText(pdf);
    for (const QString &wanted : {u"服务收费小票"_s, u"1.针灸"_s, u"×2"_s, u"30.00"_s, u"2.推拿"_s, u"50.00"_s,
                                  u"项目数：2"_s, u"合计：¥100.00"_s, u"大写：壹佰元整"_s})
        EXPECT_TRUE(receipt.contains(wanted)) << "missing " << wanted.toStdString() << "\n" << receipt.toStdString();
}

// Starts with one charged service of today (record), one retail sale and one service charge of an
// earlier day (older), so listings can be checked for both kind and date.
class ServiceRecordsTest : public ServiceChargeTest {
protected:
    void SetUp() override {
        ServiceChargeTest::SetUp();
        // A return inside the base SetUp does not stop this one, so a skip or fatal failure there
        // has to be checked before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        auto w = open();
        addItem(*w, 0, u"2"_s);
        // Paid 50 for services worth 2 × 30 = 60. The difference lets the tests tell 服务金额 from the
        // money received.
        w->ui().编辑框_实收->setText(u"50"_s);
        w->ui().按钮_收款->click();
        record = w->lastChargedId();
        ASSERT_GT(record, 0);
        // A sale of the same day is not a service record.
        addDrugLine(0, u"药品零售"_s, u"王五"_s, ids.amoxicillin, ids.amoxBatch, 1, 12.5);
        ASSERT_TRUE(conn.Execute(u"insert into YD_Zd(患者ID,就诊时间,药品金额,处方类别) values(?,'2024-03-05 09:00:00',12.5,'药品零售')"_s,
                                 {ids.patient}));
        // Same 处方类别 as a real service charge but dated earlier, so the date alone keeps it out of
        // the opening list. It is inserted last and therefore has the higher 编号.
        ASSERT_TRUE(conn.Execute(u"insert into YD_Zd(患者ID,就诊时间,服务金额,处方类别) values(?,'2024-03-01 09:00:00',9,'服务收费')"_s,
                                 {ids.patient}));
        older = conn.lastInsertId(u"YD_Zd"_s);
    }
    std::unique_ptr<ServiceChargeRecordsWindow> openRecords() {
        auto window = std::make_unique<ServiceChargeRecordsWindow>();
        window->show();
        return window;
    }
    qint64 record = 0, older = 0;
};

TEST_P(ServiceRecordsTest, OpeningListsTodaysServiceChargesWithTheirTotal) {
    auto w = openRecords();
    const GridControl &grid = *w->ui().高级表格_记录;
    EXPECT_EQ(w->windowTitle(), u"服务收费记录"_s);
    // A single id: the retail sale is left out by its kind, the older charge by its day.
    EXPECT_EQ(column(grid, 0), QStringList{QString::number(record)});
    EXPECT_EQ(grid.CellText(0, 3), u"服务金额"_s);
    EXPECT_EQ(grid.ColumnWidth(4), 0);  // 补偿金额 is hidden
    // The last row carries the total. It is the service amount of 60, not the 50 paid, and the
    // 12.5 of the sale is not in it.
    EXPECT_EQ(grid.CellText(grid.RowCount() - 1, 3), u"60"_s);
    w->ui().按钮_刷新->click();
    // Newest 编号 first: the older day's record was written last.
    EXPECT_EQ(column(grid, 0), (QStringList{QString::number(older), QString::number(record)}));
}

TEST_P(ServiceRecordsTest, DetailsShowTheServiceLinesUnderTheTitleOfTheServiceCharge) {
    auto w = openRecords();
    // Row 1 is the first record below the headings; the buttons act on the focused row.
    w->ui().高级表格_记录->SetFocusCell(1, 1);
    QString title, heading, who;
    QStringList header, counts, charged;
    // Registered before the click, because the modal dialog holds up click() until it closes. The
    // values are copied into locals so they can be checked afterwards, and the returned code
    // closes the dialog.
    ui.onModal(u"药品明细"_s, [&](QDialog &dialog) {
        // The cast is unchecked and relies on the name given to onModal matching a
        // LineDetailsWindow.
        auto &details = static_cast<LineDetailsWindow &>(dialog);
        title = details.windowTitle();
        heading = details.ui().标签_顶部标题->text();
        who = details.ui().标签_姓名->text();
        const GridControl &grid = *details.ui().高级表格_方药明细;
        for (int c = 0; c < grid.ColumnCount(); ++c) header << grid.CellText(0, c);
        counts = column(grid, 3);
        charged = column(grid, 5);
        return int(QDialog::Rejected);
    });
    w->ui().按钮_明细->click();
    EXPECT_EQ(title, u"服务收费"_s);
    EXPECT_EQ(heading, u"服务收费"_s);
    EXPECT_EQ(who, u"张三"_s);
    EXPECT_EQ(header, (QStringList{u"编号"_s, u"名称"_s, u"日期"_s, u"次数"_s, u"单价"_s, u"收费"_s, u"姓名"_s}));
    // Columns 3 and 5 are 次数 and 收费 in the header above: 2 times at 30 gives 60.
    EXPECT_EQ(counts, QStringList{u"2"_s});
    EXPECT_EQ(charged, QStringList{u"60"_s});
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='服务收费记录_明细'"_s), 1);
}

TEST_P(ServiceRecordsTest, DeletingARecordRemovesItsLinesAndIncomeAndMovesNoStock) {
    auto w = openRecords();
    w->ui().高级表格_记录->SetFocusCell(1, 1);
    const double stock = stockOf(ids.amoxBatch);
    // Used up by the first click, whose refusal must leave the record in place. The second click
    // has no queued answer and goes ahead with the delete.
    ui.queueAnswer(MessageAnswer::No);
    w->ui().按钮_删除->click();
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {record}), 1);
    ui.clearMessages();
    w->ui().按钮_删除->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"确定要删除该条数据吗？"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {record}), 0);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdfwmx where 对应ID=?"_s, {record}), 0);
    EXPECT_EQ(countRows(u"select 编号 from _Funding where 对应ID=?"_s, {record}), 0);
    // With the income row gone, the earlier fund row still shows its balance of 100.
    EXPECT_DOUBLE_EQ(number(u"select 收支余额 from _Funding where 编号=?"_s, {ids.firstFundRow}), 100);
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), stock);
    // One entry after two clicks: a delete answered with No is not logged.
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='服务收费记录_删除'"_s), 1);
    // The grid reloads by itself and still covers today alone, so the older record does not turn
    // up.
    EXPECT_TRUE(column(*w->ui().高级表格_记录, 0).isEmpty());
}

TEST_P(ServiceRecordsTest, TheReprintShowsTheServiceAmount) {
    InstallPrinting();
    auto w = openRecords();
    w->ui().高级表格_记录->SetFocusCell(1, 1);
    const QString pdf = ExportNextPreview(u"service-reprint"_s);
    w->ui().按钮_打印小票->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const QString receipt = PdfText(pdf);
    // 60 although 50 was paid: the reprint takes its total, in figures and in words, from the
    // service amount.
    for (const QString &wanted : {u"1.针灸"_s, u"合计：¥60.00"_s, u"大写：陆拾元整"_s})
        EXPECT_TRUE(receipt.contains(wanted)) << "missing " << wanted.toStdString() << "\n" << receipt.toStdString();
}

TEST_P(ServiceRecordsTest, ExportPrintAndRefusedRights) {
    auto w = openRecords();
    QString printedTitle;
    // The hook replaces the preview and captures a local by reference, so the previous one is put
    // back before that local goes out of scope.
    const auto previous = GridControl::SetPreviewHook([&](GridControl &grid) { printedTitle = grid.PrintTitle(); });
    w->ui().按钮_打印->click();
    w->ui().按钮_导出->click();
    EXPECT_EQ(printedTitle, u"岚溪中西医诊所服务收费记录"_s);
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"数据导出"_s});
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='服务收费记录_打印'"_s), 1);
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='服务收费记录_导出'"_s), 1);

    // Keeps the right to the records window itself and drops those of its buttons. The window is
    // already open, so the rights have to be checked at each click.
    grantOnly(u"服务收费记录"_s);
    w->ui().高级表格_记录->SetFocusCell(1, 1);
    // Emptied so that a refused print which still reached the hook would show up in the check
    // below.
    printedTitle.clear();
    for (QPushButton *button : {w->ui().按钮_删除, w->ui().按钮_明细, w->ui().按钮_打印小票, w->ui().按钮_导出, w->ui().按钮_打印}) {
        ui.clearMessages();
        button->click();
        ASSERT_EQ(ui.messages().size(), 1u) << button->objectName().toStdString();
        EXPECT_EQ(ui.messages()[0].text, u"您没有该项的操作权限！"_s);
    }
    GridControl::SetPreviewHook(previous);
    EXPECT_TRUE(printedTitle.isEmpty());
    // The one modal window is the export from before the rights were taken away; the refused
    // export opened no second one.
    EXPECT_EQ(ui.modalWindows().size(), 1u);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {record}), 1);
}

// Runs each test of the suite once per database, with DatabaseName supplying the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Databases, ServiceChargeTest, AllDatabases(), DatabaseName);
// The derived suite needs its own instantiation. It runs the tests declared with
// ServiceRecordsTest and does not repeat those of its base class.
INSTANTIATE_TEST_SUITE_P(Databases, ServiceRecordsTest, AllDatabases(), DatabaseName);
