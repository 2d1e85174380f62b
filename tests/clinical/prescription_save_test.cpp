// The save, charge and dispense of a visit without the window, and the lines it is made of.

#include "clinical/clinical_fixture.h"
#include "clinical/prescription_save.h"
#include "platform/ini.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The dose is taken as given and not worked out from the quantity, so a caller has to pass a
// matching pair, such as 12 pieces and 0.5 for a box of 24. The cost is 60% of the price: 20 gives
// 12, which is also the cost of the fixture's batch.
PrescriptionLine Line(const ClinicDrug &drug, double quantity, double dose, int times, double price,
                      const QString &unit, const QString &split = u"否"_s) {
    PrescriptionLine line;
    line.drugId = drug.id;
    line.batchId = drug.batch;
    line.usage = u"口服"_s;
    line.split = split;
    line.unit = unit;
    line.quantity = quantity;
    line.dose = dose;
    line.times = times;
    line.price = price;
    line.cost = price * 0.6;
    return line;
}

// The ratio is a percentage of count × price: 2 × 5 at 50 compensates 5.
PrescriptionServiceLine Service(const QString &name, double count, double price, double ratio) {
    return {name, count, price, ratio};
}

} // namespace

// The tests write lines with visit id 0, which makes them pending for a doctor, and then call
// SavePrescription, which binds them to a visit and, as asked, charges and dispenses. Results are
// read back from the tables, so a wrong return value and a wrong row are caught separately.
class PrescriptionSaveTest : public ClinicalTest {
  protected:
    // visitId keeps its default, which makes the save create a visit. operatorName has to be the
    // doctor the pending lines were written for, or the save would not find them; doctor is merely
    // the name stored in the header.
    PrescriptionSave NewVisit(bool charge, bool dispense) const {
        PrescriptionSave save;
        save.patientId = clinic.patient;
        save.payerName = u"张三"_s;
        save.diagnosis = u"急性上呼吸道感染"_s;
        save.symptom = u"发热、咽痛"_s;
        save.advice = u"多饮水"_s;
        save.department = u"内科"_s;
        save.doctor = u"李医生"_s;
        save.kind = kWesternPrescription;
        save.operatorName = u"李医生"_s;
        save.charge = charge;
        save.dispense = dispense;
        save.cashier = u"王收费"_s;
        save.dispenser = u"赵司药"_s;
        save.time = Today();
        save.compensationPercent = 60;
        return save;
    }

    // The worked example: 2 盒 阿莫西林 at 20 and 2 × 注射费 at 5, pending for 李医生.
    void WriteExampleLines() {
        // The writers return the new row's id, and 0 for a refusal. With this pair the drugs come
        // to 40, the service to 10 and the compensation to 40 × 60% + 10 × 50% = 29.
        ASSERT_GT(AddPrescriptionLine(conn, 0, u"李医生"_s, Line(clinic.amoxicillin, 2, 2, 1, 20, u"盒"_s),
                                      60, Today()),
                  0);
        ASSERT_GT(AddPrescriptionServiceLine(conn, 0, u"李医生"_s, Service(u"注射费"_s, 2, 5, 50), Today()),
                  0);
    }

    // A count without a condition, so it also catches a second header written by mistake.
    int visits() { return countRows(u"select 编号 from YD_Zd"_s); }
};

