// The road of one prescription, as a doctor walks it through 诊断开方: the patient picked, the
// lines written against their batches, saved, charged, dispensed and printed; then every table
// it touched, row by row, and the printed page.

#include "admin/module_window.h"
#include "clinical/clinical_fixture.h"
#include "clinical/prescribing_window.h"
#include "platform/grid/grid_control.h"
#include "platform/ini.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTest>

using namespace Qt::StringLiterals;

// Each test drives the window through its own controls, then reads the tables back with plain
// selects, so a value lost anywhere between an edit box and a row shows up. The parameter is the
// database, and the same expected rows have to hold for each one.
class PrescriptionRoadTest : public ClinicalTest {
  protected:
    // The order counts: the base set-up comes first, because the insert further down needs its
    // connection.
    void SetUp() override {
        ClinicalTest::SetUp();
        // A skip or a fatal failure in the base set-up returns only from that method, so it has to
        // be asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // This state outlives a window, so it is put back to its defaults; otherwise one test
        // would start with what the previous one left.
        prescribingState() = PrescribingState();
        InstallPrinting();
        // The ledger already holds a day's income: the new row's balance runs on from it.
        ASSERT_TRUE(
            conn.Execute(u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收,时间,收支余额) "
                         "values(0,'',1,'收入','其他',100,100,'2024-03-04 18:00:00',100)"_s));
        // The fixed clock is what lets the expected rows name the exact time 2024-03-05 09:30:00.
        ui.setNow(Today());
    }

    // Has to run before the window is constructed, which is when the ticks and the kind are taken
    // from the ini file. The three boxes are always written as ticked; only the kind differs
    // between tests.
    void setOptions(const QString &kind) {
        const QString ini = folder.file(u"Config.ini"_s);
        ASSERT_TRUE(WriteIniValue(ini, u"诊断开方"_s, u"处方类别"_s, kind));
        for (const QString &key : {u"打印处方"_s, u"已收费"_s, u"已取药"_s})
            ASSERT_TRUE(WriteIniValue(ini, u"诊断开方"_s, key, u"1"_s));
    }
    // Types the initials and takes the first row of the floating list.
    static void pickFromList(PrescribingWindow &w, QLineEdit *box, const QString &typed) {
        typeText(box, typed);
        // The drugs are searched once the typing pauses.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.ui().分组框_检索->isVisibleTo(&w); }, 2000))
            << typed.toStdString();
        // Focus goes to the first data row, so the initials a test types must bring the wanted
        // entry to the top of the list.
        w.ui().高级表格_动态查询->SetFocusCell(1, 1);
        w.pickFromSearchList();
    }
    // The grams are those of one dose and the count is fixed at 7, so 10 g takes 70 g from the
    // batch. The drug is picked first, then quantity and count are set, and the button turns the
    // boxes into a line.
    static void writeHerb(PrescribingWindow &w, const QString &initials, const QString &grams) {
        pickFromList(w, w.ui().编辑框_药品名称, initials);
        w.ui().编辑框_数量->setText(grams);
        w.ui().组合框_次数->setEditText(u"7"_s);
        w.ui().按钮_确定_方药->click();
    }
    // Blanks are removed from the wanted text only, so the page text has to come without them.
    // Each missing piece is reported separately, together with the whole page.
    static void expectAll(const QString &pdfText, const QStringList &wanted) {
        for (const QString &w : wanted) {
            QString compact = w;
            compact.remove(u' ');
            EXPECT_TRUE(pdfText.contains(compact)) << "missing: " << w.toStdString() << "\n"
                                                   << pdfText.toStdString();
        }
    }
};

