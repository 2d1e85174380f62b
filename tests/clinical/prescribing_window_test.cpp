// The prescribing window 诊断开方 driven as a doctor drives it: patients and batches picked,
// lines written and changed, the keys, the totals and the save.

#include "admin/module_window.h"
#include "clinical/clinical_fixture.h"
#include "clinical/clinical_menu.h"
#include "clinical/prescribing_window.h"
#include "core/main_menu.h"
#include "platform/form_window.h"
#include "platform/grid/grid_control.h"
#include "platform/ini.h"
#include "trade/stock_view_window.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Tests the prescribing window through its own controls, on each of the configured databases.
// Lines are written at once with 对应ID 0 and belong to the signed-in doctor; saving the visit takes
// them over, and opening a window for a new visit clears what was left pending. The window also
// works with a program-wide state and with options in Config.ini, so SetUp resets both, and a test
// that needs other values sets them before it builds the window. The helpers follow one order,
// pick first and amounts after, because a pick fills the boxes with its own values.
class PrescribingWindowTest : public ClinicalTest {
  protected:
    void SetUp() override {
        ClinicalTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // This state outlives a test; without the reset a visit id or callback set by one test
        // would reach the window of the next.
        prescribingState() = PrescribingState();
        // The Western kind, as the menu opens the window the first time.
        ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"诊断开方"_s, u"处方类别"_s, u"西药处方"_s));
    }

    static void pickBatch(PrescribingWindow &w, qint64 batch) {
        // A plain setText reports no change when the box already holds the same text, yet the same
        // batch may be wanted for two lines in a row, so the text goes through DeliverText as it
        // does for a picked row.
        DeliverText(w.ui().编辑框_库存ID, QString::number(batch));
    }
    // A drug line written through the entry line.
    static void addDrugLine(PrescribingWindow &w, qint64 batch, const QString &quantity, bool split = false,
                            const QString &times = u"1"_s) {
        pickBatch(w, batch);
        w.ui().组合框_拆包->setCurrentIndex(split ? 1 : 0);
        w.ui().编辑框_数量->setText(quantity);
        w.ui().组合框_次数->setEditText(times);
        w.ui().按钮_确定_方药->click();
    }
    static void chooseService(PrescribingWindow &w, int index) {
        w.ui().组合框_服务名称->setCurrentIndex(index);
        // Qt sends activated only when a user chooses an item, not on setCurrentIndex, so the
        // signal is sent by hand.
        emit w.ui().组合框_服务名称->activated(index);
    }
    // The count is typed after the choice, because choosing an item puts 1 in that box.
    static void addService(PrescribingWindow &w, int index, const QString &count) {
        chooseService(w, index);
        w.ui().编辑框_服务次数->setText(count);
        w.ui().按钮_确定_服务->click();
    }
    // Puts the patient's id into the box where a picked patient arrives, without going through the
    // search list.
    void pickPatient(PrescribingWindow &w, qint64 patient) {
        DeliverText(w.ui().编辑框_编号, QString::number(patient));
    }
    static void selectRow(GridControl &grid, int row) { grid.SetFocusCell(row, 1); }

    // Reads the columns a dispense and a bill depend on. 数量 is what the doctor typed, while 剂量 is
    // the same amount in whole packages.
    QStringList drugLines() {
        return rows(u"select 对应ID,药品ID,库存ID,拆包,单位,数量,剂量,次数,单价,进价,补偿比例,类别,医师,增减 "
                    u"from YD_Zdypmx "
                    "order by 编号"_s);
    }
};

TEST_P(PrescribingWindowTest, OpeningClearsPendingLinesAndTakesOptionsNamesAndLists) {
    const QString ini = folder.file(u"Config.ini"_s);
    ASSERT_TRUE(WriteIniValue(ini, u"诊断开方"_s, u"处方类别"_s, u"中药处方"_s));
    ASSERT_TRUE(WriteIniValue(ini, u"诊断开方"_s, u"已收费"_s, u"1"_s));
    ASSERT_TRUE(WriteIniValue(ini, u"诊断开方"_s, u"已取药"_s, u"0"_s));
    // Gives both doctors a pending drug line and a pending service line, so the opening can be
    // seen to clear one doctor's and leave the other's.
    for (const QString &doctor : {u"李医生"_s, u"王医生"_s}) {
        ASSERT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,数量,剂量,次数,单价,类别,医师) "
                                 "values(0,?,?,1,1,1,20,'处方',?)"_s,
                                 {clinic.amoxicillin.id, clinic.amoxicillin.batch, doctor}));
        ASSERT_TRUE(conn.Execute(
            u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,医师) values(0,'注射费',1,5,?)"_s, {doctor}));
    }

    // The settings and pending rows above must be in place by now, because the window reads and
    // clears them while it is being built.
    PrescribingWindow w;
    // One row from each table is left, both of the doctor who is not signed in. Clearing
    // everything would destroy the work of a colleague at another desk.
    EXPECT_EQ(rows(u"select 医师 from YD_Zdypmx union all select 医师 from YD_Zdfwmx"_s),
              QStringList({u"王医生"_s, u"王医生"_s}));
    EXPECT_EQ(w.ui().高级表格_方药明细->RowCount(), 1) << "only the header";
    EXPECT_TRUE(w.ui().单选框_中药处方->isChecked());
    EXPECT_EQ(w.state().kind, u"中药处方"_s) << "a new visit works with the kind the radios show";
    // A Chinese prescription starts with split 是, since herbs are given by the gram and not by the
    // package.
    EXPECT_EQ(w.ui().组合框_拆包->currentText(), u"是"_s);
    EXPECT_TRUE(w.ui().选择框_已收费->isChecked());
    EXPECT_FALSE(w.ui().选择框_已取药->isChecked());
    EXPECT_EQ(w.state().cashier, u"王收费"_s);
    EXPECT_EQ(w.state().dispenser, u"赵司药"_s);
    EXPECT_EQ(w.state().checker, u"钱审核"_s);
    EXPECT_EQ(w.ui().组合框_科室->currentText(), u"内科"_s);
    EXPECT_EQ(w.ui().编辑框_医师->text(), u"李医生"_s);
    EXPECT_EQ(w.ui().组合框_诊断->itemText(0), u"急性上呼吸道感染"_s);
    // The list is filled but nothing is chosen, so a diagnosis cannot get into a visit by default.
    EXPECT_TRUE(w.ui().组合框_诊断->currentText().isEmpty());
    ASSERT_EQ(w.serviceItems().size(), 2u);
    EXPECT_EQ(w.ui().组合框_服务名称->itemText(1), u"诊查费"_s);
    // The items stand in the same order as the entries of the box, so an index in one is valid in
    // the other.
    EXPECT_EQ(w.serviceItems()[1].id, clinic.consultation);
    EXPECT_EQ(w.ui().编辑框_总计->text(), u"0"_s);
    EXPECT_EQ(w.ui().按钮_确定_方药->text(), u"确定(&S)"_s);
    EXPECT_EQ(w.ui().按钮_确定_服务->text(), u"确定(&Z)"_s);
    EXPECT_EQ(w.ui().按钮_保存->text(), u"保存(&D)"_s);
}