TEST_P(PrescriptionSaveTest, OpeningClearsOnlyTheOperatorsPendingPrescriptionAndServiceLines) {
    // The rows are inserted directly, because the line writer takes neither the kind nor a bound
    // visit that does not exist.
    auto drugLine = [&](qint64 visit, const QString &kind, const QString &doctor) {
        ASSERT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,数量,剂量,次数,单价,类别,医师) "
                                 "values(?,?,?,1,1,1,20,?,?)"_s,
                                 {visit, clinic.amoxicillin.id, clinic.amoxicillin.batch, kind, doctor}));
    };
    // One line that must go, followed by three that each differ from it in a single point: the
    // kind, the doctor, the visit. A condition dropped from the delete would take one of them
    // along.
    drugLine(0, u"处方"_s, u"李医生"_s);
    drugLine(0, u"药品零售"_s, u"李医生"_s);
    drugLine(0, u"处方"_s, u"王医生"_s);
    drugLine(7, u"处方"_s, u"李医生"_s);
    for (const QString &doctor : {u"李医生"_s, u"王医生"_s})
        ASSERT_TRUE(conn.Execute(
            u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,医师) values(0,'注射费',1,5,?)"_s, {doctor}));

    ASSERT_TRUE(DiscardPendingPrescriptionLines(conn, u"李医生"_s));

    // The retail line of the same doctor, the other doctor's pending line and the line already
    // bound to visit 7 stay.
    EXPECT_EQ(rows(u"select 对应ID,类别,医师 from YD_Zdypmx order by 编号"_s),
              QStringList({u"0|药品零售|李医生"_s, u"0|处方|王医生"_s, u"7|处方|李医生"_s}));
    EXPECT_EQ(rows(u"select 医师 from YD_Zdfwmx"_s), QStringList{u"王医生"_s});
}

// The dose is the number of packages taken, which is what price and stock are counted in. For a
// split package it is quantity / package size, so 12 of 24 gives 0.5; for a whole one it is the
// quantity itself.
TEST(PrescriptionDoseTest, DoseCountsPackagesAndRefusesWhatCannotBeCounted) {
    struct Case {
        const char *what;
        double quantity;
        bool split;
        double packageSize;
        // No value stands for a refusal, which keeps it apart from a dose of 0.
        std::optional<double> dose;
    };
    // NaN compares false with every number, so a check that only asks whether the quantity is zero
    // or less would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"whole packages", 2, false, 24, 2},
        {"ten of ten pieces is one package", 10, true, 10, 1},
        {"twelve of 24 pieces is half a package", 12, true, 24, 0.5},
        {"whole packages ignore the package size", 3, false, 0, 3},
        {"split without a package size", 10, true, 0, std::nullopt},
        {"split with a negative package size", 10, true, -5, std::nullopt},
        {"zero quantity", 0, false, 24, std::nullopt},
        {"negative quantity", -1, true, 24, std::nullopt},
        {"not a number", nan, false, 24, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DoseOf(c.quantity, c.split, c.packageSize), c.dose) << c.what;
}

TEST_P(PrescriptionSaveTest, LineWritersRefuseValuesThatCannotBeCharged) {
    struct Case {
        const char *what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(PrescriptionLine &);
    };
    const Case cases[] = {
        {"zero quantity", [](PrescriptionLine &l) { l.quantity = 0; }},
        {"negative quantity", [](PrescriptionLine &l) { l.quantity = -1; }},
        {"zero dose", [](PrescriptionLine &l) { l.dose = 0; }},
        {"infinite dose", [](PrescriptionLine &l) { l.dose = std::numeric_limits<double>::infinity(); }},
        {"zero count", [](PrescriptionLine &l) { l.times = 0; }},
        {"negative price", [](PrescriptionLine &l) { l.price = -1; }},
        {"no batch", [](PrescriptionLine &l) { l.batchId = 0; }},
    };
    // This line holds 1|1|1|20 while the spoiled ones start from 2|2|1|20, so an update that got
    // through even in part would show in the final select.
    const qint64 kept = AddPrescriptionLine(conn, 0, u"李医生"_s,
                                            Line(clinic.amoxicillin, 1, 1, 1, 20, u"盒"_s), 60, Today());
    ASSERT_GT(kept, 0);
    // Each case spoils one field of an otherwise good line, so the refusal can only come from that
    // field. Adding and updating must apply the same limits.
    for (const Case &c : cases) {
        PrescriptionLine line = Line(clinic.amoxicillin, 2, 2, 1, 20, u"盒"_s);
        c.spoil(line);
        EXPECT_EQ(AddPrescriptionLine(conn, 0, u"李医生"_s, line, 60, Today()), 0) << c.what;
        EXPECT_FALSE(UpdatePrescriptionLine(conn, kept, 0, u"李医生"_s, line, 60, Today())) << c.what;
    }
    EXPECT_EQ(rows(u"select 数量,剂量,次数,单价 from YD_Zdypmx"_s), QStringList{u"1|1|1|20"_s});
    // Service lines have limits of their own: a count of 0 and a negative price are refused, and
    // no row is left behind.
    EXPECT_EQ(AddPrescriptionServiceLine(conn, 0, u"李医生"_s, Service(u"注射费"_s, 0, 5, 50), Today()), 0);
    EXPECT_EQ(AddPrescriptionServiceLine(conn, 0, u"李医生"_s, Service(u"注射费"_s, 1, -5, 50), Today()), 0);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdfwmx"_s), 0);
}