TEST_P(PrescriptionRoadTest, AHerbalPrescriptionWithAServiceIsSavedChargedDispensedAndPrinted) {
    setOptions(u"中药处方"_s);
    // The export is arranged before the save, because the save itself prints; the file is read
    // only at the end of the test.
    const QString pdf = ExportNextPreview(u"chufang_zy"_s);
    PrescribingWindow w;
    ASSERT_TRUE(w.ui().单选框_中药处方->isChecked());
    ASSERT_TRUE(w.ui().选择框_已收费->isChecked() && w.ui().选择框_已取药->isChecked() &&
                w.ui().选择框_打印处方->isChecked());

    pickFromList(w, w.ui().编辑框_姓名_搜索, u"zs"_s);
    w.ui().组合框_诊断->setEditText(u"脾胃虚弱"_s);
    w.ui().组合框_症状->setEditText(u"乏力、纳差"_s);
    w.ui().组合框_医嘱->setEditText(u"忌生冷"_s);
    writeHerb(w, u"dg"_s, u"10"_s);
    writeHerb(w, u"hq"_s, u"15"_s);
    writeHerb(w, u"zgc"_s, u"6"_s);
    w.ui().组合框_服务名称->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends the signal itself.
    emit w.ui().组合框_服务名称->activated(1);
    w.ui().按钮_确定_服务->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // Grams × 7 × price: 10 × 7 × 0.35 = 24.5, 15 × 7 × 0.28 = 29.4 and 6 × 7 × 0.2 = 8.4,
    // together 62.3. The service adds 10.
    EXPECT_EQ(w.ui().编辑框_药品金额->text(), u"62.3"_s);
    EXPECT_EQ(w.ui().编辑框_服务金额->text(), u"10"_s);
    EXPECT_EQ(w.ui().编辑框_总计->text(), u"72.3"_s);

    w.ui().按钮_保存->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const qint64 visit = w.lastSavedVisit();
    ASSERT_GT(visit, 0);
    const QString id = QString::number(visit);

    // The compensation 32.34 is 60% of 24.5 + 29.4. The third herb is left out although its line
    // carries 60 as well, and the service has a ratio of 0.
    EXPECT_EQ(
        rows(
            u"select "
            u"编号,患者ID,就诊时间,诊断名称,症状,处方类别,药品金额,服务金额,收费合计,补偿金额,医师,科室,医嘱,"
            "收费,收费标记,取药标记,司药 from YD_Zd"_s),
        QStringList{
            id +
            u"|%1|2024-03-05 09:30:00|脾胃虚弱|乏力、纳差|中药处方|62.3|10|72.3|32.34|李医生|内科|忌生冷|"
            "王收费|√|√|赵司药"_s.arg(clinic.patient)});
    // 数量 and 剂量 hold one dose and 次数 the seven doses, so the three must not be multiplied
    // together. The -1 in 增减 marks a line whose goods have left the batch.
    EXPECT_EQ(
        rows(u"select "
             u"药品ID,库存ID,拆包,单位,数量,剂量,次数,单价,进价,补偿比例,日期,用法用量,处方显示,类别,医师,"
             "对应ID,增减 from YD_Zdypmx order by 编号"_s),
        QStringList({u"%1|%2|是|g|10|10|7|0.35|0.2|60|2024-03-05 09:30:00|水煎服|是|处方|李医生|%3|-1"_s
                         .arg(clinic.danggui.id)
                         .arg(clinic.danggui.batch)
                         .arg(id),
                     u"%1|%2|是|g|15|15|7|0.28|0.15|60|2024-03-05 09:30:00|水煎服|是|处方|李医生|%3|-1"_s
                         .arg(clinic.huangqi.id)
                         .arg(clinic.huangqi.batch)
                         .arg(id),
                     u"%1|%2|是|g|6|6|7|0.2|0.1|60|2024-03-05 09:30:00|水煎服|是|处方|李医生|%3|-1"_s
                         .arg(clinic.gancao.id)
                         .arg(clinic.gancao.batch)
                         .arg(id)}));
    EXPECT_EQ(rows(u"select 对应ID,名称,次数,单价,补偿比例,医师,增减 from YD_Zdfwmx"_s),
              QStringList{id + u"|诊查费|1|10|0|李医生|-1"_s});
    // Seven doses leave each herb's batch: 500 - 70 = 430, 500 - 105 = 395 and 300 - 42 = 258. The
    // two western drugs are listed to show that batches outside the prescription keep their 5 and
    // 10.
    EXPECT_EQ(rows(u"select 编号,库存数量 from YD_Spkc order by 编号"_s),
              QStringList({u"%1|5"_s.arg(clinic.amoxicillin.batch), u"%1|10"_s.arg(clinic.ibuprofen.batch),
                           u"%1|430"_s.arg(clinic.danggui.batch), u"%1|395"_s.arg(clinic.huangqi.batch),
                           u"%1|258"_s.arg(clinic.gancao.batch)}));
    // The balance runs on from the row written in the set-up: 100 + 72.3 = 172.3.
    EXPECT_EQ(
        rows(u"select 对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,备注,收支余额 "
             u"from _Funding "
             "order by 编号"_s),
        QStringList({u"0||1|收入|其他|100|100||||2024-03-04 18:00:00||100"_s,
                     id + u"|YD_Zd|1|收入|处方|72.3|72.3|张三|李医生|现金|2024-03-05 09:30:00||172.3"_s}));
    EXPECT_EQ(rows(u"select 时间,操作员,操作项目 from _Recording"_s),
              QStringList{u"2024-03-05 09:30:00|li|操作诊断开方"_s});

    const QString page = PdfText(pdf);
    expectAll(page, {u"岚溪诊所"_s, u"中药处方笺"_s, u"张三"_s, u"脾胃虚弱"_s, u"当归10g"_s, u"黄芪15g"_s,
                     u"炙甘草6g"_s, u"共7剂"_s, u"柒拾贰元叁角"_s});
    EXPECT_TRUE(w.ui().编辑框_姓名_搜索->text().isEmpty()) << "the window waits for the next patient";
}

