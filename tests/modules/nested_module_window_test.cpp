// 模块自动化1: the picker a 窗口 row button opens, as the program registers it.
#include "module_fixture.h"

#include "admin/module_menu.h"
#include "admin/tool_windows.h"
#include "core/grid_routines.h"
#include "core/main_menu.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int Caller = 95;   // a module whose first input picks from Services
constexpr int Services = 96; // YD_Fwsf with one input that is no grid column

class NestedModuleWindowTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Saved before the registration below, so that TearDown returns to the state without it.
        savedOpeners_ = toolWindowOpeners();
        RegisterModuleMenuItems();
        ASSERT_TRUE(
            conn.Execute(u"insert into YD_Fwsf(名称,单价,补偿比例) values('针灸',30,50),('推拿',40,0)"_s));
        ASSERT_TRUE(
            conn.Execute(u"create table 测试明细(编号 integer primary key, 项目ID text, 项目名称 text, "
                         "单价 text, 备注 text)"_s));
        Component price(u"单价"_s, u"双精度"_s);
        price.gridWidth = 200; // not used by the nested window
        Component share(u"补偿比例"_s, u"双精度"_s);
        // Leaves 补偿比例 out of the grid, so the nested window is expected to build 2 inputs from
        // these 3 components.
        share.inGrid = false;
        addModule(Services, u"YD_Fwsf"_s, {Component(u"名称"_s, u"文本型"_s), price, share});
        // 项目ID's button fills input 2 from column 1 (名称) and input 3 from column 2 (单价).
        addModule(Caller, u"测试明细"_s,
                  {Component(u"项目ID"_s, u"文本型"_s).withPassed(u"窗口|||选择项目|||96|||2|||1|||3|||2"_s),
                   Component(u"项目名称"_s, u"文本型"_s), Component(u"单价"_s, u"文本型"_s),
                   Component(u"备注"_s, u"文本型"_s)});
    }
    void TearDown() override {
        if (!IsSkipped()) {
            toolWindowOpeners() = savedOpeners_;
            for (const QString &word :
                 {u"账号权限"_s, u"药品字典"_s, u"患者信息"_s, u"服务项目"_s, u"经验方"_s, u"中医经典名方"_s,
                  u"中华药典"_s, u"自动化编辑"_s, u"下拉参数"_s})
                RegisterWindowOpener(word, {});
        }
        ModuleTest::TearDown();
    }
    // Looks in column 1 alone and takes the grid itself, so it serves the nested window and an
    // ordinary module window alike.
    static void select(GridControl &grid, const QString &text) {
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 1) == text) return grid.SetFocusCell(r, 1);
        ADD_FAILURE() << "no row " << text.toStdString();
    }
    ToolWindowOpeners savedOpeners_;
};

TEST_P(NestedModuleWindowTest, APickFillsBothTargetsOfTheCallerAndLeavesItsOtherInputs) {
    ModuleWindow caller(parameters(u"测试"_s, Caller));
    edit(caller, u"备注"_s)->setText(u"复诊"_s);
    bool ran = false;
    // Set before the button is clicked, because the click returns only after the nested window has
    // closed. All work inside that window therefore happens in this handler.
    ui.onModal(u"模块自动化1"_s, [&](QDialog &dialog) {
        ran = true;
        auto &nested = dynamic_cast<ModuleWindow &>(dialog);
        EXPECT_TRUE(nested.isNested());
        EXPECT_EQ(nested.windowTitle(), u"选择项目"_s);
        EXPECT_EQ(nested.ui().高级表格_->objectName(), u"高级表格_1"_s);
        EXPECT_EQ(nested.height(), 720);
        // Inputs only for grid columns; widths from the field names (单价: 4 bytes).
        EXPECT_EQ(nested.records().size(), 2u);
        EXPECT_EQ(nested.gridWidths(), u"52,52"_s);
        EXPECT_TRUE(nested.ui().按钮_引用选中数据->isVisibleTo(&nested));
        EXPECT_FALSE(nested.ui().按钮_自定义按钮->isVisibleTo(&nested));
        GridControl &grid = *nested.ui().高级表格_;
        select(grid, u"推拿"_s);
        emit grid.cellDoubleClicked(grid.CurrentRow(), 1);
        EXPECT_TRUE(edit(caller, u"项目名称"_s)->text().isEmpty()) << "a double click picks nothing here";
        // The pick copies column 1 to the caller's input 2 and column 2 to its input 3: 推拿 and 40.
        nested.ui().按钮_引用选中数据->click();
        return nested.result();
    });
    caller.controls()[0].rowButton->click();
    // Without this, a window that never opened would skip the checks in the handler unnoticed.
    ASSERT_TRUE(ran);
    EXPECT_EQ(edit(caller, u"项目名称"_s)->text(), u"推拿"_s);
    EXPECT_EQ(edit(caller, u"单价"_s)->text(), u"40"_s);
    EXPECT_EQ(edit(caller, u"备注"_s)->text(), u"复诊"_s);
    // The input that owns the button is not one of the two targets, so it stays empty.
    EXPECT_TRUE(edit(caller, u"项目ID"_s)->text().isEmpty());
    EXPECT_EQ(caller.result(), 0) << "only the nested window closed";
    EXPECT_FALSE(nestedModuleWindowParameters().returnFlag) << "cleared when the nested window closed";
}

// Three windows deep: the caller opens module 97 as the nested window, whose own row button opens
// module 8 as an ordinary module window. The id picked there must land in the nested window's
// 服务ID.
TEST_P(NestedModuleWindowTest, ARowButtonInsideTheNestedWindowReturnsTheIdPickedInAModuleWindow) {
    ASSERT_TRUE(conn.Execute(u"create table 测试关联(编号 integer primary key, 服务ID text)"_s));
    // Module 97 has a single input, so the target number 9 matches none. The id still arrives,
    // which shows that a button inside the nested window fills its own input and does not follow
    // the target pairs.
    addModule(97, u"测试关联"_s,
              {Component(u"服务ID"_s, u"文本型"_s).withPassed(u"窗口|||服务项目|||8|||9|||9|||9|||9"_s)});
    addModule(98, u"测试明细"_s,
              {Component(u"项目ID"_s, u"文本型"_s).withPassed(u"窗口|||选择关联|||97|||1|||1|||0|||0"_s)});
    const QString id = value(u"select 编号 from YD_Fwsf where 名称='针灸'"_s);
    QString inner;
    ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
        auto &w = dynamic_cast<ModuleWindow &>(dialog);
        EXPECT_EQ(w.parameters().title, u"服务项目"_s);
        select(*w.ui().高级表格_, u"针灸"_s);
        w.ui().按钮_引用选中数据->click();
        return w.result();
    });
    ui.onModal(u"模块自动化1"_s, [&](QDialog &dialog) {
        auto &nested = dynamic_cast<ModuleWindow &>(dialog);
        nested.controls()[0].rowButton->click();
        // Read while the nested window is still open, since its inputs are gone once the caller's
        // click returns.
        inner = edit(nested, u"服务ID"_s)->text();
        return 0;
    });
    ModuleWindow caller(parameters(u"测试"_s, 98));
    caller.controls()[0].rowButton->click();
    EXPECT_EQ(inner, id);
    // The caller keeps its own title after two further windows were opened from it.
    EXPECT_EQ(caller.parameters().title, u"测试"_s);
}

INSTANTIATE_TEST_SUITE_P(Databases, NestedModuleWindowTest, AllDatabases(), DatabaseName);

} // namespace
