// Every module the program opens, as its opener opens it: add with every input filled, the
// required-field refusal, the pinyin fill, a keyword search with a quote, change, delete, pick.
#include "module_fixture.h"

#include "core/password_hash.h"
#include "core/text_routines.h"
#include "platform/text.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the opener passes (id, title, lists) stands beside what the test needs to check the result
// in the database (table, name field).
struct ShippedModule {
    int id;
    QString title;
    QString table;
    QString nameField;
    // Empty for a module without a pinyin field; then no fill is expected.
    QString pinyinField;
    // Comma lists with one entry per grid column, kinds and widths in step: 服务项目 has 1,2,2 beside
    // 260,100,100. Both are empty where the opener gives no lists.
    QString kinds;
    QString widths;
};

const ShippedModule kModules[] = {
    {1, u"患者管理"_s, u"YD_Hz"_s, u"姓名"_s, u"姓名简拼"_s, {}, {}},
    {2, u"药品字典"_s, u"YD_Yp"_s, u"药品名称"_s, u"简拼"_s, {}, {}},
    {3, u"登陆账号管理"_s, u"_Admin"_s, u"名称"_s, {}, u"1,1,1,1,1"_s, u"200,150,150,150,150"_s},
    {7, u"经验方"_s, u"YD_Jyf"_s, u"诊断名称"_s, u"简拼"_s, u"1,1,1,1,2,1"_s, u"240,80,320,100,0,0"_s},
    {8, u"服务项目"_s, u"YD_Fwsf"_s, u"名称"_s, {}, u"1,2,2"_s, u"260,100,100"_s},
    {17, u"中医经典名方"_s, u"YD_Cf"_s, u"方名"_s, u"方名简拼"_s, u"1,1,1,1,1,1,1,1,1,1"_s,
     u"100,100,100,100,280,160,100,100,180,120"_s},
    {18,
     u"中华药典参考"_s,
     u"YD_Yd"_s,
     u"药名"_s,
     {},
     u"1,1,1,1,1,1,1,1,1,1,1,1,1,1"_s,
     u"120,80,80,80,80,140,60,300,120,100,60,80,120,300"_s},
};

ModuleWindowGroups GroupsOf(const ShippedModule &m) {
    ModuleWindowGroups g;
    g.gridKinds = m.kinds;
    g.gridWidths = m.widths;
    // Name and pinyin field are passed as a pair or not at all. 服务项目 has a name field in the table
    // above, but no pinyin field, so neither is set for it.
    if (!m.pinyinField.isEmpty()) {
        g.nameField = m.nameField;
        g.pinyinField = m.pinyinField;
    }
    return g;
}

// The helpers read currentModule_, so a test has to set it before it fills any input.
class ShippedModulesTest : public ModuleTest {
  protected:
    // Fills every input by its type; returns what each field should hold afterwards.
    std::map<QString, QString> fillEveryInput(ModuleWindow &w, const QString &name) {
        std::map<QString, QString> expected;
        for (std::size_t i = 0; i < w.records().size(); ++i) {
            // Records and controls run in parallel: index i is the same component in both.
            const ComponentRecord &r = w.records()[i];
            const ComponentControls &c = w.controls()[i];
            if (c.combo) {
                // Takes the last entry, so a list with several entries is moved off its first one.
                c.combo->setCurrentIndex(c.combo->count() - 1);
                expected[r.field] = c.combo->currentText();
            } else if (c.edit) {
                // The index makes the texts differ, so two fields that were swapped show up:
                // component 3 gets 值'3. The quote checks that a text reaches the database as data
                // and does not end an SQL string.
                QString text = u"值'%1"_s.arg(i);
                // Number fields need text that converts to a number, and the password gets a quote
                // of its own.
                if (r.dataType == u"长整型"_s)
                    text = u"7"_s;
                else if (r.dataType == u"双精度"_s)
                    text = u"12.5"_s;
                else if (r.dataType == u"密码型"_s)
                    text = u"pw'1"_s;
                c.edit->setText(text);
                expected[r.field] = text;
            }
        }
        // Comes after the loop, which has put its general text into this input as well.
        edit(w, currentModule_->nameField)->setText(name);
        expected[currentModule_->nameField] = name;
        if (!currentModule_->pinyinField.isEmpty()) {
            // Enter in the name fills the pinyin field that follows it.
            QTest::keyClick(edit(w, currentModule_->nameField), Qt::Key_Return);
            // Replaces the text the loop noted for this field. The input held that text too, so
            // the check passes only if Enter overwrites what is already there.
            expected[currentModule_->pinyinField] = PinyinInitials(name);
        }
        return expected;
    }

