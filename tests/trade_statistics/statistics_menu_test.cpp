// The 统计 menu items open their windows once registered, and the fund ledger's tool windows
// are there for the windows that open them.

#include "admin/component_form.h"
#include "admin/tool_windows.h"
#include "core/main_menu.h"
#include "trade/statistics_menu.h"
#include "trade_statistics/statistics_fixture.h"

#include <QDialog>

using namespace Qt::StringLiterals;

// The empty subclass gives these tests a suite name of their own, which TEST_P and the
// instantiation below are tied to.
class StatisticsMenuTest : public StatisticsTest {};

TEST_P(StatisticsMenuTest, EachItemOpensItsWindowAfterItsRight) {
    // The openers are global and get filled during the test, so a copy is kept to put back at the
    // end.
    const ToolWindowOpeners saved = toolWindowOpeners();
    struct Case {
        const char16_t *word, *window;
    };
    const Case cases[] = {
        {u"药品销售统计", u"药品销售统计"},
        {u"服务项目统计", u"服务收费统计"},
        {u"药品利润统计", u"药品利润统计"},
        {u"资金变动", u"资金变动"},
    };
    // This holds only while no earlier test has left the items registered, which is why they are
    // emptied again below.
    for (const Case &c : cases) EXPECT_FALSE(MenuCommandAvailable(QString::fromUtf16(c.word)));
    RegisterStatisticsMenuItems();
    for (const Case &c : cases) {
        const QString word = QString::fromUtf16(c.word);
        SCOPED_TRACE(word.toStdString());
        int opened = 0;
        ui.onModal(QString::fromUtf16(c.window), [&opened](QDialog &) {
            ++opened;
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(MenuCommandAvailable(word));
        grantOnly(u"资金变动_导出"_s);  // neither the item's right nor one like it
        EXPECT_FALSE(RunMenuCommand(word));
        EXPECT_EQ(opened, 0);
        grantOnly(word);
        EXPECT_TRUE(RunMenuCommand(word));
        EXPECT_EQ(opened, 1);
    }
    int funds = 0;
    // The handler set for this caption in the loop counts into a variable that ended with its
    // iteration, so a new one must be in place before the window opens again.
    ui.onModal(u"资金变动"_s, [&funds](QDialog &) {
        ++funds;
        return int(QDialog::Rejected);
    });
    ComponentForm().OpenFundChanges();
    EXPECT_EQ(funds, 1);
    EXPECT_TRUE(bool(toolWindowOpeners().bookkeeping));
    // An empty opener takes the item out again, so the run on the next database starts with none
    // available.
    for (const Case &c : cases) RegisterWindowOpener(QString::fromUtf16(c.word), {});
    toolWindowOpeners() = saved;
}

INSTANTIATE_TEST_SUITE_P(Databases, StatisticsMenuTest, AllDatabases(), DatabaseName);
