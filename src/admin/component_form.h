#pragma once
// ComponentForm: builds a module window's inputs from its _Component rows, reads them back
// into one INSERT or UPDATE of the module's table, clears them and moves the focus between
// them; and opens the parametrised tool windows.

#include "admin/module_definitions.h"
#include "admin/tool_windows.h"

#include <QPointer>
#include <QString>
#include <vector>

class DbConnection;
class GridControl;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class RecordSet;

// One _Component row as the window uses it.
struct ComponentRecord {
    QString field;    // 对应数据库字段
    QString dataType; // 字段数据类型: 文本型, 长整型, 双精度, 日期型, 逻辑型, 密码型
    QString label;    // 组件标签标题
    QString remark;   // 备注说明
    int labelWidth = 0;
    int controlWidth = 0;
    QString dropdown;   // 下拉框参数
    QString passedData; // 传入数据
    QString kind;       // 组件类型: 编辑框, 组合框, 日期框, 选择框, 单选框
    bool required = false;
    bool shown = false;
    bool inGrid = false;        // 报表显示
    QString value;              // read by the saver, cleared by the reset
    QWidget *control = nullptr; // the input (edit, combo or date box); null for other kinds
    QString gridKind;           // "1", "2", "3", or empty
    int gridWidth = 0;          // 表列宽
    bool nameMark = false;
    bool pinyinMark = false;
};

struct ComponentControls {
    QPointer<QLabel> label;
    QPointer<QLineEdit> edit;
    QPointer<QComboBox> combo;
    QPointer<QDateEdit> date;
    QPointer<QLabel> picture; // the help icon; its tool tip is the balloon text
    QPointer<QToolButton> rowButton;
};

// Edit-box input modes of the forms runtime: 0 free text, 1 read-only, 2 masked, 3 and 8
// integer, 10 decimal, 11 date-time.
void SetInputMode(QLineEdit *box, int mode);

// The date text "2023年7月11日" that a date box gives a text field.
QString FullDateText(const QDate &date);

// A date box can be empty: a row without a date shows a blank box, and saving it stores no date.
void ClearDateBox(QDateEdit &box);
bool IsDateBoxEmpty(const QDateEdit &box);

class ComponentForm {
  public:
    // Builds one input row per shown component of the open record set, from (10, 3) down in
    // steps of 22 pixels, on the panel. Combo lists written as SQL[...] run on listSet when it
    // is given. The record set is closed afterwards.
    void BuildControls(std::vector<ComponentRecord> &records, std::vector<ComponentControls> &controls,
                       RecordSet &rows, QWidget *panel, RecordSet *listSet) const;

    // Inserts (rowId 0) or updates the row from the inputs. Every value is bound, converted by
    // the component's data type; a value that does not convert is refused. On false the message
    // says why and the inputs keep their values.
    bool SaveModuleRow(DbConnection &connection, std::vector<ComponentRecord> &records,
                       const std::vector<ComponentControls> &controls, const QString &table, qint64 rowId,
                       QString &message) const;

    // Empties the edit boxes, selects item 0 of the combo boxes, sets the date boxes to today.
    int ResetControls(std::vector<ComponentRecord> &records,
                      const std::vector<ComponentControls> &controls) const;

    // Enter in the input that holds the focus: moves to the next component's input, filling a
    // pinyin field from the text before it.
    void FocusNextControl(QWidget *focused, const std::vector<ComponentControls> &controls,
                          const std::vector<ComponentRecord> &records) const;

    // The component whose input is or holds the widget; -1 when none.
    static int ComponentOf(QWidget *widget, const std::vector<ComponentRecord> &records);

    // The openers. Each returns when its window has closed (0 when the window is not present).
    int OpenModuleWindow(const QString &title, qint64 moduleId, const QString &gridKinds = {},
                         const QString &gridWidths = {}, QLineEdit *returnTarget = nullptr,
                         int returnColumn = 0, const QString &customCaption = {},
                         const ModuleCustomWindow &customWindow = {}) const;
    int OpenComponentEditor() const;
    int OpenFileImport(const QString &target, const QString &filter = {}) const;
    int OpenLoginWindow(const QString &title, const QByteArray &logo) const;
    void Release() const {}
    int OpenDataImport(qint64 moduleId, const QString &nameField = {}, const QString &pinyinField = {}) const;
    int OpenPasswordWindow() const;
    int OpenRightsWindow(qint64 accountId) const;
    int OpenAttachmentWindow(const QString &kind, const QString &ownerId) const;
    int OpenDataManagementWindow(const QString &mode) const;
    int OpenParameterWindow() const;
    int OpenOperationLog() const;
    int OpenVideoCapture(QLineEdit *target) const;
    int OpenIdCardWindow(QWidget *window, QLineEdit *target) const;
    int OpenDataExport(GridControl *grid, const QString &target) const;
    int OpenBookkeeping(const BookkeepingArguments &arguments) const;
    int OpenFundChanges() const;
    int OpenAbout(const QString &title) const;
};