// While a line is pending, its doctor is part of its key: with the right row id but another
// doctor's name, both change and delete return false. Bound lines are different, as a reopened
// visit can be changed under another name.
TEST_P(PrescriptionSaveTest, AnotherDoctorsPendingLineCannotBeChangedOrDeleted) {
    const qint64 theirs = AddPrescriptionLine(conn, 0, u"王医生"_s,
                                              Line(clinic.amoxicillin, 1, 1, 1, 20, u"盒"_s), 60, Today());
    const qint64 service =
        AddPrescriptionServiceLine(conn, 0, u"王医生"_s, Service(u"注射费"_s, 1, 5, 50), Today());
    ASSERT_GT(theirs, 0);
    ASSERT_GT(service, 0);
    EXPECT_FALSE(UpdatePrescriptionLine(conn, theirs, 0, u"李医生"_s,
                                        Line(clinic.amoxicillin, 3, 3, 1, 20, u"盒"_s), 60, Today()));
    EXPECT_FALSE(DeletePrescriptionLine(conn, theirs, 0, u"李医生"_s));
    EXPECT_FALSE(
        UpdatePrescriptionServiceLine(conn, service, 0, u"李医生"_s, Service(u"x"_s, 9, 9, 0), Today()));
    EXPECT_FALSE(DeletePrescriptionServiceLine(conn, service, 0, u"李医生"_s));
    // The return values alone would not show a write that happened anyway, so the rows are read as
    // well.
    EXPECT_EQ(rows(u"select 数量 from YD_Zdypmx"_s), QStringList{u"1"_s});
    EXPECT_EQ(rows(u"select 名称,次数 from YD_Zdfwmx"_s), QStringList{u"注射费|1"_s});
}

// The worked example, all three boxes ticked: header, bound lines, compensation, the income row
// with its running balance, the dispensed stock and the log entry.
TEST_P(PrescriptionSaveTest, NewVisitChargedAndDispensedInOneSave) {
    // An earlier income row: the new row's balance runs on from it.
    ASSERT_TRUE(conn.Execute(u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,收支余额) "
                             "values(0,'',1,'收入','其他',100,100,100)"_s));
    // The lines must be there before the save, which picks up what is pending and takes no lines
    // as an argument.
    WriteExampleLines();

    const PrescriptionSaveResult result = SavePrescription(conn, NewVisit(true, true));
    ASSERT_TRUE(result);
    const qint64 id = result.visitId;
    // The save also adds an income row and a log row, so the id has to be that of the header table
    // and not simply the last one inserted.
    EXPECT_EQ(id, conn.lastInsertId(u"YD_Zd"_s));
    EXPECT_EQ(result.total, 50);
    // Only drug lines are counted; the service line takes nothing from stock.
    EXPECT_EQ(result.dispensedLines, 1);

    // 40 for the drugs and 10 for the service give 50, and the compensation is 24 + 5 = 29.
    EXPECT_EQ(
        rows(
            u"select "
            u"患者ID,就诊时间,诊断名称,症状,处方类别,药品金额,服务金额,收费合计,补偿金额,医师,科室,医嘱,收费,"
            "收费标记,取药标记,司药 from YD_Zd"_s),
        QStringList{
            u"%1|2024-03-05 09:30:00|急性上呼吸道感染|发热、咽痛|西药处方|40|10|50|29|李医生|内科|多饮水|王收费|√|√|赵司药"_s
                .arg(clinic.patient)});
    EXPECT_EQ(rows(u"select 对应ID,增减,医师 from YD_Zdypmx"_s), QStringList{u"%1|-1|李医生"_s.arg(id)});
    EXPECT_EQ(rows(u"select 对应ID,增减,医师 from YD_Zdfwmx"_s), QStringList{u"%1|-1|李医生"_s.arg(id)});
    // The balance is 100 + 50 = 150. 收款人 holds the doctor's name, while the cashier's name is kept
    // in the visit's 收费.
    EXPECT_EQ(rows(u"select 对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额 "
                   u"from _Funding "
                   "where 对应表名='YD_Zd'"_s),
              QStringList{u"%1|YD_Zd|1|收入|处方|50|50|张三|李医生|现金|2024-03-05 09:30:00|150"_s.arg(id)});
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 3);
    // The log names the operator by login, not by the doctor's name used in the other tables.
    EXPECT_EQ(rows(u"select 时间,操作员,操作项目 from _Recording"_s),
              QStringList{u"2024-03-05 09:30:00|li|操作诊断开方"_s});
}

