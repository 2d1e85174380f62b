#include "login_fixture.h"

#include "core/main_menu.h"
#include "core/main_window.h"
#include "core/window_modes.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolBox>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Decides which trace expectEffect looks for: Later is a call of a registered opener, Modal a
// dialog, Url an opened address, End the end of the program.
enum class Effect { Later, Modal, Url, End };

// One menu item. The word alone identifies it, since no word appears twice in the table, and the
// roll-up menu uses the same words.
struct Expected {
    QString menu;
    QString word;
    QString right; // empty: no check
    Effect effect;
    QString target; // Modal: the window's objectName; Later: the mode text ("" none)
    // The slot that has to hold the mode text when the window opens. Two items can share a slot
    // and differ only in the text: 药品零售 and 购进退货 both use Retail.
    ModeSlot mode = ModeSlot::None;
};

// An item opened through a registered opener. With the defaults it is expected to leave all four
// mode texts empty.
Expected Later(const char16_t *menu, const char16_t *word, const char16_t *right,
               ModeSlot mode = ModeSlot::None, const char16_t *modeText = u"") {
    return {QString::fromUtf16(menu),     QString::fromUtf16(word),
            QString::fromUtf16(right),    Effect::Later,
            QString::fromUtf16(modeText), mode};
}
// An item that needs no registered opener. It has no mode, so the slot keeps its default.
Expected Own(const char16_t *menu, const char16_t *word, const char16_t *right, Effect effect,
             const char16_t *target = u"") {
    return {QString::fromUtf16(menu), QString::fromUtf16(word), QString::fromUtf16(right), effect,
            QString::fromUtf16(target)};
}

// The main menu as the clinic uses it, in menu order.
const std::vector<Expected> &MenuTable() {
    // Built once and kept until the program ends, so the references that Find hands out stay
    // valid. A right is not always named like its item: 零售记录 needs 药品零售记录, and 初始数据 needs 维护_初始数据.
    static const std::vector<Expected> table = {
        Own(u"设置", u"系统选项", u"系统选项", Effect::Modal, u"系统设置"),
        Later(u"设置", u"账号权限", u"账号管理"),
        Later(u"设置", u"药品字典", u"药品字典"),
        Later(u"设置", u"患者信息", u"患者管理"),
        Later(u"设置", u"服务项目", u"服务项目"),
        Later(u"设置", u"下拉参数", u"下拉参数"),
        Later(u"设置", u"自动化编辑", u"自动化编辑"),
        Later(u"业务", u"诊断开方", u"诊断记录_新增处方"),
        Later(u"业务", u"诊断记录", u"诊断记录"),
        Later(u"业务", u"药品零售", u"药品零售", ModeSlot::Retail, u"药品零售"),
        Later(u"业务", u"零售记录", u"药品零售记录", ModeSlot::RetailRecords, u"药品零售记录"),
        Later(u"业务", u"销售退货", u"销售退货", ModeSlot::Purchase, u"销售退货"),
        Later(u"业务", u"销售退货记录", u"销售退货记录", ModeSlot::PurchaseRecords, u"销售退货记录"),
        Later(u"业务", u"服务收费", u"服务收费"),
        Later(u"业务", u"服务收费记录", u"服务收费记录"),
        Later(u"库存", u"药品购进", u"药品购进", ModeSlot::Purchase, u"药品购进"),
        Later(u"库存", u"购进记录", u"药品购进记录", ModeSlot::PurchaseRecords, u"药品购进记录"),
        Later(u"库存", u"购进退货", u"购进退货", ModeSlot::Retail, u"购进退货"),
        Later(u"库存", u"购进退货记录", u"购进退货记录", ModeSlot::RetailRecords, u"购进退货记录"),
        Later(u"库存", u"药品库存", u""),
        Later(u"验方", u"经验方", u""),
        Later(u"验方", u"中医经典名方", u""),
        Later(u"验方", u"中华药典", u""),
        Later(u"统计", u"药品销售统计", u"药品销售统计"),
        Later(u"统计", u"服务项目统计", u"服务项目统计"),
        Later(u"统计", u"药品利润统计", u"药品利润统计"),
        Later(u"统计", u"资金变动", u"资金变动"),
        Later(u"维护", u"初始数据", u"维护_初始数据"),
        Later(u"维护", u"数据备份", u"维护_数据库备份"),
        Later(u"维护", u"数据恢复", u"维护_数据库恢复"),
        Later(u"维护", u"压缩数据", u"维护_数据压缩"),
        Own(u"维护", u"修改密码", u"", Effect::Modal, u"登陆密码"),
        Later(u"维护", u"数据迁升", u"数据迁升"),
        Own(u"维护", u"操作记录", u"维护_操作记录", Effect::Modal, u"操作记录"),
        Own(u"帮助", u"视频演示", u"", Effect::Url),
        Own(u"帮助", u"关于", u"", Effect::Modal, u"关于"),
        Later(u"帮助", u"更新", u""),
        Own(u"帮助", u"退出", u"", Effect::End),
    };
    return table;
}

