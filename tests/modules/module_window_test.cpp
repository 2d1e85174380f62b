// The module window's own behaviour: rights, selection, search, quick search, the custom and row
// buttons, the ID-card fill, the picker and the layout.
#include "module_fixture.h"

#include "admin/id_card_fields.h"
#include "admin/tool_windows.h"
#include "core/grid_routines.h"

#include <QDateEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Each case starts with three services in YD_Fwsf: 针灸 (30, 50), 推拿 (40, 0) and 换药 (15, 100). The
// row counts expected below build on these three. The tool window openers are shared state that
// cases overwrite with lambdas holding references to their locals, so they are saved and put back
// around each case.
class ModuleWindowTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // The return inside ModuleTest::SetUp does not stop this function, so the same test is
        // repeated before conn is used.
        if (IsSkipped() || HasFatalFailure()) return;
        savedOpeners_ = toolWindowOpeners();
        ASSERT_TRUE(conn.Execute(
            u"insert into YD_Fwsf(名称,单价,补偿比例) values('针灸',30,50),('推拿',40,0),('换药',15,100)"_s));
    }
    void TearDown() override {
        if (!IsSkipped()) toolWindowOpeners() = savedOpeners_;
        ModuleTest::TearDown();
    }
    // The window lists its rows when it is built, so a case that needs other rows inserts them
    // before making its window.
    std::unique_ptr<ModuleWindow> services() {
        return std::make_unique<ModuleWindow>(parameters(u"服务项目"_s, 8));
    }
    // Focuses the first row that has this exact text in a column after the id. Moving the focus is
    // what loads the row into the inputs. The text should be unique in the grid, since a match in
    // an earlier row wins.
    void select(ModuleWindow &w, const QString &name) {
        GridControl &grid = *w.ui().高级表格_;
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int c = 1; c < grid.ColumnCount(); ++c)
                if (grid.CellText(r, c) == name) return grid.SetFocusCell(r, 1);
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    ToolWindowOpeners savedOpeners_;
};

TEST_P(ModuleWindowTest, SelectingARowLoadsItsStoredValuesAndChangeWithoutARowAddsOne) {
    auto w = services();
    select(*w, u"针灸"_s);
    EXPECT_TRUE(w->ui().单选框_修改->isChecked());
    EXPECT_EQ(edit(*w, u"名称"_s)->text(), u"针灸"_s);
    EXPECT_EQ(edit(*w, u"单价"_s)->text(), u"30"_s) << "the stored value, not the two-decimal display";

    // Focusing the heading cell leaves no data row selected. Saving in change mode then has
    // nothing to update and must insert: 3 seeded rows + 1 = 4.
    w->ui().高级表格_->SetFocusCell(0, 0);
    w->ui().单选框_修改->setChecked(true);
    edit(*w, u"名称"_s)->setText(u"拔罐"_s);
    w->ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"添加成功！"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Fwsf"_s), 4);
}

TEST_P(ModuleWindowTest, AValueTheListNoLongerOffersSurvivesAChangeOfAnotherInput) {
    // 保健品 is a category the drop-down does not offer. If the box could not show it, saving a new
    // price would also overwrite the category.
    ASSERT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,类别,售价) values('维生素E','保健品',5)"_s));
    ModuleWindow w(parameters(u"药品字典"_s, 2));
    select(w, u"维生素E"_s);
    EXPECT_EQ(combo(w, u"类别"_s)->currentText(), u"保健品"_s);
    edit(w, u"售价"_s)->setText(u"6"_s);
    w.ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"修改成功！"_s);
    EXPECT_EQ(value(u"select 类别 from YD_Yp where 药品名称='维生素E'"_s), u"保健品"_s);
    EXPECT_EQ(value(u"select 售价 from YD_Yp where 药品名称='维生素E'"_s), u"6"_s);
}

