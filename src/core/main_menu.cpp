#include "core/main_menu.h"

#include "core/about_window.h"
#include "core/config.h"
#include "core/operation_log_window.h"
#include "core/password_window.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/settings_window.h"
#include "core/window_modes.h"
#include "platform/host.h"
#include "platform/ini.h"

#include <map>

using namespace Qt::StringLiterals;

namespace {

MenuCommand Item(const QString &menu, const QString &word, const QString &right,
                 bool separatorBefore = false) {
    return {menu, word, right, ModeSlot::None, {}, separatorBefore};
}

MenuCommand ModeItem(const QString &menu, const QString &word, const QString &right, ModeSlot mode,
                     const QString &modeText) {
    return {menu, word, right, mode, modeText, false};
}

std::vector<MenuCommand> BuildMainMenu() {
    const QString set = u"设置"_s, work = u"业务"_s, stock = u"库存"_s, formulas = u"验方"_s,
                  stats = u"统计"_s, care = u"维护"_s, help = u"帮助"_s;
    return {
        Item(set, u"系统选项"_s, u"系统选项"_s),
        Item(set, u"账号权限"_s, u"账号管理"_s),
        Item(set, u"药品字典"_s, u"药品字典"_s),
        Item(set, u"患者信息"_s, u"患者管理"_s),
        Item(set, u"服务项目"_s, u"服务项目"_s),
        Item(set, u"下拉参数"_s, u"下拉参数"_s),
        // The definitions decide which table every module window edits: guarded like the rest.
        Item(set, u"自动化编辑"_s, u"自动化编辑"_s, true),
        Item(work, u"诊断开方"_s, u"诊断记录_新增处方"_s),
        Item(work, u"诊断记录"_s, u"诊断记录"_s),
        ModeItem(work, u"药品零售"_s, u"药品零售"_s, ModeSlot::Retail, u"药品零售"_s),
        ModeItem(work, u"零售记录"_s, u"药品零售记录"_s, ModeSlot::RetailRecords, u"药品零售记录"_s),
        ModeItem(work, u"销售退货"_s, u"销售退货"_s, ModeSlot::Purchase, u"销售退货"_s),
        ModeItem(work, u"销售退货记录"_s, u"销售退货记录"_s, ModeSlot::PurchaseRecords, u"销售退货记录"_s),
        Item(work, u"服务收费"_s, u"服务收费"_s, true),
        Item(work, u"服务收费记录"_s, u"服务收费记录"_s),
        ModeItem(stock, u"药品购进"_s, u"药品购进"_s, ModeSlot::Purchase, u"药品购进"_s),
        ModeItem(stock, u"购进记录"_s, u"药品购进记录"_s, ModeSlot::PurchaseRecords, u"药品购进记录"_s),
        ModeItem(stock, u"购进退货"_s, u"购进退货"_s, ModeSlot::Retail, u"购进退货"_s),
        ModeItem(stock, u"购进退货记录"_s, u"购进退货记录"_s, ModeSlot::RetailRecords, u"购进退货记录"_s),
        Item(stock, u"药品库存"_s, {}, true),
        Item(formulas, u"经验方"_s, {}),
        Item(formulas, u"中医经典名方"_s, {}),
        Item(formulas, u"中华药典"_s, {}),
        Item(stats, u"药品销售统计"_s, u"药品销售统计"_s),
        Item(stats, u"服务项目统计"_s, u"服务项目统计"_s),
        Item(stats, u"药品利润统计"_s, u"药品利润统计"_s),
        Item(stats, u"资金变动"_s, u"资金变动"_s, true),
        Item(care, u"初始数据"_s, u"维护_初始数据"_s),
        Item(care, u"数据备份"_s, u"维护_数据库备份"_s, true),
        Item(care, u"数据恢复"_s, u"维护_数据库恢复"_s),
        Item(care, u"压缩数据"_s, u"维护_数据压缩"_s),
        Item(care, u"修改密码"_s, {}, true),
        // Switches the whole installation to the server: guarded like the rest.
        Item(care, u"数据迁升"_s, u"数据迁升"_s),
        Item(care, u"操作记录"_s, u"维护_操作记录"_s),
        Item(help, u"视频演示"_s, {}),
        Item(help, u"关于"_s, {}),
        Item(help, u"更新"_s, {}),
        Item(help, u"退出"_s, {}, true),
    };
}

std::vector<RollUpGroup> BuildRollUp() {
    return {
        {u"业务"_s,
         {u"诊断开方"_s, u"诊断记录"_s, u"药品零售"_s, u"零售记录"_s, u"销售退货"_s, u"销售退货记录"_s,
          u"服务收费"_s, u"服务收费记录"_s}},
        {u"库存"_s, {u"药品购进"_s, u"购进记录"_s, u"购进退货"_s, u"购进退货记录"_s, u"药品库存"_s}},
        {u"验方"_s, {u"经验方"_s, u"中医经典名方"_s, u"中华药典"_s}},
        {u"统计"_s, {u"药品销售统计"_s, u"服务项目统计"_s, u"药品利润统计"_s, u"资金变动"_s}},
        {u"维护"_s,
         {u"初始数据"_s, u"数据备份"_s, u"数据恢复"_s, u"压缩数据"_s, u"修改密码"_s, u"操作记录"_s}},
        {u"设置"_s,
         {u"系统选项"_s, u"账号权限"_s, u"药品字典"_s, u"患者信息"_s, u"服务项目"_s, u"下拉参数"_s}},
        {u"帮助"_s, {u"视频演示"_s, u"关于"_s, u"更新"_s, u"退出"_s}},
    };
}

std::map<QString, WindowOpener> &Openers() {
    static std::map<QString, WindowOpener> openers = {
        {u"系统选项"_s, [] { OpenSettingsWindow(); }},
        {u"修改密码"_s, [] { OpenPasswordWindow(0); }},
        {u"操作记录"_s, [] { OpenOperationLogWindow(); }},
        {u"关于"_s, [] { OpenAboutWindow(u"岚溪中西医诊所处方系统"_s); }},
        {u"视频演示"_s, [] { host().openUrl(DemoVideoUrl()); }},
        {u"退出"_s, [] { EndProgram(0); }},
    };
    return openers;
}

void SetMode(ModeSlot slot, const QString &text) {
    switch (slot) {
    case ModeSlot::None: break;
    case ModeSlot::Retail: RetailMode() = text; break;
    case ModeSlot::RetailRecords: RetailRecordsMode() = text; break;
    case ModeSlot::Purchase: PurchaseMode() = text; break;
    case ModeSlot::PurchaseRecords: PurchaseRecordsMode() = text; break;
    }
}

const QString kMigrate = u"数据迁升"_s;

} // namespace

