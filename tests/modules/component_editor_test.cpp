// 组件自动化: modules and components written to the local definitions file, seen by the next
// module window, and the definitions the editor refuses.
#include "module_fixture.h"

#include "admin/component_editor_window.h"
#include "admin/module_menu.h"
#include "admin/tool_windows.h"
#include "core/main_menu.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Fixture over two stores: conn is the data database with the tables that modules show, while
// definitions() holds _Module and _Component. The helpers drive the editor through its own widgets
// and read the outcome back with SQL, so a test compares what was typed with what was stored.
class ComponentEditorTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before conn is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // These two rows are the data that the module window is later expected to list.
        ASSERT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称,单价) values('针灸',30),('推拿',40)"_s));
    }
    // A value of the definitions file.
    QString defined(const QString &sql, const QVariantList &params = {}) {
        RecordSet r;
        r.Bind(definitions());
        if (!r.Open(sql, params) || r.Eof()) return u"<none>"_s;
        return r.ReadText(0);
    }
    // The query is wrapped as a subquery, so it must be a bare select without a closing semicolon.
    // A query that cannot run also counts as 0.
    int definedRows(const QString &sql) {
        return defined(u"select count(*) from ("_s + sql + u") t"_s).toInt();
    }
    // Moving the focus to a row makes the editor load that row into its inputs. gridRowOf gives -1
    // for an id that is not listed, and the ASSERT then leaves only this helper, not the calling
    // test.
    static void selectRow(GridControl &grid, qint64 id) {
        const int row = gridRowOf(grid, id);
        ASSERT_GT(row, 0) << "no row " << id;
        grid.SetFocusCell(row, 1);
    }
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand after the index is set.
    static void chooseModule(ComponentEditorWindow &w, qint64 id) {
        QComboBox *modules = w.ui().组合框_模块;
        const int index = modules->findData(id);
        ASSERT_GE(index, 0) << "module " << id << " not offered";
        modules->setCurrentIndex(index);
        emit modules->activated(index);
    }
    // One title fills both title boxes. Leaving out quick empties the quick search box, so nothing
    // from an earlier fill stays in it.
    static void fillModule(ComponentEditorWindow &w, const QString &title, const QString &table,
                           const QString &operations, const QString &quick = {}) {
        w.ui().编辑框_窗口标题->setText(title);
        w.ui().编辑框_模块标题->setText(title);
        w.ui().编辑框_数据库表名->setText(table);
        w.ui().编辑框_操作组件->setText(operations);
        w.ui().编辑框_快捷检索->setText(quick);
    }
    // Gives a complete component that can be saved as it stands: widths 60 and 150, the first
    // component type, shown on screen and in reports. A case that needs another value has to write
    // it after this call.
    static void fillComponent(ComponentEditorWindow &w, const QString &field, const QString &type,
                              const QString &label, int order) {
        auto &u = w.ui();
        u.编辑框_对应数据库字段->setText(field);
        u.组合框_字段数据类型->setCurrentIndex(u.组合框_字段数据类型->findText(type));
        u.编辑框_组件标签标题->setText(label);
        u.编辑框_标签宽度->setText(u"60"_s);
        u.编辑框_组件宽度->setText(u"150"_s);
        u.组合框_组件类型->setCurrentIndex(0);
        u.编辑框_排序->setText(QString::number(order));
        u.选择框_组件显示->setChecked(true);
        u.选择框_报表显示->setChecked(true);
    }
    // The texts come in the order of the window's controls, so comparing the list checks the order
    // as well as the wording.
    static QStringList labels(ModuleWindow &w) {
        QStringList texts;
        for (const ComponentControls &c : w.controls())
            texts << c.label->text();
        return texts;
    }
};