TEST_P(ModuleWindowTest, DeleteNeedsARowAndAYes) {
    auto w = services();
    // With no row selected the window must refuse at once with an error, before it asks for
    // confirmation.
    w->ui().单选框_删除->setChecked(true);
    w->ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"请在表格选取要删除的数据！"_s);
    ASSERT_EQ(ui.messages().back().icon, MessageIcon::Error);

    select(*w, u"推拿"_s);
    // Selecting a row switches the window to change mode, so delete has to be chosen again after
    // the selection.
    w->ui().单选框_删除->setChecked(true);
    // The answer is queued before the click because the question is asked and answered while
    // click() runs.
    ui.queueAnswer(MessageAnswer::No);
    w->ui().按钮_确定->click();
    EXPECT_EQ(countRows(u"select 编号 from YD_Fwsf"_s), 3);

    ui.queueAnswer(MessageAnswer::Yes);
    w->ui().按钮_确定->click();
    EXPECT_EQ(countRows(u"select 编号 from YD_Fwsf where 名称='推拿'"_s), 0);
    // After a delete the list has no caption row until the next fill.
    EXPECT_EQ(w->ui().高级表格_->RowCount(), 1 + 2);
    w->ui().按钮_刷新->click();
    EXPECT_EQ(w->ui().高级表格_->RowCount(), 1 + 2 + 1);
}

TEST_P(ModuleWindowTest, RightsAreTheModulesOwnNamesWhateverTheOpenersTitle) {
    ASSERT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,类别) values('甘草','中药')"_s));
    // With allRights off, the rights text decides. It holds the add right alone, so the add below
    // passes and the delete is refused.
    appSettings().allRights = u"否"_s;
    appSettings().rights = u"药品字典_添加"_s;
    // The purchase window opens module 2 as 药品管理; the right is still 药品字典_添加.
    ModuleWindow picker(parameters(u"药品管理"_s, 2));
    edit(picker, u"药品名称"_s)->setText(u"黄芪"_s);
    picker.ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"添加成功！"_s);
    // The log entry carries the opener's title 药品管理, although the right was looked up under the
    // module's own name 药品字典.
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='药品管理-更新数据'"_s), 1);

    select(picker, u"甘草"_s);
    picker.ui().单选框_删除->setChecked(true);
    picker.ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_EQ(ui.messages().back().title, u"操作受限"_s);
    // 甘草 from the insert and 黄芪 from the window: the refused delete removed nothing.
    EXPECT_EQ(countRows(u"select 编号 from YD_Yp"_s), 2);
}

struct SearchCase {
    QString column;
    QString word;
    QString keyword;
    int rows; // data rows listed, or -1 for the refusal
};

TEST_P(ModuleWindowTest, KeywordSearchByColumnTypeAndOperator) {
    // Expected counts follow from the seeded rows. 单价 >= 30 finds 针灸 (30) and 推拿 (40), so 2; 单价 <=
    // 15 finds 换药, so 1. The keyword with a quote must reach the query as plain text and match
    // nothing, without an error message.
    const SearchCase cases[] = {
        {u"名称"_s, u"等于"_s, u"针灸"_s, 1},
        {u"名称"_s, u"不等于"_s, u"针灸"_s, 2},
        {u"名称"_s, u"等于"_s, u"针'灸"_s, 0},
        {u"名称"_s, u"大于或等于"_s, u"针灸"_s, -1}, // the box is emptied and disabled for text
        {u"名称"_s, u"等于"_s, u""_s, -1},
        {u"单价"_s, u"大于或等于"_s, u"30"_s, 2},
        {u"单价"_s, u"小于或等于"_s, u"15"_s, 1},
        {u"补偿比例"_s, u"等于"_s, u"0 or 1=1"_s, 0}, // not a number: matches nothing
    };
    auto w = services();
    for (const SearchCase &c : cases) {
        SCOPED_TRACE((c.column + u' ' + c.word + u' ' + c.keyword).toStdString());
        // Messages of the previous round would otherwise fail the check that a valid search shows
        // none.
        ui.clearMessages();
        w->ui().组合框_查询项目->setCurrentIndex(w->ui().组合框_查询项目->findText(c.column));
        w->ui().组合框_查询条件->setCurrentIndex(w->ui().组合框_查询条件->findText(c.word));
        // An earlier round may have left the box disabled. The order matters: the keyword is typed
        // first and the list signal sent afterwards, so that a text column with 大于或等于 empties the
        // box again and the search is refused.
        w->ui().编辑框_关键字->setEnabled(true);
        w->ui().编辑框_关键字->setText(c.keyword);
        // Choosing from either list recomputes the query and the keyword box.
        emit w->ui().组合框_查询条件->activated(w->ui().组合框_查询条件->currentIndex());
        w->ui().按钮_查询->click();
        if (c.rows < 0) {
            EXPECT_EQ(ui.lastMessage(), u"关键字不能为空！"_s);
        } else {
            EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
            EXPECT_EQ(dataRows(*w->ui().高级表格_), c.rows);
        }
    }
    // Refresh must also undo the search state: all three rows return, and the keyword box is
    // enabled and empty whatever the last round did to it.
    w->ui().按钮_刷新->click();
    EXPECT_EQ(dataRows(*w->ui().高级表格_), 3);
    EXPECT_TRUE(w->ui().编辑框_关键字->isEnabled());
    EXPECT_TRUE(w->ui().编辑框_关键字->text().isEmpty());
}