TEST_P(PrescriptionRoadTest, AWesternPrescriptionFromAnExperienceFormulaIsSavedChargedDispensedAndPrinted) {
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_Jyf(诊断名称,症状,类别,创建人) values('急性上呼吸道感染','发热、咽痛','西药处方','李医生')"_s));
    // Read straight after its insert, since the two formula lines need this id as their 对应ID.
    const qint64 formula = conn.lastInsertId(u"YD_Jyf"_s);
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_JyfMx(对应ID,药品ID,数量,用法用量,拆包,次数,处方显示) values(?,?,12,?,'是',1,'是')"_s,
        {formula, clinic.amoxicillin.id, u"口服，一次2粒，一日3次"_s}));
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_JyfMx(对应ID,药品ID,数量,用法用量,拆包,次数,处方显示) values(?,?,1,?,'否',1,'是')"_s,
        {formula, clinic.ibuprofen.id, u"口服，一次1粒，一日2次"_s}));
    setOptions(u"中药处方"_s); // the formula's kind wins
    const QString pdf = ExportNextPreview(u"chufang"_s);
    // The handler has to be in place before the button that opens the dialog is clicked, because
    // it plays the user's part while that dialog is up.
    ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
        auto &module = dynamic_cast<ModuleWindow &>(dialog);
        EXPECT_EQ(module.parameters().moduleId, u"7"_s);
        GridControl &grid = *module.ui().高级表格_;
        // The formula is found by its id in column 0 rather than by its position; row 0 is passed
        // over.
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 0) == QString::number(formula)) grid.SetFocusCell(r, 1);
        module.ui().按钮_引用选中数据->click();
        return int(QDialog::Accepted);
    });

    PrescribingWindow w;
    pickFromList(w, w.ui().编辑框_姓名_搜索, u"ls"_s);
    w.ui().按钮_引用经验方->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // The ini file said 中药处方, so this tick can only come from the formula.
    EXPECT_TRUE(w.ui().单选框_西药处方->isChecked());
    EXPECT_EQ(w.ui().组合框_诊断->currentText(), u"急性上呼吸道感染"_s);
    w.ui().组合框_服务名称->setCurrentIndex(0);
    emit w.ui().组合框_服务名称->activated(0);
    w.ui().按钮_确定_服务->click();
    // 12 of 24 pieces is half a box, 0.5 × 20 = 10; one whole box at 22 and the service at 5 bring
    // it to 37.
    EXPECT_EQ(w.ui().编辑框_总计->text(), u"37"_s);
    EXPECT_EQ(w.ui().高级表格_处方->CellText(1, 2), u"0.25g×24粒×12/粒"_s);

    // A look at the window with the prescription in it.
    w.resize(w.size());
    w.show();
    const QPixmap shot = w.grab();
    EXPECT_EQ(shot.size(), w.size());
    const QByteArray keep = qgetenv("CLINIC_SCREENSHOT_DIR");
    // The picture is kept only when the variable names a folder. The Postgres run writes none, as
    // the file name would be the same for both.
    if (!keep.isEmpty() && !isPostgres()) {
        QDir().mkpath(QString::fromLocal8Bit(keep));
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(keep) + u"/prescribing_window.png"_s));
    }

    w.ui().按钮_保存->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const QString id = QString::number(w.lastSavedVisit());
    // 8.5 is 60% of the 10 for the split box plus 50% of the 5 for the service; the second drug
    // adds nothing to it.
    EXPECT_EQ(
        rows(
            u"select 患者ID,诊断名称,症状,处方类别,药品金额,服务金额,收费合计,补偿金额,收费,收费标记,取药标记,司药 from YD_Zd"_s),
        QStringList{
            u"%1|急性上呼吸道感染|发热、咽痛|西药处方|32|5|37|8.5|王收费|√|√|赵司药"_s.arg(clinic.patient2)});
    // The split line keeps 12 pieces as 数量 but 0.5 as 剂量, with the price still that of a full box.
    // The whole box has 1 in both.
    EXPECT_EQ(
        rows(
            u"select 药品ID,库存ID,拆包,单位,数量,剂量,次数,单价,进价,对应ID,增减 from YD_Zdypmx order by 编号"_s),
        QStringList({u"%1|%2|是|粒|12|0.5|1|20|12|%3|-1"_s.arg(clinic.amoxicillin.id)
                         .arg(clinic.amoxicillin.batch)
                         .arg(id),
                     u"%1|%2|否|盒|1|1|1|22|14|%3|-1"_s.arg(clinic.ibuprofen.id)
                         .arg(clinic.ibuprofen.batch)
                         .arg(id)}));
    EXPECT_EQ(rows(u"select 对应ID,名称,次数,单价,补偿比例,增减 from YD_Zdfwmx"_s),
              QStringList{id + u"|注射费|1|5|50|-1"_s});
    // The stock is counted in boxes, so the split line takes 0.5 from 5 and the whole one takes 1
    // from 10.
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 4.5);
    EXPECT_EQ(stock(clinic.ibuprofen.batch), 9);
    EXPECT_EQ(
        rows(u"select 对应ID,科目,应收,实收,付款人,收款人,收支余额 from _Funding where 对应表名='YD_Zd'"_s),
        QStringList{id + u"|处方|37|37|李四|李医生|137"_s});
    EXPECT_EQ(rows(u"select 操作员,操作项目 from _Recording"_s), QStringList{u"li|操作诊断开方"_s});

    expectAll(PdfText(pdf),
              {u"处方笺"_s, u"西药处方"_s, u"姓名：李四"_s, u"临床诊断：急性上呼吸道感染"_s, u"Rp."_s,
               u"1.阿莫西林胶囊"_s, u"×12粒"_s, u"用法：口服，一次2粒，一日3次"_s, u"2.布洛芬缓释胶囊"_s,
               u"合计：37"_s, u"叁拾柒元整"_s, u"医师：李医生"_s, u"司药：赵司药"_s});
}

