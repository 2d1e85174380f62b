// 诊断记录: the day's visits found again, queried, charged through the bookkeeping window,
// dispensed, deleted, reopened in 诊断开方, printed and handed to the windows around it.

#include "admin/tool_windows.h"
#include "clinical/attachment_window.h"
#include "clinical/clinical_fixture.h"
#include "clinical/clinical_menu.h"
#include "clinical/diagnosis_records.h"
#include "clinical/diagnosis_records_window.h"
#include "clinical/patient_capture.h"
#include "clinical/prescribing_window.h"
#include "clinical/prescription_details_window.h"
#include "core/db_routines.h"
#include "core/ledger.h"
#include "trade/bookkeeping.h"
#include "trade/bookkeeping_window.h"
#include "core/main_menu.h"
#include "core/record_query.h"
#include "platform/form_window.h"
#include "platform/grid/grid_control.h"
#include "platform/text.h"

#include <QApplication>
#include <QResizeEvent>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What 收支记帐 showed when the records window opened it.
struct BookkeepingSeen {
    // 0 asks for a new entry; another value is the number of the _Funding row being reopened.
    qint64 entryId = 0;
    QString subject, direction, due, paid, payer, payee, payment, remark;
};

} // namespace

// Each test starts from four visits: two prescriptions of today, one of yesterday and a counter
// sale. Tests press the window's buttons and then compare the marks, line signs, stock, fund rows
// and log with short texts. The numbers of the visits rise in the order SetUp adds them, and the
// expected lists depend on that.
class DiagnosisRecordsTest : public ClinicalTest {
  protected:
    void SetUp() override {
        ClinicalTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterClinicalMenuItems();
        // The prescribing state is global, so what an earlier test left there would otherwise
        // reach this one.
        prescribingState() = PrescribingState();
        // Kept before it is replaced, so that TearDown can restore the opener for other tests.
        previousBookkeeping = toolWindowOpeners().bookkeeping;
        toolWindowOpeners().bookkeeping = OpenBookkeepingWindow;
        // The cashier saves what the window proposes, unless a test says otherwise.
        ui.onModal(u"收支记帐"_s, [this](QDialog &dialog) {
            auto &w = dynamic_cast<BookkeepingWindow &>(dialog);
            // The values are taken before the save is pressed, so they show what the records
            // window proposed. They are copied because the dialog is gone by the time a test looks
            // at them.
            bookkeeping.push_back({bookkeepingRequest().entryId, w.ui().组合框_科目->currentText(),
                                   w.ui().组合框_收支->currentText(), w.ui().编辑框_应收->text(),
                                   w.ui().编辑框_实收->text(), w.ui().编辑框_付款人->text(),
                                   w.ui().编辑框_收款人->text(), w.ui().组合框_付款方式->currentText(),
                                   w.ui().编辑框_备注->text()});
            if (saveBookkeeping) w.ui().按钮_保存->click();
            return w.result();
        });
        // 张三 this morning: two boxes of amoxicillin over two doses, ibuprofen, an injection.
        western = addVisit(clinic.patient, u"西药处方"_s, u"2024-03-05 08:10:00"_s, u"急性上呼吸道感染"_s, 67);
        // Amoxicillin 1 × 2 × 20 = 40, ibuprofen 22 and the injection 5 add up to the 67 written
        // into the visit. The total is passed by hand, so changing a line means changing it too.
        addLine(western, clinic.amoxicillin, 1, 2, 20);
        addLine(western, clinic.ibuprofen, 1, 1, 22);
        addService(western, u"注射费"_s, 1, 5);
        // 李四 this morning: 10 g of 当归 for seven doses.
        herbal = addVisit(clinic.patient2, u"中药处方"_s, u"2024-03-05 09:05:00"_s, u"脾胃虚弱"_s, 24.5);
        // 10 × 7 × 0.35 = 24.5, the total given to the visit.
        addLine(herbal, clinic.danggui, 10, 7, 0.35, u"g"_s);
        // 张三 yesterday, and a counter sale of today that is no prescription.
        yesterday = addVisit(clinic.patient, u"西药处方"_s, u"2024-03-04 16:00:00"_s, u"咳嗽"_s, 22);
        // It belongs to 张三 and to today, so a list that forgot to filter by the kind of visit
        // would show it.
        sale = addVisit(clinic.patient, u"药品零售"_s, u"2024-03-05 09:00:00"_s, {}, 20);
    }
    void TearDown() override {
        toolWindowOpeners().bookkeeping = previousBookkeeping;
        // The step hook is global as well; one left in place would make the saves of later tests
        // fail.
        SetRecordStepHook({});
        ClinicalTest::TearDown();
    }

