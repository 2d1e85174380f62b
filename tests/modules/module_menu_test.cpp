/*
 * Checks that each module menu word opens the module window with the parameters listed for it. The
 * registered opener runs through RunMenuCommand, and a handler for the modal window copies what
 * the window received before the test compares it.
 */
#include "module_fixture.h"

#include "admin/module_menu.h"
#include "core/main_menu.h"

using namespace Qt::StringLiterals;

namespace {

class ModuleMenuTest : public ModuleTest {};

struct MenuCase {
    QString word;
    QString title;
    QString moduleId;
    QString widths;
    QString customCaption;
    bool scan;
    QString pinyinField;
};

TEST_P(ModuleMenuTest, EachMenuItemOpensItsModuleAsTheMenuDescribesIt) {
    const MenuCase cases[] = {
        {u"账号权限"_s, u"登陆账号管理"_s, u"3"_s, u"200,150,150,150,150"_s, u"权限"_s, false, {}},
        {u"药品字典"_s, u"药品字典"_s, u"2"_s, {}, {}, false, u"简拼"_s},
        {u"患者信息"_s, u"患者管理"_s, u"1"_s, {}, u"附件"_s, true, u"姓名简拼"_s},
        {u"服务项目"_s, u"服务项目"_s, u"8"_s, u"260,100,100"_s, {}, false, {}},
        {u"经验方"_s, u"经验方"_s, u"7"_s, u"240,80,320,100,0,0"_s, u"方药"_s, false, u"简拼"_s},
        {u"中医经典名方"_s, u"中医经典名方"_s, u"17"_s, u"100,100,100,100,280,160,100,100,180,120"_s,
         u"方药"_s, false, u"方名简拼"_s},
        {u"中华药典"_s,
         u"中华药典参考"_s,
         u"18"_s,
         u"120,80,80,80,80,140,60,300,120,100,60,80,120,300"_s,
         {},
         false,
         {}},
    };
    RegisterModuleMenuItems();
    for (const MenuCase &c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        ModuleWindowParameters seen;
        int components = 0;
        // The window exists only during the command, so its parameters are copied out here and
        // compared afterwards. The dynamic_cast to a reference throws if another kind of dialog
        // has this title.
        ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
            auto &w = dynamic_cast<ModuleWindow &>(dialog);
            seen = w.parameters();
            components = int(w.records().size());
            return 0;
        });
        EXPECT_TRUE(RunMenuCommand(c.word));
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.moduleId, c.moduleId);
        EXPECT_EQ(seen.gridWidths, c.widths);
        EXPECT_EQ(seen.customCaption, c.customCaption);
        EXPECT_EQ(seen.scanFlag, c.scan);
        EXPECT_EQ(seen.pinyinField, c.pinyinField);
        // The count stays 0 if the handler did not run or if the module's definition has no
        // components, so this catches both.
        EXPECT_GT(components, 0);
    }
    // The openers outlive the test, so each word gets an empty one again.
    for (const MenuCase &c : cases)
        RegisterWindowOpener(c.word, {});
}

INSTANTIATE_TEST_SUITE_P(Databases, ModuleMenuTest, AllDatabases(), DatabaseName);

} // namespace