TEST_P(PrescribingWindowTest, APatientIsFoundByNameOrInitialsAndATypedNameForgetsThePick) {
    PrescribingWindow w;
    typeText(w.ui().编辑框_姓名_搜索, u"zs"_s);
    // The window is never shown here, so isVisible would be false whatever the search does;
    // isVisibleTo asks whether the box would be visible if the window were.
    ASSERT_TRUE(w.ui().分组框_检索->isVisibleTo(&w));
    EXPECT_EQ(w.ui().分组框_检索->pos(), QPoint(72, 112));
    GridControl &list = *w.ui().高级表格_动态查询;
    EXPECT_EQ(column(list, 2), QStringList{u"张三"_s});

    selectRow(list, 1);
    w.pickFromSearchList();
    EXPECT_FALSE(w.ui().分组框_检索->isVisibleTo(&w));
    EXPECT_EQ(w.ui().编辑框_姓名_搜索->text(), u"张三"_s);
    EXPECT_EQ(w.state().patientId, QString::number(clinic.patient));

    // Someone else's name typed after the pick: the visit must not go to 张三.
    w.ui().编辑框_姓名_搜索->clear();
    typeText(w.ui().编辑框_姓名_搜索, u"李"_s);
    // The id "0" stands for no patient.
    EXPECT_EQ(w.state().patientId, u"0"_s);
    EXPECT_EQ(column(list, 2), QStringList{u"李四"_s});
    // Diagnosis and a service are supplied, so that the patient is the only thing the save can
    // miss.
    w.ui().组合框_诊断->setEditText(u"感冒"_s);
    addService(w, 0, u"1"_s);
    w.ui().按钮_保存->click();
    EXPECT_EQ(ui.lastMessage(), u"请设置患者信息！"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
}

// The patient module returns the same patient twice in a row (around a save): both times the
// window takes it.
TEST_P(PrescribingWindowTest, ThePatientModuleReturnsAPatientEveryTimeItIsPicked) {
    int openings = 0;
    ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
        auto &module = dynamic_cast<ModuleWindow &>(dialog);
        ++openings;
        // The button must open the patient module, in its scan mode, and not any other module that
        // shares this window title.
        EXPECT_EQ(module.parameters().moduleId, u"1"_s);
        EXPECT_TRUE(module.parameters().scanFlag);
        GridControl &grid = *module.ui().高级表格_;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 0) == QString::number(clinic.patient)) grid.SetFocusCell(r, 1);
        // The click hands the row over to the prescribing window; the value returned below only
        // ends the modal call.
        module.ui().按钮_引用选中数据->click();
        return int(QDialog::Accepted);
    });
    PrescribingWindow w;
    w.ui().按钮_引用患者管理->click();
    EXPECT_EQ(w.ui().编辑框_姓名_搜索->text(), u"张三"_s);
    EXPECT_EQ(w.state().patientId, QString::number(clinic.patient));

    w.ui().组合框_诊断->setEditText(u"感冒"_s);
    addService(w, 0, u"1"_s);
    w.ui().按钮_保存->click();
    ASSERT_EQ(countRows(u"select 编号 from YD_Zd"_s), 1) << ui.lastMessage().toStdString();
    // The save has forgotten the patient, so the second pick delivers the same id to an emptied
    // window and must be noticed again.
    EXPECT_EQ(w.state().patientId, u"0"_s);

    w.ui().按钮_引用患者管理->click();
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(w.ui().编辑框_姓名_搜索->text(), u"张三"_s);
    EXPECT_EQ(w.state().patientId, QString::number(clinic.patient));
}

// A patient added in the picker is the row the menu's 患者管理 would add: 姓名简拼 written.
TEST_P(PrescribingWindowTest, APatientAddedInThePickerGetsItsPinyinAndIsTaken) {
    ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
        auto &module = dynamic_cast<ModuleWindow &>(dialog);
        EXPECT_FALSE(module.ui().按钮_扫描->isHidden());
        QLineEdit *name = nullptr;
        // Records and controls run in parallel, so the index of the 姓名 record is also the index of
        // its box.
        for (std::size_t i = 0; i < module.records().size(); ++i)
            if (module.records()[i].field == u"姓名"_s) name = module.controls()[i].edit;
        if (!name) {
            // ASSERT cannot be used in a lambda that returns a value, so the failure is added by
            // hand and the lambda left before the null pointer is used.
            ADD_FAILURE() << "no 姓名 box";
            return int(QDialog::Rejected);
        }
        name->setText(u"王小明"_s);
        QTest::keyClick(name, Qt::Key_Return);  // fills the pinyin field that follows
        module.ui().按钮_确定->click();
        GridControl &grid = *module.ui().高级表格_;
        // Here the row is found by the name in column 2, because the id of the new patient is not
        // known yet.
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 2) == u"王小明"_s) grid.SetFocusCell(r, 1);
        module.ui().按钮_引用选中数据->click();
        return int(QDialog::Accepted);
    });
    PrescribingWindow w;
    w.ui().按钮_引用患者管理->click();
    EXPECT_EQ(text(u"select 姓名简拼 from YD_Hz where 姓名='王小明'"_s), u"wxm"_s);
    EXPECT_EQ(w.ui().编辑框_姓名_搜索->text(), u"王小明"_s);
    // The visit must point to the row just inserted, so the id is read back from the table by
    // name.
    EXPECT_EQ(w.state().patientId, text(u"select 编号 from YD_Hz where 姓名='王小明'"_s));
}

