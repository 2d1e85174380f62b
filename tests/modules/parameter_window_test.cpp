// 下拉参数: categories through the input box, values with their rights and log rows.
#include "module_fixture.h"

#include "admin/parameter_lists.h"
#include "admin/parameter_window.h"

#include <QListWidget>

using namespace Qt::StringLiterals;

namespace {

// The helpers act through the window's own widgets and read the outcome back with SQL, so a test
// sees both what the window shows and what the tables hold.
class ParameterWindowTest : public ModuleTest {
  protected:
    // Counts over the whole log table by exact operation text, so saves (常用数值-更新数据) and deletions
    // (常用数值-删除数据) are told apart, but categories are not.
    int logs(const QString &text) {
        return countRows(u"select 编号 from _Recording where 操作项目=?"_s, {text});
    }
    // Exactly one item must carry the name. If not, the ASSERT returns from this helper alone: the
    // test goes on with the category that was current before.
    static void chooseCategory(ParameterWindow &w, const QString &name) {
        const auto found = w.ui().列表框_类别->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        w.ui().列表框_类别->setCurrentItem(found.first());
    }
    // Searches column 1 from row 1 down and focuses the first match, which loads that row into the
    // inputs and switches the choice to 修改. Without a match the test is marked failed and the
    // focus stays where it was.
    static void selectValue(ParameterWindow &w, const QString &name) {
        GridControl &grid = *w.ui().高级表格_;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 1) == name) return grid.SetFocusCell(r, 1);
        ADD_FAILURE() << "no value " << name.toStdString();
    }
    // Leaves the choice between 添加, 修改 and 删除 alone, so whatever was checked before decides what
    // the click on 确定 does.
    static void enter(ParameterWindow &w, const QString &name, const QString &order) {
        w.ui().编辑框_名称->setText(name);
        w.ui().编辑框_排序->setText(order);
        w.ui().按钮_确定->click();
    }
    // Looks among top-level rows (父节点=0), so a value of the same name does not count. The result
    // is 0 when no category has the name, which the rename test uses to show that the old one is
    // gone.
    qint64 root(const QString &name) {
        return value(u"select 编号 from _Parameter where 名称=? and 父节点=0"_s, {name}).toLongLong();
    }
};