TEST_P(PrescriptionSaveTest, SaveWithoutChargeOrDispenseMovesNeitherMoneyNorStock) {
    WriteExampleLines();
    const PrescriptionSaveResult result = SavePrescription(conn, NewVisit(false, false));
    ASSERT_TRUE(result);
    // The total is stored even when nothing is charged. The names of cashier and dispenser stay
    // empty although NewVisit supplies them, because they belong to the two marks.
    EXPECT_EQ(rows(u"select 收费标记,取药标记,收费,司药,收费合计 from YD_Zd"_s), QStringList{u"||||50"_s});
    // With union all both rows are kept; a plain union would merge the two equal zeros into one.
    EXPECT_EQ(rows(u"select 增减 from YD_Zdypmx union all select 增减 from YD_Zdfwmx"_s),
              QStringList({u"0"_s, u"0"_s}));
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 0);
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 5);
}

// One amount per line everywhere: 剂量 × 次数 × 单价, so a split package and several doses are
// charged and compensated for what leaves the batch.
TEST_P(PrescriptionSaveTest, SplitPackagesAndDosesAreChargedAndCompensatedByDoseTimesCount) {
    // 12 of 24 粒 is half a box at 20; three doses of two herbs' grams.
    ASSERT_GT(AddPrescriptionLine(conn, 0, u"李医生"_s,
                                  Line(clinic.amoxicillin, 12, 0.5, 1, 20, u"粒"_s, u"是"_s), 60, Today()),
              0);
    // 10 g × 3 doses × 0.35 = 10.5, and 30 g leave the batch. The line after it makes 6 × 3 × 0.2
    // = 3.6 and takes 18 g.
    ASSERT_GT(AddPrescriptionLine(conn, 0, u"李医生"_s,
                                  Line(clinic.danggui, 10, 10, 3, 0.35, u"g"_s, u"是"_s), 60, Today()),
              0);
    ASSERT_GT(AddPrescriptionLine(conn, 0, u"李医生"_s, Line(clinic.gancao, 6, 6, 3, 0.2, u"g"_s, u"是"_s),
                                  60, Today()),
              0);

    const PrescriptionSaveResult result = SavePrescription(conn, NewVisit(true, true));
    ASSERT_TRUE(result);
    // 10 + 10.5 + 3.6; 甘草 has no compensation: (10 + 10.5) × 60%.
    EXPECT_EQ(rows(u"select 药品金额,收费合计,补偿金额 from YD_Zd"_s), QStringList{u"24.1|24.1|12.3"_s});
    // The amount received has to be the header's total, not a sum worked out another way.
    EXPECT_EQ(number(u"select 实收 from _Funding"_s), 24.1);
    // The same product without the price leaves each batch: 5 - 0.5 × 1, 500 - 10 × 3 and 300 - 6
    // × 3.
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 4.5);
    EXPECT_EQ(stock(clinic.danggui.batch), 470);
    EXPECT_EQ(stock(clinic.gancao.batch), 282);
}