const Expected &Find(const QString &word) {
    for (const Expected &e : MenuTable())
        if (e.word == word) return e;
    // Records the failure and still returns a valid row, since the function has to return a
    // reference; the checks that follow then speak of the wrong item.
    ADD_FAILURE() << "no such item " << word.toStdString();
    return MenuTable().front();
}

// The roll-up menu: groups and their items, each numbered from 0.
const std::vector<std::pair<QString, QStringList>> kRollUp = {
    {u"业务"_s,
     {u"诊断开方"_s, u"诊断记录"_s, u"药品零售"_s, u"零售记录"_s, u"销售退货"_s, u"销售退货记录"_s,
      u"服务收费"_s, u"服务收费记录"_s}},
    {u"库存"_s, {u"药品购进"_s, u"购进记录"_s, u"购进退货"_s, u"购进退货记录"_s, u"药品库存"_s}},
    {u"验方"_s, {u"经验方"_s, u"中医经典名方"_s, u"中华药典"_s}},
    {u"统计"_s, {u"药品销售统计"_s, u"服务项目统计"_s, u"药品利润统计"_s, u"资金变动"_s}},
    {u"维护"_s, {u"初始数据"_s, u"数据备份"_s, u"数据恢复"_s, u"压缩数据"_s, u"修改密码"_s, u"操作记录"_s}},
    {u"设置"_s, {u"系统选项"_s, u"账号权限"_s, u"药品字典"_s, u"患者信息"_s, u"服务项目"_s, u"下拉参数"_s}},
    {u"帮助"_s, {u"视频演示"_s, u"关于"_s, u"更新"_s, u"退出"_s}},
};

// Written to Config.ini in SetUp and expected back unchanged when 视频演示 is chosen.
const QString kVideo = u"https://video.example.org/clinic-demo"_s;

QString ModeText(ModeSlot slot) {
    switch (slot) {
    case ModeSlot::Retail: return RetailMode();
    case ModeSlot::RetailRecords: return RetailRecordsMode();
    case ModeSlot::Purchase: return PurchaseMode();
    case ModeSlot::PurchaseRecords: return PurchaseRecordsMode();
    case ModeSlot::None: break;
    }
    return {};
}

// The mode texts are shared by the whole program and outlast a window, so a text left by one item
// would be counted against the next.
void ClearModes() {
    RetailMode().clear();
    RetailRecordsMode().clear();
    PurchaseMode().clear();
    PurchaseRecordsMode().clear();
}

} // namespace

class MainMenuTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Without this address 视频演示 would be disabled and the walks could not open it. It has to
        // be in place before a case builds its window.
        folder.write(u"Config.ini"_s, ("[系统设置]\n演示视频地址=" + kVideo + "\n").toUtf8());
        // The two ends of the range: an account with no right at all and one whose 是 grants
        // everything. The passwords are never checked, since actAs skips the login.
        noRights = addAccount(u"none"_s, u"x"_s);
        allRights = addAccount(u"all"_s, u"x"_s, {}, u"是"_s);
        makeLocalModuleFile();
    }
    void TearDown() override {
        // The window goes first, while the openers and the database it may use are still in place.
        window.reset();
        for (auto &[word, opener] : replaced)
            RegisterWindowOpener(word, opener);
        ClearModes();
        LoginFixture::TearDown();
    }

    // Stands in for the windows of later issues: records which item opened and its mode text.
    void registerLaterWindows() {
        for (const Expected &e : MenuTable()) {
            if (e.effect != Effect::Later) continue;
            const QString word = e.word;
            // RegisterWindowOpener returns the opener it replaces, which is kept for the teardown.
            replaced[word] = RegisterWindowOpener(word, [this, word] {
                // Stores the item's own slot and all four slots joined. For 购进退货 both are 购进退货; a
                // leftover 药品购进 in the Purchase slot would make the joined text 购进退货药品购进 and fail
                // the comparison.
                opened.push_back(
                    {word, ModeText(Find(word).mode),
                     RetailMode() + RetailRecordsMode() + PurchaseMode() + PurchaseRecordsMode()});
            });
        }
    }

    // Runs the item one way and checks what the account sees.
    void expectEffect(const QString &word, bool hasAllRights, const std::function<void()> &run) {
        SCOPED_TRACE(word.toStdString());
        const Expected &e = Find(word);
        ui.clearMessages();
        opened.clear();
        ClearModes();
        // The records of dialogs and addresses keep growing through a walk, so they are compared
        // with the size before the run, while messages and opened items are simply cleared.
        const size_t modals = ui.modalWindows().size();
        const size_t urls = ui.openedUrls().size();
        // Handled first, because the item has to run inside endsProgram and leaves nothing else to
        // check. Its row names no right.
        if (e.effect == Effect::End) {
            EXPECT_TRUE(ui.endsProgram(run));
            return;
        }
        run();
        // hasAllRights stands for the account holding the right of this item; a case may pass true
        // for an account with only that right. The refusal has to come before anything opens.
        if (!e.right.isEmpty() && !hasAllRights) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, u"您没有该项的操作权限！"_s);
            EXPECT_EQ(ui.messages()[0].title, u"操作受限"_s);
            EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(ui.modalWindows().size(), modals);
            return;
        }
        // Comes after the check of rights, so on a server an account without the right sees the
        // refusal and not this message.
        if (word == u"数据迁升"_s && isPostgres()) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, u"您已升级到网络版！"_s);
            EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
            EXPECT_TRUE(opened.empty());
            return;
        }
        EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
        switch (e.effect) {
        case Effect::Later:
            // Exactly one call: an item connected twice would open its window twice.
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].word, word);
            EXPECT_EQ(opened[0].mode, e.target);
            EXPECT_EQ(opened[0].allModes, e.target); // no other mode text was touched
            break;
        case Effect::Modal:
            ASSERT_EQ(ui.modalWindows().size(), modals + 1);
            EXPECT_EQ(ui.modalWindows().back(), e.target);
            break;
        case Effect::Url:
            ASSERT_EQ(ui.openedUrls().size(), urls + 1);
            EXPECT_EQ(ui.openedUrls().back(), kVideo);
            break;
        // Already dealt with above; listed so that the switch names every effect.
        case Effect::End: break;
        }
    }

    void walkMainMenu(bool hasAllRights) {
        for (const Expected &e : MenuTable()) {
            QAction *action = window->menuAction(e.word);
            ASSERT_NE(action, nullptr) << e.word.toStdString();
            EXPECT_TRUE(action->isEnabled()) << e.word.toStdString();
            // The item that ends the program is run by a direct call and not through its action's
            // signal.
            if (e.effect == Effect::End)
                expectEffect(e.word, hasAllRights, [&] { RunMenuCommand(e.word); });
            else
                expectEffect(e.word, hasAllRights, [action] { action->trigger(); });
        }
    }

    void walkRollUp(bool hasAllRights) {
        for (int g = 0; g < int(kRollUp.size()); ++g) {
            // Group and item numbers are those of kRollUp, so the word is taken from the table and
            // the click from the list; the test of the order makes sure that the two agree.
            QListWidget *list = window->rollUpList(g);
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i) {
                const QString word = kRollUp[size_t(g)].second[i];
                if (Find(word).effect == Effect::End)
                    expectEffect(word, hasAllRights, [&] { window->onRollUpItem(g, i); });
                else
                    expectEffect(word, hasAllRights, [list, i] { emit list->itemClicked(list->item(i)); });
            }
        }
    }

    struct Opened {
        QString word;
        QString mode;
        QString allModes;
    };
    std::vector<Opened> opened;
    // The earlier opener of each replaced item, by word.
    std::map<QString, WindowOpener> replaced;
    std::unique_ptr<MainWindow> window;
    int noRights = 0;
    int allRights = 0;
};

TEST_P(MainMenuTest, TheMenusHoldEveryItemInOrder) {
    actAs(allRights);
    window = std::make_unique<MainWindow>();
    QStringList menus;
    std::vector<QString> words;
    for (QAction *top : window->ui().菜单栏->actions()) {
        menus << top->text();
        // Separators are left out. Each word is joined to its menu, so an item that moved to
        // another menu fails even if the overall order stayed the same.
        for (QAction *item : top->menu()->actions())
            if (!item->isSeparator()) words.push_back(top->text() + u'/' + item->text());
    }
    EXPECT_EQ(menus,
              (QStringList{u"设置"_s, u"业务"_s, u"库存"_s, u"验方"_s, u"统计"_s, u"维护"_s, u"帮助"_s}));
    std::vector<QString> expected;
    for (const Expected &e : MenuTable())
        expected.push_back(e.menu + u'/' + e.word);
    EXPECT_EQ(words, expected);

    QToolBox *rollUp = window->ui().卷帘式菜单1;
    ASSERT_EQ(rollUp->count(), int(kRollUp.size()));
    for (int g = 0; g < rollUp->count(); ++g) {
        EXPECT_EQ(rollUp->itemText(g), kRollUp[size_t(g)].first);
        QStringList items;
        for (int i = 0; i < window->rollUpList(g)->count(); ++i)
            items << window->rollUpList(g)->item(i)->text();
        EXPECT_EQ(items, kRollUp[size_t(g)].second);
        // RollUpWord has to agree with the visible lists, since a click is known only by its group
        // and item number.
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(RollUpWord(g, i), items[i]);
    }
    // One past the end in each direction: the seven groups are numbered 0 to 6, and group 0 has
    // eight items numbered 0 to 7.
    EXPECT_EQ(RollUpWord(7, 0), QString());
    EXPECT_EQ(RollUpWord(0, 8), QString());
    EXPECT_EQ(rollUp->geometry().topLeft(), QPoint(2, 2));
    EXPECT_EQ(rollUp->width(), 200);
}

