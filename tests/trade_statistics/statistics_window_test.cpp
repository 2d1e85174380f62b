// 药品销售统计, 服务收费统计 and 药品利润统计: the detail lines of a query, the summaries of a period
// against figures worked out by hand from the fixture, _Temp per operator, rights and logs.

#include "platform/grid/grid_control.h"
#include "trade/drug_profit_statistics_window.h"
#include "trade/drug_sales_statistics_window.h"
#include "trade/service_statistics_window.h"
#include "trade/statistics.h"
#include "trade_statistics/statistics_fixture.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const char *NameOf(StatisticsKind kind) {
    switch (kind) {
    case StatisticsKind::DrugSales: return "DrugSales";
    case StatisticsKind::Services: return "Services";
    case StatisticsKind::DrugProfit: return "DrugProfit";
    }
    return "";
}

// The caption is also the stem of the log texts and of the rights, as in 药品销售统计_查询, so the tests
// build those from it.
QString CaptionOf(StatisticsKind kind) {
    switch (kind) {
    case StatisticsKind::DrugSales: return u"药品销售统计"_s;
    case StatisticsKind::Services: return u"服务收费统计"_s;
    case StatisticsKind::DrugProfit: return u"药品利润统计"_s;
    }
    return {};
}

}  // namespace

// Works the three windows through their common base, by their controls and handlers, and reads the
// summary rows they leave in _Temp.
class StatisticsWindowTest : public StatisticsTest {
protected:
    std::unique_ptr<StatisticsWindow> open(StatisticsKind kind) {
        std::unique_ptr<StatisticsWindow> window;
        switch (kind) {
        case StatisticsKind::DrugSales: window = std::make_unique<DrugSalesStatisticsWindow>(); break;
        case StatisticsKind::Services: window = std::make_unique<ServiceStatisticsWindow>(); break;
        case StatisticsKind::DrugProfit: window = std::make_unique<DrugProfitStatisticsWindow>(); break;
        }
        // The panels' isVisible() is true only inside a shown window. The opening query has run by
        // the time the caller gets the window, so the grid and the log can be checked at once.
        window->show();
        return window;
    }
    static void query(StatisticsWindow &w, const QString &item, const QString &word, const QString &keyword) {
        const auto &c = w.controls();
        c.item->setCurrentText(item);
        c.condition->setCurrentText(word);
        // Setting a combo box from code opens and closes no list, so the handler is called by
        // hand. It enables or disables the keyword box and sets its validator for the chosen item,
        // which is why the keyword goes in after it.
        w.onListClosed();
        c.keyword->setText(keyword);
        c.query->click();
    }
    // Chooses the period from the list as the user does, then sums.
    static bool summarise(StatisticsWindow &w, int period, const QString &doctor = {}) {
        const auto &c = w.controls();
        c.summaryMode->click();
        c.period->setCurrentIndex(period);
        w.onPeriodClosed();
        // Only the drug sales window has a doctor box; in the others the pointer is null. The
        // default empty text also clears a name left by an earlier summary.
        if (c.doctor) c.doctor->setText(doctor);
        return w.onSummary();
    }
    // Gives one text per row of the operator, drug/quantity/sales/cost, in the order of val1. 王五's
    // February row for 阿莫西林 ends in 6/66/36. drugRow() builds the expected rows in the same form.
    QStringList tempRows(const QString &operatorName) {
        QStringList rows;
        EXPECT_TRUE(rs.Open(u"select val1,val2,val3,val4 from _Temp where txt1=? order by val1"_s, {operatorName}));
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            rows << QStringList{rs.ReadText(u"val1"_s), rs.ReadText(u"val2"_s), rs.ReadText(u"val3"_s),
                                rs.ReadText(u"val4"_s)}
                        .join(u'/');
        rs.Close();
        return rows;
    }
    QString drugRow(qint64 drug, double quantity, double sales, double cost) {
        return QStringList{QString::number(drug), ToText(quantity), ToText(sales), ToText(cost)}.join(u'/');
    }
    // The g format drops trailing zeros, so 66.0 becomes 66 as in the expected texts, and 13
    // digits keep the last noise of a double sum out of the comparison.
    static QString ToText(double value) { return QString::number(value, 'g', 13); }
};