TEST_P(PrescriptionSaveTest, ADoctorNameTypedIntoTheWindowIsStoredAndTheLinesAreStillBound) {
    WriteExampleLines();
    PrescriptionSave save = NewVisit(true, false);
    // Only the header's doctor changes; operatorName still names the one who wrote the lines, and
    // the binding goes by that.
    save.doctor = u"王医生"_s;
    const PrescriptionSaveResult result = SavePrescription(conn, save);
    ASSERT_TRUE(result);
    EXPECT_EQ(text(u"select 医师 from YD_Zd"_s), u"王医生"_s);
    EXPECT_EQ(text(u"select 收款人 from _Funding"_s), u"王医生"_s);
    // Both lines carry the new visit id but keep the doctor who wrote them.
    EXPECT_EQ(rows(u"select 对应ID,医师 from YD_Zdypmx union all select 对应ID,医师 from YD_Zdfwmx"_s),
              QStringList({u"%1|李医生"_s.arg(result.visitId), u"%1|李医生"_s.arg(result.visitId)}));
}

// A visit saved again is never charged or dispensed twice: its one income row follows the new
// total, a changed dispensed line gives its old goods back and takes the new ones.
TEST_P(PrescriptionSaveTest, SavingAChargedAndDispensedVisitAgainChargesAndDispensesOnce) {
    WriteExampleLines();
    const PrescriptionSaveResult first = SavePrescription(conn, NewVisit(true, true));
    ASSERT_TRUE(first);
    const qint64 id = first.visitId;
    ASSERT_EQ(stock(clinic.amoxicillin.batch), 3);
    // The select needs no condition, as the example has a single drug line.
    const qint64 line = qint64(number(u"select 编号 from YD_Zdypmx"_s));

    // Reopened: 数量 2 → 3 on the dispensed line, one more (undispensed) line of 布洛芬.
    ASSERT_TRUE(UpdatePrescriptionLine(conn, line, id, u"王医生"_s,
                                       Line(clinic.amoxicillin, 3, 3, 1, 20, u"盒"_s), 60, Today()));
    // The change moves stock at once, without waiting for a save: 3 + 2 given back - 3 taken = 2.
    // The other doctor's name is accepted because the line is bound to a visit.
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 2);
    ASSERT_GT(
        AddPrescriptionLine(conn, id, u"王医生"_s, Line(clinic.ibuprofen, 1, 1, 1, 22, u"盒"_s), 60, Today()),
        0);

    PrescriptionSave again = NewVisit(true, true);
    // The visit id turns the save into an update of that header; left at its default it would
    // create a second visit.
    again.visitId = id;
    again.time = Today().addSecs(600);
    const PrescriptionSaveResult second = SavePrescription(conn, again);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.visitId, id);
    // Only the added line is still undispensed. The changed one was settled when it was updated,
    // and counting it here would take its goods twice.
    EXPECT_EQ(second.dispensedLines, 1);
    EXPECT_EQ(visits(), 1);
    // 3 × 20 + 22 = 82 for the drugs, and 92 with the service.
    EXPECT_EQ(rows(u"select 就诊时间,药品金额,收费合计 from YD_Zd"_s),
              QStringList{u"2024-03-05 09:40:00|82|92"_s});
    // The row still has the id from the first save, so the income was rewritten in place and not
    // added a second time.
    EXPECT_EQ(rows(u"select 编号,实收 from _Funding"_s), QStringList{u"%1|92"_s.arg(first.fundId)});
    // Unchanged by the second save, while the new line takes its one box from 10.
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 2);
    EXPECT_EQ(stock(clinic.ibuprofen.batch), 9);
    EXPECT_EQ(rows(u"select 增减 from YD_Zdypmx order by 编号"_s), QStringList({u"-1"_s, u"-1"_s}));
}

