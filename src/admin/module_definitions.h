#pragma once
// What a module window is told before it opens (ModuleWindowParameters), the nested window's
// own record, and the small text forms of the module definitions: the row-button parameter,
// the quick search and the computed column widths.

#include <QPointer>
#include <QString>
#include <array>
#include <functional>

class QLineEdit;
class QWidget;

// A window that a custom button opens: it gets the module window (its parent) and the 编号 of
// the row selected in the grid.
using ModuleCustomWindow = std::function<void(QWidget *moduleWindow, qint64 rowId)>;

struct ModuleCustomButton {
    QString caption; // empty: the button stays hidden
    ModuleCustomWindow window;
};

struct ModuleWindowParameters {
    QString title;           // caption, title strip, prefix of the log texts
    QString moduleId;        // _Module.编号 as text
    QString gridKinds;       // comma lists without the leading 编号 column;
    QString gridWidths;      // empty widths: both lists are computed from the component rows
    bool returnFlag = false; // the window is a picker
    QPointer<QLineEdit> returnTarget;
    int returnColumn = 0;
    QString customCaption;
    ModuleCustomWindow customWindow;
    bool scanFlag = false;                           // shows 按钮_扫描
    std::array<ModuleCustomButton, 4> customButtons; // 按钮_自定义按钮1 to 4
    QString initialValue;
    QString initialField;
    QString nameField;
    QString pinyinField;
};

// The program-wide record the openers fill; each module window takes its own copy when it is
// created, so two module windows can be open at once.
ModuleWindowParameters &moduleWindowParameters();

// The optional groups of OpenModuleWindow. A group left at its default is not given: a return
// target sets the return flag, a name field (non-empty) brings its pinyin field.
struct ModuleWindowGroups {
    QString gridKinds;
    QString gridWidths;
    QLineEdit *returnTarget = nullptr;
    int returnColumn = 0;
    QString customCaption;
    ModuleCustomWindow customWindow;
    bool scan = false;
    std::array<ModuleCustomButton, 4> customButtons{};
    QString initialValue;
    QString initialField;
    QString nameField;
    QString pinyinField;
};

// Resets the record to its defaults and stores the title, the id and the groups given.
void SetModuleWindowParameters(const QString &title, qint64 moduleId, const ModuleWindowGroups &groups);

struct NestedReturnTarget {
    QPointer<QLineEdit> box;
    int column = 0;
};

struct NestedModuleWindowParameters {
    QString title;
    QString moduleId;
    QString gridKinds;
    QString gridWidths;
    bool scanFlag = false;
    bool returnFlag = false; // set when either target is given
    NestedReturnTarget target1;
    NestedReturnTarget target2;
};

NestedModuleWindowParameters &nestedModuleWindowParameters();

struct NestedModuleWindowGroups {
    QString gridKinds;
    QString gridWidths;
    bool scan = false;
    QLineEdit *target1 = nullptr;
    int column1 = 0;
    QLineEdit *target2 = nullptr;
    int column2 = 0;
};

// Fills the nested record and opens the nested module window (when one is registered).
int OpenNestedModuleWindow(const QString &title, qint64 moduleId,
                           const NestedModuleWindowGroups &groups = {});

// 传入数据 of a component, fields separated by "|||".
struct RowButtonParameter {
    enum class Kind { None, File, Window, Other };
    Kind kind = Kind::None;
    bool hasButton = false;  // the text holds "|||": read-only box and a "~" button
    bool attachment = false; // the text holds "附件": the saved file is copied into data/附件
    QString filter;          // 文件: the file dialog's filter, "图片|*.jpg;*.png"
    QString title;           // 窗口: the nested window's caption
    qint64 moduleId = 0;
    int component1 = 0; // 1-based component numbers of the calling window
    int column1 = 0;    // 0-based grid columns of the nested window
    int component2 = 0;
    int column2 = 0;
};

RowButtonParameter ParseRowButtonParameter(const QString &text);

// A common-dialog filter ("图片|*.jpg;*.png|全部|*.*") as a Qt file dialog filter
// ("图片 (*.jpg *.png);;全部 (*.*)").
QString QtFileFilter(const QString &dialogFilter);

// 快捷检索: a field, "|" and a SELECT of (integer, text). A text without "|" or with an empty
// part is no quick search.
struct QuickSearch {
    QString field;
    QString sql;
    bool isValid() const { return !field.isEmpty() && !sql.isEmpty(); }
};

QuickSearch ParseQuickSearch(const QString &text);

// The grid width of a column whose 表列宽 is 0: the field's GBK byte length × 13.
int ComputedColumnWidth(const QString &field);