TEST_P(PrescribingWindowTest, TheDrugSearchListsBatchesInStockAndAPickFillsTheEntry) {
    addBatch(clinic.amoxicillin.id, 0, u"2024-02-01 00:00:00"_s); // sold out: never listed
    PrescribingWindow w;
    typeText(w.ui().编辑框_药品名称, u"amx"_s);
    EXPECT_FALSE(w.ui().分组框_检索->isVisibleTo(&w)) << "the search waits for the typing to pause";
    // Lets the event loop run until the delayed search has shown its list, for at most two
    // seconds; a plain sleep would not let a timer of this thread fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ui().分组框_检索->isVisibleTo(&w); }, 2000));
    EXPECT_EQ(w.ui().分组框_检索->pos(), QPoint(72, 368));
    GridControl &list = *w.ui().高级表格_动态查询;
    // Column 0 holds the batch id. The sold-out batch of the same drug is missing, so a row can be
    // picked without a stock message.
    EXPECT_EQ(column(list, 0), QStringList{QString::number(clinic.amoxicillin.batch)});

    selectRow(list, 1);
    w.pickFromSearchList();
    EXPECT_TRUE(ui.messages().empty()) << "a Western drug on a Western prescription asks nothing";
    ASSERT_TRUE(w.entry());
    EXPECT_EQ(w.entry()->batchId, clinic.amoxicillin.batch);
    EXPECT_EQ(w.entry()->drugId, clinic.amoxicillin.id);
    // The package size and the cost come with the batch: 24 pieces to the box, which cost 12 and
    // sells at 20.
    EXPECT_EQ(w.entry()->packageSize, 24);
    EXPECT_EQ(w.entry()->cost, 12);
    EXPECT_EQ(w.ui().编辑框_药品名称->text(), u"阿莫西林胶囊"_s);
    EXPECT_EQ(w.ui().编辑框_单价->text(), u"20"_s);
    EXPECT_EQ(w.ui().编辑框_数量->text(), u"1"_s);
    EXPECT_EQ(w.ui().组合框_用法用量->currentText(), u"口服，一次2粒，一日3次"_s);
    EXPECT_EQ(w.ui().标签_单位->text(), u"盒/次"_s);
    w.ui().组合框_拆包->setCurrentIndex(1);
    // The unit label follows a user's choice, so the activated signal is sent by hand after the
    // index is set; 盒 turns into 粒.
    emit w.ui().组合框_拆包->activated(1);
    EXPECT_EQ(w.ui().标签_单位->text(), u"粒/次"_s);

    // A typed name is no pick: no line for the batch picked before.
    typeText(w.ui().编辑框_药品名称, u"x"_s);
    w.ui().按钮_确定_方药->click();
    EXPECT_EQ(ui.lastMessage(), u"请从检索结果中选取药品！"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 0);
}

TEST_P(PrescribingWindowTest, PickingADrugOfTheOtherKindAsksToChangeThePrescription) {
    // One pick: the kind the window starts with, the drug, the doctor's answer, and the kind and
    // split expected afterwards. An empty question means that nothing may be asked.
    struct Case {
        const char *what;
        bool herbalWindow;
        // A pointer to a member of Clinic, so the table names the drug and the id is looked up in
        // this test's clinic when the case runs.
        const ClinicDrug Clinic::*drug;
        MessageAnswer answer;
        QString question;
        bool herbalAfter;
        QString split;
    };
    // Yes moves the prescription to the kind of the drug and the split with it; No leaves both as
    // they were. The last row shows that 中药饮片 counts as a herb and not only 中药.
    const Case cases[] = {
        {"herb on a Western prescription, yes", false, &Clinic::danggui, MessageAnswer::Yes,
         u"您选中的不是西药\r\n是否将处方改成中药处方？"_s, true, u"是"_s},
        {"herb on a Western prescription, no", false, &Clinic::danggui, MessageAnswer::No,
         u"您选中的不是西药\r\n是否将处方改成中药处方？"_s, false, u"否"_s},
        {"Western drug on a TCM prescription, yes", true, &Clinic::amoxicillin, MessageAnswer::Yes,
         u"您选中的不是中药\r\n是否将处方改成西药处方？\r\n如果提示有误，请将药品管理中【药品类别改为中药】"_s,
         false, u"否"_s},
        {"Western drug on a TCM prescription, no", true, &Clinic::amoxicillin, MessageAnswer::No,
         u"您选中的不是中药\r\n是否将处方改成西药处方？\r\n如果提示有误，请将药品管理中【药品类别改为中药】"_s,
         true, u"是"_s},
        {"a 中药饮片 is a herb", true, &Clinic::gancao, MessageAnswer::Yes, {}, true, u"是"_s},
    };
    for (const Case &c : cases) {
        // The window takes its kind from this setting when it is built, so it has to be written
        // before the constructor runs.
        ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"诊断开方"_s, u"处方类别"_s,
                                  c.herbalWindow ? u"中药处方"_s : u"西药处方"_s));
        PrescribingWindow w;
        ui.clearMessages();
        // Queued before the pick, because the question is asked and answered inside
        // pickFromSearchList.
        ui.queueAnswer(c.answer);
        typeText(w.ui().编辑框_药品名称,
                 text(u"select 简拼 from YD_Yp where 编号=?"_s, {(clinic.*c.drug).id}));
        w.searchDrugs();  // what the pause after the typing runs
        selectRow(*w.ui().高级表格_动态查询, 1);
        w.pickFromSearchList();
        if (c.question.isEmpty()) {
            EXPECT_TRUE(ui.messages().empty()) << c.what;
        } else {
            ASSERT_EQ(ui.messages().size(), 1u) << c.what;
            EXPECT_EQ(ui.messages()[0].text, c.question) << c.what;
            EXPECT_EQ(ui.messages()[0].title, u"提示"_s) << c.what;
        }
        EXPECT_EQ(w.ui().单选框_中药处方->isChecked(), c.herbalAfter) << c.what;
        EXPECT_EQ(w.ui().单选框_西药处方->isChecked(), !c.herbalAfter) << c.what;
        // The split follows the kind: 是 for a Chinese prescription and 否 for a Western one, also
        // when the doctor said No and the kind stayed.
        EXPECT_EQ(w.ui().组合框_拆包->currentText(), c.split) << c.what;
    }
}

