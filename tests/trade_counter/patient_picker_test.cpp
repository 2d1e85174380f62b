// The payer picker of both counters: a patient added there is the same row as one added from the
// menu's 患者管理 (its 姓名简拼 written, the ID-card scan offered), and once picked it pays.

#include "admin/module_window.h"
#include "core/window_modes.h"
#include "platform/grid/grid_control.h"
#include "trade/retail_window.h"
#include "trade/service_charge_window.h"
#include "trade_counter/counter_fixture.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *EditOf(ModuleWindow &w, const QString &field) {
    for (std::size_t i = 0; i < w.records().size(); ++i)
        if (w.records()[i].field == field) return w.controls()[i].edit;
    return nullptr;
}

// Adds the patient in the picker as the cashier does (name, Enter, 确定), then picks that row.
void AddAndPick(ModuleWindow &w, const QString &name) {
    QLineEdit *nameBox = EditOf(w, u"姓名"_s);
    ASSERT_TRUE(nameBox);
    nameBox->setText(name);
    QTest::keyClick(nameBox, Qt::Key_Return);  // fills the pinyin field that follows
    w.ui().按钮_确定->click();
    GridControl &grid = *w.ui().高级表格_;
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.CellText(r, 2) == name) grid.SetFocusCell(r, 1);
    w.ui().按钮_引用选中数据->click();
}

}  // namespace

class PatientPickerTest : public CounterTest {};

TEST_P(PatientPickerTest, APatientAddedInACountersPickerGetsItsPinyinAndPays) {
    makeLocalModuleFile();
    struct Case {
        const char *counter;
        std::function<std::unique_ptr<CounterWindow>()> open;
        QString name, pinyin;
    };
    const Case cases[] = {
        {"零售",
         [] {
             RetailMode() = u"药品零售"_s;
             return std::unique_ptr<CounterWindow>(new RetailWindow());
         },
         u"王小明"_s, u"wxm"_s},
        {"服务收费", [] { return std::unique_ptr<CounterWindow>(new ServiceChargeWindow()); }, u"李秀英"_s, u"lxy"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.counter);
        bool scanOffered = false;
        ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
            auto &module = dynamic_cast<ModuleWindow &>(dialog);
            scanOffered = !module.ui().按钮_扫描->isHidden();
            AddAndPick(module, c.name);
            return module.result();
        });
        std::unique_ptr<CounterWindow> w = c.open();
        auto *change = w->findChild<QPushButton *>(u"按钮_更换患者"_s);
        ASSERT_TRUE(change);
        change->click();
        EXPECT_TRUE(scanOffered);
        EXPECT_EQ(text(u"select 姓名简拼 from YD_Hz where 姓名=?"_s, {c.name}), c.pinyin);
        EXPECT_EQ(w->payerName(), c.name);
        EXPECT_EQ(w->payerId(), text(u"select 编号 from YD_Hz where 姓名=?"_s, {c.name}));
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, PatientPickerTest, AllDatabases(), DatabaseName);