TEST_P(ComponentEditorTest,
       AModuleAndItsComponentsAreAddedChangedAndDeletedAndTheModuleWindowSeesThemAtOnce) {
    // The definitions file already has modules, 3 and 8 among them, so counts are compared with
    // this starting number and not with fixed ones.
    const int modulesBefore = definedRows(u"select 编号 from _Module"_s);
    qint64 module = 0;
    {
        // This editor lives only in this block. The one created after it builds its module list
        // anew, and that is where the added module can be chosen.
        ComponentEditorWindow editor;
        editor.ui().单选框_模块添加->click();
        // The table name is typed in lower case on purpose: the stored name must come back as
        // YD_Fwsf.
        fillModule(editor, u"理疗项目"_s, u"yd_fwsf"_s, u"添加,删除,修改"_s);
        editor.ui().按钮_模块保存->click();
        EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
        // The highest number is taken as that of the module just added; the rest of the test finds
        // the module by it.
        module = defined(u"select max(编号) from _Module"_s).toLongLong();
        EXPECT_EQ(definedRows(u"select 编号 from _Module"_s), modulesBefore + 1);
        EXPECT_EQ(defined(u"select 数据库表名 from _Module where 编号=?"_s, {module}), u"YD_Fwsf"_s)
            << "the schema's spelling";
        EXPECT_GT(gridRowOf(*editor.ui().高级表格_模块, module), 0);
        // A successful save empties the inputs.
        EXPECT_TRUE(editor.ui().编辑框_窗口标题->text().isEmpty());
        EXPECT_LT(editor.ui().组合框_模块->findData(module), 0) << "offered when the editor opens again";
    }
    // countRows asks the data database, definedRows the definitions file. With PostgreSQL these
    // are separate stores, so the new module must be missing from the first.
    if (isPostgres()) {
        EXPECT_EQ(countRows(u"select 编号 from _Module where 窗口标题='理疗项目'"_s), 0)
            << "the definitions stay in the local file";
    }

    ComponentEditorWindow editor;
    chooseModule(editor, module);
    // A new component belongs to the module chosen above, whatever row the module page shows.
    selectRow(*editor.ui().高级表格_模块, 8);
    fillComponent(editor, u"名称"_s, u"文本型"_s, u"名称"_s, 1);
    editor.ui().按钮_组件确定->click();
    // The module is not chosen again: the choice has to outlast the first save, or the count of 2
    // below would not be reached.
    fillComponent(editor, u"单价"_s, u"双精度"_s, u"单价"_s, 2);
    editor.ui().按钮_组件确定->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(definedRows(u"select 编号 from _Component where 对应模块ID="_s + QString::number(module)), 2);
    {
        // A module window is created afresh after each change, so it shows what the definitions
        // hold at that moment without a restart of the program.
        ModuleWindow w(parameters(u"理疗项目"_s, int(module)));
        EXPECT_EQ(labels(w), (QStringList{u"名称"_s, u"单价"_s}));
        EXPECT_EQ(dataRows(*w.ui().高级表格_), 2);
    }

    const qint64 name =
        defined(u"select 编号 from _Component where 对应模块ID=? and 对应数据库字段='名称'"_s, {module})
            .toLongLong();
    // Focusing the row is enough to switch the component page to changing and to load the stored
    // values; no radio button is clicked.
    selectRow(*editor.ui().高级表格_组件, name);
    EXPECT_TRUE(editor.ui().单选框_组件修改->isChecked());
    EXPECT_EQ(editor.ui().编辑框_对应数据库字段->text(), u"名称"_s);
    EXPECT_EQ(editor.ui().编辑框_标签宽度->text(), u"60"_s);
    EXPECT_TRUE(editor.ui().选择框_报表显示->isChecked());
    editor.ui().编辑框_组件标签标题->setText(u"项目名称"_s);
    editor.ui().选择框_必填->setChecked(true);
    editor.ui().按钮_组件确定->click();
    EXPECT_EQ(defined(u"select 必填 from _Component where 编号=?"_s, {name}), u"1"_s);
    {
        ModuleWindow w(parameters(u"理疗项目"_s, int(module)));
        // Only the label of the first component changes; the second keeps its text and its place.
        EXPECT_EQ(labels(w), (QStringList{u"项目名称"_s, u"单价"_s}));
        EXPECT_TRUE(w.records()[0].required);
    }

    selectRow(*editor.ui().高级表格_组件,
              defined(u"select 编号 from _Component where 对应模块ID=? and 对应数据库字段='单价'"_s, {module})
                  .toLongLong());
    // Deleting is chosen after the row, because focusing a row switches the page back to changing.
    editor.ui().单选框_组件删除->setChecked(true);
    // The confirmation is asked while the click is being handled, so its answer must be waiting
    // beforehand.
    ui.queueAnswer(MessageAnswer::Yes);
    editor.ui().按钮_组件确定->click();
    {
        ModuleWindow w(parameters(u"理疗项目"_s, int(module)));
        EXPECT_EQ(labels(w), QStringList{u"项目名称"_s});
    }

    // Deleting the module keeps its components, which no module offers any more.
    selectRow(*editor.ui().高级表格_模块, module);
    editor.ui().单选框_模块删除->setChecked(true);
    ui.queueAnswer(MessageAnswer::Yes);
    editor.ui().按钮_模块保存->click();
    EXPECT_EQ(definedRows(u"select 编号 from _Module"_s), modulesBefore);
    // Two components were added and one was deleted, so one row still carries the number of the
    // deleted module.
    EXPECT_EQ(definedRows(u"select 编号 from _Component where 对应模块ID="_s + QString::number(module)), 1);
    EXPECT_EQ(gridRowOf(*editor.ui().高级表格_模块, module), -1);
}

