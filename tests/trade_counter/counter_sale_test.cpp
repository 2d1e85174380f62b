// The counter's one road without the windows: a charge and a record delete happen whole or not
// at all, and two tills selling from one batch at once both count.

#include "trade/counter_sale.h"
#include "trade_counter/counter_fixture.h"

#include <barrier>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

CounterCharge Charge(const QString &kind, const QString &operatorName, qint64 payer, double paid) {
    CounterCharge charge;
    charge.kind = kind;
    charge.payerId = payer;
    charge.payerName = u"张三"_s;
    charge.operatorName = operatorName;
    charge.paid = paid;
    charge.paymentMethod = u"现金"_s;
    charge.time = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    charge.compensationPercent = 50;
    return charge;
}

}  // namespace

class CounterChargeTest : public CounterTest {
protected:
    // What a charge or a delete touches, to compare before and after.
    struct Snapshot {
        int headers, boundLines, pendingLines, serviceBound, servicePending, fundRows, logRows;
        double amoxStock, ibuStock;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot snapshot() {
        return {countRows(u"select 编号 from YD_Zd"_s),
                countRows(u"select 编号 from YD_Zdypmx where 对应ID>0 and 增减=-1"_s),
                countRows(u"select 编号 from YD_Zdypmx where 对应ID=0 and 增减=0"_s),
                countRows(u"select 编号 from YD_Zdfwmx where 对应ID>0"_s),
                countRows(u"select 编号 from YD_Zdfwmx where 对应ID=0"_s),
                countRows(u"select 编号 from _Funding"_s),
                countRows(u"select 编号 from _Recording"_s),
                stockOf(ids.amoxBatch),
                stockOf(ids.ibuBatch)};
    }
    void pendSale() {
        addDrugLine(0, u"药品零售"_s, u"王五"_s, ids.amoxicillin, ids.amoxBatch, 2, 12.5);
        addDrugLine(0, u"药品零售"_s, u"王五"_s, ids.ibuprofen, ids.ibuBatch, 1, 22);
    }
};

// A step that fails anywhere leaves the database as before the charge: no header, the lines
// still pending, no fund row, the stock where it was.
TEST_P(CounterChargeTest, AFailedStepOfARetailChargeLeavesNothingBehind) {
    pendSale();
    const Snapshot before = snapshot();
    for (int failing = 1; failing <= 5; ++failing) {
        SetCounterStepHook([failing](int step) { return step != failing; });
        const ChargeResult result = ChargeRetailSale(conn, Charge(u"药品零售"_s, u"王五"_s, ids.patient, 40));
        EXPECT_EQ(result.status, ChargeResult::Failed) << "step " << failing;
        EXPECT_TRUE(snapshot() == before) << "step " << failing;
    }
    SetCounterStepHook({});
    const ChargeResult result = ChargeRetailSale(conn, Charge(u"药品零售"_s, u"王五"_s, ids.patient, 40));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.lines, 2);
    EXPECT_DOUBLE_EQ(result.total, 47);
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 8);
    EXPECT_DOUBLE_EQ(stockOf(ids.ibuBatch), 19);
}

TEST_P(CounterChargeTest, AFailedStepOfAServiceChargeLeavesNothingBehind) {
    addServiceLine(0, u"王五"_s, u"针灸"_s, 2, 30);
    const Snapshot before = snapshot();
    for (int failing = 1; failing <= 4; ++failing) {
        SetCounterStepHook([failing](int step) { return step != failing; });
        EXPECT_EQ(ChargeServices(conn, Charge(u"服务收费"_s, u"王五"_s, ids.patient, 60)).status, ChargeResult::Failed)
            << "step " << failing;
        EXPECT_TRUE(snapshot() == before) << "step " << failing;
    }
    SetCounterStepHook({});
    EXPECT_TRUE(ChargeServices(conn, Charge(u"服务收费"_s, u"王五"_s, ids.patient, 60)));
}

TEST_P(CounterChargeTest, AFailedStepOfARecordDeleteLeavesTheRecordWhole) {
    pendSale();
    const ChargeResult sale = ChargeRetailSale(conn, Charge(u"药品零售"_s, u"王五"_s, ids.patient, 47));
    ASSERT_TRUE(sale);
    const Snapshot before = snapshot();
    for (int failing = 1; failing <= 5; ++failing) {
        SetCounterStepHook([failing](int step) { return step != failing; });
        EXPECT_EQ(DeleteRetailRecord(conn, sale.recordId, u"药品零售"_s, u"药品零售记录记录_删除"_s),
                  RecordDelete::Failed)
            << "step " << failing;
        EXPECT_TRUE(snapshot() == before) << "step " << failing;
    }
    SetCounterStepHook({});
    EXPECT_EQ(DeleteRetailRecord(conn, sale.recordId, u"药品零售"_s, u"药品零售记录记录_删除"_s), RecordDelete::Deleted);
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 10);
    EXPECT_DOUBLE_EQ(stockOf(ids.ibuBatch), 20);
    // Deleted once: a second delete finds nothing and returns no stock twice.
    EXPECT_EQ(DeleteRetailRecord(conn, sale.recordId, u"药品零售"_s, u"药品零售记录记录_删除"_s), RecordDelete::Missing);
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 10);
}

