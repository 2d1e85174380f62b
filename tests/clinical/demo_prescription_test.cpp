// The demonstration clinic as a new user tries it: a TCM prescription of its herbs, found by the
// initials a pharmacist types and written with the window's defaults, is saved, charged and
// dispensed.

#include "clinical/prescribing_state.h"
#include "clinical/prescribing_window.h"
#include "core/settings.h"
#include "demo/demo_data.h"
#include "platform/form_window.h"
#include "platform/grid/grid_control.h"
#include "support/database_test.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class DemoPrescriptionTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        savedApp_ = appSettings();
        AppSettings &app = appSettings();
        app.account = u"admin"_s;
        app.personName = u"管理员"_s;
        app.allRights = u"是"_s;
        app.rights.clear();
        app.printMode = 0;
        ui.setNow(QDateTime(QDate(2026, 12, 31), QTime(9, 0)));
        prescribingState() = PrescribingState();
        QString reason;
        ASSERT_TRUE(LoadDemoData(conn, reason)) << reason.toStdString();
    }
    void TearDown() override {
        if (!IsSkipped()) appSettings() = savedApp_;
        DatabaseTest::TearDown();
    }

    // Types the initials into the drug box and picks the listed batch of the herb.
    void pickHerb(PrescribingWindow &w, const QString &initials, const QString &name) {
        w.ui().编辑框_药品名称->clear();
        QTest::keyClicks(w.ui().编辑框_药品名称, initials);
        w.searchDrugs();  // what the pause after the typing runs
        GridControl &list = *w.ui().高级表格_动态查询;
        int row = 0;
        for (int r = 1; r < list.RowCount(); ++r)
            if (list.CellText(r, 1) == name) row = r;
        ASSERT_GT(row, 0) << initials.toStdString() << " does not list " << name.toStdString();
        list.SetFocusCell(row, 1);
        w.pickFromSearchList();
    }
    double stockOf(const QString &name) {
        return number(u"select 库存数量 from YD_Spkc where 药品名称=?"_s, {name});
    }

  private:
    AppSettings savedApp_;
};

TEST_P(DemoPrescriptionTest, AHerbalPrescriptionOfTheDemoHerbsIsSavedWithTheWindowsDefaults) {
    const double ginsengBefore = stockOf(u"人参"_s), atractylodesBefore = stockOf(u"白术"_s);
    const qint64 patient = qint64(number(u"select 编号 from YD_Hz where 姓名='张伟'"_s));
    PrescribingWindow w;
    ASSERT_TRUE(w.ui().单选框_中药处方->isChecked()) << "a new installation prescribes herbs first";
    DeliverText(w.ui().编辑框_编号, QString::number(patient));
    const struct {
        QString initials, name, quantity;
    } herbs[] = {{u"rs"_s, u"人参"_s, u"9"_s}, {u"bz"_s, u"白术"_s, u"12"_s}};
    for (const auto &herb : herbs) {
        SCOPED_TRACE(herb.name.toStdString());
        pickHerb(w, herb.initials, herb.name);
        EXPECT_EQ(w.ui().组合框_拆包->currentText(), u"是"_s);  // the default of a TCM line
        EXPECT_EQ(w.ui().标签_单位->text(), u"克/次"_s);
        w.ui().编辑框_数量->setText(herb.quantity);
        w.ui().组合框_次数->setEditText(u"3"_s);
        w.ui().按钮_确定_方药->click();
        EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    }
    ASSERT_EQ(w.ui().高级表格_方药明细->RowCount(), 4);  // two lines and the totals
    // 人参 9 g × 3 at 1.8, 白术 12 g × 3 at 0.15
    EXPECT_EQ(w.ui().编辑框_药品金额->text(), u"54"_s);

    w.ui().组合框_诊断->setEditText(u"脾胃气虚"_s);
    w.ui().选择框_已收费->setChecked(true);
    w.ui().选择框_已取药->setChecked(true);
    w.ui().按钮_保存->click();
    ASSERT_EQ(countRows(u"select 编号 from YD_Zd where 处方类别='中药处方' and 患者ID=?"_s, {patient}), 1)
        << ui.lastMessage().toStdString();
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx where 拆包='是' and 单位='克' and 增减=-1"_s), 2);
    EXPECT_DOUBLE_EQ(stockOf(u"人参"_s), ginsengBefore - 27);
    EXPECT_DOUBLE_EQ(stockOf(u"白术"_s), atractylodesBefore - 36);
    EXPECT_DOUBLE_EQ(number(u"select 实收 from _Funding where 对应表名='YD_Zd'"_s), 54);
    EXPECT_FALSE(ui.saw(u"人参没有设置拆包量，不能拆包！"_s));
}

INSTANTIATE_TEST_SUITE_P(Databases, DemoPrescriptionTest, AllDatabases(), DatabaseName);

}  // namespace
