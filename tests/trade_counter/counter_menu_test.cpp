// The main menu's counter items open their window in the mode of the item.

#include "core/main_menu.h"
#include "trade/counter_menu.h"
#include "trade_counter/counter_fixture.h"

#include <QDialog>

using namespace Qt::StringLiterals;

// Runs the counter's menu words one after another and checks which window comes up and which mode
// its title shows. The items are registered first, then a modal hook reads each title and rejects
// the dialog in the user's place. At the end the words get empty openers.
class CounterMenuTest : public CounterTest {};

TEST_P(CounterMenuTest, EachItemOpensItsWindowInItsMode) {
    struct Case {
        const char16_t *word;
        const char16_t *window;  // objectName
        const char16_t *title;   // the mode the window took
    };
    const Case cases[] = {
        {u"药品零售", u"零售", u"药品零售"},
        {u"购进退货", u"零售", u"购进退货"},
        {u"零售记录", u"零售记录", u"药品零售记录"},
        {u"购进退货记录", u"零售记录", u"购进退货记录"},
        {u"服务收费", u"服务收费", u"服务收费"},
        {u"服务收费记录", u"服务收费记录", u"服务收费记录"},
    };
    RegisterCounterMenuItems();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.word).toStdString());
        // Starts empty on each round, so a command whose window never reaches the hook fails the
        // title check below.
        QString title;
        ui.onModal(QString::fromUtf16(c.window), [&title](QDialog &window) {
            title = window.windowTitle();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(MenuCommandAvailable(QString::fromUtf16(c.word)));
        EXPECT_TRUE(RunMenuCommand(QString::fromUtf16(c.word)));
        EXPECT_EQ(title, QString::fromUtf16(c.title));
    }
    for (const Case &c : cases) RegisterWindowOpener(QString::fromUtf16(c.word), {});
}

INSTANTIATE_TEST_SUITE_P(Databases, CounterMenuTest, AllDatabases(), DatabaseName);