    // The whole total is stored as the drug amount and the service amount stays 0, whatever lines
    // are added later. Charge and dispense marks are not written, so the visit starts as neither
    // charged nor dispensed.
    qint64 addVisit(qint64 patient, const QString &kind, const QString &time, const QString &diagnosis,
                    double total) {
        EXPECT_TRUE(conn.Execute(u"insert into YD_Zd(患者ID,就诊时间,诊断名称,症状,处方类别,药品金额,服务金额,收费合计,"
                                 "补偿金额,医师,科室,医嘱) values(?,?,?,'发热',?,?,0,?,0,'李医生','内科','多饮水')"_s,
                                 {patient, time, diagnosis, kind, total, total}));
        return conn.lastInsertId(u"YD_Zd"_s);
    }
    // The dose fills both 数量 and 剂量, and the goods a line takes are dose × times. Inserting a line
    // moves no stock and sets no sign, so 增减 reads 0 until the visit is dispensed.
    void addLine(qint64 visit, const ClinicDrug &drug, double dose, int times, double price,
                 const QString &unit = u"盒"_s) {
        EXPECT_TRUE(conn.Execute(u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,拆包,单位,类别,"
                                 "医师,处方显示) values(?,?,?,?,1,?,?,?,'否',?,'处方','李医生','是')"_s,
                                 {visit, drug.id, drug.batch, price, dose, dose, times, unit}));
    }
    void addService(qint64 visit, const QString &name, double count, double price) {
        EXPECT_TRUE(conn.Execute(
            u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,补偿比例,医师) values(?,?,?,?,0,'李医生')"_s,
            {visit, name, count, price}));
    }

    std::unique_ptr<DiagnosisRecordsWindow> open(const QString &keyword = {}) {
        // The window reads this global when it is constructed, so it is set first. Writing it on
        // each call also removes a name left by an earlier opening.
        diagnosisRecordsKeyword() = keyword;
        return std::make_unique<DiagnosisRecordsWindow>();
    }
    // Column 0 holds the visit's number, so the result gives both the visits shown and their
    // order.
    static QStringList listed(DiagnosisRecordsWindow &w) { return column(*w.ui().高级表格_记录, 0); }
    // The focus first goes to the heading, so a visit that is not listed fails the check below and
    // cannot pass on an older selection. The ASSERT leaves only this helper; the calling test runs
    // on.
    static void select(DiagnosisRecordsWindow &w, qint64 visit) {
        GridControl &grid = *w.ui().高级表格_记录;
        grid.SetFocusCell(0, 0);
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 0) == QString::number(visit)) grid.SetFocusCell(r, 1);
        ASSERT_EQ(grid.CellText(grid.CurrentRow(), 0), QString::number(visit));
    }
    static QString ids(std::initializer_list<qint64> visits) {
        QStringList texts;
        for (qint64 v : visits) texts << QString::number(v);
        return texts.join(u',');
    }
    // The fixture's doctor has every right through allRights, so that must become 否 before the
    // list of single rights can make a difference.
    void grantOnly(const QString &rights) {
        appSettings().allRights = u"否"_s;
        appSettings().rights = rights;
    }
    // The parts are charge mark, cashier, dispense mark and dispenser: "√|王收费||" is charged but
    // not dispensed, "|||" is neither. A deleted visit gives an empty text without bars.
    QString marks(qint64 visit) {
        return rows(u"select 收费标记,收费,取药标记,司药 from YD_Zd where 编号=?"_s, {visit}).value(0);
    }
    // Drug lines come first, then service lines, each in the order added. For 张三's visit that is
    // amoxicillin, ibuprofen, injection. 0 is a line not yet carried out, -1 one that is.
    QStringList lineSigns(qint64 visit) {
        return rows(u"select 增减 from YD_Zdypmx where 对应ID=? order by 编号"_s, {visit}) +
               rows(u"select 增减 from YD_Zdfwmx where 对应ID=? order by 编号"_s, {visit});
    }
    QStringList logs() { return rows(u"select 操作项目 from _Recording order by 编号"_s); }
    // Amoxicillin, ibuprofen and 当归, which start at 5, 10 and 500.
    QStringList stocks() {
        return {ToText(stock(clinic.amoxicillin.batch)), ToText(stock(clinic.ibuprofen.batch)),
                ToText(stock(clinic.danggui.batch))};
    }

    // One element for each time the bookkeeping window was opened, in that order.
    std::vector<BookkeepingSeen> bookkeeping;
    // When false, the bookkeeping window is closed again without saving.
    bool saveBookkeeping = true;
    std::function<int(const BookkeepingArguments &)> previousBookkeeping;
    qint64 western = 0, herbal = 0, yesterday = 0, sale = 0;
};

TEST_P(DiagnosisRecordsTest, OpeningListsTodaysPrescriptionsNewestFirstWithTheirTotals) {
    auto w = open();
    EXPECT_EQ(w->objectName(), u"诊断记录"_s);
    EXPECT_EQ(w->ui().组合框_查询项目->count(), 12);
    EXPECT_EQ(w->ui().组合框_查询项目->currentText(), u"就诊时间"_s);
    EXPECT_EQ(w->ui().组合框_查询条件->currentText(), u"等于"_s);
    EXPECT_EQ(KeywordInputModeOf(w->ui().编辑框_关键字), int(DateTimeInput));
    EXPECT_EQ(w->ui().编辑框_关键字->text(), u"2024-03-05"_s);
    EXPECT_EQ(w->ui().按钮_刷新->text(), u"~"_s);

    const GridControl &grid = *w->ui().高级表格_记录;
    // Yesterday's visit and the counter sale are left out. Row 1 is therefore 李四 and row 2 张三,
    // which the cell checks below and in later tests count on.
    EXPECT_EQ(listed(*w), QStringList({QString::number(herbal), QString::number(western)}));
    EXPECT_EQ(grid.ColumnCount(), 29);
    EXPECT_EQ(grid.CellText(1, 1), u"李四"_s);
    EXPECT_EQ(grid.CellText(1, 4), u"中药处方"_s);
    EXPECT_EQ(grid.CellText(2, 19), u"13800001111"_s) << "the patient's hidden columns are there";
    // Hidden means a width of 0: the cell keeps its text and can still be read by code.
    EXPECT_EQ(grid.ColumnWidth(19), 0);
    EXPECT_EQ(grid.ColumnWidth(3), 180);
    const int totals = grid.RowCount() - 1;
    EXPECT_TRUE(grid.CellText(totals, 0).isEmpty());
    // 67 + 24.5 from the two visits listed.
    EXPECT_EQ(ToNumber(grid.CellText(totals, 7)), 91.5) << "收费合计 of both visits";
}

