// Each counter window has its own database connection while it is open and gives it back when
// it is destroyed, so opening the windows all day leaves no sessions behind on the server.

#include "core/window_modes.h"
#include "trade/line_details_window.h"
#include "trade/retail_records_window.h"
#include "trade/retail_window.h"
#include "trade/service_charge_records_window.h"
#include "trade/service_charge_window.h"
#include "trade_counter/counter_fixture.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class WindowConnectionTest : public CounterTest {
protected:
    int sessions() {
        return int(number(u"select count(*) from pg_stat_activity where datname=current_database()"_s));
    }
    // A server process ends a moment after its client has hung up.
    int sessionsOnceSettled(int expected) {
        int count = sessions();
        for (int i = 0; i < 100 && count != expected; ++i) {
            QTest::qWait(20);
            count = sessions();
        }
        return count;
    }
};

TEST_P(WindowConnectionTest, EveryCounterWindowClosesItsConnectionWhenDestroyed) {
    if (!isPostgres()) GTEST_SKIP() << "sessions are counted on the server";
    struct Case {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> open;
    };
    const Case cases[] = {
        {"Retail", [] { RetailMode() = u"药品零售"_s; return std::unique_ptr<QWidget>(new RetailWindow); }},
        {"RetailRecords",
         [] { RetailRecordsMode() = u"购进退货记录"_s; return std::unique_ptr<QWidget>(new RetailRecordsWindow); }},
        {"LineDetails",
         [] {
             lineDetailsRequest() = LineDetailsRequest{u"1"_s, u"服务收费"_s};
             return std::unique_ptr<QWidget>(new LineDetailsWindow);
         }},
        {"ServiceCharge", [] { return std::unique_ptr<QWidget>(new ServiceChargeWindow); }},
        {"ServiceRecords", [] { return std::unique_ptr<QWidget>(new ServiceChargeRecordsWindow); }},
    };
    const int before = sessions();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = c.open();
        EXPECT_EQ(sessions(), before + 1);
        window.reset();
        EXPECT_EQ(sessionsOnceSettled(before), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, WindowConnectionTest, AllDatabases(), DatabaseName);
