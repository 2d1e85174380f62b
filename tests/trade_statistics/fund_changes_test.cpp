// 资金变动: the day's ledger rows on opening, every row with totals, the queries, and the rights
// and logs of export and print.

#include "core/ledger.h"
#include "core/record_query.h"
#include "platform/grid/grid_control.h"
#include "trade/fund_changes_window.h"
#include "trade_statistics/statistics_fixture.h"

#include <QDialog>
#include <memory>

using namespace Qt::StringLiterals;

// Checks the fund list window against four ledger rows placed around one day, with the test clock
// standing at 2024-03-05. SetUp posts the rows in time order and keeps their ids; open() shows the
// window, which runs and logs a first query for today. query() then works the boxes as a user
// would, and listed() and rowIds() bring grid and expectation to the same form, a list of id
// texts. Tests that count log lines therefore start from one query, not from none.
class FundChangesTest : public StatisticsTest {
protected:
    void SetUp() override {
        StatisticsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        struct Posting {
            int sign;
            double due, paid;
            const char16_t *subject, *payer, *payee;
            QDateTime time;
        };
        // Balances follow the paid amounts: 100, then 100 - 750 = -650, -650 + 25 = -625 and -625
        // + 12 = -613. The last two times lie one second apart on either side of midnight, to
        // catch a day limit that is off by one.
        const Posting postings[] = {
            {1, 100, 100, u"处方", u"张三", u"王五", QDateTime(QDate(2024, 3, 4), QTime(9, 0))},
            {-1, 800, 750, u"药品购进", u"王五", u"甲公司", QDateTime(QDate(2024, 3, 5), QTime(8, 0))},
            {1, 30, 25, u"服务收费", u"李梅", u"王五", QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))},
            {1, 12, 12, u"药品零售", u"O'Neil", u"王五", QDateTime(QDate(2024, 3, 6), QTime(0, 0))},
        };
        for (const Posting &p : postings) {
            FundEntry entry;
            entry.parentTable = u"YD_Zd"_s;
            entry.sign = p.sign;
            entry.due = p.due;
            entry.paid = p.paid;
            entry.subject = QString::fromUtf16(p.subject);
            entry.payer = QString::fromUtf16(p.payer);
            entry.payee = QString::fromUtf16(p.payee);
            entry.paymentMethod = u"现金"_s;
            entry.direction = p.sign > 0 ? u"收入"_s : u"支出"_s;
            entry.time = p.time;
            const FundPosting posted = PostFundEntry(conn, entry);
            // A fatal failure here leaves SetUp and keeps the test body from running, so rows has
            // all four ids whenever a test indexes it.
            ASSERT_TRUE(posted);
            rows.push_back(posted.id);
        }
    }
    std::unique_ptr<FundChangesWindow> open() {
        auto w = std::make_unique<FundChangesWindow>();
        w->show();
        return w;
    }
    // The order counts: column and operator first, then onListClosed(), which is called by hand
    // because setting a text from code closes no drop-down list. It switches the keyword box to
    // the input mode of the column, and only then is the keyword entered.
    static void query(FundChangesWindow &w, const QString &item, const QString &word, const QString &keyword) {
        auto &f = w.ui();
        f.组合框_查询项目->setCurrentText(item);
        f.组合框_查询条件->setCurrentText(word);
        w.onListClosed();
        f.编辑框_关键字->setText(keyword);
        f.按钮_查询->click();
    }
    QStringList listed(FundChangesWindow &w) { return column(*w.ui().高级表格_资金流水, 0); }
    // Turns positions in the postings table into the id texts the grid shows, so expectations do
    // not depend on the ids the database hands out.
    QStringList rowIds(std::initializer_list<int> indexes) {
        QStringList out;
        for (int i : indexes) out << QString::number(rows[i]);
        return out;
    }

    std::vector<qint64> rows;
};

TEST_P(FundChangesTest, OpeningListsTodaysRowsWithTheirStoredBalancesAndTotals) {
    auto w = open();
    auto &f = w->ui();
    EXPECT_EQ(w->windowTitle(), u"资金变动"_s);
    EXPECT_EQ(f.组合框_查询项目->currentText(), u"时间"_s);
    EXPECT_EQ(f.组合框_查询项目->count(), 5);
    EXPECT_EQ(f.组合框_查询条件->currentText(), u"等于"_s);
    EXPECT_EQ(KeywordInputModeOf(f.编辑框_关键字), int(DateTimeInput));
    EXPECT_EQ(f.编辑框_关键字->text(), u"2024-03-05"_s);
    const GridControl &grid = *f.高级表格_资金流水;
    // Today from 00:00:00 to 23:59:59; the row at midnight after is tomorrow's.
    EXPECT_EQ(listed(*w), rowIds({1, 2}));
    EXPECT_EQ(grid.CellText(0, 9), u"收支余额"_s);
    // The stored balances include the row of the day before, which is not listed; adding up the
    // visible rows alone would give -750 and -725.
    EXPECT_EQ(column(grid, 9), (QStringList{u"-650"_s, u"-625"_s}));
    EXPECT_EQ(column(grid, 3), (QStringList{u"2024-03-05 08:00:00"_s, u"2024-03-05 23:59:59"_s}));
    // Totals add amounts without their sign: 800 + 30 = 830 due and 750 + 25 = 775 paid, although
    // one row is an expense.
    EXPECT_EQ(total(grid, 7), u"830"_s);
    EXPECT_EQ(total(grid, 8), u"775"_s);
    EXPECT_EQ(logged(u"资金变动_查询"_s), 1);

    f.按钮_刷新->click();
    // Refreshing drops the date filter and lists the whole ledger: 100 + 800 + 30 + 12 = 942 due,
    // 100 + 750 + 25 + 12 = 887 paid.
    EXPECT_EQ(listed(*w), rowIds({0, 1, 2, 3}));
    EXPECT_EQ(total(grid, 7), u"942"_s);
    EXPECT_EQ(total(grid, 8), u"887"_s);
    EXPECT_EQ(f.编辑框_关键字->text(), u"2024-03-05"_s) << "刷新 leaves the keyword";
    EXPECT_EQ(logged(u"资金变动_查询"_s), 1) << "刷新 logs nothing";
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
}

