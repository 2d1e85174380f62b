#pragma once
// The commands of the main window, as one table: menu word -> right -> mode text -> opener.
// The main menu and the roll-up menu are both built from it, so an item does the same from
// either place.
//
// A window of a later issue plugs in by registering its opener under the menu word (the item's
// text), from main() before the login window opens:
//     RegisterWindowOpener(u"药品零售"_s, [] { OpenRetailWindow(); });
// The item is shown disabled until its opener is registered. The menu checks the item's right
// and sets its mode text (RetailMode() ...) before it calls the opener; the opener only opens
// the window (modally, except 更新). Several words may share one opener (药品零售 and 购进退货).

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum class ModeSlot { None, Retail, RetailRecords, Purchase, PurchaseRecords };

struct MenuCommand {
    QString menu;  // top-level menu: 设置, 业务 ...
    QString word;  // item text; the key openers register under
    QString right; // name given to CheckRight; empty: no check
    ModeSlot mode = ModeSlot::None;
    QString modeText; // written into the mode slot before the opener runs
    bool separatorBefore = false;
};

struct RollUpGroup {
    QString title;
    QStringList words; // item texts; each does what the main-menu item of the same word does
};

// The main menu in menu order.
const std::vector<MenuCommand> &MainMenuCommands();
// The roll-up menu's groups in order; the roll-up reports (group, item), both from 0.
const std::vector<RollUpGroup> &RollUpGroups();
const MenuCommand *FindMenuCommand(const QString &word);
// The word of a roll-up (group, item); empty when out of range.
QString RollUpWord(int group, int item);

using WindowOpener = std::function<void()>;
// Registers (or with an empty opener, removes) the opener of a menu word; returns the one it
// replaced. The built-in windows of the core are registered from the start.
WindowOpener RegisterWindowOpener(const QString &word, WindowOpener opener);
bool HasWindowOpener(const QString &word);
// Whether the item can be chosen now: its opener is registered (数据迁升 also on a server
// installation, where it only tells that the data already live there; 视频演示 needs its link).
bool MenuCommandAvailable(const QString &word);

// Runs one command as the menus do: right, mode text, opener. False when the item is unknown,
// unavailable or refused.
bool RunMenuCommand(const QString &word);

// The demonstration video's address: Config.ini [系统设置] 演示视频地址, else CLINIC_DEMO_VIDEO_URL.
QString DemoVideoUrl();