TEST_P(DiagnosisRecordsTest, AQueryListsTheVisitsOfItsConditionAndAnEmptyKeywordIsRefused) {
    // A second 张三 is another patient of the same name: a name query finds both.
    ASSERT_TRUE(conn.Execute(u"insert into YD_Hz(姓名,性别) values('张三','女')"_s));
    const qint64 other = addVisit(conn.lastInsertId(u"YD_Hz"_s), u"中药处方"_s, u"2024-03-01 10:00:00"_s,
                                  u"失眠"_s, 30);
    struct Case {
        QString item, word, keyword, expected;
    };
    // Results come with the highest visit number first, not the latest time: yesterday's visit was
    // added after today's two, so it stands before them. Equality on 就诊时间 compares the day, since
    // 2024-03-04 finds the visit of 16:00. The sale is absent even where its patient or kind would
    // fit the condition.
    const Case cases[] = {
        {u"姓名"_s, u"等于"_s, u"张三"_s, ids({other, yesterday, western})},
        {u"姓名"_s, u"不等于"_s, u"张三"_s, ids({herbal})},
        {u"姓名"_s, u"等于"_s, u"无此人"_s, {}},
        {u"姓名"_s, u"等于"_s, u"x' or '1'='1"_s, {}},
        {u"就诊时间"_s, u"等于"_s, u"2024-03-04"_s, ids({yesterday})},
        {u"就诊时间"_s, u"大于或等于"_s, u"2024-03-04"_s, ids({yesterday, herbal, western})},
        {u"诊断名称"_s, u"等于"_s, u"脾胃虚弱"_s, ids({herbal})},
        {u"处方类别"_s, u"不等于"_s, u"中药处方"_s, ids({yesterday, western})},
        {u"医师"_s, u"等于"_s, u"王医生"_s, {}},
    };
    auto w = open();
    for (const Case &c : cases) {
        w->ui().组合框_查询项目->setCurrentText(c.item);
        w->ui().组合框_查询条件->setCurrentText(c.word);
        w->ui().编辑框_关键字->setText(c.keyword);
        w->ui().按钮_查询->click();
        EXPECT_EQ(listed(*w).join(u','), c.expected) << c.item.toStdString() << " " << c.keyword.toStdString();
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    w->ui().编辑框_关键字->clear();
    w->ui().按钮_查询->click();
    // The queries before left no message, so this single one comes from the empty keyword.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"关键字不能为空！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"错误"_s);

    // Opening the window shows only today, but 刷新 drops every condition and lists all days.
    w->ui().按钮_刷新->click();
    EXPECT_EQ(listed(*w).join(u','), ids({other, yesterday, herbal, western}))
        << "every prescription, no counter sale";
    EXPECT_TRUE(w->ui().编辑框_关键字->text().isEmpty());
}

TEST_P(DiagnosisRecordsTest, TheKeywordBoxFollowsTheChosenItemAndOperator) {
    auto w = open();
    QLineEdit *keyword = w->ui().编辑框_关键字;
    auto choose = [&](const QString &item, const QString &word) {
        w->ui().组合框_查询项目->setCurrentText(item);
        w->ui().组合框_查询条件->setCurrentText(word);
        // The window reacts to the user's activated signal, which setting the text from code does
        // not emit.
        emit w->ui().组合框_查询条件->activated(w->ui().组合框_查询条件->currentIndex());
    };
    // A diagnosis is plain text, and with an ordering operator the keyword box is switched off.
    // With 等于, or with a date as the item, it is usable again.
    choose(u"诊断名称"_s, u"大于或等于"_s);
    EXPECT_FALSE(keyword->isEnabled());
    EXPECT_EQ(KeywordInputModeOf(keyword), int(NormalInput));
    choose(u"诊断名称"_s, u"等于"_s);
    EXPECT_TRUE(keyword->isEnabled());
    choose(u"就诊时间"_s, u"小于或等于"_s);
    EXPECT_TRUE(keyword->isEnabled());
    EXPECT_EQ(KeywordInputModeOf(keyword), int(DateTimeInput));
}

TEST_P(DiagnosisRecordsTest, AHandedNameListsThatPatientsVisitsAndIsForgottenAfterwards) {
    {
        auto w = open(u"张三"_s);
        EXPECT_EQ(w->ui().组合框_查询项目->currentText(), u"姓名"_s);
        EXPECT_EQ(KeywordInputModeOf(w->ui().编辑框_关键字), int(NormalInput));
        // A name handed over replaces the condition on the day, so yesterday's visit is listed
        // too.
        EXPECT_EQ(listed(*w), QStringList({QString::number(yesterday), QString::number(western)}));
    }
    // If the name stayed here, the next ordinary opening would list 张三 instead of today's visits.
    EXPECT_TRUE(diagnosisRecordsKeyword().isEmpty());

    // From the prescribing window's 就诊记录, with the name it shows.
    QStringList seen;
    // The list is read while the window is open inside the button's click; afterwards the dialog
    // no longer exists.
    ui.onModal(u"诊断记录"_s, [&](QDialog &dialog) {
        seen = listed(dynamic_cast<DiagnosisRecordsWindow &>(dialog));
        return int(QDialog::Rejected);
    });
    PrescribingWindow p;
    p.ui().按钮_就诊记录->click();
    EXPECT_TRUE(seen.isEmpty()) << "no name, no window";
    p.ui().编辑框_姓名_搜索->setText(u"李四"_s);
    p.ui().按钮_就诊记录->click();
    EXPECT_EQ(seen, QStringList{QString::number(herbal)});
}

TEST_P(DiagnosisRecordsTest, DispensingMovesTheStockOnceAndMarksTheVisit) {
    auto w = open();
    select(*w, western);
    w->ui().按钮_取药->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(marks(western), u"||√|赵司药"_s);
    EXPECT_EQ(lineSigns(western), QStringList({u"-1"_s, u"-1"_s, u"0"_s})) << "drug lines only";
    // 5 - 1 × 2 = 3 and 10 - 1 = 9; 当归 belongs to the other visit and stays at 500.
    EXPECT_EQ(stocks(), QStringList({u"3"_s, u"9"_s, u"500"_s})) << "2 × 1 amoxicillin, 1 ibuprofen";
    EXPECT_EQ(logs(), QStringList{u"诊断记录_取药操作"_s});
    EXPECT_EQ(w->ui().高级表格_记录->CellText(2, 15), u"√"_s) << "the list shows it";

    // A second dispensing of the same visit is passed over silently: no message, no further log
    // entry and no more stock taken.
    select(*w, western);
    w->ui().按钮_取药->click();
    // A list that another workstation overtook: the visit is dispensed there already.
    auto stale = open();
    // The stale window loaded its list before this update, so its row still looks undispensed. The
    // button has to go by the mark in the database, or 当归 would drop by 70.
    ASSERT_TRUE(conn.Execute(u"update YD_Zd set 取药标记='√' where 编号=?"_s, {herbal}));
    select(*stale, herbal);
    stale->ui().按钮_取药->click();
    EXPECT_EQ(stocks(), QStringList({u"3"_s, u"9"_s, u"500"_s}));
    EXPECT_EQ(lineSigns(herbal), QStringList{u"0"_s});
    EXPECT_EQ(logs().size(), 1);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_P(DiagnosisRecordsTest, AFailedDispenseSaysSoAndChangesNothing) {
    // Another till sold all but one box of the batch: the visit's two doses cannot leave it.
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 库存数量=1 where 编号=?"_s, {clinic.amoxicillin.batch}));
    {
        auto w = open();
        select(*w, western);
        w->ui().按钮_取药->click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].title, u"库存不足"_s);
        EXPECT_TRUE(ui.lastMessage().contains(u"阿莫西林胶囊"_s)) << ui.lastMessage().toStdString();
        EXPECT_TRUE(ui.lastMessage().endsWith(u"当前库存量：1"_s)) << ui.lastMessage().toStdString();
        EXPECT_EQ(marks(western), u"|||"_s);
        EXPECT_EQ(lineSigns(western), QStringList({u"0"_s, u"0"_s, u"0"_s}));
        // Ibuprofen has enough stock for itself, but the visit is dispensed as a whole or not at
        // all.
        EXPECT_EQ(stocks(), QStringList({u"1"_s, u"10"_s, u"500"_s})) << "ibuprofen was not taken either";
    }
    // With the stock back at 5, the failures that follow can come only from the hook.
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 库存数量=5 where 编号=?"_s, {clinic.amoxicillin.batch}));
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        // The hook is asked before each step is accepted and returns false for the one that shall
        // fail. Failing step 2 shows that what step 1 wrote is taken back as well.
        SetRecordStepHook([failing](int step) { return step != failing; });
        auto w = open();
        select(*w, western);
        ui.clearMessages();
        w->ui().按钮_取药->click();
        EXPECT_EQ(ui.lastMessage(), u"取药失败，数据未改变！"_s);
        EXPECT_EQ(marks(western), u"|||"_s);
        EXPECT_EQ(lineSigns(western), QStringList({u"0"_s, u"0"_s, u"0"_s}));
        EXPECT_EQ(stocks(), QStringList({u"5"_s, u"10"_s, u"500"_s}));
        EXPECT_TRUE(logs().isEmpty());
    }
}