TEST_P(ParameterWindowTest, ACategoryWithValuesIsAddedChangedAndDeletedWithItsLogRows) {
    ParameterWindow w;
    // Kept because the window must fall back to this category once the new one is deleted at the
    // end.
    const QString first = w.ui().列表框_类别->item(0)->text();
    // The answer is queued ahead of the click, because the input box is asked for and answered
    // while the click is still being handled.
    ui.queueInput(u"检查项目"_s);
    w.ui().按钮_添加->click();
    const qint64 category = root(u"检查项目"_s);
    // Fatal on 0: the id is the parent in the queries below, and with 0 they would count the
    // top-level rows instead.
    ASSERT_GT(category, 0);
    EXPECT_EQ(value(u"select 显示 from _Parameter where 编号=?"_s, {category}), u"是"_s);
    // The host records input boxes among its messages too, so the newest entry is the prompt
    // itself.
    EXPECT_EQ(ui.messages().back().text, u"类别名称"_s) << "the input box";
    EXPECT_EQ(ui.messages().back().title, u"类别管理"_s);

    chooseCategory(w, u"检查项目"_s);
    EXPECT_EQ(w.currentCategory(), category);
    EXPECT_EQ(w.ui().编辑框_排序->text(), u"1"_s);
    enter(w, u"血常规"_s, u"1"_s);
    EXPECT_EQ(w.ui().编辑框_排序->text(), u"2"_s) << "the next position";
    enter(w, u"尿常规"_s, u"2"_s);
    // 修改 without a selected row adds the value too.
    w.ui().单选框_修改->setChecked(true);
    enter(w, u"肝功能"_s, u"3"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 父节点=?"_s, {category}), 3);
    // Three values were saved and three rows are logged, so adding the category wrote none under
    // this operation.
    EXPECT_EQ(logs(u"常用数值-更新数据"_s), 3);

    selectValue(w, u"尿常规"_s);
    EXPECT_TRUE(w.ui().单选框_修改->isChecked());
    EXPECT_EQ(w.ui().编辑框_排序->text(), u"2"_s);
    // Name and position change together. The lookup by the new name below finds 5, and the choice
    // then returns to 添加, so a further entry would not overwrite this row.
    enter(w, u"尿常规检查"_s, u"5"_s);
    EXPECT_EQ(value(u"select 排序 from _Parameter where 名称='尿常规检查' and 父节点=?"_s, {category}),
              u"5"_s);
    EXPECT_TRUE(w.ui().单选框_添加->isChecked());

    // The row is selected before 删除 is checked, because selecting a row sets the choice to 修改 and
    // would undo it.
    selectValue(w, u"血常规"_s);
    w.ui().单选框_删除->setChecked(true);
    ui.queueAnswer(MessageAnswer::No);
    w.ui().按钮_确定->click();
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 父节点=?"_s, {category}), 3);
    // After No, the selected row and the choice of 删除 are still in place, so a second click is
    // enough to ask again.
    ui.queueAnswer(MessageAnswer::Yes);
    w.ui().按钮_确定->click();
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 名称='血常规'"_s), 0);
    EXPECT_EQ(logs(u"常用数值-删除数据"_s), 1);

    // Two values are left under the category at this point. They go with it, yet the log grows by
    // one row, from 1 to 2: one for the whole deletion, not one per value.
    ui.queueAnswer(MessageAnswer::Yes);
    w.ui().按钮_删除->click();
    EXPECT_EQ(ui.messages().back().text, u"将删除该分类及所含数据，确定要删除该条数据吗？"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 编号=? or 父节点=?"_s, {category, category}), 0);
    EXPECT_EQ(logs(u"常用数值-删除数据"_s), 2);
    EXPECT_EQ(w.ui().列表框_类别->currentRow(), 0);
    EXPECT_EQ(w.currentCategory(), root(first));
}

TEST_P(ParameterWindowTest, ACategoryIsRenamedThroughTheInputBox) {
    ParameterWindow w;
    chooseCategory(w, u"仓库"_s);
    ui.queueInput(u"药库"_s);
    w.ui().按钮_修改->click();
    // The input box opens with the present name filled in.
    EXPECT_EQ(ui.messages().back().initial, u"仓库"_s);
    EXPECT_GT(root(u"药库"_s), 0);
    EXPECT_EQ(root(u"仓库"_s), 0);
    ui.queueInput(std::nullopt); // cancelled: nothing changes
    chooseCategory(w, u"药库"_s);
    w.ui().按钮_修改->click();
    EXPECT_GT(root(u"药库"_s), 0);
}

TEST_P(ParameterWindowTest, RightsAreAskedForValuesAndForDeletingACategory) {
    // With allRights off, the list in rights decides. It names the window and changing values, but
    // neither adding nor deleting them, hence the refusals below.
    appSettings().allRights = u"否"_s;
    appSettings().rights = u"下拉参数,常用数值_修改"_s;
    ParameterWindow w;
    chooseCategory(w, u"单位"_s);
    const int units = countRows(u"select 编号 from _Parameter where 父节点=?"_s, {root(u"单位"_s)});
    enter(w, u"盒装"_s, u"20"_s);
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_EQ(ui.messages().back().title, u"操作受限"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 名称='盒装'"_s), 0);

    // Emptied so that a count of one after the click proves that the refusal was the sole message
    // and no question came before it.
    ui.clearMessages();
    w.ui().按钮_删除->click();
    ASSERT_EQ(ui.messages().size(), 1u) << "refused before the question";
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 父节点=?"_s, {root(u"单位"_s)}), units);

    selectValue(w, u"盒"_s);
    w.ui().单选框_删除->setChecked(true);
    // No answer is queued, and the scripted host says Yes by default. If the right were not
    // checked, the deletion would go through and the counts below would show it.
    w.ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 父节点=?"_s, {root(u"单位"_s)}), units);
    EXPECT_EQ(logs(u"常用数值-删除数据"_s), 0);
}

TEST_P(ParameterWindowTest, AFailureHalfwayLeavesTheCategoryItsValuesAndTheLogAsTheyWere) {
    ParameterWindow w;
    chooseCategory(w, u"单位"_s);
    const qint64 units = root(u"单位"_s);
    const int values = countRows(u"select 编号 from _Parameter where 父节点=?"_s, {units});
    // With no values to begin with, an unchanged count would prove nothing.
    ASSERT_GT(values, 0);
    // The hook is given a step number and makes that step fail by returning false. With step 2,
    // for example, step 1 has already been done when the failure comes, so its effect must be
    // undone as well.
    for (int step : {1, 2, 3}) {
        SCOPED_TRACE(step);
        const auto previous = SetParameterStepHook([step](int at) { return at != step; });
        ui.queueAnswer(MessageAnswer::Yes);
        w.ui().按钮_删除->click();
        // The former hook goes back before the checks, so that the failure is limited to this one
        // click.
        SetParameterStepHook(previous);
        EXPECT_EQ(ui.lastMessage(), u"数据删除失败！"_s);
        EXPECT_EQ(root(u"单位"_s), units);
        EXPECT_EQ(countRows(u"select 编号 from _Parameter where 父节点=?"_s, {units}), values);
        EXPECT_EQ(logs(u"常用数值-删除数据"_s), 0);
    }
    // Saving is stopped at step 2, after step 1 has gone through, so neither the value nor a log
    // row may remain.
    const auto previous = SetParameterStepHook([](int at) { return at != 2; });
    enter(w, u"盒装"_s, u"20"_s);
    SetParameterStepHook(previous);
    EXPECT_EQ(ui.lastMessage(), u"数据保存失败！"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter where 名称='盒装'"_s), 0);
    EXPECT_EQ(logs(u"常用数值-更新数据"_s), 0);
    EXPECT_EQ(w.ui().编辑框_名称->text(), u"盒装"_s) << "the inputs keep what was typed";
}

TEST_P(ParameterWindowTest, AnEmptyTableOffersNoCategoryAndRefusesValuesWithoutOne) {
    // Emptied before the window is built, so that its lists are filled from a table without rows.
    ASSERT_TRUE(conn.Execute(u"delete from _Parameter"_s));
    ParameterWindow w(1);
    EXPECT_EQ(w.ui().列表框_类别->count(), 0);
    EXPECT_EQ(w.currentCategory(), 0);
    EXPECT_EQ(w.ui().编辑框_排序->text(), u"1"_s);
    EXPECT_EQ(w.ui().列表框_类别->height(), 251);

    // No category exists during these entries, yet the first two complain about the name and the
    // position: the inputs are checked before the category.
    enter(w, {}, u"1"_s);
    EXPECT_EQ(ui.lastMessage(), u"名称不能为空！"_s);
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
    enter(w, u"现金"_s, {});
    EXPECT_EQ(ui.lastMessage(), u"排序不能为空！"_s);
    enter(w, u"现金"_s, u"1"_s);
    EXPECT_EQ(ui.lastMessage(), u"未选择类别"_s);
    w.ui().按钮_修改->click();
    EXPECT_EQ(ui.lastMessage(), u"未选择类别"_s);
    EXPECT_EQ(ui.messages().back().title, appSettings().versionInfo.productName + u"运行错误"_s);
    EXPECT_EQ(countRows(u"select 编号 from _Parameter"_s), 0);

    ui.queueInput(u"付款方式"_s);
    w.ui().按钮_添加->click();
    EXPECT_EQ(w.ui().列表框_类别->count(), 1);
    // The first category becomes the current one without being clicked.
    EXPECT_EQ(w.currentCategory(), root(u"付款方式"_s));
}

// Runs the tests above once for each database in AllDatabases(); DatabaseName supplies the suffix
// that tells the runs apart in the output.
INSTANTIATE_TEST_SUITE_P(Databases, ParameterWindowTest, AllDatabases(), DatabaseName);

} // namespace