    // Compares by the type of the field, not as text throughout. An ASSERT that fails here ends
    // this helper, not the calling test.
    void expectRowHolds(const QString &table, qint64 id, const ModuleWindow &w,
                        const std::map<QString, QString> &expected) {
        RecordSet row;
        row.Bind(conn);
        ASSERT_TRUE(row.Open(u"select * from "_s + table + u" where 编号=?"_s, {id}));
        ASSERT_FALSE(row.Eof());
        for (const ComponentRecord &r : w.records()) {
            const auto it = expected.find(r.field);
            // Components that got no value, having neither a list nor an edit box, are passed
            // over.
            if (it == expected.end()) continue;
            // The password is checked through PasswordMatches, because what is stored is not the
            // typed text. Numbers are compared by value, so 12.5 may be stored in any notation.
            if (r.dataType == u"密码型"_s)
                EXPECT_TRUE(PasswordMatches(it->second, row.ReadText(r.field))) << r.field.toStdString();
            else if (r.dataType == u"长整型"_s || r.dataType == u"双精度"_s)
                EXPECT_EQ(row.ReadNumber(r.field), ToNumber(it->second)) << r.field.toStdString();
            else
                EXPECT_EQ(row.ReadText(r.field), it->second) << r.field.toStdString();
        }
    }

    // Points into kModules and is null until the loop of the test sets it; fillEveryInput uses it
    // without a check.
    const ShippedModule *currentModule_ = nullptr;
};

TEST_P(ShippedModulesTest, AddSearchChangeDeleteAndPickInEveryModule) {
    for (const ShippedModule &m : kModules) {
        SCOPED_TRACE(m.title.toStdString());
        currentModule_ = &m;
        const QString name = u"阿莫西林'甲"_s;
        // Declared outside the script because the second opening, further down, still needs the id
        // of the row that is left.
        qint64 added = 0, other = 0;
        // The script runs only if a window of that name opens. Without this flag, a window that
        // never opened would skip the checks inside unnoticed.
        bool ran = false;
        ui.clearMessages();
        // Registered before OpenModuleWindow, which runs this script in place of a user and
        // returns when the script does.
        ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
            ran = true;
            auto &w = dynamic_cast<ModuleWindow &>(dialog);
            EXPECT_EQ(w.windowTitle(), m.title);
            EXPECT_EQ(w.ui().标签_顶部标题->text(), m.title);
            EXPECT_FALSE(w.records().empty());
            GridControl &grid = *w.ui().高级表格_;
            // Later counts are relative to this one, because a table may hold rows before the test
            // adds its own.
            const int before = countRows(u"select 编号 from "_s + m.table);

            // An empty required input is refused and nothing is written.
            const auto required = std::find_if(w.records().begin(), w.records().end(),
                                               [](const ComponentRecord &r) { return r.required; });
            // EXPECT and not ASSERT: an ASSERT returns without a value, which a lambda that
            // returns a dialog result does not allow.
            EXPECT_NE(required, w.records().end());
            w.ui().按钮_确定->click();
            EXPECT_EQ(ui.lastMessage(), required->label + u"不能为空！"_s);
            EXPECT_EQ(countRows(u"select 编号 from "_s + m.table), before);

            const auto expected = fillEveryInput(w, name);
            w.ui().按钮_确定->click();
            EXPECT_EQ(ui.lastMessage(), u"添加成功！"_s);
            added = lastId(m.table);
            expectRowHolds(m.table, added, w, expected);
            EXPECT_TRUE(edit(w, m.nameField)->text().isEmpty()) << "the inputs are reset";
            EXPECT_GE(gridRowOf(grid, added), 1) << "the grid lists the new row";

            // This second row is never deleted: it is the one picked in the second opening. Its
            // name does not contain the keyword, so the search below must leave it out.
            edit(w, m.nameField)->setText(u"另一条"_s);
            // A null result means that the module has no password input.
            if (QLineEdit *password = edit(w, u"密码"_s)) password->setText(u"pw2"_s);
            w.ui().按钮_确定->click();
            other = lastId(m.table);
            EXPECT_EQ(countRows(u"select 编号 from "_s + m.table), before + 2);

            // A keyword with a quote finds exactly its row.
            QComboBox *column = w.ui().组合框_查询项目;
            column->setCurrentIndex(column->findText(m.nameField));
            w.ui().组合框_查询条件->setCurrentIndex(0);
            w.ui().编辑框_关键字->setText(name);
            w.ui().按钮_查询->click();
            EXPECT_EQ(dataRows(grid), 1);
            EXPECT_EQ(gridRowOf(grid, added), 1);

            // Change: the row loads into the inputs; the change is written back.
            grid.SetFocusCell(1, 1);
            EXPECT_TRUE(w.ui().单选框_修改->isChecked());
            EXPECT_EQ(edit(w, m.nameField)->text(), name);
            // The new name has a quote too, which tries the update statement as the first name
            // tried the insert.
            edit(w, m.nameField)->setText(u"改过'的"_s);
            w.ui().按钮_确定->click();
            EXPECT_EQ(ui.lastMessage(), u"修改成功！"_s);
            EXPECT_TRUE(w.ui().单选框_添加->isChecked());
            EXPECT_EQ(value(u"select "_s + m.nameField + u" from "_s + m.table + u" where 编号=?"_s, {added}),
                      u"改过'的"_s);

            // Delete, after the question.
            grid.SetFocusCell(gridRowOf(grid, added), 1);
            w.ui().单选框_删除->setChecked(true);
            // With no answer queued, the scripted host answers the question with Yes.
            w.ui().按钮_确定->click();
            EXPECT_TRUE(ui.saw(u"确定要删除该条数据吗？"_s));
            EXPECT_EQ(countRows(u"select 编号 from "_s + m.table + u" where 编号=?"_s, {added}), 0);
            EXPECT_EQ(gridRowOf(grid, added), -1);
            return QDialog::Rejected;
        });
        OpenModuleWindow(m.title, m.id, GroupsOf(m));
        ASSERT_TRUE(ran);
        // Adding and changing share one operation text: two rows added and one changed make 3
        // entries under 更新数据, and the one deletion makes 1 under 删除数据.
        for (const QString &log : {m.title + u"-更新数据"_s, m.title + u"-删除数据"_s})
            EXPECT_EQ(countRows(u"select 编号 from _Recording where 操作项目=?"_s, {log}),
                      log.endsWith(u"更新数据"_s) ? 3 : 1);

        // Picking: the chosen row's 编号 lands in the opener's box and the window closes.
        QLineEdit target;
        ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
            auto &w = dynamic_cast<ModuleWindow &>(dialog);
            // isVisibleTo tells whether the button would show once its window does, so the check
            // does not depend on the window being on the screen.
            EXPECT_TRUE(w.ui().按钮_引用选中数据->isVisibleTo(&w));
            w.ui().高级表格_->SetFocusCell(gridRowOf(*w.ui().高级表格_, other), 1);
            w.ui().按钮_引用选中数据->click();
            return w.result();
        });
        ModuleWindowGroups picker = GroupsOf(m);
        // Setting the target turns the opening into a pick. The box must outlive the call, since
        // the window writes to it.
        picker.returnTarget = &target;
        EXPECT_EQ(OpenModuleWindow(m.title, m.id, picker), QDialog::Accepted);
        EXPECT_EQ(target.text(), QString::number(other));
    }
}

