/*
 * Ties menu names to the code that opens their windows. Registration opens nothing; each stored
 * function builds its groups when the item is chosen and hands them to OpenModuleWindow with a
 * fixed module number. The windows that module windows open in turn go into toolWindowOpeners,
 * where they are looked up at the moment of use.
 */
#include "admin/module_menu.h"

#include "admin/component_editor_window.h"
#include "admin/component_form.h"
#include "admin/import_window.h"
#include "admin/module_window.h"
#include "admin/parameter_window.h"
#include "admin/tool_windows.h"
#include "core/main_menu.h"

using namespace Qt::StringLiterals;

namespace {

// The "方药" button of the formula modules opens the formula's own window for the selected row.
ModuleCustomWindow FormulaWindow(std::function<int(qint64)> ToolWindowOpeners::*opener) {
    // Captures which member to use, not its present content, so an opener registered after this
    // menu is still found at the click. An empty one does nothing.
    return [opener](QWidget *, qint64 rowId) {
        const auto &open = toolWindowOpeners().*opener;
        if (open) open(rowId);
    };
}

// Repeated("1", 3) gives "1,1,1".
QString Repeated(const QString &item, int count) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << item;
    return items.join(u',');
}

} // namespace

void RegisterModuleMenuItems() {
    RegisterDataImportWindow(); // the module windows' 导入
    ToolWindowOpeners &tools = toolWindowOpeners();
    // The window lives on the stack for the modal run, and its result travels back through
    // OpenNestedModuleWindow.
    tools.nestedModule = [](const NestedModuleWindowParameters &parameters) {
        ModuleWindow window(parameters);
        return window.openModal();
    };
    tools.componentEditor = [] { return OpenComponentEditorWindow(); };
    tools.parameter = [] { return OpenParameterWindow(0); };
    RegisterWindowOpener(u"自动化编辑"_s, [] { ComponentForm().OpenComponentEditor(); });
    RegisterWindowOpener(u"下拉参数"_s, [] { OpenParameterWindow(0); });
    RegisterWindowOpener(u"账号权限"_s, [] {
        ModuleWindowGroups g;
        // Kinds and widths run in parallel, one entry for each component in its sort order; 编号 is
        // not counted because ModuleWindow puts it in front.
        g.gridKinds = u"1,1,1,1,1"_s;
        g.gridWidths = u"200,150,150,150,150"_s;
        // ModuleWindow::onCustomButton recognises this very caption and opens the rights window,
        // so no customWindow is given. Another wording would leave the button without action.
        g.customCaption = u"权限"_s;
        OpenModuleWindow(u"登陆账号管理"_s, 3, g);
    });
    RegisterWindowOpener(u"药品字典"_s, [] {
        ModuleWindowGroups g;
        // No lists are given here, so the widths and kinds come from the component rows.
        g.nameField = u"药品名称"_s;
        g.pinyinField = u"简拼"_s;
        OpenModuleWindow(u"药品字典"_s, 2, g);
    });
    RegisterWindowOpener(u"患者信息"_s, [] {
        ModuleWindowGroups g;
        // Also matched by its wording in onCustomButton, where it opens the attachments of the
        // selected row.
        g.customCaption = u"附件"_s;
        g.scan = true;
        g.nameField = u"姓名"_s;
        g.pinyinField = u"姓名简拼"_s;
        OpenModuleWindow(u"患者管理"_s, 1, g);
    });
    RegisterWindowOpener(u"服务项目"_s, [] {
        ComponentForm().OpenModuleWindow(u"服务项目"_s, 8, u"1,2,2"_s, u"260,100,100"_s);
    });
    RegisterWindowOpener(u"经验方"_s, [] {
        ModuleWindowGroups g;
        g.gridKinds = u"1,1,1,1,2,1"_s;
        g.gridWidths = u"240,80,320,100,0,0"_s;
        g.customCaption = u"方药"_s;
        g.customWindow = FormulaWindow(&ToolWindowOpeners::formulaLines);
        g.nameField = u"诊断名称"_s;
        g.pinyinField = u"简拼"_s;
        OpenModuleWindow(u"经验方"_s, 7, g);
    });
    RegisterWindowOpener(u"中医经典名方"_s, [] {
        ModuleWindowGroups g;
        // Ten kinds for the ten widths below; a column added to one list needs its entry in the
        // other.
        g.gridKinds = Repeated(u"1"_s, 10);
        g.gridWidths = u"100,100,100,100,280,160,100,100,180,120"_s;
        g.customCaption = u"方药"_s;
        g.customWindow = FormulaWindow(&ToolWindowOpeners::classicFormula);
        g.nameField = u"方名"_s;
        g.pinyinField = u"方名简拼"_s;
        OpenModuleWindow(u"中医经典名方"_s, 17, g);
    });
    RegisterWindowOpener(u"中华药典"_s, [] {
        ModuleWindowGroups g;
        g.gridKinds = Repeated(u"1"_s, 14);
        g.gridWidths = u"120,80,80,80,80,140,60,300,120,100,60,80,120,300"_s;
        OpenModuleWindow(u"中华药典参考"_s, 18, g);
    });
}