// Charging runs through the bookkeeping window: the records window proposes the entry, and the
// visit is marked once that entry is saved. Marks, service lines, fund row and log are all
// checked, because they have to change together.
TEST_P(DiagnosisRecordsTest, ChargingProposesTheVisitAndMarksItWithItsFundRow) {
    auto w = open();
    select(*w, western);
    w->ui().按钮_收费->click();
    ASSERT_EQ(bookkeeping.size(), 1u);
    const BookkeepingSeen &asked = bookkeeping[0];
    EXPECT_EQ(asked.entryId, 0) << "a new entry";
    EXPECT_EQ(asked.subject, u"处方"_s);
    EXPECT_EQ(asked.direction, u"收入"_s);
    EXPECT_EQ(asked.due, u"67"_s);
    EXPECT_EQ(asked.paid, u"67"_s);
    EXPECT_EQ(asked.payer, u"张三"_s);
    EXPECT_EQ(asked.payee, u"王收费"_s);
    EXPECT_EQ(asked.payment, u"现金"_s);
    EXPECT_TRUE(asked.remark.isEmpty());
    EXPECT_EQ(ui.lastMessage(), u"数据已保存！"_s);

    // The last value is the running balance; this is the first entry, so it equals the 67 paid.
    EXPECT_EQ(rows(u"select 对应ID,对应表名,增减,收支,科目,应收,实收,付款人,收款人,付款方式,时间,收支余额 from _Funding"_s),
              QStringList{QString::number(western) + u"|YD_Zd|1|收入|处方|67|67|张三|王收费|现金|2024-03-05 09:30:00|67"_s});
    EXPECT_EQ(marks(western), u"√|王收费||"_s);
    // Charging carries out the service lines and dispensing the drug lines, so each button leaves
    // the other's lines at 0.
    EXPECT_EQ(lineSigns(western), QStringList({u"0"_s, u"0"_s, u"-1"_s})) << "service lines only";
    EXPECT_EQ(logs(), QStringList({u"诊断记录_收费操作"_s, u"收支记帐_更新数据"_s}));
    EXPECT_EQ(w->ui().高级表格_记录->CellText(2, 14), u"√"_s) << "the list shows it";

    // Charged again: its own entry is opened, and no second one appears.
    const qint64 row = qint64(number(u"select 编号 from _Funding"_s));
    // For a visit that is already charged the button reopens the existing entry by its number.
    // Saving that entry updates it, so there is still one fund row.
    select(*w, western);
    w->ui().按钮_收费->click();
    ASSERT_EQ(bookkeeping.size(), 2u);
    EXPECT_EQ(bookkeeping[1].entryId, row);
    EXPECT_EQ(bookkeeping[1].paid, u"67"_s) << "the entry's own values";
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 1);
    EXPECT_EQ(marks(western), u"√|王收费||"_s);
}