// With no row focused, a save in change mode inserts a new module, whereas a delete has nothing to
// act on and ends with a message.
TEST_P(ComponentEditorTest, ChangeWithoutASelectedRowAddsAndDeleteWithoutOneIsRefused) {
    ComponentEditorWindow editor;
    const int before = definedRows(u"select 编号 from _Module"_s);
    editor.ui().单选框_模块修改->setChecked(true);
    fillModule(editor, u"理疗"_s, u"YD_Fwsf"_s, u"添加"_s);
    editor.ui().按钮_模块保存->click();
    EXPECT_EQ(definedRows(u"select 编号 from _Module"_s), before + 1);

    editor.ui().单选框_模块删除->setChecked(true);
    // Yes is queued so that the row count cannot stay the same merely because a confirmation was
    // declined.
    ui.queueAnswer(MessageAnswer::Yes);
    editor.ui().按钮_模块保存->click();
    EXPECT_EQ(ui.lastMessage(), u"请在表格选取要删除的数据！"_s);
    EXPECT_EQ(definedRows(u"select 编号 from _Module"_s), before + 1);
}

// One refused input: fill prepares a new editor, componentPage tells which of the two save buttons
// is clicked, and message is the whole expected text, not a part of it.
struct RefusalCase {
    QString name;
    std::function<void(ComponentEditorWindow &)> fill;
    bool componentPage;
    QString message;
};