// Walks through every pair of column and condition, including pairs that make little sense, to
// show that none of them builds SQL the database rejects.
TEST_P(ModuleWindowTest, EveryQueryItemWithEveryConditionGivesAQueryOrTheRefusal) {
    auto w = services();
    auto &form = w->ui();
    for (int item = 0; item < form.组合框_查询项目->count(); ++item) {
        for (int word = 0; word < form.组合框_查询条件->count(); ++word) {
            SCOPED_TRACE((form.组合框_查询项目->itemText(item) + u' ' + form.组合框_查询条件->itemText(word))
                             .toStdString());
            ui.clearMessages();
            form.组合框_查询项目->setCurrentIndex(item);
            form.组合框_查询条件->setCurrentIndex(word);
            // Typed after choosing, without the lists' closing that recomputes the keyword box.
            form.编辑框_关键字->setEnabled(true);
            form.编辑框_关键字->setText(u"1"_s);
            form.按钮_查询->click();
            // A refusal is accepted for any pair, but only with this message; there is then no new
            // query to run.
            if (!ui.messages().empty()) {
                EXPECT_EQ(ui.lastMessage(), u"关键字不能为空！"_s);
                continue;
            }
            // Running the window's query on the database is the real check. Zero rows are fine, a
            // negative count is not.
            EXPECT_GE(countRows(w->currentQuery()), 0) << w->currentQuery().toStdString();
        }
    }
}

TEST_P(ModuleWindowTest, QuickSearchListsTheRowsOfOneCategory) {
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_Yp(药品名称,类别) values('甘草','中药'),('阿莫西林胶囊','西药'),('黄芪','中药')"_s));
    ModuleWindow w(parameters(u"药品字典"_s, 2));
    QComboBox *quick = w.ui().组合框_快捷检索;
    // The window is never shown, so isVisible() would be false for all its children. isVisibleTo()
    // tells whether the panel would appear together with the window.
    ASSERT_TRUE(w.ui().画板_快捷检索->isVisibleTo(&w));
    ASSERT_EQ(quick->itemText(0), u"全部"_s);
    const int herbs = quick->findText(u"中药"_s);
    // Rules out both -1 (not in the list) and 0, which is the 全部 entry.
    ASSERT_GT(herbs, 0);
    quick->setCurrentIndex(herbs);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
    // sends it by hand.
    emit quick->activated(herbs);
    EXPECT_EQ(dataRows(*w.ui().高级表格_), 2);
    quick->setCurrentIndex(0);
    emit quick->activated(0);
    EXPECT_EQ(dataRows(*w.ui().高级表格_), 3);
    ModuleWindow patients(parameters(u"患者管理"_s, 1));
    EXPECT_FALSE(patients.ui().画板_快捷检索->isVisibleTo(&patients));
}