const std::vector<MenuCommand> &MainMenuCommands() {
    static const std::vector<MenuCommand> commands = BuildMainMenu();
    return commands;
}

const std::vector<RollUpGroup> &RollUpGroups() {
    static const std::vector<RollUpGroup> groups = BuildRollUp();
    return groups;
}

const MenuCommand *FindMenuCommand(const QString &word) {
    for (const MenuCommand &command : MainMenuCommands())
        if (command.word == word) return &command;
    return nullptr;
}

QString RollUpWord(int group, int item) {
    const auto &groups = RollUpGroups();
    if (group < 0 || group >= int(groups.size())) return {};
    const QStringList &words = groups[size_t(group)].words;
    if (item < 0 || item >= words.size()) return {};
    return words[item];
}

WindowOpener RegisterWindowOpener(const QString &word, WindowOpener opener) {
    auto &openers = Openers();
    WindowOpener previous;
    if (auto it = openers.find(word); it != openers.end()) {
        previous = std::move(it->second);
        openers.erase(it);
    }
    if (opener) openers[word] = std::move(opener);
    return previous;
}

bool HasWindowOpener(const QString &word) {
    return Openers().count(word) != 0;
}

QString DemoVideoUrl() {
    const QString fromConfig = ReadIniValue(ConfigPath(), u"系统设置"_s, u"演示视频地址"_s);
    if (!fromConfig.isEmpty()) return fromConfig;
    return qEnvironmentVariable("CLINIC_DEMO_VIDEO_URL");
}

bool MenuCommandAvailable(const QString &word) {
    if (!FindMenuCommand(word)) return false;
    if (word == kMigrate && !dbSettings().isFile()) return true;
    if (word == u"视频演示"_s && DemoVideoUrl().isEmpty()) return false;
    return HasWindowOpener(word);
}

bool RunMenuCommand(const QString &word) {
    const MenuCommand *command = FindMenuCommand(word);
    if (!command || !MenuCommandAvailable(word)) return false;
    if (!command->right.isEmpty() && !CheckRight(command->right)) return false;
    if (word == kMigrate && !dbSettings().isFile()) {
        MessageBox(u"您已升级到网络版！"_s, u"错误"_s, MessageIcon::Error);
        return true;
    }
    SetMode(command->mode, command->modeText);
    // A copy: the opener may register or remove openers while it runs.
    const WindowOpener opener = Openers().at(word);
    opener();
    return true;
}