// After 张三's charge the balance is 67, and a visit of 0 leaves it at 67. The balance box therefore
// keeps its text, and a change of that text cannot serve as the sign that a charge was saved.
TEST_P(DiagnosisRecordsTest, AFreeVisitChargedAfterAnotherIsMarkedThoughTheBalanceRepeats) {
    const qint64 free = addVisit(clinic.patient2, u"西药处方"_s, u"2024-03-05 09:20:00"_s, u"复诊"_s, 0);
    auto w = open();
    select(*w, western);
    w->ui().按钮_收费->click();
    const QString balance = w->ui().编辑框1->text();
    select(*w, free);
    w->ui().按钮_收费->click();
    EXPECT_EQ(w->ui().编辑框1->text(), balance);
    EXPECT_EQ(marks(free), u"√|王收费||"_s);
    // The free visit was added last, so it has the highest number and stands in row 1.
    EXPECT_EQ(w->ui().高级表格_记录->CellText(1, 14), u"√"_s);
}

TEST_P(DiagnosisRecordsTest, AChargeThatIsNotSavedOrFailsLeavesTheVisitUncharged) {
    auto w = open();
    saveBookkeeping = false;
    select(*w, western);
    w->ui().按钮_收费->click();
    EXPECT_EQ(marks(western), u"|||"_s) << "closed without saving";

    saveBookkeeping = true;
    for (int failing : {1, 2}) {
        // Here the bookkeeping window does press save, but one step of the charge is refused. The
        // fund entry and the visit's marks must then both be undone.
        SetRecordStepHook([failing](int step) { return step != failing; });
        select(*w, western);
        w->ui().按钮_收费->click();
        EXPECT_EQ(marks(western), u"|||"_s);
    }
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 0) << "the fund row went with the marks";
    // The injection's line is 0 again, so it was taken back along with the mark.
    EXPECT_EQ(lineSigns(western), QStringList({u"0"_s, u"0"_s, u"0"_s}));
    EXPECT_TRUE(logs().isEmpty());

    // Marked charged by hand, without its fund row: a new entry with nothing proposed.
    ASSERT_TRUE(conn.Execute(u"update YD_Zd set 收费标记='√' where 编号=?"_s, {herbal}));
    SetRecordStepHook({});
    saveBookkeeping = false;
    // The mark was written past the window, so the list is loaded again before the visit is
    // chosen.
    w->ShowTodaysDiagnosisRecords();
    select(*w, herbal);
    w->ui().按钮_收费->click();
    const BookkeepingSeen &asked = bookkeeping.back();
    EXPECT_EQ(asked.entryId, 0);
    // Nothing is proposed, but the request still names the visit, so a saved entry would be tied
    // to it.
    EXPECT_EQ(bookkeepingRequest().ownerId, QString::number(herbal));
    EXPECT_EQ(asked.paid, u"0"_s);
    EXPECT_TRUE(asked.subject.isEmpty() && asked.payer.isEmpty() && asked.payment.isEmpty());
}