// A line is checked against what its dispense takes from the batch (剂量 × 次数); a quantity,
// price, count or package size that cannot be charged is refused with a message and writes
// nothing.
TEST_P(PrescribingWindowTest, DrugLinesAreCheckedBeforeTheyAreWritten) {
    // Two small batches of the same drug, one with half a box and one with two, so that the limits
    // can be met exactly.
    const qint64 half = addBatch(clinic.amoxicillin.id, 0.5, u"2024-02-01 00:00:00"_s);
    const qint64 two = addBatch(clinic.amoxicillin.id, 2, u"2024-02-02 00:00:00"_s);
    // One entry and its outcome: either a message and no line, or no message and exactly the line
    // given.
    struct Case {
        const char *what;
        qint64 batch;
        QString quantity;
        bool split;
        QString times;
        QString message; // empty: written
        QString line;    // 拆包|单位|数量|剂量|次数 of the line written
    };
    // What is compared with the stock is packages per dose times the count. 12 pieces are 12 / 24
    // = 0.5 box, which just fits the half box. Two boxes three times are 6 against 2 and refused,
    // while two boxes once are 2 against 2 and written. So an amount equal to the stock is
    // allowed.
    const Case cases[] = {
        {"half a box in stock, one box asked",
         half,
         u"1"_s,
         false,
         u"1"_s,
         u"库存量不足！\r\n阿莫西林胶囊当前库存量：0.5"_s,
         {}},
        {"12 of 24 pieces is half a box", half, u"12"_s, true, u"1"_s, {}, u"是|粒|12|0.5|1"_s},
        {"two boxes three times against two boxes",
         two,
         u"2"_s,
         false,
         u"3"_s,
         u"库存量不足！\r\n阿莫西林胶囊当前库存量：2"_s,
         {}},
        {"two boxes once against two boxes", two, u"2"_s, false, u"1"_s, {}, u"否|盒|2|2|1"_s},
        {"zero quantity", two, u"0"_s, false, u"1"_s, u"数量必须大于零！"_s, {}},
        {"negative quantity", two, u"-1"_s, false, u"1"_s, u"数量必须大于零！"_s, {}},
        {"quantity is no number", two, u"1a"_s, false, u"1"_s, u"数量必须大于零！"_s, {}},
        {"zero count", two, u"1"_s, false, u"0"_s, u"次数必须是大于零的整数！"_s, {}},
        {"split without a package size",
         clinic.ibuprofen.batch,
         u"10"_s,
         true,
         u"1"_s,
         u"布洛芬缓释胶囊没有设置拆包量，不能拆包！"_s,
         {}},
    };
    for (const Case &c : cases) {
        // A new window for each case, so that neither the entry nor the batch of the last one is
        // carried over.
        PrescribingWindow w;
        ui.clearMessages();
        addDrugLine(w, c.batch, c.quantity, c.split, c.times);
        const QStringList written = rows(u"select 拆包,单位,数量,剂量,次数 from YD_Zdypmx"_s);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.messages().empty()) << c.what << ": " << ui.lastMessage().toStdString();
            EXPECT_EQ(written, QStringList{c.line}) << c.what;
        } else {
            EXPECT_EQ(ui.lastMessage(), c.message) << c.what;
            EXPECT_TRUE(written.isEmpty()) << c.what;
        }
        // Removes the line of a case that was written, so the rows read in the next case can only
        // be its own.
        ASSERT_TRUE(conn.Execute(u"delete from YD_Zdypmx"_s));
        // After a shortage the window puts what the batch can still give into the boxes, half a
        // box once, and leaves it to the doctor to press the button again.
        if (QString(c.what).startsWith(u"half a box in stock"_s)) {
            EXPECT_EQ(ui.messages()[0].title, u"库存不足"_s);
            EXPECT_EQ(w.ui().编辑框_数量->text(), u"0.5"_s);
            EXPECT_EQ(w.ui().组合框_次数->currentText(), u"1"_s);
        }
    }
}

TEST_P(PrescribingWindowTest, ABatchWithoutStockIsReportedMissing) {
    const qint64 empty = addBatch(clinic.amoxicillin.id, 0, u"2024-02-01 00:00:00"_s);
    PrescribingWindow w;
    // A batch with stock is picked first on purpose. If it stayed in the entry after the second
    // pick failed, the next line would be written for a batch the doctor no longer means.
    pickBatch(w, clinic.amoxicillin.batch);
    pickBatch(w, empty);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"仓库缺货！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"缺货"_s);
    EXPECT_FALSE(w.entry()) << "the earlier batch is not kept";
}