TEST_P(ModuleWindowTest, TheScanButtonAndThePickerButtonBelongToOneOpeningOnly) {
    QLineEdit target;
    std::vector<std::pair<bool, bool>> seen; // scan, pick
    // One handler serves both openings and adds an entry for each, so seen[0] is the picker and
    // seen[1] the plain window. Neither button may carry over from the first to the second.
    ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
        auto &w = dynamic_cast<ModuleWindow &>(dialog);
        seen.emplace_back(w.ui().按钮_扫描->isVisibleTo(&w), w.ui().按钮_引用选中数据->isVisibleTo(&w));
        return 0;
    });
    ModuleWindowGroups picker;
    picker.returnTarget = &target;
    picker.scan = true;
    OpenModuleWindow(u"患者管理"_s, 1, picker);
    ComponentForm().OpenModuleWindow(u"服务项目"_s, 8, u"1,2,2"_s, u"260,100,100"_s);
    // An ASSERT, because the next lines index into seen and would read past its end if a window
    // had not opened.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(true, true));
    EXPECT_EQ(seen[1], std::make_pair(false, false));
    EXPECT_TRUE(moduleWindowParameters().gridWidths.isEmpty()) << "cleared when the window closed";
}

TEST_P(ModuleWindowTest, AnIdCardFillsThePatientsInputs) {
    handedIdCardFields() = {
        u"张三"_s, u"男"_s, u"汉"_s, u"1990-01-02"_s, u"城关镇建设路12号"_s, u"110101199001020011"_s};
    QWidget *openedFor = nullptr;
    // Stands in for the card window. It writes just the name into the box it is given; the other
    // values must come from handedIdCardFields(), which is filled beforehand.
    toolWindowOpeners().idCard = [&](QWidget *window, QLineEdit *target) {
        openedFor = window;
        target->setText(u"张三"_s);
        return 1;
    };
    ModuleWindow w(parameters(u"患者管理"_s, 1));
    // Typed before the scan to show that inputs the card has no value for are cleared and not left
    // from the previous patient.
    edit(w, u"职业"_s)->setText(u"教师"_s);
    w.ui().按钮_扫描->click();
    EXPECT_EQ(openedFor, &w);
    EXPECT_EQ(edit(w, u"姓名"_s)->text(), u"张三"_s);
    EXPECT_EQ(edit(w, u"姓名简拼"_s)->text(), u"zs"_s) << "the initials, not the name";
    EXPECT_EQ(combo(w, u"性别"_s)->currentText(), u"男"_s);
    EXPECT_EQ(combo(w, u"民族"_s)->currentText(), u"汉"_s);
    EXPECT_EQ(edit(w, u"出生日期"_s)->text(), u"1990-01-02"_s);
    EXPECT_EQ(edit(w, u"身份证号"_s)->text(), u"110101199001020011"_s);
    EXPECT_EQ(edit(w, u"住址"_s)->text(), u"城关镇建设路12号"_s);
    EXPECT_TRUE(edit(w, u"职业"_s)->text().isEmpty()) << "the other inputs are reset";
}