// The visit is dispensed and charged first, so that deleting it has stock to give back and a fund
// row to remove. The second visit was never dispensed and shows the other side: its goods never
// left, so its delete must not add any.
TEST_P(DiagnosisRecordsTest, DeletingGivesBackOnlyDispensedGoodsAndRemovesTheVisitsRows) {
    auto w = open();
    select(*w, western);
    w->ui().按钮_取药->click();
    select(*w, western);
    w->ui().按钮_收费->click();
    // A purchase's fund row that happens to carry the same number stays.
    ASSERT_TRUE(conn.Execute(u"insert into _Funding(对应ID,对应表名,增减,收支,科目,应收,实收) "
                             "values(?,'YD_Jhrk',-1,'支出','药品购进',10,10)"_s,
                             {western}));
    ASSERT_EQ(stocks(), QStringList({u"3"_s, u"9"_s, u"500"_s}));

    // Only the first delete is answered No. It must leave the visit, and it writes no log entry,
    // as the two deletes in the log below show.
    ui.queueAnswer(MessageAnswer::No);
    select(*w, western);
    w->ui().按钮_删除->click();
    EXPECT_EQ(ui.lastMessage(), u"删除记录将视为购进入库，药品库存增加，资金余额减少。\r\n确定要删除该条数据吗？"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {western}), 1) << "answered No";

    select(*w, western);
    w->ui().按钮_删除->click();
    // 3 + 2 = 5 and 9 + 1 = 10, the stock before the dispensing.
    EXPECT_EQ(stocks(), QStringList({u"5"_s, u"10"_s, u"500"_s})) << "the dispensed goods are back";
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {western}), 0);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx where 对应ID=?"_s, {western}), 0);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdfwmx where 对应ID=?"_s, {western}), 0);
    // Fund rows of different tables can share a number in 对应ID, so the delete has to match 对应表名 as
    // well.
    EXPECT_EQ(rows(u"select 对应表名 from _Funding"_s), QStringList{u"YD_Jhrk"_s});

    // The undispensed visit took no stock, so its delete gives none.
    select(*w, herbal);
    w->ui().按钮_删除->click();
    EXPECT_EQ(stocks(), QStringList({u"5"_s, u"10"_s, u"500"_s}));
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {herbal}), 0);
    EXPECT_EQ(logs(), QStringList({u"诊断记录_取药操作"_s, u"诊断记录_收费操作"_s, u"收支记帐_更新数据"_s,
                                   u"诊断记录_删除处方"_s, u"诊断记录_删除处方"_s}));
    // Yesterday's visit still exists, but the list shown after a delete is again that of today.
    EXPECT_EQ(listed(*w), QStringList()) << "today's list without them";
}

TEST_P(DiagnosisRecordsTest, AFailedDeleteSaysSoAndChangesNothing) {
    // Dispensed directly, without the window, so that every failing delete has returned goods and
    // line signs that must be undone.
    ASSERT_EQ(DispenseRecord(conn, western, u"赵司药"_s), RecordChange::Done);
    // Each round refuses a later step than the one before, so more work has already been done when
    // it fails. The next round needs the visit untouched by the last one.
    for (int failing : {1, 2, 3}) {
        SCOPED_TRACE(failing);
        SetRecordStepHook([failing](int step) { return step != failing; });
        auto w = open();
        select(*w, western);
        ui.clearMessages();
        w->ui().按钮_删除->click();
        EXPECT_EQ(ui.lastMessage(), u"删除失败，数据未改变！"_s);
        EXPECT_EQ(stocks(), QStringList({u"3"_s, u"9"_s, u"500"_s}));
        EXPECT_EQ(lineSigns(western), QStringList({u"-1"_s, u"-1"_s, u"0"_s}));
        EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 编号=?"_s, {western}), 1);
    }
    EXPECT_EQ(logs(), QStringList{u"诊断记录_取药操作"_s});
}