TEST_P(PrescribingWindowTest, LinesAndServicesGiveTheTotalsAndThePreview) {
    PrescribingWindow w;
    // The same batch picked twice in a row for two lines.
    addDrugLine(w, clinic.amoxicillin.batch, u"2"_s);
    // Twelve single pieces of a box of 24, so half a box: 0.5 × 20 = 10.
    addDrugLine(w, clinic.amoxicillin.batch, u"12"_s, true);
    addService(w, 0, u"2"_s);
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    // Both lines keep the price and cost of the whole box, 20 and 12; the split shows only in the
    // unit and in 剂量, 0.5 for 12 pieces. 对应ID is 0 because the visit is not saved yet.
    EXPECT_EQ(drugLines(),
              QStringList({u"0|%1|%2|否|盒|2|2|1|20|12|60|处方|李医生|0"_s.arg(clinic.amoxicillin.id)
                               .arg(clinic.amoxicillin.batch),
                           u"0|%1|%2|是|粒|12|0.5|1|20|12|60|处方|李医生|0"_s.arg(clinic.amoxicillin.id)
                               .arg(clinic.amoxicillin.batch)}));
    EXPECT_EQ(rows(u"select 对应ID,名称,次数,单价,补偿比例,日期,医师 from YD_Zdfwmx"_s),
              QStringList{u"0|注射费|2|5|50|%1|李医生"_s.arg(TodayText())});
    // Drugs 2 × 20 + 0.5 × 20 = 50, services 2 × 5 = 10, together 60. The label below the drug
    // lines counts the drugs only.
    EXPECT_EQ(w.ui().编辑框_药品金额->text(), u"50"_s);
    EXPECT_EQ(w.ui().编辑框_服务金额->text(), u"10"_s);
    EXPECT_EQ(w.ui().编辑框_总计->text(), u"60"_s);
    EXPECT_EQ(w.ui().标签_合计->text(), u"50"_s);
    EXPECT_TRUE(w.ui().按钮_经验方->isEnabled());
    // Each drug takes two rows of the preview, name and amount first and the usage below, so the
    // second drug starts in row 3.
    GridControl &preview = *w.ui().高级表格_处方;
    EXPECT_EQ(preview.CellText(0, 0), u"Rp."_s);
    EXPECT_EQ(preview.CellText(1, 1), u"阿莫西林胶囊"_s);
    EXPECT_EQ(preview.CellText(1, 2), u"0.25g×24粒×2/盒"_s);
    EXPECT_EQ(preview.CellText(2, 1), u"  用法：口服，一次2粒，一日3次"_s);
    EXPECT_EQ(preview.CellText(3, 2), u"0.25g×24粒×12/粒"_s);
    // The entry line is ready for the next drug.
    EXPECT_TRUE(w.ui().编辑框_药品名称->text().isEmpty());
    EXPECT_TRUE(w.ui().单选框_添加->isChecked());
}

TEST_P(PrescribingWindowTest, ALineIsChangedAndDeletedThroughItsRow) {
    PrescribingWindow w;
    addDrugLine(w, clinic.amoxicillin.batch, u"2"_s);
    GridControl &grid = *w.ui().高级表格_方药明细;

    // 删除 without a row chosen: nothing goes.
    w.ui().编辑框_药品名称->setText(u"阿莫西林胶囊"_s);
    w.ui().编辑框_数量->setText(u"2"_s);
    w.ui().编辑框_单价->setText(u"20"_s);
    w.ui().单选框_删除->setChecked(true);
    w.ui().按钮_确定_方药->click();
    EXPECT_EQ(ui.lastMessage(), u"请在表格选取要删除的数据！"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 1);

    selectRow(grid, 1);
    EXPECT_TRUE(w.ui().单选框_修改->isChecked());
    EXPECT_EQ(w.ui().编辑框_数量->text(), u"2"_s);
    EXPECT_EQ(w.ui().组合框_拆包->currentText(), u"否"_s);
    EXPECT_EQ(w.ui().组合框_次数->currentText(), u"1"_s);
    // The full stock of 5, although the line asks for 2: a pending line takes nothing from the
    // batch, only a dispense does.
    EXPECT_EQ(w.entry()->stock, 5);
    EXPECT_EQ(w.entry()->cost, 12) << "the line's own batch's cost";
    w.ui().编辑框_数量->setText(u"3"_s);
    w.ui().按钮_确定_方药->click();
    // Still one row, now with 3 boxes; the cost stays 12, and the amount becomes 3 × 20 = 60.
    EXPECT_EQ(rows(u"select 数量,剂量,进价 from YD_Zdypmx"_s), QStringList{u"3|3|12"_s});
    EXPECT_EQ(w.ui().编辑框_药品金额->text(), u"60"_s);

    selectRow(grid, 1);
    // Selecting a row switches the radios to 修改, so 删除 is checked after it.
    w.ui().单选框_删除->setChecked(true);
    ui.queueAnswer(MessageAnswer::No);
    w.ui().按钮_确定_方药->click();
    EXPECT_EQ(ui.lastMessage(), u"确定要删除该条数据吗？"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 1);
    selectRow(grid, 1);
    w.ui().单选框_删除->setChecked(true);
    // No answer is queued this time, and the question then counts as confirmed.
    w.ui().按钮_确定_方药->click();
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 0);
    EXPECT_EQ(w.ui().编辑框_药品金额->text(), u"0"_s);
    EXPECT_TRUE(w.ui().单选框_添加->isChecked());
}

// Fills one box at a time, so each press gets past one check and stops at the next. Name, quantity
// and price are tested for being empty before the window asks whether the drug was picked from the
// list, which is why the bare "x" gets as far as the price.
TEST_P(PrescribingWindowTest, RequiredInputsAreNamedInTheOrderOfTheLine) {
    PrescribingWindow w;
    // The focus checks below need a window that is shown and active.
    w.show();
    QApplication::setActiveWindow(&w);
    w.ui().按钮_确定_方药->click();
    EXPECT_EQ(ui.lastMessage(), u"药品名称不能为空！"_s);
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
    EXPECT_EQ(QApplication::focusWidget(), w.ui().编辑框_药品名称);
    w.ui().编辑框_药品名称->setText(u"x"_s);
    w.ui().按钮_确定_方药->click();
    EXPECT_EQ(ui.lastMessage(), u"数量不能为空！"_s);
    w.ui().编辑框_数量->setText(u"1"_s);
    w.ui().按钮_确定_方药->click();
    EXPECT_EQ(ui.lastMessage(), u"单价不能为空！"_s);

    w.ui().按钮_确定_服务->click();
    EXPECT_EQ(ui.lastMessage(), u"服务名称不能为空！"_s);
    // A name that is not among the service items: it passes as a name but brings no price, so the
    // last check can be reached.
    w.ui().组合框_服务名称->setEditText(u"换药"_s);
    w.ui().按钮_确定_服务->click();
    EXPECT_EQ(ui.lastMessage(), u"服务次数不能为空！"_s);
    EXPECT_EQ(QApplication::focusWidget(), w.ui().编辑框_服务次数);
    w.ui().编辑框_服务次数->setText(u"1"_s);
    w.ui().按钮_确定_服务->click();
    EXPECT_EQ(ui.lastMessage(), u"服务单价不能为空！"_s);
    // None of the six presses has written a row in either table.
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx union all select 编号 from YD_Zdfwmx"_s), 0);
}