TEST_P(ComponentEditorTest, MissingBoxesAndUnsafeDefinitionsAreRefusedAndNothingIsWritten) {
    const auto module = [](const QString &title, const QString &table, const QString &operations,
                           const QString &quick = {}) {
        // The inner lambda captures by value because it runs later in the loop, when the arguments
        // given in the table no longer exist.
        return [=](ComponentEditorWindow &w) { fillModule(w, title, table, operations, quick); };
    };
    const auto component = [this](qint64 moduleId, const QString &field, const QString &type,
                                  const QString &dropdown = {}, const QString &labelWidth = u"60"_s) {
        return [=](ComponentEditorWindow &w) {
            // The order matters: fillComponent sets the label width to 60, so the width under
            // test, which may be empty, is written after it.
            chooseModule(w, moduleId);
            fillComponent(w, field, type, field, 1);
            w.ui().编辑框_下拉框参数->setText(dropdown);
            w.ui().编辑框_标签宽度->setText(labelWidth);
        };
    };
    // Each entry is meant to break one rule, since exactly one message is expected. "_admin" is
    // typed in lower case and still refused as _Admin, so the spelling does not get a system table
    // past the check.
    const RefusalCase cases[] = {
        {u"no title"_s, module({}, u"YD_Fwsf"_s, u"添加"_s), false, u"窗口标题不能为空"_s},
        {u"no operations"_s, module(u"理疗"_s, u"YD_Fwsf"_s, {}), false, u"操作组件不能为空"_s},
        {u"no table"_s, module(u"理疗"_s, {}, u"添加"_s), false, u"数据库表名不能为空"_s},
        {u"unknown table"_s, module(u"理疗"_s, u"YD_Fwsf2"_s, u"添加"_s), false,
         u"数据库中没有表“YD_Fwsf2”！"_s},
        {u"accounts"_s, module(u"账号"_s, u"_admin"_s, u"添加"_s), false, u"模块不能指向系统表“_Admin”！"_s},
        {u"log"_s, module(u"日志"_s, u"_Recording"_s, u"删除"_s), false,
         u"模块不能指向系统表“_Recording”！"_s},
        {u"quick search without a query"_s, module(u"理疗"_s, u"YD_Fwsf"_s, u"添加"_s, u"名称"_s), false,
         u"快捷检索应写作“字段|select语句”！"_s},
        {u"quick search on an unknown field"_s,
         module(u"理疗"_s, u"YD_Fwsf"_s, u"添加"_s, u"类别|select 编号,名称 from _Parameter"_s), false,
         u"快捷检索：表“YD_Fwsf”中没有字段“类别”！"_s},
        {u"quick search that deletes"_s,
         module(u"理疗"_s, u"YD_Fwsf"_s, u"添加"_s,
                u"名称|select 编号,名称 from YD_Fwsf; delete from YD_Fwsf"_s),
         false, u"快捷检索：select语句只能是一条select语句！"_s},
        {u"quick search of the accounts"_s,
         module(u"理疗"_s, u"YD_Fwsf"_s, u"添加"_s, u"名称|select 编号,密码 from _Admin"_s), false,
         u"快捷检索：select语句不能读取表“_Admin”！"_s},
        {u"no field"_s, component(8, {}, u"文本型"_s), true, u"对应数据库字段不能为空"_s},
        {u"no label width"_s, component(8, u"名称"_s, u"文本型"_s, {}, {}), true, u"标签宽度不能为空"_s},
        {u"unknown field"_s, component(8, u"名称2"_s, u"文本型"_s), true,
         u"表“YD_Fwsf”中没有字段“名称2”！"_s},
        {u"list of passwords"_s, component(8, u"名称"_s, u"文本型"_s, u"SQL[select 密码 from _Admin]"_s),
         true, u"下拉框参数：SQL[...]中的语句不能读取表“_Admin”！"_s},
        {u"list calling a function"_s,
         component(8, u"名称"_s, u"文本型"_s, u"SQL[select 名称 from YD_Fwsf where pg_sleep(5) is null]"_s),
         true, u"下拉框参数：SQL[...]中的语句不能调用函数“pg_sleep”！"_s},
        {u"password shown as text"_s, component(3, u"密码"_s, u"文本型"_s), true,
         u"字段“密码”存放密码，字段数据类型只能是密码型！"_s},
    };
    // Counted once before the loop, so a row written by one case would also show in the cases
    // after it.
    const int modules = definedRows(u"select * from _Module"_s);
    const int components = definedRows(u"select * from _Component"_s);
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ui.clearMessages();
        // A new editor for each case keeps the inputs and the chosen module of the previous one
        // out of it.
        ComponentEditorWindow editor;
        c.fill(editor);
        (c.componentPage ? editor.ui().按钮_组件确定 : editor.ui().按钮_模块保存)->click();
        // One message exactly: checking stops at the first fault. The ASSERT also guards the call
        // of back() below, which needs a message to be there.
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.lastMessage(), c.message);
        EXPECT_EQ(ui.messages().back().title, u"错误！"_s);
        EXPECT_EQ(definedRows(u"select * from _Module"_s), modules);
        EXPECT_EQ(definedRows(u"select * from _Component"_s), components);
    }
}