TEST_P(DiagnosisRecordsTest, AVisitIsReopenedSavedInThePrescribingWindowAndTheListFollows) {
    auto w = open();
    select(*w, western);
    PrescribingState seen;
    // The handler runs inside the click on 修改处方 and stands in for the doctor, who changes the
    // diagnosis and saves. The state is copied because the window is gone when the checks below
    // run.
    ui.onModal(u"诊断开方"_s, [&](QDialog &dialog) {
        auto &p = dynamic_cast<PrescribingWindow &>(dialog);
        seen = p.state();
        EXPECT_EQ(p.ui().编辑框_姓名_搜索->text(), u"张三"_s);
        EXPECT_EQ(column(*p.ui().高级表格_方药明细, 1), QStringList({u"阿莫西林胶囊"_s, u"布洛芬缓释胶囊"_s}));
        p.ui().组合框_诊断->setEditText(u"急性支气管炎"_s);
        p.ui().按钮_保存->click();
        return int(QDialog::Accepted);
    });
    w->ui().按钮_修改处方->click();
    EXPECT_EQ(seen.visitId, QString::number(western));
    EXPECT_EQ(seen.kind, u"西药处方"_s);
    EXPECT_TRUE(seen.fromRecordsWindow);
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // Saving sets the visit time to the test clock and works the amounts out again from the lines:
    // 40 + 22 = 62 for drugs and 5 for the injection. The visit was first stored with 67 and 0.
    EXPECT_EQ(rows(u"select 诊断名称,就诊时间,药品金额,服务金额,收费合计 from YD_Zd where 编号=?"_s, {western}),
              QStringList{u"急性支气管炎|2024-03-05 09:30:00|62|5|67"_s});
    // Still row 2, although its time of 09:30 is now later than 李四's 09:05: the order follows the
    // visit's number.
    EXPECT_EQ(w->ui().高级表格_记录->CellText(2, 3), u"急性支气管炎"_s) << "refreshed after the save";

    ui.onModal(u"诊断开方"_s, [&](QDialog &dialog) {
        seen = dynamic_cast<PrescribingWindow &>(dialog).state();
        return int(QDialog::Rejected);
    });
    w->ui().按钮_新增处方->click();
    // A visit number of 0 opens the prescribing window for a new visit, even though a row is in
    // the list.
    EXPECT_EQ(seen.visitId, u"0"_s);
    EXPECT_EQ(seen.kind, u"西药处方"_s);
    EXPECT_TRUE(seen.fromRecordsWindow);
}

TEST_P(DiagnosisRecordsTest, TheInvoiceAndThePrescriptionPrintTheSelectedVisit) {
    InstallPrinting();
    // The invoice prints the dispenser's name, which the visit has only after it was dispensed.
    ASSERT_EQ(DispenseRecord(conn, western, u"赵司药"_s), RecordChange::Done);
    auto w = open();
    select(*w, western);
    // The export has to be arranged before the button is pressed, since it applies to the next
    // preview.
    const QString invoice = ExportNextPreview(u"invoice"_s);
    w->ui().按钮_打印发票->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const QString page = PdfText(invoice);
    // The page text is read with its blanks removed, so the wanted texts contain none. 品种数 is 2
    // because only the drug lines count, not the injection.
    for (const QString &wanted :
         {u"岚溪诊所"_s, u"门诊收费票据"_s, u"门诊号：%1"_s.arg(western), u"姓名：张三"_s, u"阿莫西林胶囊"_s,
          u"布洛芬缓释胶囊"_s, u"品种数：2"_s, u"实收金额：¥67.00"_s, u"金额大写：陆拾柒元整"_s, u"司药：赵司药"_s})
        EXPECT_TRUE(page.contains(wanted)) << "missing " << wanted.toStdString() << "\n" << page.toStdString();

    select(*w, herbal);
    const QString prescription = ExportNextPreview(u"prescription"_s);
    w->ui().按钮_打印处方->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const QString sheet = PdfText(prescription);
    // Seven doses print as 共7剂, and the total of 24.5 is written out as 贰拾肆元伍角.
    for (const QString &wanted : {u"岚溪诊所"_s, u"中药处方笺"_s, u"李四"_s, u"脾胃虚弱"_s, u"当归10g"_s,
                                  u"共7剂"_s, u"贰拾肆元伍角"_s})
        EXPECT_TRUE(sheet.contains(wanted)) << "missing " << wanted.toStdString() << "\n" << sheet.toStdString();
    EXPECT_EQ(logs(), QStringList({u"诊断记录_取药操作"_s, u"诊断记录_打印小品预览"_s, u"诊断记录_打印处方预览"_s}));
}

TEST_P(DiagnosisRecordsTest, DetailsAttachmentsExportAndPrintReachTheirWindows) {
    auto w = open();
    select(*w, herbal);
    QString detailsName;
    ui.onModal(u"处方详情"_s, [&](QDialog &dialog) {
        detailsName = dynamic_cast<PrescriptionDetailsWindow &>(dialog).ui().标签_姓名->text();
        return int(QDialog::Rejected);
    });
    w->ui().按钮_处方详情->click();
    EXPECT_EQ(detailsName, u"李四"_s);

    // The attachments window of the visit: a file saved there belongs to this visit.
    RegisterPatientCaptureWindows();
    folder.write(u"scans/舌象.png"_s, "png bytes");
    // Queued as the answer to the file question that adding a row to the attachments brings up.
    ui.queueFile(folder.file(u"scans/舌象.png"_s));
    ui.onModal(u"附件管理"_s, [&](QDialog &dialog) {
        auto &attachments = dynamic_cast<AttachmentWindow &>(dialog);
        attachments.ui().超级按钮_增加一行->click();
        attachments.ui().超级按钮_保存->click();
        return attachments.result();
    });
    w->ui().按钮_附件->click();
    // Attachments name their owner's kind as 处方, not as the table YD_Zd that the fund rows use.
    EXPECT_EQ(rows(u"select 对应ID,对应表名,文件类型 from _Attachment"_s),
              QStringList{QString::number(herbal) + u"|处方|png"_s});
    ui.clearMessages();

    QString printed;
    // The hook belongs to the grid class and not to one grid, so the earlier one is put back right
    // after the print.
    const auto previousPreview = GridControl::SetPreviewHook([&](GridControl &grid) { printed = grid.PrintTitle(); });
    w->ui().按钮_打印->click();
    GridControl::SetPreviewHook(previousPreview);
    EXPECT_EQ(printed, u"岚溪诊所门诊记录"_s);
    w->ui().按钮_导出->click();
    EXPECT_EQ(ui.modalWindows(), (std::vector<QString>{u"处方详情"_s, u"附件管理"_s, u"数据导出"_s}));
    // Opening the attachments leaves no entry here, while details, print and export each write
    // one.
    EXPECT_EQ(logs(), QStringList({u"诊断记录_查看处方详情"_s, u"诊断记录_打印"_s, u"诊断记录_导出"_s}));
}