TEST_P(FundChangesTest, QueriesFilterByTheChosenColumn) {
    struct Case {
        const char16_t *item, *word, *keyword;
        std::initializer_list<int> rows;
    };
    // The apostrophe in O'Neil would break a statement that pastes the keyword in unescaped. A
    // bare date stands for the whole day: "from 2024-03-05" includes 08:00 that day, and "equal to
    // 2024-03-06" finds the row at midnight.
    const Case cases[] = {
        {u"收支", u"等于", u"支出", {1}},
        {u"收支", u"不等于", u"支出", {0, 2, 3}},
        {u"科目", u"等于", u"服务收费", {2}},
        {u"付款人", u"等于", u"O'Neil", {3}},
        {u"收款人", u"不等于", u"王五", {1}},
        {u"时间", u"大于或等于", u"2024-03-05", {1, 2, 3}},
        {u"时间", u"等于", u"2024-03-06", {3}},
    };
    // One window serves all cases, so each query has to replace the filter before it; combined
    // with the first case, the second would list nothing.
    auto w = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.item).toStdString() + " " + QString::fromUtf16(c.keyword).toStdString());
        query(*w, QString::fromUtf16(c.item), QString::fromUtf16(c.word), QString::fromUtf16(c.keyword));
        EXPECT_EQ(listed(*w), rowIds(c.rows));
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // The opening query plus the seven cases, 8 in all.
    EXPECT_EQ(logged(u"资金变动_查询"_s), 1 + int(std::size(cases)));

    // The last case left row 3 listed. A refused query must keep that list instead of emptying it.
    const QStringList before = listed(*w);
    query(*w, u"科目"_s, u"等于"_s, {});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"关键字不能为空！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
    EXPECT_EQ(listed(*w), before);
}

TEST_P(FundChangesTest, TheKeywordBoxFollowsTheColumnAndTheOperator) {
    auto w = open();
    auto &f = w->ui();
    f.组合框_查询项目->setCurrentText(u"收支"_s);
    f.组合框_查询条件->setCurrentText(u"大于或等于"_s);
    w->onListClosed();
    EXPECT_FALSE(f.编辑框_关键字->isEnabled());
    EXPECT_EQ(KeywordInputModeOf(f.编辑框_关键字), int(NormalInput));
    // The operator stays at 大于或等于; changing the column alone must enable the box again and bring
    // back date input.
    f.组合框_查询项目->setCurrentText(u"时间"_s);
    w->onListClosed();
    EXPECT_TRUE(f.编辑框_关键字->isEnabled());
    EXPECT_EQ(KeywordInputModeOf(f.编辑框_关键字), int(DateTimeInput));
}

TEST_P(FundChangesTest, ExportAndPrintAskTheirRightsAndAreLogged) {
    auto w = open();
    QString previewed;
    // The hook takes the place of the preview and hands back the one before it. It writes to a
    // local variable, so the earlier hook has to be restored before the test ends.
    const auto previous = GridControl::SetPreviewHook([&](GridControl &grid) { previewed = grid.PrintTitle(); });
    int exported = 0;
    QString proposed;
    ui.onModal(u"数据导出"_s, [&](QDialog &dialog) {
        ++exported;
        proposed = dialog.findChild<QLineEdit *>(u"编辑框_路径"_s)->text();
        // The export dialog is left with 0, yet the export is expected in the log.
        return 0;
    });
    w->ui().按钮_打印->click();
    w->ui().按钮_导出->click();
    EXPECT_EQ(previewed, u"资金变动"_s);
    EXPECT_EQ(exported, 1);
    EXPECT_TRUE(proposed.startsWith(folder.file(u"data/报表/"_s))) << proposed.toStdString();
    EXPECT_EQ(logged(u"资金变动_打印"_s), 1);
    EXPECT_EQ(logged(u"资金变动_导出"_s), 1);

    // Leaves the right to the window itself but not those to print and export.
    grantOnly(u"资金变动"_s);
    // Emptied so that the title of the permitted print cannot be taken for a second preview.
    previewed.clear();
    w->ui().按钮_打印->click();
    w->ui().按钮_导出->click();
    GridControl::SetPreviewHook(previous);
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_TRUE(previewed.isEmpty());
    EXPECT_EQ(exported, 1);
    // Still 1 from the permitted round: a refused action leaves no log line.
    EXPECT_EQ(logged(u"资金变动_打印"_s), 1);
    EXPECT_EQ(logged(u"资金变动_导出"_s), 1);
}

INSTANTIATE_TEST_SUITE_P(Databases, FundChangesTest, AllDatabases(), DatabaseName);
