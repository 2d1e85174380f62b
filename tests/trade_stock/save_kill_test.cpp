#include "trade/stock_in.h"
#include "trade_stock/stock_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// A workstation that dies in the middle of a purchase save (power cut, killed program) leaves the
// save undone as a whole: no header without its fund row, no batch bound to a missing voucher.
class PurchaseSaveKillTest : public StockInTest {
protected:
    struct Counts {
        int vouchers, fundRows, suppliers, pending, bound;
        bool operator==(const Counts &) const = default;
    };
    Counts counts() {
        return {countRows(u"select 编号 from YD_Jhrk"_s), countRows(u"select 编号 from _Funding"_s),
                countRows(u"select 编号 from _Parameter where 名称='康达医药'"_s),
                countRows(u"select 编号 from YD_Spkc where 对应ID=0"_s),
                countRows(u"select 编号 from YD_Spkc where 对应ID>0"_s)};
    }
    // Runs the save in a child process that ends itself right after the statement numbered
    // stopAfter (0: it runs to the end). Returns the child's exit code.
    int saveInChild(int stopAfter) {
        // No connection of this process crosses the fork: the child opens its own.
        rs.Close();
        conn.Close();
        const pid_t child = fork();
        if (child == 0) {
            DbConnection own;
            if (!openAnother(own)) _exit(3);
            SetPurchaseSaveHook([stopAfter](int step) {
                if (step == stopAfter) _exit(9);
            });
            PurchaseVoucher voucher;
            voucher.mode = u"药品购进"_s;
            voucher.operatorName = u"王五"_s;
            voucher.supplier = u"康达医药"_s;
            voucher.date = Today();
            voucher.handler = u"王五"_s;
            voucher.payable = voucher.paid = 100;
            voucher.time = QDateTime(Today(), QTime(10, 0));
            _exit(SavePurchase(own, voucher) ? 0 : 4);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(openAnother(conn));
        rs.Bind(conn);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_P(PurchaseSaveKillTest, AKilledSaveLeavesAllOrNothing) {
    addBatch(drugs.amoxicillin, 10, 10);
    addBatch(drugs.banlangen, 20, 20);
    const Counts before = counts();
    ASSERT_EQ(before, (Counts{0, 0, 0, 2, 0}));
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(saveInChild(step), 9);
        EXPECT_EQ(counts(), before);
        if (!isPostgres()) {
            EXPECT_EQ(text(u"pragma integrity_check"_s), u"ok"_s);
        }
    }
    ASSERT_EQ(saveInChild(0), 0);
    EXPECT_EQ(counts(), (Counts{1, 1, 1, 0, 2}));
    if (!isPostgres()) {
        EXPECT_EQ(text(u"pragma integrity_check"_s), u"ok"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, PurchaseSaveKillTest, AllDatabases(), DatabaseName);