TEST_P(StatisticsWindowTest, OpeningListsTodaysLinesInTheDetailModeAndLogsTheQuery) {
    for (StatisticsKind kind : {StatisticsKind::DrugSales, StatisticsKind::Services, StatisticsKind::DrugProfit}) {
        SCOPED_TRACE(NameOf(kind));
        auto w = open(kind);
        const auto &c = w->controls();
        const QString caption = CaptionOf(kind);
        EXPECT_EQ(w->windowTitle(), caption);
        EXPECT_EQ(c.title->text(), caption);
        const QStringList items = kind == StatisticsKind::Services
                                      ? QStringList{u"日期"_s, u"名称"_s, u"姓名"_s}
                                      : QStringList{u"日期"_s, u"药品名称"_s, u"姓名"_s, u"类别"_s};
        QStringList shown;
        for (int i = 0; i < c.item->count(); ++i) shown << c.item->itemText(i);
        EXPECT_EQ(shown, items);
        EXPECT_EQ(c.condition->count(), 5);
        EXPECT_EQ(c.condition->itemText(4), u"包含"_s);
        EXPECT_EQ(c.condition->currentText(), u"等于"_s);
        // The date comes from the fixture's fixed clock and not from the machine's.
        EXPECT_EQ(c.keyword->text(), u"2024-03-05"_s);
        EXPECT_EQ(c.period->currentText(), u"本日"_s);
        EXPECT_EQ(c.from->date(), QDate(2024, 3, 5));
        EXPECT_EQ(c.to->date(), QDate(2024, 3, 5));
        EXPECT_EQ(c.doctor != nullptr, kind == StatisticsKind::DrugSales);
        EXPECT_TRUE(c.queryPanel->isVisible());
        EXPECT_FALSE(c.summaryPanel->isVisible());

        // The pending lines L8 and S5 carry the same day but belong to no record, so they must not
        // be listed.
        const QStringList today = kind == StatisticsKind::Services ? texts({ids.s[3], ids.s[4]})
                                                                   : texts({ids.l[6], ids.l[7]});
        EXPECT_EQ(column(*c.grid, 0), today);
        // Each kind has its own caption, so the count is 1 in every turn although the three
        // windows share one log.
        EXPECT_EQ(logged(caption + u"_查询"_s), 1);

        // The radios only switch the panels; the grid keeps what it shows.
        c.summaryMode->click();
        EXPECT_FALSE(c.queryPanel->isVisible());
        EXPECT_TRUE(c.summaryPanel->isVisible());
        EXPECT_EQ(column(*c.grid, 0), today);
        c.detailMode->click();
        EXPECT_TRUE(c.queryPanel->isVisible());
        EXPECT_FALSE(c.summaryPanel->isVisible());
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
}

// Each case gets a new window, and the expected lines are compared in order as well. A date stands
// for its whole day: 等于 2024-02-29 finds L3 at 23:59:59. L5 is left out from 2024-03-01 on
// although it has the same time as L4, because its 增减 is 0. The service 推拿 finds S3 but not the
// pending S5.
TEST_P(StatisticsWindowTest, DetailQueriesListTheLinesTheItemMatches) {
    struct Case {
        const char *name;
        StatisticsKind kind;
        const char16_t *item;
        const char16_t *word;
        const char16_t *keyword;
        std::vector<int> lines;  // drug lines l[n], or service lines s[n]
    };
    const Case cases[] = {
        {"Day", StatisticsKind::DrugSales, u"日期", u"等于", u"2024-02-29", {3}},
        {"FromADay", StatisticsKind::DrugSales, u"日期", u"大于或等于", u"2024-03-01", {4, 6, 7}},
        {"Patient", StatisticsKind::DrugSales, u"姓名", u"等于", u"李梅", {3, 4}},
        {"NoSuchPatient", StatisticsKind::DrugSales, u"姓名", u"等于", u"无此人", {}},
        {"NotThePatient", StatisticsKind::DrugSales, u"姓名", u"不等于", u"李梅", {1, 2, 6, 7}},
        {"NameContains", StatisticsKind::DrugSales, u"药品名称", u"包含", u"阿莫", {1, 3, 4, 7}},
        {"Category", StatisticsKind::DrugSales, u"类别", u"等于", u"药品零售", {3, 6}},
        {"Quote", StatisticsKind::DrugSales, u"类别", u"等于", u"O'Neil", {}},
        {"ProfitNotPrescriptions", StatisticsKind::DrugProfit, u"类别", u"不等于", u"处方", {3, 6, 7}},
        {"ProfitDrug", StatisticsKind::DrugProfit, u"药品名称", u"等于", u"板蓝根颗粒", {2, 6}},
        {"ProfitPatient", StatisticsKind::DrugProfit, u"姓名", u"包含", u"张", {1, 2, 6, 7}},
        {"Service", StatisticsKind::Services, u"名称", u"等于", u"推拿", {3}},
        {"ServicePatient", StatisticsKind::Services, u"姓名", u"等于", u"李梅", {2}},
        {"ServiceDay", StatisticsKind::Services, u"日期", u"等于", u"2024-03-01", {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open(c.kind);
        query(*w, QString::fromUtf16(c.item), QString::fromUtf16(c.word), QString::fromUtf16(c.keyword));
        QStringList expected;
        // The numbers are the fixture's own, L1 to L8 or S1 to S5; the ids the database gave them
        // are looked up here, by the kind of window.
        for (int n : c.lines) expected << QString::number(c.kind == StatisticsKind::Services ? ids.s[n] : ids.l[n]);
        EXPECT_EQ(column(*w->controls().grid, 0), expected);
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
}

TEST_P(StatisticsWindowTest, RefreshListsEveryLineThatLeftStockOrWasChargedWithItsTotals) {
    struct Case {
        StatisticsKind kind;
        QStringList ids;
        std::vector<std::pair<int, QStringList>> columns;  // column, its data cells
        std::vector<std::pair<int, QString>> totals;
    };
    // Sales are 30 + 10 + 36 + 10 + 20 + 16 = 122, with the returned goods of L7 counted as a
    // plain 16. Cost is 18 + 6 + 18 + 6 + 12 + 12 = 72, which leaves a profit of 50. The services
    // come to 30 + 60 + 50 + 30 = 170.
    const Case cases[] = {
        {StatisticsKind::DrugSales,
         texts({ids.l[1], ids.l[2], ids.l[3], ids.l[4], ids.l[6], ids.l[7]}),
         {{3, {u"盒"_s, u"袋"_s, u"盒"_s, u"盒"_s, u"袋"_s, u"盒"_s}},
          {4, {u"3"_s, u"2"_s, u"3"_s, u"1"_s, u"4"_s, u"2"_s}},
          {6, {u"30"_s, u"10"_s, u"36"_s, u"10"_s, u"20"_s, u"16"_s}},
          {7, {u"处方"_s, u"处方"_s, u"药品零售"_s, u"处方"_s, u"药品零售"_s, u"购进退货"_s}},
          {8, {u"张三"_s, u"张三"_s, u"李梅"_s, u"李梅"_s, u"张三"_s, u"张三"_s}}},
         {{6, u"122"_s}}},
        {StatisticsKind::DrugProfit,
         texts({ids.l[1], ids.l[2], ids.l[3], ids.l[4], ids.l[6], ids.l[7]}),
         {{4, {u"3"_s, u"2"_s, u"3"_s, u"1"_s, u"4"_s, u"2"_s}},
          {6, {u"30"_s, u"10"_s, u"36"_s, u"10"_s, u"20"_s, u"16"_s}},
          {8, {u"18"_s, u"6"_s, u"18"_s, u"6"_s, u"12"_s, u"12"_s}},
          {9, {u"12"_s, u"4"_s, u"18"_s, u"4"_s, u"8"_s, u"4"_s}}},
         {{6, u"122"_s}, {8, u"72"_s}, {9, u"50"_s}}},
        {StatisticsKind::Services,
         texts({ids.s[1], ids.s[2], ids.s[3], ids.s[4]}),
         {{1, {u"针灸"_s, u"针灸"_s, u"推拿"_s, u"针灸"_s}},
          {3, {u"1"_s, u"2"_s, u"1"_s, u"1"_s}},
          {5, {u"30"_s, u"60"_s, u"50"_s, u"30"_s}},
          {6, {u"张三"_s, u"李梅"_s, u"张三"_s, u"张三"_s}}},
         {{5, u"170"_s}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(NameOf(c.kind));
        auto w = open(c.kind);
        // Opening the window has already logged one query, so the count is taken after it and must
        // stay the same.
        const int logs = logged(CaptionOf(c.kind) + u"_查询"_s);
        w->controls().refresh->click();
        // The box held today's date from the opening query. With it emptied nothing limits the
        // list, and the February lines appear too.
        EXPECT_TRUE(w->controls().keyword->text().isEmpty());
        const GridControl &grid = *w->controls().grid;
        EXPECT_EQ(column(grid, 0), c.ids);
        for (const auto &[col, cells] : c.columns) EXPECT_EQ(column(grid, col), cells) << "column " << col;
        for (const auto &[col, sum] : c.totals) EXPECT_EQ(total(grid, col), sum) << "column " << col;
        EXPECT_EQ(logged(CaptionOf(c.kind) + u"_查询"_s), logs) << "刷新 logs nothing";
    }
}

TEST_P(StatisticsWindowTest, SummariesTotalThePeriodPerDrugOrService) {
    struct Case {
        const char *name;
        StatisticsKind kind;
        int period;
        const char16_t *doctor;
        std::vector<std::vector<QString>> rows;  // the cells of the listed columns, row by row
        std::vector<int> columns;
        std::vector<std::pair<int, QString>> totals;
    };
    // The ids are turned to text because the grid's cells are compared as text. The order of the
    // expected rows matters too: the drug with the largest figures comes first, unlike the
    // services.
    const QString amox = QString::number(ids.amoxicillin), blg = QString::number(ids.banlangen),
                  ibu = QString::number(ids.ibuprofen);
    // Drug grids: 0 编号, 1 药品名称, 5 销量, 6 销售额 (profit also 7 成本, 8 利润).
    const Case cases[] = {
        // March: L4 and L6; the undispensed L5 gives 布洛芬 a row of nothing; the return L7 is left out.
        {"ThisMonth", StatisticsKind::DrugSales, ThisMonth, u"",
         {{blg, u"4"_s, u"20"_s}, {amox, u"1"_s, u"10"_s}, {ibu, u"0"_s, u"0"_s}}, {0, 5, 6}, {{6, u"30"_s}}},
        // February: 23:59:59 on its last day counts, midnight after it (L4) does not.
        {"LastMonth", StatisticsKind::DrugSales, LastMonth, u"",
         {{amox, u"阿莫西林胶囊"_s, u"6"_s, u"66"_s}, {blg, u"板蓝根颗粒"_s, u"2"_s, u"10"_s}}, {0, 1, 5, 6},
         {{6, u"76"_s}}},
        {"OneDoctor", StatisticsKind::DrugSales, LastMonth, u" 张医生 ",
         {{amox, u"3"_s, u"30"_s}, {blg, u"2"_s, u"10"_s}}, {0, 5, 6}, {{6, u"40"_s}}},
        {"ThisYear", StatisticsKind::DrugSales, ThisYear, u"",
         {{amox, u"7"_s, u"76"_s}, {blg, u"6"_s, u"30"_s}, {ibu, u"0"_s, u"0"_s}}, {0, 5, 6}, {{6, u"106"_s}}},
        {"Profit", StatisticsKind::DrugProfit, LastMonth, u"",
         {{amox, u"6"_s, u"66"_s, u"36"_s, u"30"_s}, {blg, u"2"_s, u"10"_s, u"6"_s, u"4"_s}}, {0, 5, 6, 7, 8},
         {{6, u"76"_s}, {8, u"34"_s}}},
        // Services: fewest charges first; bound lines count, the pending one does not.
        {"Services", StatisticsKind::Services, ThisMonth, u"", {{u"推拿"_s, u"1"_s, u"50"_s}, {u"针灸"_s, u"3"_s, u"90"_s}},
         {0, 1, 2}, {{2, u"140"_s}}},
        {"ServicesLastMonth", StatisticsKind::Services, LastMonth, u"", {{u"针灸"_s, u"1"_s, u"30"_s}}, {0, 1, 2},
         {{2, u"30"_s}}},
    };
    // For February 阿莫西林 is L1 and L3: quantity 3 + 3 = 6, sales 30 + 36 = 66, cost 6 × 6 = 36,
    // profit 30. With 张医生 only L1 remains, and the blanks around his name make no difference. The
    // year's 106 is the 122 of the detail list less the 16 of the return L7.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open(c.kind);
        const int logs = countRows(u"select 编号 from _Recording"_s);
        // A failed summary leaves the detail lines in the grid, and comparing those would only add
        // misleading failures, so the test stops here.
        ASSERT_TRUE(summarise(*w, c.period, QString::fromUtf16(c.doctor)));
        const GridControl &grid = *w->controls().grid;
        // The grid is read by column but expected by row, so the cells are turned round here.
        // column() finds the totals row by the first column whatever column it reads, so each list
        // has the same length and the index stays in range.
        std::vector<std::vector<QString>> rows(column(grid, 0).size());
        for (int col : c.columns) {
            const QStringList cells = column(grid, col);
            for (int r = 0; r < cells.size(); ++r) rows[r].push_back(cells[r]);
        }
        EXPECT_EQ(rows, c.rows);
        for (const auto &[col, sum] : c.totals) EXPECT_EQ(total(grid, col), sum) << "column " << col;
        EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), logs) << "a summary logs nothing";
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
}

TEST_P(StatisticsWindowTest, TheDateBoxesCountAndTodayTakesOnlyTheFirst) {
    auto w = open(StatisticsKind::DrugSales);
    const auto &c = w->controls();
    c.summaryMode->click();
    // 本月 chosen, then the boxes moved to February by hand.
    c.period->setCurrentIndex(ThisMonth);
    w->onPeriodClosed();
    EXPECT_EQ(c.from->date(), QDate(2024, 3, 1));
    EXPECT_EQ(c.to->date(), QDate(2024, 3, 31));
    c.from->setDate(QDate(2024, 2, 1));
    c.to->setDate(QDate(2024, 2, 29));
    // The list still says 本月, whose sales would be 30. The 76 is February's, so the boxes decide
    // and not the name of the period.
    ASSERT_TRUE(w->onSummary());
    EXPECT_EQ(total(*c.grid, 6), u"76"_s);

    // 本日: the day of 日期框1 alone, whatever 日期框2 says.
    c.period->setCurrentIndex(Today);
    // Noon in the first box must not cut the day short: L3 at 23:59:59 still counts, 3 × 12 = 36.
    // L4, one second later, does not, though the second box reaches to the end of March.
    c.from->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    c.to->setDate(QDate(2024, 3, 31));
    ASSERT_TRUE(w->onSummary());
    EXPECT_EQ(column(*c.grid, 0), texts({ids.amoxicillin}));
    EXPECT_EQ(column(*c.grid, 5), QStringList{u"3"_s});
    EXPECT_EQ(total(*c.grid, 6), u"36"_s);
}

TEST_P(StatisticsWindowTest, EachOperatorKeepsHisOwnSummaryRows) {
    auto sales = open(StatisticsKind::DrugSales);
    ASSERT_TRUE(summarise(*sales, LastMonth));
    // The operator changes while the sales window stays open. The rows in _Temp go by the
    // operator's name at the time of the summary, not by who opened the window.
    actAs(u"赵六"_s);
    auto profit = open(StatisticsKind::DrugProfit);
    ASSERT_TRUE(summarise(*profit, ThisMonth));
    // The rows hold the cost as well, although this summary comes from the sales window: 6 × 6 =
    // 36 for 阿莫西林 and 2 × 3 = 6 for 板蓝根.
    const QStringList wang = {drugRow(ids.amoxicillin, 6, 66, 36), drugRow(ids.banlangen, 2, 10, 6)};
    const QStringList zhao = {drugRow(ids.amoxicillin, 1, 10, 6), drugRow(ids.banlangen, 4, 20, 12),
                              drugRow(ids.ibuprofen, 0, 0, 0)};
    EXPECT_EQ(tempRows(u"王五"_s), wang);
    EXPECT_EQ(tempRows(u"赵六"_s), zhao);

    // 王五's next summary, of a year without lines, empties his rows and his grid only.
    actAs(u"王五"_s);
    ASSERT_TRUE(summarise(*sales, LastYear));
    EXPECT_TRUE(tempRows(u"王五"_s).isEmpty());
    // A summary without lines leaves just the header, with no totals row under it.
    EXPECT_EQ(sales->controls().grid->RowCount(), 1);
    EXPECT_EQ(tempRows(u"赵六"_s), zhao);
    EXPECT_EQ(profit->controls().grid->RowCount(), 5) << "header, three drugs, totals";

    // A name with a quote is a value like any other.
    actAs(u"O'Neil"_s);
    ASSERT_TRUE(summarise(*sales, LastMonth));
    EXPECT_EQ(tempRows(u"O'Neil"_s), wang);
}

TEST_P(StatisticsWindowTest, AFailedSummaryKeepsTheOperatorsRowsAndTheGrid) {
    auto w = open(StatisticsKind::DrugSales);
    ASSERT_TRUE(summarise(*w, LastMonth));
    const QStringList before = tempRows(u"王五"_s);
    const QStringList listed = column(*w->controls().grid, 0);
    // February gives two drugs and March three, so rows replaced only in part by a failed March
    // summary would show in the comparison.
    ASSERT_EQ(before.size(), 2);
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE("step " + std::to_string(failing));
        // The hook is asked at each numbered step, and false makes that step fail. Failing each of
        // the three in turn checks that the work already done by the earlier steps is undone. If
        // an ASSERT ends the test in between, TearDown clears the hook.
        SetStatisticsStepHook([failing](int step) { return step != failing; });
        ui.clearMessages();
        EXPECT_FALSE(summarise(*w, ThisMonth));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.startsWith(u"汇总查询失败，数据未改变！"_s)) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
        EXPECT_EQ(tempRows(u"王五"_s), before);
        EXPECT_EQ(column(*w->controls().grid, 0), listed);
    }
    // Nothing of the failed runs is left in the way of the next one.
    SetStatisticsStepHook({});
    // Success here shows that a failed run leaves neither an open transaction nor rows that block
    // the next summary.
    ASSERT_TRUE(summarise(*w, ThisMonth));
    EXPECT_EQ(tempRows(u"王五"_s).size(), 3);
}

TEST_P(StatisticsWindowTest, ButtonsAskTheirRightsAndLogTheirTexts) {
    for (StatisticsKind kind : {StatisticsKind::DrugSales, StatisticsKind::Services, StatisticsKind::DrugProfit}) {
        SCOPED_TRACE(NameOf(kind));
        const QString caption = CaptionOf(kind);
        // The previous turn ended with a single foreign right, so all of them are granted again
        // before the window opens.
        grantOnly(u"是"_s);
        auto w = open(kind);
        QString previewed;
        // The hook takes the place of the preview window and notes the title the grid would print.
        // It refers to a local variable, so it must be gone before this turn of the loop ends.
        const auto previous = GridControl::SetPreviewHook([&](GridControl &grid) { previewed = grid.PrintTitle(); });
        bool exported = false;
        ui.onModal(u"数据导出"_s, [&](QDialog &) {
            exported = true;
            return 0;
        });
        w->controls().print->click();
        w->controls().exportButton->click();
        EXPECT_EQ(previewed, caption);
        EXPECT_TRUE(exported);
        EXPECT_EQ(logged(caption + u"_打印"_s), 1);
        EXPECT_EQ(logged(caption + u"_导出"_s), 1);

        // Without the rights: the refusal, and nothing printed, exported or logged.
        grantOnly(caption + u"_查询"_s);
        previewed.clear();
        exported = false;
        ui.clearMessages();
        w->controls().print->click();
        w->controls().exportButton->click();
        // The former hook goes back before the next ASSERT, which could leave the test at once and
        // keep a hook that refers to a dead variable.
        GridControl::SetPreviewHook(previous);
        ASSERT_EQ(ui.messages().size(), 2u);
        EXPECT_EQ(ui.messages()[0].text, u"您没有该项的操作权限！"_s);
        EXPECT_TRUE(previewed.isEmpty());
        EXPECT_FALSE(exported);
        // The counts cover the whole test, so they stay at the 1 of the permitted click above.
        EXPECT_EQ(logged(caption + u"_打印"_s), 1);
        EXPECT_EQ(logged(caption + u"_导出"_s), 1);

        // Without the query right the opening query is refused; a summary needs no right.
        grantOnly(u"资金变动"_s);
        ui.clearMessages();
        // The refusal concerns only the query; the window itself still opens and can be used.
        // March has lines for all three kinds, so the summary below must add rows to the empty
        // grid.
        auto refused = open(kind);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, u"您没有该项的操作权限！"_s);
        EXPECT_LE(refused->controls().grid->RowCount(), 1);
        EXPECT_TRUE(summarise(*refused, ThisMonth));
        EXPECT_GT(refused->controls().grid->RowCount(), 1);
    }
}

TEST_P(StatisticsWindowTest, TheKeywordIsCheckedAndItsBoxFollowsTheItem) {
    auto w = open(StatisticsKind::DrugSales);
    const auto &c = w->controls();
    struct Case {
        const char16_t *item;
        const char16_t *keyword;
        const char16_t *message;
    };
    const Case cases[] = {
        {u"日期", u"", u"关键字不能为空！"},
        {u"药品名称", u"", u"关键字不能为空！"},
        {u"日期", u"2024-13", u"请输入正确的日期，如 2023-07-01！"},
    };
    // setText() is not held back by a validator, so a half date such as 2024-13 does reach the
    // check behind the button. An empty date gets the message about the empty keyword, so that
    // check comes before the one for the date.
    for (const Case &k : cases) {
        ui.clearMessages();
        query(*w, QString::fromUtf16(k.item), u"等于"_s, QString::fromUtf16(k.keyword));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, QString::fromUtf16(k.message));
        EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
        EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    }

    c.item->setCurrentText(u"姓名"_s);
    c.condition->setCurrentText(u"大于或等于"_s);
    // A patient's name cannot be combined with an ordering word, so the box is switched off. The
    // next choices show that neither this state nor the date's validator stays behind when the
    // item changes.
    w->onListClosed();
    EXPECT_FALSE(c.keyword->isEnabled());
    c.item->setCurrentText(u"日期"_s);
    w->onListClosed();
    EXPECT_TRUE(c.keyword->isEnabled());
    EXPECT_NE(c.keyword->validator(), nullptr) << "a date-time only";
    c.item->setCurrentText(u"类别"_s);
    c.condition->setCurrentText(u"包含"_s);
    w->onListClosed();
    EXPECT_TRUE(c.keyword->isEnabled());
    EXPECT_EQ(c.keyword->validator(), nullptr);
}