TEST_P(PrescribingWindowTest, AServiceItemFillsItsLineAndARowShowsItsCountNotItsSubtotal) {
    PrescribingWindow w;
    chooseService(w, 0);
    EXPECT_EQ(w.ui().编辑框_服务单价->text(), u"5"_s);
    EXPECT_EQ(w.ui().编辑框_农合补偿比例->text(), u"50"_s);
    EXPECT_EQ(w.ui().编辑框_服务次数->text(), u"1"_s);
    w.ui().编辑框_服务次数->setText(u"3"_s);
    w.ui().按钮_确定_服务->click();

    selectRow(*w.ui().高级表格_收费明细, 1);
    EXPECT_TRUE(w.ui().单选框_服务修改->isChecked());
    EXPECT_EQ(w.ui().组合框_服务名称->currentText(), u"注射费"_s);
    // The count 3 must come back, not the subtotal 3 × 5 = 15; with the subtotal in the box, the
    // next save would charge fifteen times.
    EXPECT_EQ(w.ui().编辑框_服务次数->text(), u"3"_s);
    EXPECT_EQ(w.ui().编辑框_服务单价->text(), u"5"_s);
    EXPECT_EQ(w.ui().编辑框_农合补偿比例->text(), u"50"_s);
    w.ui().编辑框_服务次数->setText(u"2"_s);
    w.ui().按钮_确定_服务->click();
    // The one line is changed in place, and the amount follows: 2 × 5 = 10.
    EXPECT_EQ(rows(u"select 名称,次数 from YD_Zdfwmx"_s), QStringList{u"注射费|2"_s});
    EXPECT_EQ(w.ui().编辑框_服务金额->text(), u"10"_s);

    w.ui().编辑框_服务次数->setText(u"0"_s);
    chooseService(w, 1);
    // Set once more after the choice, because choosing an item puts a count of its own in the box
    // and the zero would be lost.
    w.ui().编辑框_服务次数->setText(u"0"_s);
    w.ui().按钮_确定_服务->click();
    EXPECT_EQ(ui.lastMessage(), u"服务次数必须大于零！"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdfwmx"_s), 1);
}

// The window has several buttons that Enter could press. Each step presses Enter in the last box
// of one part and then counts the rows of the tables, so an Enter that reached the wrong button
// would show.
TEST_P(PrescribingWindowTest, EnterInTheLastBoxOfALinePressesThatLinesButton) {
    PrescribingWindow w;
    chooseService(w, 0);
    QTest::keyClick(w.ui().编辑框_服务次数, Qt::Key_Return);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdfwmx"_s), 1);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 0) << "never the drug line";

    pickBatch(w, clinic.amoxicillin.batch);
    // The count box is an editable combo box, so the key goes to the line edit inside it, where a
    // user's typing arrives.
    QTest::keyClick(w.ui().组合框_次数->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 1);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdfwmx"_s), 1);

    // Patient and diagnosis are supplied because this Enter runs the whole save with its checks.
    pickPatient(w, clinic.patient);
    w.ui().组合框_诊断->setEditText(u"感冒"_s);
    QTest::keyClick(w.ui().选择框_已取药, Qt::Key_Return);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 1) << ui.lastMessage().toStdString();
}

TEST_P(PrescribingWindowTest, EnterAndTheArrowsMoveAlongTheEntryLine) {
    PrescribingWindow w;
    w.show();
    QApplication::setActiveWindow(&w);
    w.ui().编辑框_单价->setFocus();
    QTest::keyClick(w.ui().编辑框_单价, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.ui().编辑框_数量);
    QTest::keyClick(w.ui().编辑框_数量, Qt::Key_Right);
    QWidget *focused = QApplication::focusWidget();
    // An editable combo box may report either itself or its inner line edit as the focus; both
    // mean that the usage box was reached.
    EXPECT_TRUE(focused == w.ui().组合框_用法用量 || focused == w.ui().组合框_用法用量->lineEdit());
    QTest::keyClick(w.ui().组合框_用法用量->lineEdit(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), w.ui().编辑框_数量);

    // Down from the name box into the list, Enter in the list picks.
    w.ui().编辑框_姓名_搜索->setFocus();
    typeText(w.ui().编辑框_姓名_搜索, u"ls"_s);
    QTest::keyClick(w.ui().编辑框_姓名_搜索, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.ui().高级表格_动态查询);
    EXPECT_EQ(w.ui().高级表格_动态查询->CurrentRow(), 1);
    QTest::keyClick(w.ui().高级表格_动态查询, Qt::Key_Return);
    EXPECT_EQ(w.ui().编辑框_姓名_搜索->text(), u"李四"_s);
    // Enter has to pick the patient as well as show the name, or the visit would have no patient
    // to go to.
    EXPECT_EQ(w.state().patientId, QString::number(clinic.patient2));
    EXPECT_FALSE(w.ui().分组框_检索->isVisible());
}

TEST_P(PrescribingWindowTest, TheHotKeysOpenThePatientsTheStockAndTheFormulas) {
    PrescribingWindow w;
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::keyClick(w.ui().编辑框_姓名_搜索, Qt::Key_F2);
    QTest::keyClick(w.ui().编辑框_姓名_搜索, Qt::Key_F1);
    QTest::keyClick(w.ui().编辑框_姓名_搜索, Qt::Key_F3);
    // Titles are kept in the order of opening, so the stock view comes first because F2 is pressed
    // first. Patients and formulas share one window class and title.
    EXPECT_EQ(ui.modalWindows(), (std::vector<QString>{u"药品库存"_s, u"模块自动化"_s, u"模块自动化"_s}));
}

