/*
 * Keeps the two program-wide records that describe the next module window and the next nested one,
 * and parses the short text forms used in module definitions. An opener fills a record from its
 * groups, always starting from defaults, and the window is then built from it. The parsers keep no
 * state and turn absent parts into empty values.
 */
#include "admin/module_definitions.h"

#include "admin/tool_windows.h"
#include "platform/text.h"

#include <QLineEdit>
#include <QStringList>

using namespace Qt::StringLiterals;

ModuleWindowParameters &moduleWindowParameters() {
    static ModuleWindowParameters parameters;
    return parameters;
}

void SetModuleWindowParameters(const QString &title, qint64 moduleId, const ModuleWindowGroups &groups) {
    ModuleWindowParameters &p = moduleWindowParameters();
    // Without this reset a return target or custom button of the previous opener would show up in
    // the next window.
    p = ModuleWindowParameters{};
    p.title = title;
    p.moduleId = QString::number(moduleId);
    p.gridKinds = groups.gridKinds;
    p.gridWidths = groups.gridWidths;
    if (groups.returnTarget) {
        p.returnFlag = true;
        p.returnTarget = groups.returnTarget;
        p.returnColumn = groups.returnColumn;
    }
    if (!groups.customCaption.isEmpty()) {
        p.customCaption = groups.customCaption;
        p.customWindow = groups.customWindow;
    }
    p.scanFlag = groups.scan;
    p.customButtons = groups.customButtons;
    if (!groups.initialValue.isEmpty() || !groups.initialField.isEmpty()) {
        p.initialValue = groups.initialValue;
        p.initialField = groups.initialField;
    }
    // A pinyin field given without a name field is dropped, just as a custom window without a
    // caption is above.
    if (!groups.nameField.isEmpty()) {
        p.nameField = groups.nameField;
        p.pinyinField = groups.pinyinField;
    }
}

NestedModuleWindowParameters &nestedModuleWindowParameters() {
    static NestedModuleWindowParameters parameters;
    return parameters;
}

int OpenNestedModuleWindow(const QString &title, qint64 moduleId, const NestedModuleWindowGroups &groups) {
    NestedModuleWindowParameters &p = nestedModuleWindowParameters();
    p = NestedModuleWindowParameters{};
    p.title = title;
    p.moduleId = QString::number(moduleId);
    p.gridKinds = groups.gridKinds;
    p.gridWidths = groups.gridWidths;
    p.scanFlag = groups.scan;
    if (groups.target1) p.target1 = {groups.target1, groups.column1};
    if (groups.target2) p.target2 = {groups.target2, groups.column2};
    p.returnFlag = groups.target1 || groups.target2;
    // The opener is registered from outside, which spares this code the window class itself. With
    // none registered the record is still filled and the result is 0.
    const auto &open = toolWindowOpeners().nestedModule;
    return open ? open(p) : 0;
}

RowButtonParameter ParseRowButtonParameter(const QString &text) {
    RowButtonParameter r;
    // Looked for before the early return, so a text without "|||" can still ask for the attachment
    // copy.
    r.attachment = text.contains(u"附件"_s);
    r.hasButton = text.contains(u"|||"_s);
    if (!r.hasButton) return r;
    const QStringList parts = text.split(u"|||"_s);
    // Parts missing at the end read as empty text instead of running past the list.
    const auto part = [&](int i) { return i < parts.size() ? parts[i].trimmed() : QString(); };
    const auto number = [&](int i) { return ToInt(part(i)); };
    if (part(0) == u"文件"_s) {
        r.kind = RowButtonParameter::Kind::File;
        r.filter = part(1);
    } else if (part(0) == u"窗口"_s) {
        // "窗口|||患者|||1|||2|||0|||3|||1" opens module 1 titled 患者; input 2 gets grid column 0 and
        // input 3 gets column 1.
        r.kind = RowButtonParameter::Kind::Window;
        r.title = part(1);
        r.moduleId = number(2);
        r.component1 = number(3);
        r.column1 = number(4);
        r.component2 = number(5);
        r.column2 = number(6);
    } else {
        r.kind = RowButtonParameter::Kind::Other;
    }
    return r;
}

QString QtFileFilter(const QString &dialogFilter) {
    const QStringList parts = dialogFilter.split(u'|');
    QStringList filters;
    // Takes description and pattern in pairs, so a last description without a pattern adds no
    // filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            pattern = pattern.trimmed();
        filters << parts[i].trimmed() + u" ("_s + patterns.join(u' ') + u')';
    }
    // A lone pattern without a description ("*.txt") is still a filter.
    if (filters.isEmpty() && !dialogFilter.trimmed().isEmpty())
        filters << dialogFilter.trimmed().replace(u';', u' ');
    return filters.join(u";;"_s);
}

QuickSearch ParseQuickSearch(const QString &text) {
    // Only the first bar separates, so the SELECT may itself contain "|", as in the operator "||".
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0) return {};
    return {text.left(bar).trimmed(), text.mid(bar + 1).trimmed()};
}

int ComputedColumnWidth(const QString &field) {
    // A Chinese character takes two bytes in GBK: 药品名称 has 8 bytes and gets 8 × 13 = 104.
    return GbkByteLength(field) * 13;
}