TEST_P(PrescriptionSaveTest, DeletingADispensedLineReturnsItsGoodsAndAnUndispensedOneDoesNot) {
    WriteExampleLines();
    const PrescriptionSaveResult saved = SavePrescription(conn, NewVisit(false, true));
    ASSERT_TRUE(saved);
    const qint64 dispensed = qint64(number(u"select 编号 from YD_Zdypmx"_s));
    // Added to the visit after its save, so it is bound but not dispensed, and the stock stays at
    // 3.
    const qint64 fresh = AddPrescriptionLine(conn, saved.visitId, u"李医生"_s,
                                             Line(clinic.amoxicillin, 1, 1, 1, 20, u"盒"_s), 60, Today());
    ASSERT_EQ(stock(clinic.amoxicillin.batch), 3);

    // The undispensed line goes first: had it wrongly returned its box, the stock would read 4
    // here instead of 3.
    ASSERT_TRUE(DeletePrescriptionLine(conn, fresh, saved.visitId, u"李医生"_s));
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 3);
    // This one was dispensed, so its 2 boxes come back and the batch is full again at 5.
    ASSERT_TRUE(DeletePrescriptionLine(conn, dispensed, saved.visitId, u"李医生"_s));
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 5);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 0);
}

// Whatever step fails, the save leaves the database as before it: no header, the lines still
// pending, no income row, the stock and the log untouched.
TEST_P(PrescriptionSaveTest, AFailureAtAnyStepLeavesNothingOfTheSave) {
    WriteExampleLines();
    // The bound has to match the number of steps in the save. A number no step uses would let the
    // save succeed and fail this test, while a step added beyond 6 would go untried.
    for (int failing = 1; failing <= 6; ++failing) {
        // The hook is asked at each step, and false makes that step fail.
        SetPrescriptionStepHook([failing](int step) { return step != failing; });
        const PrescriptionSaveResult result = SavePrescription(conn, NewVisit(true, true));
        // Cleared before anything is checked, as the hook stays set between calls and would also
        // break later saves.
        SetPrescriptionStepHook({});
        EXPECT_EQ(result.status, PrescriptionSaveResult::Failed) << "step " << failing;
        EXPECT_EQ(visits(), 0) << "step " << failing;
        // Visit 0 and 增减 0 on both lines mean they are pending again, which the next round of the
        // loop relies on.
        EXPECT_EQ(rows(u"select 对应ID,增减 from YD_Zdypmx union all select 对应ID,增减 from YD_Zdfwmx"_s),
                  QStringList({u"0|0"_s, u"0|0"_s}))
            << "step " << failing;
        EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 0) << "step " << failing;
        EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), 0) << "step " << failing;
        EXPECT_EQ(stock(clinic.amoxicillin.batch), 5) << "step " << failing;
    }
    // After six failures the same lines can still be saved, so nothing was lost or left locked.
    EXPECT_TRUE(SavePrescription(conn, NewVisit(true, true)));
}