// Module 3 points to _Admin, a table the editor refuses for a new module. Saving the existing
// module must still work and leave that table in place.
TEST_P(ComponentEditorTest, TheAccountsModuleKeepsItsTableAndItsPasswordTypeWhenEdited) {
    ComponentEditorWindow editor;
    selectRow(*editor.ui().高级表格_模块, 3);
    EXPECT_EQ(editor.ui().编辑框_数据库表名->text(), u"_Admin"_s);
    editor.ui().编辑框_操作组件->setText(u"添加,删除,修改,导出,权限"_s);
    editor.ui().按钮_模块保存->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(defined(u"select 操作组件 from _Module where 编号=3"_s), u"添加,删除,修改,导出,权限"_s);

    chooseModule(editor, 3);
    const qint64 password =
        defined(u"select 编号 from _Component where 对应模块ID=3 and 对应数据库字段='密码'"_s).toLongLong();
    selectRow(*editor.ui().高级表格_组件, password);
    // The stored type has to be loaded into the box, since the save writes back what the box
    // shows, and a password field is refused with the text type.
    EXPECT_EQ(editor.ui().组合框_字段数据类型->currentText(), u"密码型"_s);
    editor.ui().编辑框_组件标签标题->setText(u"密码"_s);
    editor.ui().按钮_组件确定->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(defined(u"select 字段数据类型 from _Component where 编号=?"_s, {password}), u"密码型"_s);
    EXPECT_EQ(defined(u"select 组件标签标题 from _Component where 编号=?"_s, {password}), u"密码"_s);
}

// The trigger makes each update of a _Component row abort inside SQLite, while reading still
// works. The editor can therefore load the component as usual and fails only when it saves.
TEST_P(ComponentEditorTest, AWriteTheFileRefusesIsReportedAndChangesNothing) {
    ASSERT_TRUE(definitions().Execute(
        u"create trigger 不许改 before update on _Component begin select raise(abort, 'read only'); end"_s));
    ComponentEditorWindow editor;
    chooseModule(editor, 8);
    const qint64 name =
        defined(u"select 编号 from _Component where 对应模块ID=8 and 对应数据库字段='名称'"_s).toLongLong();
    selectRow(*editor.ui().高级表格_组件, name);
    editor.ui().编辑框_组件标签标题->setText(u"服务名称"_s);
    editor.ui().按钮_组件确定->click();
    EXPECT_EQ(ui.lastMessage(), u"数据保存失败！"_s);
    // The file keeps the old label and the box the new one, so the user can try again without
    // typing it a second time.
    EXPECT_EQ(defined(u"select 组件标签标题 from _Component where 编号=?"_s, {name}), u"项目名称"_s);
    EXPECT_EQ(editor.ui().编辑框_组件标签标题->text(), u"服务名称"_s) << "the inputs keep what was typed";
}

TEST_P(ComponentEditorTest, TheMenuOpensTheEditorOnlyWithItsRight) {
    // A copy, not a reference: the openers live outside the fixture and are put back at the end of
    // the test.
    const ToolWindowOpeners saved = toolWindowOpeners();
    RegisterModuleMenuItems();
    EXPECT_TRUE(MenuCommandAvailable(u"自动化编辑"_s));
    EXPECT_TRUE(MenuCommandAvailable(u"下拉参数"_s));
    // Without the all-rights setting, the words in rights decide. First only 下拉参数 is granted, so
    // the editor is refused and no window opens; then the right is swapped and the editor opens.
    appSettings().allRights = u"否"_s;
    appSettings().rights = u"下拉参数"_s;
    RunMenuCommand(u"自动化编辑"_s);
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_TRUE(ui.modalWindows().empty());
    RunMenuCommand(u"下拉参数"_s);
    appSettings().rights = u"自动化编辑"_s;
    RunMenuCommand(u"自动化编辑"_s);
    // The windows are listed in the order they opened, by title: the command 自动化编辑 opens the
    // window 组件自动化.
    EXPECT_EQ(ui.modalWindows(), (std::vector<QString>{u"下拉参数"_s, u"组件自动化"_s}));
    toolWindowOpeners() = saved;
    // These words get empty openers, because what was registered for them would otherwise outlast
    // the test.
    for (const QString &word : {u"账号权限"_s, u"药品字典"_s, u"患者信息"_s, u"服务项目"_s, u"经验方"_s,
                                u"中医经典名方"_s, u"中华药典"_s, u"自动化编辑"_s, u"下拉参数"_s})
        RegisterWindowOpener(word, {});
}

INSTANTIATE_TEST_SUITE_P(Databases, ComponentEditorTest, AllDatabases(), DatabaseName);

} // namespace
