/*
 * Fills the log with four rows around one day and drives the operation log window over them:
 * listing, filtering, refused keywords, refresh, printing and export. The cases set the boxes and
 * call the slots in the order a user would cause them, then read the grid back as text. Printing,
 * exporting and closing write log rows of their own, so those cases count from the four rows
 * inserted in SetUp.
 */
#include "login_fixture.h"

#include "core/operation_log_window.h"
#include "core/record_query.h"
#include "modules/excel_file.h"
#include "platform/grid/grid_control.h"

#include <QDir>

#include <memory>

using namespace Qt::StringLiterals;

class OperationLogWindowTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The window writes its own log rows under this name, so no login is needed.
        appSettings().account = u"admin"_s;
        // The times sit on the edges of 1 July: the second before it, its first, its last, and the
        // first second of the next day. The quote in o'brien would break a query that pasted the
        // keyword into its text.
        const std::tuple<const char16_t *, const char16_t *, const char16_t *> rows[] = {
            {u"2023-06-30 23:59:59", u"doc", u"药品零售_收款"},
            {u"2023-07-01 00:00:00", u"o'brien", u"系统登陆-登陆成功"},
            {u"2023-07-01 23:59:59", u"doc", u"诊断记录_删除处方"},
            {u"2023-07-02 00:00:00", u"o'brien", u"修改系统设置"},
        };
        for (const auto &[time, who, what] : rows)
            ASSERT_TRUE(
                conn.Execute(u"insert into _Recording(时间,操作员,操作项目) values(?,?,?)"_s,
                             {QString::fromUtf16(time), QString::fromUtf16(who), QString::fromUtf16(what)}));
    }
    // The 操作项目 texts the grid lists, in order.
    static QStringList Listed(OperationLogWindow &window) {
        QStringList items;
        GridControl *grid = window.ui().高级表格_;
        // Row 0 is the heading, so the records start at 1.
        for (int r = 1; r < grid->RowCount(); ++r)
            items << grid->CellText(r, 3);
        return items;
    }
    static void Query(OperationLogWindow &window, int item, const QString &word, const QString &keyword) {
        window.ui().组合框_查询项目->setCurrentIndex(item);
        // Setting a box from code does not open or close its list, so the slots for the closing
        // are called by hand. The column comes first, because the keyword box depends on both the
        // column and the operator.
        window.onItemClosed();
        window.ui().组合框_查询条件->setCurrentText(word);
        window.onConditionClosed();
        window.ui().编辑框_关键字->setText(keyword);
        window.onQuery();
    }
};

TEST_P(OperationLogWindowTest, OpeningListsTheWholeLog) {
    OperationLogWindow window;
    auto &f = window.ui();
    GridControl *grid = f.高级表格_;
    // The heading and the four log rows.
    ASSERT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->CellText(0, 0), u"编号"_s);
    EXPECT_EQ(grid->CellText(0, 1), u"时间"_s);
    EXPECT_EQ(grid->CellText(0, 2), u"操作员"_s);
    EXPECT_EQ(grid->CellText(0, 3), u"操作项目"_s);
    EXPECT_EQ(grid->CellText(2, 1), u"2023-07-01 00:00:00"_s);
    EXPECT_EQ(grid->CellText(2, 2), u"o'brien"_s);
    EXPECT_EQ(grid->ColumnWidth(1), 180);
    EXPECT_EQ(f.组合框_查询项目->count(), 3);
    EXPECT_EQ(f.组合框_查询项目->currentText(), u"时间"_s);
    EXPECT_EQ(KeywordInputModeOf(f.编辑框_关键字), int(DateTimeInput));
}

TEST_P(OperationLogWindowTest, QueriesFilterByTheChosenColumn) {
    struct Case {
        int item;
        QString word;
        QString keyword;
        QStringList listed;
    };
    // A date without a time is matched by day: 等于 finds both the 00:00:00 and the 23:59:59 row of
    // 1 July. 小于或等于 stops at the start of the day, so it lists the 00:00:00 row but not the later
    // one. That case also shows that 2023/7/1 is accepted.
    const Case cases[] = {
        {0, u"等于"_s, u"2023-07-01"_s, {u"系统登陆-登陆成功"_s, u"诊断记录_删除处方"_s}},
        {0,
         u"大于或等于"_s,
         u"2023-07-01"_s,
         {u"系统登陆-登陆成功"_s, u"诊断记录_删除处方"_s, u"修改系统设置"_s}},
        {0, u"小于或等于"_s, u"2023/7/1"_s, {u"药品零售_收款"_s, u"系统登陆-登陆成功"_s}},
        {0,
         u"不等于"_s,
         u"2023-07-02"_s,
         {u"药品零售_收款"_s, u"系统登陆-登陆成功"_s, u"诊断记录_删除处方"_s}},
        {1, u"等于"_s, u"o'brien"_s, {u"系统登陆-登陆成功"_s, u"修改系统设置"_s}},
        {2,
         u"不等于"_s,
         u"修改系统设置"_s,
         {u"药品零售_收款"_s, u"系统登陆-登陆成功"_s, u"诊断记录_删除处方"_s}},
    };
    OperationLogWindow window;
    for (const Case &c : cases) {
        SCOPED_TRACE((c.word + u" "_s + c.keyword).toStdString());
        Query(window, c.item, c.word, c.keyword);
        EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
        EXPECT_EQ(Listed(window), c.listed);
    }
}