TEST_P(PrescriptionRoadTest, WithoutTheReportBridgeTheSaveIsCompleteAndTheUserIsTold) {
    setOptions(u"西药处方"_s);
    // Removed after the set-up has installed the printing files, so that only the print step at
    // the end of the save can fail.
    QFile::remove(folder.file(u"data/Fr/Ormalink.fr3"_s));
    PrescribingWindow w;
    // Here patient and batch come in by their ids instead of through the search list.
    DeliverText(w.ui().编辑框_编号, QString::number(clinic.patient));
    w.ui().组合框_诊断->setEditText(u"感冒"_s);
    DeliverText(w.ui().编辑框_库存ID, QString::number(clinic.amoxicillin.batch));
    w.ui().按钮_确定_方药->click();
    w.ui().按钮_保存->click();
    // Exactly one message: the failed print is told once, and nothing before it complained.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"组件注册失败，您将不能使用打印功能！"_s);
    // The visit is charged and marked as dispensed although nothing was printed; a print failure
    // must not undo the save.
    EXPECT_EQ(rows(u"select 收费合计,收费标记,取药标记 from YD_Zd"_s), QStringList{u"20|√|√"_s});
    EXPECT_EQ(stock(clinic.amoxicillin.batch), 4);
    EXPECT_TRUE(w.ui().编辑框_总计->text().isEmpty()) << "the save went on to its end";
}

// The suite runs once for each database, with the database's name in the test name.
INSTANTIATE_TEST_SUITE_P(Databases, PrescriptionRoadTest, AllDatabases(), DatabaseName);