TEST_P(ModuleWindowTest, CustomButtonsNeedTheirRightAndASelectedRow) {
    ASSERT_TRUE(conn.Execute(u"insert into YD_Hz(姓名) values('张三')"_s));
    QStringList calls;
    // Records kind and owner instead of opening a window, so the expected entry is the window
    // title and the row id joined by a slash.
    toolWindowOpeners().attachment = [&](const QString &kind, const QString &owner) {
        calls << kind + u'/' + owner;
        return 1;
    };
    ModuleWindowParameters p = parameters(u"患者管理"_s, 1);
    p.customCaption = u"附件"_s;
    // The array counts from 0 and the extra buttons from 1: entry 1 belongs to 按钮_自定义按钮2, while
    // the unset entry 0 keeps 按钮_自定义按钮1 hidden.
    p.customButtons[1] = {u"随访"_s,
                          [&](QWidget *, qint64 id) { calls << u"随访/"_s + QString::number(id); }};
    ModuleWindow w(p);
    EXPECT_TRUE(w.ui().按钮_自定义按钮->isVisibleTo(&w));
    EXPECT_FALSE(w.ui().按钮_自定义按钮1->isVisibleTo(&w));
    EXPECT_TRUE(w.ui().按钮_自定义按钮2->isVisibleTo(&w));
    w.ui().按钮_自定义按钮->click();
    EXPECT_TRUE(calls.empty()) << "no row selected";
    select(w, u"张三"_s);
    const QString id = QString::number(lastId(u"YD_Hz"_s));
    w.ui().按钮_自定义按钮->click();
    w.ui().按钮_自定义按钮2->click();
    EXPECT_EQ(calls, (QStringList{u"患者管理/"_s + id, u"随访/"_s + id}));
    EXPECT_EQ(QString::number(selectedGridRow().id), id);

    appSettings().allRights = u"否"_s;
    // Each custom button has its own right, made of the module name and the caption. This one
    // covers 随访, so the 附件 button is refused and calls stays at 2.
    appSettings().rights = u"患者管理_随访"_s;
    w.ui().按钮_自定义按钮->click();
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_EQ(calls.size(), 2u);

    // 权限 opens the rights window on the selected account.
    ModuleWindowParameters accounts = parameters(u"登陆账号管理"_s, 3);
    accounts.customCaption = u"权限"_s;
    appSettings().allRights = u"是"_s;
    ModuleWindow a(accounts);
    select(a, u"admin"_s);
    a.ui().按钮_自定义按钮->click();
    // Must hold before back() is used on the list.
    ASSERT_FALSE(ui.modalWindows().empty());
    EXPECT_EQ(ui.modalWindows().back(), u"权限管理"_s);
    // The selected row is handed over through the shared selectedGridRow(), which must now name
    // the account and no longer the patient.
    EXPECT_EQ(QString::number(selectedGridRow().id), value(u"select 编号 from _Admin where 名称='admin'"_s));
}

TEST_P(ModuleWindowTest, AWindowRowButtonOpensTheNestedPickerForItsOwnComponents) {
    // The data table is created through conn, while addModule writes its definition to
    // definitions(); on PostgreSQL these are two databases.
    ASSERT_TRUE(conn.Execute(
        u"create table 测试明细(编号 integer primary key, 药品ID text, 药品名称 text, 规格 text)"_s));
    // The parts between the bars are the kind, the picker's title, the module id and two pairs of
    // input number and grid column. Here input 2 (药品名称) takes column 0 and input 3 (规格) takes
    // column 1. Inputs count from 1.
    addModule(92, u"测试明细"_s,
              {Component(u"药品ID"_s, u"文本型"_s).withPassed(u"窗口|||选择药品|||2|||2|||0|||3|||1"_s),
               Component(u"药品名称"_s, u"文本型"_s), Component(u"规格"_s, u"文本型"_s)});
    NestedModuleWindowParameters seen;
    // Keeps the parameters the button would hand to the nested window, so the parsing is tested
    // without opening one.
    toolWindowOpeners().nestedModule = [&](const NestedModuleWindowParameters &p) {
        seen = p;
        return 1;
    };
    ModuleWindow w(parameters(u"测试"_s, 92));
    ASSERT_TRUE(w.controls()[0].rowButton);
    EXPECT_TRUE(edit(w, u"药品ID"_s)->isReadOnly());
    w.controls()[0].rowButton->click();
    EXPECT_EQ(seen.title, u"选择药品"_s);
    EXPECT_EQ(seen.moduleId, u"2"_s);
    EXPECT_TRUE(seen.returnFlag);
    EXPECT_EQ(seen.target1.box, edit(w, u"药品名称"_s));
    EXPECT_EQ(seen.target1.column, 0);
    EXPECT_EQ(seen.target2.box, edit(w, u"规格"_s));
    EXPECT_EQ(seen.target2.column, 1);
}