TEST_P(OperationLogWindowTest, TheKeywordBoxFollowsTheColumnAndTheOperator) {
    OperationLogWindow window;
    QLineEdit *keyword = window.ui().编辑框_关键字;
    // 操作员 is a text column, and this operator takes no keyword for it, so the box is disabled. For
    // 时间 the comparison needs a date, and the box stays enabled.
    Query(window, 1, u"大于或等于"_s, {});
    EXPECT_FALSE(keyword->isEnabled());
    EXPECT_EQ(KeywordInputModeOf(keyword), int(NormalInput));
    Query(window, 1, u"等于"_s, {});
    EXPECT_TRUE(keyword->isEnabled());
    Query(window, 0, u"小于或等于"_s, {});
    EXPECT_TRUE(keyword->isEnabled());
    EXPECT_EQ(KeywordInputModeOf(keyword), int(DateTimeInput));
}

TEST_P(OperationLogWindowTest, BadKeywordsAreRefusedAndTheListStays) {
    OperationLogWindow window;
    Query(window, 2, u"等于"_s, {});
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"关键字不能为空！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    EXPECT_EQ(window.focusWidget(), window.ui().编辑框_关键字);
    // The four rows from the opening are still listed; the refused query did not empty the grid.
    EXPECT_EQ(Listed(window).size(), 4);

    ui.clearMessages();
    // Shaped like a date, but there is no month 13, so a check of the form alone would let it
    // through.
    Query(window, 0, u"等于"_s, u"2023-13-45"_s);
    EXPECT_EQ(ui.lastMessage(), u"请输入正确的日期，如 2023-07-01！"_s);
    EXPECT_EQ(Listed(window).size(), 4);
}

TEST_P(OperationLogWindowTest, RefreshListsEverythingAgain) {
    OperationLogWindow window;
    Query(window, 1, u"不等于"_s, u"doc"_s);
    ASSERT_EQ(Listed(window).size(), 2);
    // Leaves the keyword box disabled, so the refresh has to enable it again as well as reset the
    // choices.
    Query(window, 1, u"大于或等于"_s, {});
    window.onRefresh();
    EXPECT_TRUE(window.ui().编辑框_关键字->text().isEmpty());
    EXPECT_TRUE(window.ui().编辑框_关键字->isEnabled());
    EXPECT_EQ(window.ui().组合框_查询项目->currentIndex(), 0);
    EXPECT_EQ(window.ui().组合框_查询条件->currentIndex(), 0);
    EXPECT_EQ(Listed(window).size(), 4);
}

TEST_P(OperationLogWindowTest, PrintingAndClosingAreLogged) {
    int previews = 0;
    size_t rowsAtPreview = 0;
    // Stands in for the preview and returns the earlier hook. It refers to local variables, so it
    // has to be taken out before the case ends.
    auto previous = GridControl::SetPreviewHook([&](GridControl &grid) {
        ++previews;
        rowsAtPreview = logRows().size();
        EXPECT_EQ(grid.RowCount(), 5);
    });
    {
        // The closing is logged when the window is destroyed, so the block has to end before the
        // rows are read.
        OperationLogWindow window;
        window.onPrint();
    }
    GridControl::SetPreviewHook(previous);
    EXPECT_EQ(previews, 1);
    // Still only the inserted rows: the printing is logged after the preview, not before.
    EXPECT_EQ(rowsAtPreview, 4u);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4].item, u"操作记录_打印"_s);
    EXPECT_EQ(rows[5].item, u"操作记录_关闭"_s);
    EXPECT_EQ(rows[5].operatorName, u"admin"_s);
}

TEST_P(OperationLogWindowTest, ExportWritesTheGridToTheReportFolder) {
    {
        OperationLogWindow window;
        window.onExport();
    }
    const QStringList files = QDir(folder.file(u"data/报表"_s)).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    // The parts are joined without padding: 2023, 7, 1, 8, 5 and 9 give 202371859.
    EXPECT_EQ(files[0], u"202371859.xlsx"_s); // the compact stamp of the fixed clock
    EXPECT_TRUE(ui.saw(u"导出成功!"_s));
    ASSERT_EQ(ui.openedUrls().size(), 1u);
    EXPECT_TRUE(ui.openedUrls()[0].endsWith(files[0]));

    SheetTable sheet;
    // Five rows again, the heading included, so row 2 of the sheet is row 2 of the grid.
    ASSERT_EQ(ReadExcelSheet(folder.file(u"data/报表/"_s) + files[0], u"Sheet1"_s, &sheet), 5);
    EXPECT_EQ(sheet.paddedRow(0), (QStringList{u"编号"_s, u"时间"_s, u"操作员"_s, u"操作项目"_s}));
    EXPECT_EQ(sheet.cell(2, 2), u"o'brien"_s);
    EXPECT_EQ(sheet.cell(4, 3), u"修改系统设置"_s);

    const auto rows = logRows();
    // The four inserted rows, then one for the export and one for the closing.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[4].item, u"操作记录_导出"_s);
    EXPECT_EQ(rows[5].item, u"操作记录_关闭"_s);
}

INSTANTIATE_TEST_SUITE_P(Databases, OperationLogWindowTest, AllDatabases(), DatabaseName);