// Without its right a button tells so and does nothing; a button that needs a visit does
// nothing without one.
TEST_P(DiagnosisRecordsTest, RefusedRightsAndMissingSelectionsChangeNothing) {
    struct Case {
        const char *name;
        // A pointer to the member lets the table name a button before any window exists; each
        // round applies it to its own window.
        QPushButton *Ui::DiagnosisRecordsWindow::*button;
        QString right;
        bool needsRow;
    };
    const Case cases[] = {
        {"new", &Ui::DiagnosisRecordsWindow::按钮_新增处方, u"诊断记录_新增处方"_s, false},
        {"change", &Ui::DiagnosisRecordsWindow::按钮_修改处方, u"诊断记录_修改处方"_s, true},
        {"delete", &Ui::DiagnosisRecordsWindow::按钮_删除, u"诊断记录_删除"_s, true},
        {"charge", &Ui::DiagnosisRecordsWindow::按钮_收费, u"诊断记录_收费"_s, true},
        {"dispense", &Ui::DiagnosisRecordsWindow::按钮_取药, u"诊断记录_取药"_s, true},
        {"invoice", &Ui::DiagnosisRecordsWindow::按钮_打印发票, u"打印发票"_s, true},
        {"prescription", &Ui::DiagnosisRecordsWindow::按钮_打印处方, u"诊断记录_打印处方"_s, true},
        {"details", &Ui::DiagnosisRecordsWindow::按钮_处方详情, u"诊断记录_处方详情"_s, true},
        {"attachments", &Ui::DiagnosisRecordsWindow::按钮_附件, u"诊断记录_附件"_s, true},
        {"export", &Ui::DiagnosisRecordsWindow::按钮_导出, u"诊断记录_导出"_s, false},
        {"print", &Ui::DiagnosisRecordsWindow::按钮_打印, u"诊断记录_打印"_s, false},
    };
    int previews = 0;
    const auto previous = GridControl::SetPreviewHook([&](GridControl &) { ++previews; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The right to the window itself does not include the rights of its buttons.
        grantOnly(u"诊断记录"_s);
        auto w = open();
        select(*w, western);
        ui.clearMessages();
        (w->ui().*c.button)->click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, u"您没有该项的操作权限！"_s);
        EXPECT_EQ(ui.messages()[0].title, u"操作受限"_s);
        // New, export and print work without a chosen visit, so the second half does not apply to
        // them.
        if (!c.needsRow) continue;
        // With the right now granted, only the lack of a selection can stop the button. The focus
        // on the heading row counts as no visit chosen.
        grantOnly(c.right);
        w->ui().高级表格_记录->SetFocusCell(0, 0);
        (w->ui().*c.button)->click();
        EXPECT_EQ(ui.messages().size(), 1u) << "no visit chosen, nothing asked";
    }
    GridControl::SetPreviewHook(previous);
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(ui.modalWindows().empty());
    EXPECT_TRUE(bookkeeping.empty());
    // Three prescriptions and the counter sale, as SetUp added them.
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd"_s), 4);
    EXPECT_EQ(stocks(), QStringList({u"5"_s, u"10"_s, u"500"_s}));
    EXPECT_TRUE(logs().isEmpty());
}

TEST_P(DiagnosisRecordsTest, TheMenuItemNeedsItsRightAndTheLayoutFollowsTheWindow) {
    grantOnly(u"药品零售"_s);
    // The command reports whether it ran, and a right to some other item does not open this
    // window.
    EXPECT_FALSE(RunMenuCommand(u"诊断记录"_s));
    EXPECT_TRUE(ui.modalWindows().empty());
    grantOnly(u"诊断记录"_s);
    EXPECT_TRUE(RunMenuCommand(u"诊断记录"_s));
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"诊断记录"_s});

    auto w = open();
    w->resize(1300, 700);
    // Qt holds back the resize event of a widget that is not shown, so the test sends it to make
    // the layout run.
    QResizeEvent resize(QSize(1300, 700), w->size());
    QApplication::sendEvent(w.get(), &resize);
    EXPECT_EQ(w->ui().标签_顶部标题->geometry(), QRect(0, 0, 1300, 60));
    EXPECT_EQ(w->ui().画板_查打->pos(), QPoint(8, 67));
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get its edge, 10
    // pixels from the window's.
    EXPECT_EQ(w->ui().画板_功能->geometry().right() + 1, 1300 - 10);
    EXPECT_EQ(w->ui().高级表格_记录->geometry(), QRect(8, 96, 1300 - 24, 700 - 132));
}

// Runs every test above once for each database the support code offers, so the queries and the
// undoing of failed steps are checked on each.
INSTANTIATE_TEST_SUITE_P(Databases, DiagnosisRecordsTest, AllDatabases(), DatabaseName);