// A dispense that finds a batch with less than its line takes saves nothing: no visit, no
// marks, no income row, no log, and the batch of the other line keeps its goods.
TEST_P(PrescriptionSaveTest, ADispenseShortOfStockSavesNothingAndNamesTheBatch) {
    // This line has enough stock. It is there to show that a batch which could be served is not
    // reduced when another one falls short.
    ASSERT_GT(AddPrescriptionLine(conn, 0, u"李医生"_s, Line(clinic.ibuprofen, 1, 1, 1, 22, u"盒"_s), 60, Today()), 0);
    ASSERT_GT(AddPrescriptionLine(conn, 0, u"李医生"_s, Line(clinic.amoxicillin, 3, 3, 2, 20, u"盒"_s), 60, Today()),
              0);  // 3 × 2 of the 5 in stock
    const PrescriptionSaveResult result = SavePrescription(conn, NewVisit(true, true));
    // A shortage has a status of its own, apart from Failed, and only with it is the batch named.
    ASSERT_EQ(result.status, PrescriptionSaveResult::Short);
    EXPECT_EQ(result.shortage.batchId, clinic.amoxicillin.batch);
    EXPECT_EQ(result.shortage.drugName, u"阿莫西林胶囊"_s);
    EXPECT_EQ(result.shortage.batchNumber, u"L001"_s);
    // The amount available is what the batch holds, 5, and not the one box that is lacking for 6.
    EXPECT_DOUBLE_EQ(result.shortage.available, 5);
    EXPECT_EQ(visits(), 0);
    EXPECT_EQ(rows(u"select 对应ID,增减 from YD_Zdypmx"_s), QStringList({u"0|0"_s, u"0|0"_s}));
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 0);
    EXPECT_EQ(countRows(u"select 编号 from _Recording"_s), 0);
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 5);
    EXPECT_EQ(stock(clinic.ibuprofen.batch), 10);

    // A dispensed line changed to more than its batch can give back and hold stays as it was.
    ASSERT_TRUE(DiscardPendingPrescriptionLines(conn, u"李医生"_s));
    // The refused lines were still pending and had to be discarded first, or this save would have
    // bound them too.
    WriteExampleLines();
    const PrescriptionSaveResult saved = SavePrescription(conn, NewVisit(false, true));
    ASSERT_TRUE(saved);
    ASSERT_EQ(stock(clinic.amoxicillin.batch), 3);
    const qint64 line = qint64(number(u"select 编号 from YD_Zdypmx"_s));
    StockShortage shortage;
    // The line already holds 2 and the batch 3, so at most 5 can be had, and 6 is refused.
    EXPECT_FALSE(UpdatePrescriptionLine(conn, line, saved.visitId, u"李医生"_s,
                                        Line(clinic.amoxicillin, 6, 6, 1, 20, u"盒"_s), 60, Today(), &shortage));
    EXPECT_EQ(shortage.batchId, clinic.amoxicillin.batch);
    EXPECT_DOUBLE_EQ(shortage.available, 5);  // its own 2 count as there
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 3);
    // The return of the old goods and the taking of the new ones stand or fall together; the line
    // keeps its 2 and its mark.
    EXPECT_EQ(rows(u"select 数量,增减 from YD_Zdypmx"_s), QStringList{u"2|-1"_s});
}

// An id that matches no visit gives Missing and writes nothing. It must not fall back to creating
// a visit, nor book income for one that does not exist.
TEST_P(PrescriptionSaveTest, AVisitThatIsGoneIsNotRecreated) {
    PrescriptionSave save = NewVisit(true, true);
    save.visitId = 99;
    EXPECT_EQ(SavePrescription(conn, save).status, PrescriptionSaveResult::Missing);
    EXPECT_EQ(visits(), 0);
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 0);
}

TEST_P(PrescriptionSaveTest, ReadingABatchGivesItsDrugAndHonoursTheStockCondition) {
    // A batch of the same drug with nothing in it, to tell an empty batch from one that does not
    // exist.
    const qint64 empty = addBatch(clinic.amoxicillin.id, 0, u"2024-02-01 00:00:00"_s);
    // The last argument asks for goods in stock. The result joins the batch's own price and cost
    // with the name, split unit and package size of its drug.
    const std::optional<StockBatch> batch = ReadStockBatch(rs, clinic.amoxicillin.batch, true);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->name, u"阿莫西林胶囊"_s);
    EXPECT_EQ(batch->drugId, clinic.amoxicillin.id);
    EXPECT_EQ(batch->splitUnit, u"粒"_s);
    EXPECT_EQ(batch->packageSize, 24);
    EXPECT_EQ(batch->category, u"西药"_s);
    EXPECT_EQ(batch->price, 20);
    EXPECT_EQ(batch->cost, 12);
    // The empty batch is hidden when stock is required and found when it is not; id 0 gives
    // nothing even without the condition.
    EXPECT_FALSE(ReadStockBatch(rs, empty, true));
    EXPECT_TRUE(ReadStockBatch(rs, empty, false));
    EXPECT_FALSE(ReadStockBatch(rs, 0, false));
}

// Only the TEST_P cases are repeated for each database; the dose and message tests need none and
// run once.
INSTANTIATE_TEST_SUITE_P(Databases, PrescriptionSaveTest, AllDatabases(), DatabaseName);