// A record is deleted only by the window of its kind: the service records cannot remove a sale.
TEST_P(CounterChargeTest, ARecordOfAnotherKindIsNotDeleted) {
    pendSale();
    const ChargeResult sale = ChargeRetailSale(conn, Charge(u"药品零售"_s, u"王五"_s, ids.patient, 47));
    ASSERT_TRUE(sale);
    const Snapshot before = snapshot();
    EXPECT_EQ(DeleteServiceRecord(conn, sale.recordId, u"服务收费记录_删除"_s), RecordDelete::Missing);
    EXPECT_EQ(DeleteRetailRecord(conn, sale.recordId, u"购进退货"_s, u"购进退货记录记录_删除"_s), RecordDelete::Missing);
    EXPECT_TRUE(snapshot() == before);
}

TEST_P(CounterChargeTest, ChargesRefuseWhatCannotBeRecorded) {
    // Another operator's and another mode's lines are not this operator's sale.
    addDrugLine(0, u"药品零售"_s, u"李四"_s, ids.amoxicillin, ids.amoxBatch, 1, 12.5);
    addDrugLine(0, u"购进退货"_s, u"王五"_s, ids.amoxicillin, ids.amoxBatch, 1, 8);
    addServiceLine(7, u"王五"_s, u"诊查费"_s, 1, 10);
    const Snapshot before = snapshot();
    EXPECT_EQ(ChargeRetailSale(conn, Charge(u"药品零售"_s, u"王五"_s, ids.patient, 1)).status, ChargeResult::NoLines);
    EXPECT_EQ(ChargeServices(conn, Charge(u"服务收费"_s, u"王五"_s, ids.patient, 1)).status, ChargeResult::NoLines);
    pendSale();
    const Snapshot pending = snapshot();
    EXPECT_EQ(ChargeRetailSale(conn, Charge(u"药品零售"_s, u"王五"_s, 0, 47)).status, ChargeResult::Failed);
    EXPECT_EQ(ChargeRetailSale(conn, Charge(u"药品零售"_s, u"王五"_s, ids.patient, qQNaN())).status,
              ChargeResult::Failed);
    EXPECT_TRUE(snapshot() == pending);
    EXPECT_EQ(before.headers, pending.headers);
}

// Two tills, two cashiers, one batch, at the same moment: both sales are recorded, the batch
// loses both quantities and the ledger has both rows with balances that add up.
TEST_P(CounterChargeTest, TwoTillsSellingFromOneBatchAtOnceBothCount) {
    if (!isPostgres()) GTEST_SKIP() << "SQLite admits one writer at a time; the race is PostgreSQL's";
    DbConnection other;
    ASSERT_TRUE(openAnother(other));
    addDrugLine(0, u"药品零售"_s, u"王五"_s, ids.amoxicillin, ids.amoxBatch, 3, 12.5);
    addDrugLine(0, u"药品零售"_s, u"李四"_s, ids.amoxicillin, ids.amoxBatch, 4, 12.5);

    // Both charges have written their header before either goes on.
    std::barrier meet(2);
    SetCounterStepHook([&meet](int step) {
        if (step == 1) meet.arrive_and_wait();
        return true;
    });
    ChargeResult first, second;
    std::thread till1([&] { first = ChargeRetailSale(conn, Charge(u"药品零售"_s, u"王五"_s, ids.patient, 37.5)); });
    std::thread till2([&] { second = ChargeRetailSale(other, Charge(u"药品零售"_s, u"李四"_s, ids.patient, 50)); });
    till1.join();
    till2.join();
    SetCounterStepHook({});

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.recordId, second.recordId);
    EXPECT_DOUBLE_EQ(stockOf(ids.amoxBatch), 10 - 3 - 4);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx where 对应ID=? and 医师='王五'"_s, {first.recordId}), 1);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx where 对应ID=? and 医师='李四'"_s, {second.recordId}), 1);
    EXPECT_EQ(countRows(u"select 编号 from _Funding where 对应ID=? and 实收=37.5"_s, {first.recordId}), 1);
    EXPECT_EQ(countRows(u"select 编号 from _Funding where 对应ID=? and 实收=50"_s, {second.recordId}), 1);
    EXPECT_DOUBLE_EQ(number(u"select max(收支余额) from _Funding"_s), 187.5);
}

INSTANTIATE_TEST_SUITE_P(Databases, CounterChargeTest, AllDatabases(), DatabaseName);
