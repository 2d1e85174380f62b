/*
 * Runs each stock-in menu word and checks, from inside the modal window it opens, that words
 * sharing one window still differ by caption, and that a leftover picker request does not turn the
 * plain stock list into a picker.
 */
#include "core/main_menu.h"
#include "trade/stock_in_menu.h"
#include "trade/stock_view_request.h"
#include "trade_stock/stock_fixture.h"

#include <QDialog>

using namespace Qt::StringLiterals;

class StockInMenuTest : public StockInTest {};

TEST_P(StockInMenuTest, EachItemOpensItsWindowInItsMode) {
    RegisterStockInMenuItems();
    stockViewRequest().picker = true;  // left by an earlier picker
    struct Case {
        QString word, window, caption;
    };
    const Case cases[] = {{u"药品购进"_s, u"药品购进"_s, u"药品购进"_s},
                          {u"销售退货"_s, u"药品购进"_s, u"销售退货"_s},
                          {u"购进记录"_s, u"购进记录"_s, u"药品购进记录"_s},
                          {u"销售退货记录"_s, u"购进记录"_s, u"销售退货记录"_s},
                          {u"药品库存"_s, u"药品库存"_s, u"药品库存"_s}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        QString caption;
        // Starts true, so 药品库存 passes only if the button is found and hidden; for the other words
        // the value is not checked.
        bool picking = true;
        ui.onModal(c.window, [&](QDialog &window) {
            caption = window.windowTitle();
            if (auto *pick = window.findChild<QWidget *>(u"按钮_引用选中数据"_s)) picking = !pick->isHidden();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(RunMenuCommand(c.word));
        EXPECT_EQ(caption, c.caption);
        if (c.word == u"药品库存"_s) {
            EXPECT_FALSE(picking);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StockInMenuTest, AllDatabases(), DatabaseName);