// The checks of 按钮_保存 all run; the last one that fails is shown.
TEST(PrescriptionSaveProblemTest, TheLastFailingCheckIsTheOneShown) {
    struct Case {
        const char *what;
        QString name;
        qint64 patient;
        // The total is passed as the text of its box, so an empty box and 0 are different inputs.
        QString total;
        bool hasLines;
        QString diagnosis;
        QString message;
    };
    // An empty message means the visit may be saved. The patient is checked first, then the lines
    // and last the diagnosis, so with patient and diagnosis both missing the user sees the one
    // about the diagnosis.
    const Case cases[] = {
        {"complete", u"张三"_s, 3, u"50"_s, true, u"感冒"_s, {}},
        {"no name", {}, 3, u"50"_s, true, u"感冒"_s, u"请设置患者信息！"_s},
        {"no patient picked", u"张三"_s, 0, u"50"_s, true, u"感冒"_s, u"请设置患者信息！"_s},
        {"no total after a save", u"张三"_s, 3, {}, true, u"感冒"_s, u"没发现处方内容或服务项目！"_s},
        {"no lines at all", u"张三"_s, 3, u"0"_s, false, u"感冒"_s, u"没发现处方内容或服务项目！"_s},
        {"patient and diagnosis missing", {}, 0, u"50"_s, true, {}, u"诊断名称不能为空！"_s},
        {"everything missing", {}, 0, {}, false, {}, u"诊断名称不能为空！"_s},
    };
    // The name and the patient id are both needed: a name typed without picking a patient is
    // refused like an empty one.
    for (const Case &c : cases)
        EXPECT_EQ(PrescriptionSaveProblem(c.name, c.patient, c.total, c.hasLines, c.diagnosis), c.message)
            << c.what;
}

// These tests need only the program folder with its ini file, so they are not repeated for each
// database.
class PrescribingOptionsTest : public ProgramTest {};

TEST_F(PrescribingOptionsTest, OptionsAreWrittenAsOneAndZeroAndReadBack) {
    const QString ini = folder.file(u"Config.ini"_s);
    // With nothing written yet, the print option reads as off and the kind as empty, not as one of
    // the two kinds.
    EXPECT_FALSE(ReadPrescribingOptions().print);
    EXPECT_TRUE(ReadPrescribingOptions().kind.isEmpty());

    // The flags go in the order print, charged, dispensed. The third differs from the others, so a
    // swap that involves it shows up in the raw values below.
    ASSERT_TRUE(WritePrescribingOptions(true, true, false, u"西药处方"_s));
    // The raw text is checked as well as the reading back, since a writer and a reader sharing the
    // same mistake would still agree with each other.
    EXPECT_EQ(ReadIniValue(ini, u"诊断开方"_s, u"打印处方"_s), u"1"_s);
    EXPECT_EQ(ReadIniValue(ini, u"诊断开方"_s, u"已收费"_s), u"1"_s);
    EXPECT_EQ(ReadIniValue(ini, u"诊断开方"_s, u"已取药"_s), u"0"_s);
    const PrescribingOptions options = ReadPrescribingOptions();
    EXPECT_TRUE(options.print);
    EXPECT_TRUE(options.charged);
    EXPECT_FALSE(options.dispensed);
    EXPECT_EQ(options.kind, u"西药处方"_s);

    ASSERT_TRUE(WritePrescribingOptions(false, false, true, u"随便"_s));
    // A kind that is not known is not stored as typed; 中药处方 is written in its place.
    EXPECT_EQ(ReadIniValue(ini, u"诊断开方"_s, u"处方类别"_s), u"中药处方"_s);
    EXPECT_TRUE(ReadPrescribingOptions().dispensed);

    // The two names come from another section, 系统设置, which WritePrescribingOptions takes no values
    // for. They show up at once, because the options are read from the file on each call.
    ASSERT_TRUE(WriteIniValue(ini, u"系统设置"_s, u"司药"_s, u"赵司药"_s));
    ASSERT_TRUE(WriteIniValue(ini, u"系统设置"_s, u"收费"_s, u"王收费"_s));
    EXPECT_EQ(ReadPrescribingOptions().dispenser, u"赵司药"_s);
    EXPECT_EQ(ReadPrescribingOptions().cashier, u"王收费"_s);
}