TEST_P(ShippedModulesTest, GridColumnsFollowTheOpenersListsOrTheComponents) {
    // By the byte rule below, with two bytes to a Chinese character, 名称 has 4 bytes and gets 4 *
    // 13 = 52 pixels; 104 pixels stand for 8 bytes.
    ModuleWindow services(parameters(u"服务项目"_s, 8));
    // Without lists from the opener: 表列宽, or 13 pixels per byte of the field name.
    EXPECT_EQ(services.gridWidths(), u"52,52,104"_s);
    EXPECT_EQ(services.gridKinds(), u"1,2,2"_s);
    ModuleWindowParameters given = parameters(u"服务项目"_s, 8);
    given.gridKinds = u"1,2,2"_s;
    given.gridWidths = u"260,100,100"_s;
    ModuleWindow window(given);
    const GridControl &grid = *window.ui().高级表格_;
    // Three listed columns and the 40 pixel column 0 make four, so the first entry of a list
    // belongs to column 1.
    EXPECT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(grid.ColumnWidth(0), 40);
    EXPECT_EQ(grid.ColumnWidth(1), 260);
    EXPECT_EQ(grid.ColumnKind(2), 2);

    ModuleWindowParameters drugs = parameters(u"药品字典"_s, 2);
    drugs.gridKinds = u"1"_s; // kinds without widths are not taken
    ModuleWindow dictionary(drugs);
    // The widths come from the components here, which shows that the opener's lone list of kinds
    // was dropped.
    EXPECT_TRUE(dictionary.gridWidths().startsWith(u"150,80,"_s));
    EXPECT_EQ(dictionary.ui().高级表格_->ColumnKind(7), 2) << "售价 shows two decimals";
}

INSTANTIATE_TEST_SUITE_P(Databases, ShippedModulesTest, AllDatabases(), DatabaseName);

} // namespace