TEST_P(StatisticsWindowTest, TheLayoutFollowsTheWindowSize) {
    auto w = open(StatisticsKind::DrugSales);
    const auto &c = w->controls();
    // A visible widget gets its resize event within resize() itself, so the new positions can be
    // read without running the event loop.
    w->resize(1300, 700);
    EXPECT_EQ(c.title->geometry(), QRect(0, 0, 1300, 60));
    EXPECT_EQ(c.optionsPanel->pos(), QPoint(8, 67));
    EXPECT_EQ(c.queryPanel->pos(), QPoint(117, 67));
    // The two panels share one place because only one of them is shown at a time.
    EXPECT_EQ(c.summaryPanel->pos(), QPoint(117, 67));
    // The function panel is placed from the right edge, 10 pixels in, so its left side depends on
    // its own width.
    EXPECT_EQ(c.functionPanel->pos(), QPoint(1300 - c.functionPanel->width() - 10, 67));
    // The grid takes what is left: 1300 - 8 - 1276 = 16 pixels stay free on the right and 700 - 96
    // - 568 = 36 below.
    EXPECT_EQ(c.grid->geometry(), QRect(8, 96, 1276, 568));
}

// Runs each test above once per database, on freshly filled tables, with the database's name in
// the test name.
INSTANTIATE_TEST_SUITE_P(Databases, StatisticsWindowTest, AllDatabases(), DatabaseName);
