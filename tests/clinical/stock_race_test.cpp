// Two workstations selling the last units of one batch at the same moment, round after round:
// a cashier's retail sale on one connection and a doctor's charged and dispensed prescription on
// another. One of them gets the goods; the other is told the batch is short and records nothing.

#include "clinical/clinical_fixture.h"
#include "clinical/prescription_save.h"
#include "trade/counter_sale.h"

#include <barrier>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kCashier = u"王五"_s;
const QString kDoctor = u"李医生"_s;
constexpr double kPrice = 20;

}  // namespace

class StockRaceTest : public ClinicalTest {};

TEST_P(StockRaceTest, TwoWorkstationsSellingTheLastUnitsNeverOversell) {
    constexpr int kRounds = 30;
    // One batch of the drug per round, holding the 2 units that both want.
    std::vector<qint64> batches;
    for (int i = 0; i < kRounds; ++i) batches.push_back(addBatch(clinic.amoxicillin.id, 2, u"2024-02-01"_s));
    const int logRowsBefore = countRows(u"select 编号 from _Recording"_s);

    struct Outcome {
        bool sold = false;
        qint64 recordId = 0;
        bool refusedShort = false;  // told the batch was short
    };
    std::vector<Outcome> cashier(kRounds), doctor(kRounds);
    std::barrier meet(2);
    const QDateTime time = Today();

    auto cashierTill = [&] {
        DbConnection own;
        if (!openAnother(own)) {
            meet.arrive_and_drop();
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            RetailLine line;
            line.drugId = clinic.amoxicillin.id;
            line.batchId = batches[size_t(round)];
            line.unit = u"盒"_s;
            line.quantity = 2;
            line.price = kPrice;
            line.cost = 12;
            if (AddPendingRetailLine(own, u"药品零售"_s, kCashier, line, 60, time) <= 0) break;
            CounterCharge charge;
            charge.kind = u"药品零售"_s;
            charge.payerId = clinic.patient;
            charge.payerName = u"张三"_s;
            charge.operatorName = kCashier;
            charge.paid = 2 * kPrice;
            charge.paymentMethod = u"现金"_s;
            charge.time = time;
            meet.arrive_and_wait();
            const ChargeResult result = ChargeRetailSale(own, charge);
            cashier[size_t(round)] = {bool(result), result.recordId, result.status == ChargeResult::Short};
            // A refused sale's line is taken off by the cashier before the next customer.
            DiscardPendingRetailLines(own, u"药品零售"_s, kCashier);
        }
    };
    auto doctorDesk = [&] {
        DbConnection own;
        if (!openAnother(own)) {
            meet.arrive_and_drop();
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            PrescriptionLine line;
            line.drugId = clinic.amoxicillin.id;
            line.batchId = batches[size_t(round)];
            line.unit = u"盒"_s;
            line.quantity = line.dose = 2;
            line.times = 1;
            line.price = kPrice;
            line.cost = 12;
            if (AddPrescriptionLine(own, 0, kDoctor, line, 60, time) <= 0) break;
            PrescriptionSave save;
            save.patientId = clinic.patient;
            save.payerName = u"张三"_s;
            save.diagnosis = u"感冒"_s;
            save.doctor = save.operatorName = kDoctor;
            save.kind = kWesternPrescription;
            save.charge = save.dispense = true;
            save.cashier = u"王收费"_s;
            save.dispenser = u"赵司药"_s;
            save.time = time;
            save.compensationPercent = 60;
            meet.arrive_and_wait();
            const PrescriptionSaveResult result = SavePrescription(own, save);
            doctor[size_t(round)] = {bool(result), result.visitId,
                                     result.status == PrescriptionSaveResult::Short};
            DiscardPendingPrescriptionLines(own, kDoctor);
        }
    };
    std::thread first(cashierTill), second(doctorDesk);
    first.join();
    second.join();

    int cashierSales = 0, doctorSales = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const Outcome &c = cashier[size_t(round)], &d = doctor[size_t(round)];
        // Exactly one gets the goods; the other was told why it got nothing.
        ASSERT_NE(c.sold, d.sold);
        EXPECT_TRUE(c.sold || c.refusedShort);
        EXPECT_TRUE(d.sold || d.refusedShort);
        cashierSales += c.sold;
        doctorSales += d.sold;
        const qint64 batch = batches[size_t(round)];
        EXPECT_DOUBLE_EQ(stock(batch), 0);
        // The units taken are the units of the lines that record a sale from the batch.
        EXPECT_DOUBLE_EQ(number(u"select sum(次数*剂量) from YD_Zdypmx where 库存ID=? and 增减=-1 and 对应ID>0"_s,
                                {batch}),
                         2);
        const qint64 record = c.sold ? c.recordId : d.recordId;
        EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx where 库存ID=? and 对应ID=?"_s, {batch, record}), 1);
    }
    EXPECT_EQ(cashierSales + doctorSales, kRounds);

    // Each workstation's income rows are its sales, one each, for what it charged.
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 处方类别='药品零售'"_s), cashierSales);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 处方类别=?"_s, {kWesternPrescription}), doctorSales);
    EXPECT_EQ(countRows(u"select a.编号 from _Funding a, YD_Zd b where b.编号=a.对应ID and a.对应表名='YD_Zd' "
                        "and a.收款人=? and a.科目='药品零售' and a.实收=? and b.处方类别='药品零售'"_s,
                        {kCashier, 2 * kPrice}),
              cashierSales);
    EXPECT_EQ(countRows(u"select a.编号 from _Funding a, YD_Zd b where b.编号=a.对应ID and a.对应表名='YD_Zd' "
                        "and a.收款人=? and a.科目='处方' and a.实收=? and b.取药标记='√'"_s,
                        {kDoctor, 2 * kPrice}),
              doctorSales);
    EXPECT_EQ(countRows(u"select 编号 from _Funding where 对应表名='YD_Zd'"_s), kRounds);
    // The doctor's save writes its log row; a refused save writes none, and a sale none.
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='操作诊断开方'"_s), doctorSales);
    EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), logRowsBefore + doctorSales);
    // The running balance still adds up over every row.
    EXPECT_NEAR(number(u"select 收支余额 from _Funding order by 编号 desc"_s),
                number(u"select sum(实收*增减) from _Funding"_s), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Databases, StockRaceTest, AllDatabases(), DatabaseName);