TEST_P(PrescribingWindowTest, TheStockViewPickerDeliversItsBatch) {
    ui.onModal(u"药品库存"_s, [&](QDialog &dialog) {
        auto &stock = dynamic_cast<StockViewWindow &>(dialog);
        GridControl &grid = *stock.ui().高级表格_库存;
        // Row 0 is the header; the batch id is in column 0.
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 0) == QString::number(clinic.danggui.batch)) grid.SetFocusCell(r, 1);
        stock.ui().按钮_引用选中数据->click();
        return int(QDialog::Accepted);
    });
    PrescribingWindow w;
    w.ui().按钮_药品引用->click();
    // Checked before the entry is used, since an undelivered batch leaves no entry to read.
    ASSERT_TRUE(w.entry());
    EXPECT_EQ(w.entry()->batchId, clinic.danggui.batch);
    EXPECT_EQ(w.ui().编辑框_药品名称->text(), u"当归"_s);
}

TEST_P(PrescribingWindowTest, SaveChecksRunInOrderAndTheLastFailureIsShown) {
    PrescribingWindow w;
    // At the first opening the total reads 0 but nothing is written.
    pickPatient(w, clinic.patient);
    w.ui().组合框_诊断->setEditText(u"感冒"_s);
    w.ui().按钮_保存->click();
    // Patient and diagnosis are set, so the missing content is what stops the save, whatever the
    // total box reads.
    EXPECT_EQ(ui.lastMessage(), u"没发现处方内容或服务项目！"_s);

    addService(w, 0, u"1"_s);
    // Name and diagnosis are now both empty, yet a single message is expected, and it names the
    // diagnosis.
    w.ui().编辑框_姓名_搜索->clear();
    w.ui().组合框_诊断->setEditText({});
    ui.clearMessages();
    w.ui().按钮_保存->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"诊断名称不能为空！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);
}

TEST_P(PrescribingWindowTest, ASaveLeavesAnEmptyWindowForTheNextPatientAndKeepsTheOptions) {
    int refreshed = 0;
    PrescribingState &state = prescribingState();
    // Set before the window is built, as the records window does when it opens a visit. The
    // callback refers to a local of this test; the reset in SetUp drops it before the next test.
    state.fromRecordsWindow = true;
    state.refreshRecords = [&] { ++refreshed; };
    PrescribingWindow w;
    pickPatient(w, clinic.patient);
    w.ui().组合框_诊断->setEditText(u"急性上呼吸道感染"_s);
    w.ui().组合框_症状->setEditText(u"发热"_s);
    w.ui().组合框_医嘱->setEditText(u"多饮水"_s);
    addDrugLine(w, clinic.amoxicillin.batch, u"2"_s);
    w.ui().选择框_已收费->setChecked(true);
    w.ui().选择框_已取药->setChecked(false);
    // Printing is turned off for the save; the choice must also reach the settings file, as the
    // last checks show.
    w.ui().选择框_打印处方->setChecked(false);
    w.ui().按钮_保存->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    // Two boxes at 20 make 40. The visit is marked as charged with the cashier's name, and the
    // dispense mark stays empty because that box was not checked.
    EXPECT_EQ(
        rows(
            u"select 患者ID,诊断名称,症状,医嘱,科室,医师,处方类别,收费合计,收费标记,收费,取药标记 from YD_Zd"_s),
        QStringList{
            u"%1|急性上呼吸道感染|发热|多饮水|内科|李医生|西药处方|40|√|王收费|"_s.arg(clinic.patient)});
    // The window has already moved on to a new visit, so the id of the saved one is kept apart
    // from the state.
    EXPECT_EQ(w.lastSavedVisit(), qint64(number(u"select 编号 from YD_Zd"_s)));
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(w.state().visitId, u"0"_s);
    EXPECT_EQ(w.state().patientId, u"0"_s);
    for (QLineEdit *box :
         {w.ui().编辑框_姓名_搜索, w.ui().编辑框_药品金额, w.ui().编辑框_服务金额, w.ui().编辑框_总计})
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    for (QComboBox *box : {w.ui().组合框_医嘱, w.ui().组合框_诊断, w.ui().组合框_症状})
        EXPECT_TRUE(box->currentText().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(w.ui().高级表格_方药明细->RowCount(), 1) << "the saved lines are no longer pending";
    const QString ini = folder.file(u"Config.ini"_s);
    // The two check boxes were set to opposite values, so an option written under the wrong key
    // would be seen.
    EXPECT_EQ(ReadIniValue(ini, u"诊断开方"_s, u"已收费"_s), u"1"_s);
    EXPECT_EQ(ReadIniValue(ini, u"诊断开方"_s, u"已取药"_s), u"0"_s);
    EXPECT_EQ(ReadIniValue(ini, u"诊断开方"_s, u"打印处方"_s), u"0"_s);
    EXPECT_EQ(ReadIniValue(ini, u"诊断开方"_s, u"处方类别"_s), u"西药处方"_s);
}

TEST_P(PrescribingWindowTest, ChargingAndDispensingNeedTheirRights) {
    AppSettings &app = appSettings();
    app.allRights = u"否"_s;
    // The doctor may add prescriptions and dispense, but the right to charge is left out.
    app.rights = u"诊断记录_新增处方,诊断记录_取药"_s;
    PrescribingWindow w;
    pickPatient(w, clinic.patient);
    w.ui().组合框_诊断->setEditText(u"感冒"_s);
    addDrugLine(w, clinic.amoxicillin.batch, u"2"_s);
    w.ui().选择框_已收费->setChecked(true);
    w.ui().选择框_已取药->setChecked(true);
    w.ui().按钮_保存->click();
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    // One missing right stops the whole save; the visit is not written without the part that is
    // not allowed.
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 0);

    w.ui().选择框_已收费->setChecked(false);
    w.ui().按钮_保存->click();
    // With the charge unchecked the same window saves: no charge mark, but a dispense mark.
    EXPECT_EQ(rows(u"select 收费标记,取药标记 from YD_Zd"_s), QStringList{u"|√"_s});
    // The dispense took the two boxes from the stock of 5.
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 3);
}