TEST_P(MainMenuTest, ItemsWithoutARegisteredWindowAreDisabledAndDoNothing) {
    actAs(allRights);
    folder.write(u"Config.ini"_s, ""); // no video link either
    window = std::make_unique<MainWindow>();
    window->refreshCommands();
    // The items that work with no registered opener and no video address.
    const QStringList enabled = {u"系统选项"_s, u"修改密码"_s, u"操作记录"_s, u"关于"_s, u"退出"_s};
    for (const Expected &e : MenuTable()) {
        SCOPED_TRACE(e.word.toStdString());
        // On a server installation 数据迁升 only tells that the data already live there.
        const bool on = enabled.contains(e.word) || (e.word == u"数据迁升"_s && isPostgres());
        EXPECT_EQ(window->menuAction(e.word)->isEnabled(), on);
        if (on) continue;
        // Qt ignores trigger() on a disabled action, so the command is also run directly: it has
        // to refuse by itself and stay silent.
        window->menuAction(e.word)->trigger();
        EXPECT_FALSE(RunMenuCommand(e.word));
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_TRUE(ui.modalWindows().empty());
    }
    for (int g = 0; g < int(kRollUp.size()); ++g)
        for (int i = 0; i < window->rollUpList(g)->count(); ++i) {
            // The roll-up entry has to be enabled exactly when the main menu action of the same
            // word is.
            QListWidgetItem *item = window->rollUpList(g)->item(i);
            EXPECT_EQ(bool(item->flags() & Qt::ItemIsEnabled), window->menuAction(item->text())->isEnabled())
                << item->text().toStdString();
        }

    // A window registered later enables its item the next time the menu is shown.
    replaced[u"药品零售"_s] = RegisterWindowOpener(u"药品零售"_s, [] {});
    window->refreshCommands();
    EXPECT_TRUE(window->menuAction(u"药品零售"_s)->isEnabled());
    // Item 2 of group 0 (业务) is 药品零售, the word registered above.
    EXPECT_TRUE(window->rollUpList(0)->item(2)->flags() & Qt::ItemIsEnabled);
}

TEST_P(MainMenuTest, AnAccountWithoutRightsIsRefusedEveryGuardedItem) {
    actAs(noRights);
    registerLaterWindows();
    window = std::make_unique<MainWindow>();
    // Items that need no right have to open for this account too; only the guarded ones are
    // refused.
    walkMainMenu(false);
    walkRollUp(false);
}

TEST_P(MainMenuTest, AnAccountWithAllRightsOpensEveryItemWithItsMode) {
    actAs(allRights);
    registerLaterWindows();
    window = std::make_unique<MainWindow>();
    walkMainMenu(true);
    walkRollUp(true);
}

TEST_P(MainMenuTest, RightsAreWholeItemsOfTheAccountsList) {
    // 药品零售记录 begins with 药品零售, so a plain text search in the list would wrongly grant the shorter
    // right. The last check expects the refusal.
    actAs(addAccount(u"clerk"_s, u"x"_s, u"药品零售记录,维护_操作记录"_s));
    registerLaterWindows();
    window = std::make_unique<MainWindow>();
    expectEffect(u"零售记录"_s, true, [&] { window->menuAction(u"零售记录"_s)->trigger(); });
    expectEffect(u"操作记录"_s, true, [&] { window->menuAction(u"操作记录"_s)->trigger(); });
    expectEffect(u"药品零售"_s, false, [&] { window->menuAction(u"药品零售"_s)->trigger(); });
}

// Both kinds of database are needed here, because 数据迁升 behaves differently on a server.
INSTANTIATE_TEST_SUITE_P(Databases, MainMenuTest, AllDatabases(), DatabaseName);