TEST_P(ModuleWindowTest, PrintAndExportAreGuardedAndLogged) {
    QString previewed;
    const auto previous =
        GridControl::SetPreviewHook([&](GridControl &grid) { previewed = grid.PrintTitle(); });
    auto w = services();
    w->ui().按钮_打印->click();
    // The hook refers to the local previewed, so the earlier hook goes back right after the click
    // and before any later line can leave the test.
    GridControl::SetPreviewHook(previous);
    EXPECT_EQ(previewed, u"服务项目"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='服务项目-打印预览'"_s), 1);

    // The window was built with full rights, so the refusal below shows that rights are read at
    // the click and not when the window opens.
    appSettings().allRights = u"否"_s;
    w->ui().按钮_导出->click();
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='服务项目-导出数据'"_s), 0);
}

TEST_P(ModuleWindowTest, TheAccountsExportOffersNoPasswordColumn) {
    QStringList offered;
    ui.onModal(u"数据导出"_s, [&](QDialog &dialog) {
        auto *list = dialog.findChild<QListWidget *>(u"选择列表框1"_s);
        // If the list is missing the loop does nothing, and the comparison below fails with an
        // empty list instead of a crash on a null pointer.
        for (int i = 0; list && i < list->count(); ++i)
            offered << list->item(i)->text();
        return 0;
    });
    ModuleWindowParameters p = parameters(u"登陆账号管理"_s, 3);
    p.gridKinds = u"1,1,1,1,1"_s;
    p.gridWidths = u"200,150,150,150,150"_s;
    ModuleWindow w(p);
    w.ui().按钮_导出->click();
    EXPECT_EQ(offered, (QStringList{u"编号"_s, u"名称"_s, u"姓名"_s, u"科室"_s, u"全部权限"_s}));
    // The log row is expected although the handler closes the dialog without exporting.
    EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目='登陆账号管理-导出数据'"_s), 1);
}

TEST_P(ModuleWindowTest, TheDefinitionsComeFromTheLocalFileAlsoOnAServer) {
    if (!isPostgres()) GTEST_SKIP() << "on SQLite the local file is the database";
    // The server's copy of the definitions is not the one the window reads.
    ASSERT_TRUE(conn.Execute(u"delete from _Component"_s));
    ASSERT_TRUE(conn.Execute(u"update _Module set 数据库表名='YD_Hz'"_s));
    auto w = services();
    EXPECT_EQ(w->records().size(), 3u);
    EXPECT_EQ(dataRows(*w->ui().高级表格_), 3) << "the rows come from the server";
}

TEST_P(ModuleWindowTest, TwoModuleWindowsKeepTheirOwnParameters) {
    QLineEdit outerTarget;
    ModuleWindowParameters outer = parameters(u"患者管理"_s, 1);
    outer.returnFlag = true;
    outer.returnTarget = &outerTarget;
    outer.customCaption = u"服务"_s;
    ASSERT_TRUE(conn.Execute(u"insert into YD_Hz(姓名) values('李四')"_s));
    bool innerRan = false;
    // Opens a second module window while the first is still alive. The opening parameters pass
    // through shared state, so the outer window has to hold its own copy to survive this.
    outer.customWindow = [&](QWidget *, qint64) {
        ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
            innerRan = dynamic_cast<ModuleWindow &>(dialog).parameters().title == u"服务项目"_s;
            return 0;
        });
        OpenModuleWindow(u"服务项目"_s, 8);
    };
    ModuleWindow w(outer);
    select(w, u"李四"_s);
    w.ui().按钮_自定义按钮->click();
    EXPECT_TRUE(innerRan);
    EXPECT_EQ(w.parameters().title, u"患者管理"_s);
    // The pick happens after the inner window has closed: the id must still go to the outer
    // target.
    w.ui().按钮_引用选中数据->click();
    EXPECT_EQ(outerTarget.text(), QString::number(lastId(u"YD_Hz"_s)));
}

TEST_P(ModuleWindowTest, AnInputOutsideTheGridHasAHiddenColumnAndStillLoads) {
    addModule(94, u"YD_Fwsf"_s, {Component(u"名称"_s, u"文本型"_s), Component(u"补偿比例"_s, u"双精度"_s)});
    // Changed through definitions(), since the window reads its module from there, and before the
    // window is built.
    ASSERT_TRUE(definitions().Execute(
        u"update _Component set 报表显示=false where 对应模块ID=94 and 对应数据库字段='补偿比例'"_s));
    ModuleWindow w(parameters(u"测试"_s, 94));
    // Column 0 is the id and 名称 is column 1, so 补偿比例 is column 2. It stays in the grid with width
    // 0, because the selected row's value is still loaded from it, but it is not offered as a
    // search column.
    EXPECT_EQ(w.ui().高级表格_->ColumnWidth(2), 0);
    EXPECT_EQ(w.ui().组合框_查询项目->findText(u"补偿比例"_s), -1);
    select(w, u"换药"_s);
    EXPECT_EQ(edit(w, u"补偿比例"_s)->text(), u"100"_s);
}