// 修改处方 by another doctor: every line of the visit is shown and kept.
TEST_P(PrescribingWindowTest, AnotherDoctorReopeningAVisitSeesAndKeepsAllItsLines) {
    qint64 visit = 0;
    {
        PrescribingWindow w;
        pickPatient(w, clinic.patient);
        w.ui().组合框_诊断->setEditText(u"急性上呼吸道感染"_s);
        w.ui().组合框_症状->setEditText(u"发热"_s);
        addDrugLine(w, clinic.amoxicillin.batch, u"2"_s);
        addService(w, 0, u"2"_s);
        w.ui().按钮_保存->click();
        // Copied out because the window is gone after the block.
        visit = w.lastSavedVisit();
        ASSERT_GT(visit, 0) << ui.lastMessage().toStdString();
    }
    appSettings().personName = u"王医生"_s;
    // The settings say Chinese while the visit is Western, so the check of the radios below shows
    // which of the two wins for a reopened visit.
    ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"诊断开方"_s, u"处方类别"_s, u"中药处方"_s));
    PrescribingState &state = prescribingState();
    // These are the values the window needs to open a saved visit instead of a new one; they must
    // be set before it is built.
    state.visitId = QString::number(visit);
    state.kind = u"西药处方"_s;
    state.fromRecordsWindow = true;

    PrescribingWindow w;
    // The line was written by 李医生 while 王医生 is signed in. Filtering a visit by doctor, as is done
    // for pending lines, would hide it and drop it from the total.
    EXPECT_EQ(column(*w.ui().高级表格_方药明细, 1), QStringList{u"阿莫西林胶囊"_s});
    EXPECT_EQ(column(*w.ui().高级表格_收费明细, 1), QStringList{u"注射费"_s});
    EXPECT_EQ(w.ui().编辑框_姓名_搜索->text(), u"张三"_s);
    EXPECT_EQ(w.ui().组合框_诊断->currentText(), u"急性上呼吸道感染"_s);
    EXPECT_EQ(w.ui().组合框_症状->currentText(), u"发热"_s);
    EXPECT_TRUE(w.ui().单选框_西药处方->isChecked()) << "the visit's own kind";
    EXPECT_EQ(w.ui().编辑框_总计->text(), u"50"_s);

    addDrugLine(w, clinic.ibuprofen.batch, u"1"_s);
    // On a reopened visit a new line gets the id of the visit at once, not the 0 of a pending
    // line.
    EXPECT_EQ(text(u"select 对应ID from YD_Zdypmx where 药品ID=?"_s, {clinic.ibuprofen.id}),
              QString::number(visit));
    // Both off, so this save neither charges nor dispenses.
    w.ui().选择框_已收费->setChecked(false);
    w.ui().选择框_已取药->setChecked(false);
    w.ui().按钮_保存->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // The visit is changed in place, not saved as a second one.
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 1);
    // Drugs 2 × 20 + 22 = 62, services 10, together 72. The visit now carries the doctor who saved
    // it last.
    EXPECT_EQ(rows(u"select 药品金额,服务金额,收费合计,医师 from YD_Zd"_s),
              QStringList{u"62|10|72|王医生"_s});
}

TEST_P(PrescribingWindowTest, ASecondPrescribingWindowIsRefusedWhileOneIsOpen) {
    EXPECT_FALSE(IsPrescribingWindowOpen());
    {
        PrescribingWindow w;
        // Gives the open window a pending line, which is what a second window would put at risk.
        addDrugLine(w, clinic.amoxicillin.batch, u"2"_s);
        EXPECT_TRUE(IsPrescribingWindowOpen());
        EXPECT_EQ(OpenPrescribingWindow(), int(QDialog::Rejected));
        EXPECT_EQ(ui.lastMessage(), u"诊断开方窗口已经打开，请先保存或关闭正在开的处方！"_s);
        EXPECT_TRUE(ui.modalWindows().empty());
        // Building a second window for a new visit would clear the doctor's pending lines, among
        // them those still on the screen of the first, so the refusal has to come before any
        // window is built.
        EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 1) << "the open window keeps its lines";
    }
    // The flag goes down with the window, so closing it is enough to be allowed to open the next.
    EXPECT_FALSE(IsPrescribingWindowOpen());
    OpenNewPrescription();
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"诊断开方"_s});
}

TEST_P(PrescribingWindowTest, TheMenuOpensANewVisitForADoctorWithTheRight) {
    RegisterClinicalMenuItems();
    // A menu command must start a new visit; if this id were kept, the doctor would write into an
    // old one.
    prescribingState().visitId = u"12"_s; // left over from the records window
    PrescribingState opened;
    ui.onModal(u"诊断开方"_s, [&](QDialog &dialog) {
        // The state is copied inside the handler, because the window does not outlive the command.
        opened = dynamic_cast<PrescribingWindow &>(dialog).state();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(RunMenuCommand(u"诊断开方"_s));
    EXPECT_EQ(opened.visitId, u"0"_s);
    EXPECT_FALSE(opened.fromRecordsWindow);

    appSettings().allRights = u"否"_s;
    // The right to the records alone is not enough to prescribe.
    appSettings().rights = u"诊断记录"_s;
    EXPECT_FALSE(RunMenuCommand(u"诊断开方"_s));
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    // Still the one window of the first command; the refused one opened none.
    EXPECT_EQ(ui.modalWindows().size(), 1u);
    // Leaves an empty opener behind, because the registration is not tied to the life of the test.
    RegisterWindowOpener(u"诊断开方"_s, {});
}

INSTANTIATE_TEST_SUITE_P(Databases, PrescribingWindowTest, AllDatabases(), DatabaseName);