TEST_P(ModuleWindowTest, AnInitialValueStartsItsInput) {
    ModuleWindowParameters p = parameters(u"服务项目"_s, 8);
    p.initialField = u"名称"_s;
    p.initialValue = u"针灸"_s;
    ModuleWindow w(p);
    EXPECT_EQ(edit(w, u"名称"_s)->text(), u"针灸"_s);
}

TEST_P(ModuleWindowTest, TheLayoutFollowsTheWindowSize) {
    ModuleWindow plain(parameters(u"服务项目"_s, 8));
    plain.resize(1360, 758);
    // The grid starts at 326 and leaves 12 on the right: 1360 - 326 - 12 = 1022. Its height is the
    // window's less 150: 758 - 150 = 608. The function panel ends at the same right edge: 820 +
    // 528 = 326 + 1022 = 1348.
    EXPECT_EQ(plain.ui().高级表格_->geometry(), QRect(326, 96, 1022, 608));
    EXPECT_EQ(plain.ui().画板_查打->pos(), QPoint(326, 65));
    EXPECT_EQ(plain.ui().画板_功能->geometry(), QRect(820, 65, 528, plain.ui().画板_功能->height()));
    EXPECT_EQ(plain.ui().滚动区_左侧->geometry(), QRect(0, 65, 320, 638));
    EXPECT_EQ(plain.ui().标签_顶部标题->geometry(), QRect(0, 0, 1360, 60));
    ModuleWindow quick(parameters(u"药品字典"_s, 2));
    quick.show();
    quick.resize(1600, 900);
    // With quick search the query panel moves right by that panel's width and a gap of 20; without
    // it, it starts at 326 as above. The width is read from the window because it is not a fixed
    // number here.
    const int queryLeft = 326 + quick.ui().画板_快捷检索->width() + 20;
    EXPECT_EQ(quick.ui().画板_查打->pos(), QPoint(queryLeft, 65));
    EXPECT_EQ(quick.ui().高级表格_->geometry(), QRect(326, 96, 1600 - 338, 750));
}

// A row without a date shows an empty date box, not the date of the row shown before, and
// saving it keeps it without a date.
TEST_P(ModuleWindowTest, ARowWithoutADateShowsNoneAndIsSavedWithNone) {
    addModule(95, u"YD_Spkc"_s,
              {Component(u"药品名称"_s, u"文本型"_s), Component(u"到期日期"_s, u"日期型"_s).as(u"日期框"_s)});
    ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(药品名称,到期日期) values('有期药','2026-05-31 00:00:00')"_s));
    ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(药品名称) values('无期药')"_s));
    ModuleWindow w(parameters(u"批次"_s, 95));
    QDateEdit *date = w.findChild<QDateEdit *>(u"日期框_到期日期"_s);
    ASSERT_TRUE(date);
    // The dated row is selected first, so a date box that is not reset would still show 2026-05-31
    // for the second row.
    select(w, u"有期药"_s);
    EXPECT_EQ(date->date(), QDate(2026, 5, 31));
    select(w, u"无期药"_s);
    // A QDateEdit always holds some date, so emptiness is a state of its own that IsDateBoxEmpty
    // recognises, and the visible text has to be blank as well.
    EXPECT_TRUE(IsDateBoxEmpty(*date)) << date->date().toString().toStdString();
    EXPECT_EQ(date->text().trimmed(), QString());
    // Saved without touching an input: whatever the box holds while empty must be written as null,
    // not as a date.
    w.ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"修改成功！"_s);
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 药品名称='无期药' and 到期日期 is null"_s), 1);
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 药品名称='有期药' and 到期日期 is not null"_s), 1);
}

// Runs every TEST_P of this suite once for each database that AllDatabases() gives.
INSTANTIATE_TEST_SUITE_P(Databases, ModuleWindowTest, AllDatabases(), DatabaseName);

} // namespace
