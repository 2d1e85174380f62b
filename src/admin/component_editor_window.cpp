/*
 * Edits module and component definitions through two grids, each with input boxes and add, change
 * and delete radio buttons. Selecting a grid row loads it into the inputs and remembers its id in
 * moduleRow_ or componentRow_; the save handlers then insert when that id is 0 and update when it
 * is positive. Definitions are read and written through conn_ and rs_, while the checks before a
 * save also use data_. The module chosen in the combo box decides which components are listed and
 * where a new one belongs.
 */
#include "admin/component_editor_window.h"

#include "admin/component_form.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "platform/host.h"
#include "platform/text.h"

using namespace Qt::StringLiterals;

namespace {

const QString Prompt = u"提示"_s;
const QString ErrorTitle = u"错误！"_s;

// The six columns must stay in step with the width and kind lists in fillModuleGrid.
const QString ModuleSql =
    u"select 编号,窗口标题,模块标题,数据库表名,操作组件,快捷检索 from _Module order by 编号"_s;

const QString PassedDataHelp = u"文件传入参数：①文件|||②通用对话框过滤器<br>窗口传入参数：①窗口|||②窗口标题||"
                               u"|③模块ID|||④ID：传回编辑框1|||"
                               "⑤ID：传回表列1|||⑥ID：传回编辑框2|||⑦ID：传回表列2"_s;

// Each item carries its position counted from 1 as data, so the first item has 1; data 0 is left
// for texts that SelectStoredText adds.
void AddNumberedItems(QComboBox &combo, const QStringList &items) {
    combo.clear();
    for (int i = 0; i < items.size(); ++i)
        combo.addItem(items[i], i + 1);
    combo.setCurrentIndex(0);
}

// A stored text that the list does not offer (密码型, which only the builder knows) is added,
// so that saving the row keeps it instead of turning it into item 0.
void SelectStoredText(const QString &text, QComboBox &combo) {
    // An added text stays in the list while the window lives, so it can then be chosen for other
    // rows as well.
    if (!text.isEmpty() && combo.findText(text) < 0) combo.addItem(text, 0);
    SelectComboItemByText(text, combo);
}

QString Number(qint64 value) {
    return QString::number(value);
}

} // namespace

// The connections are opened before anything is filled from them, and the signals are connected
// last, so the first fills do not run the selection handlers.
ComponentEditorWindow::ComponentEditorWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    ui_.单选框_组件添加->setChecked(true);
    // The definitions live in the local file whatever the configured kind.
    ConnectWindowDatabase(conn_, rs_, u"0"_s);
    ConnectWindowDatabase(data_, dataRs_);
    fillModuleGrid();
    AddNumberedItems(*ui_.组合框_字段数据类型,
                     {u"文本型"_s, u"长整型"_s, u"双精度"_s, u"日期型"_s, u"逻辑型"_s});
    AddNumberedItems(*ui_.组合框_组件类型, {u"编辑框"_s, u"组合框"_s, u"日期框"_s, u"选择框"_s, u"单选框"_s});
    FillComboWithAll(rs_, *ui_.组合框_模块,
                     u"select 编号,模块标题 from _Module where 模块标题<>'' order by 编号"_s, false);
    if (ui_.组合框_模块->count() == 0) ui_.组合框_模块->setCurrentIndex(-1);
    // Needs the module box filled first, because it takes the module id from the current item's
    // data.
    showComponents();
    ui_.标签4->setToolTip(PassedDataHelp);
    ui_.编辑框_传入数据->setToolTip(PassedDataHelp);
    // Mode 8 admits an optional sign and digits only.
    for (QLineEdit *box : {ui_.编辑框_标签宽度, ui_.编辑框_组件宽度, ui_.编辑框_排序, ui_.编辑框_表列宽})
        SetInputMode(box, 8);

    // The signal also comes when only the column changes; comparing the rows avoids reloading the
    // inputs and losing what was typed in them.
    connect(ui_.高级表格_模块, &GridControl::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                if (row != previous) onModuleRowSelected();
            });
    // clicked is used rather than toggled because the handler checks this same button itself, and
    // setChecked emits no clicked.
    connect(ui_.单选框_模块修改, &QRadioButton::clicked, this, &ComponentEditorWindow::onModuleRowSelected);
    connect(ui_.单选框_模块添加, &QRadioButton::clicked, this, &ComponentEditorWindow::onModuleAdd);
    connect(ui_.按钮_模块保存, &QPushButton::clicked, this, &ComponentEditorWindow::onModuleSave);
    // activated comes only from a choice by the user, so filling the box in code does not requery
    // the components.
    connect(ui_.组合框_模块, &QComboBox::activated, this, &ComponentEditorWindow::onModuleChosen);
    connect(ui_.高级表格_组件, &GridControl::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                if (row != previous) onComponentRowSelected();
            });
    connect(ui_.单选框_组件修改, &QRadioButton::clicked, this,
            &ComponentEditorWindow::onComponentRowSelected);
    connect(ui_.单选框_组件添加, &QRadioButton::clicked, this, &ComponentEditorWindow::onComponentAdd);
    connect(ui_.按钮_组件确定, &QPushButton::clicked, this, &ComponentEditorWindow::onComponentConfirm);
}

ComponentEditorWindow::~ComponentEditorWindow() {
    CloseWindowDatabase(conn_, rs_);
    CloseWindowDatabase(data_, dataRs_);
}

void ComponentEditorWindow::fillModuleGrid() {
    FillGridFromSql(rs_, ModuleSql, *ui_.高级表格_模块, u"60,100,100,100,200,200"_s, u"1,1,1,1,1,1"_s, {},
                    {});
}

// Turns the chosen module into the query that fillComponentGrid runs again after each save or
// delete. With no item chosen the id is 0, the value onComponentConfirm refuses for a new
// component.
void ComponentEditorWindow::showComponents() {
    const int item = ui_.组合框_模块->currentIndex();
    currentModule_ = item >= 0 ? ui_.组合框_模块->itemData(item).toLongLong() : 0;
    componentQuery_ =
        u"select "
        u"编号,对应数据库字段,字段数据类型,组件标签标题,备注说明,标签宽度,组件宽度,下拉框参数,组件类型,"
        "传入数据,必填,组件显示,报表显示,排序,表列宽 from _Component where 对应模块ID="_s +
        Number(currentModule_) + u" order by 编号"_s;
    fillComponentGrid();
    // Cleared after the fill, so neither the row of the module shown before nor one selected
    // during the refill remains the target of a change or delete.
    componentRow_ = 0;
}

// The width and kind lists have 15 entries each, one per column of componentQuery_ in the same
// order; a column added there needs an entry in both.
void ComponentEditorWindow::fillComponentGrid() {
    // Kind 5 shows 必填, 组件显示 and 报表显示 as check boxes.
    FillGridFromSql(rs_, componentQuery_, *ui_.高级表格_组件,
                    u"40,80,80,80,80,60,60,80,60,60,60,60,60,60,60"_s, u"1,1,1,1,1,1,1,1,1,1,5,5,5,1,1"_s, {},
                    {});
}

void ComponentEditorWindow::clearModuleInputs() {
    ui_.编辑框_窗口标题->clear();
    ui_.编辑框_模块标题->clear();
    ui_.编辑框_数据库表名->clear();
    ui_.编辑框_操作组件->clear();
}

// 排序, 表列宽 and the two combo boxes are left alone, so a series of similar components can be entered
// without setting them again.
void ComponentEditorWindow::clearComponentInputs() {
    for (QLineEdit *box :
         {ui_.编辑框_对应数据库字段, ui_.编辑框_组件标签标题, ui_.编辑框_标签宽度, ui_.编辑框_组件宽度,
          ui_.编辑框_备注说明, ui_.编辑框_下拉框参数, ui_.编辑框_传入数据})
        box->clear();
    for (QCheckBox *box : {ui_.选择框_必填, ui_.选择框_组件显示, ui_.选择框_报表显示})
        box->setChecked(false);
}

void ComponentEditorWindow::refuse(const QString &message) {
    MessageBox(message, ErrorTitle, MessageIcon::Error);
}

void ComponentEditorWindow::onModuleRowSelected() {
    int row = 0, id = 0;
    // Without a selected row nothing changes, neither the remembered id nor the chosen radio
    // button.
    if (!GetSelectedRowId(*ui_.高级表格_模块, row, id)) return;
    moduleRow_ = id;
    if (rs_.Open(u"select * from _Module where 编号=?"_s, {moduleRow_})) {
        if (!rs_.Eof()) {
            ui_.编辑框_窗口标题->setText(rs_.ReadText(u"窗口标题"_s));
            ui_.编辑框_模块标题->setText(rs_.ReadText(u"模块标题"_s));
            ui_.编辑框_数据库表名->setText(rs_.ReadText(u"数据库表名"_s));
            ui_.编辑框_操作组件->setText(rs_.ReadText(u"操作组件"_s));
            ui_.编辑框_快捷检索->setText(rs_.ReadText(u"快捷检索"_s));
        }
        // rs_ also serves the grid fills and the component page, so it is closed before it is used
        // again.
        rs_.Close();
    }
    // Selecting a row leaves delete mode, so a delete is done by selecting the row first and
    // choosing 单选框_模块删除 after it.
    ui_.单选框_模块修改->setChecked(true);
}

void ComponentEditorWindow::onModuleAdd() {
    clearModuleInputs(); // 编辑框_快捷检索 keeps its text
}

// Asks first, as the delete of either page does; true when a row was deleted.
bool ComponentEditorWindow::deleteAsked(bool (*remove)(DbConnection &, qint64), qint64 &id) {
    if (MessageBox(u"确定要删除该条数据吗？"_s, Prompt, MessageIcon::Question, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return false;
    // Ids of 0 or less mean that no stored row is selected; this is tested only after the question
    // has been answered.
    if (id <= 0) {
        MessageBox(u"请在表格选取要删除的数据！"_s, Prompt, MessageIcon::Error);
        return false;
    }
    if (!remove(conn_, id)) {
        MessageBox(u"数据删除失败！"_s, Prompt, MessageIcon::Error);
        return false;
    }
    // The id is the caller's moduleRow_ or componentRow_, passed by reference; clearing it keeps a
    // second click from aiming at the deleted row.
    id = 0;
    return true;
}

// The radio buttons decide what the button does: adding drops the remembered id so that the save
// inserts, deleting returns early, and changing keeps the id.
void ComponentEditorWindow::onModuleSave() {
    if (ui_.单选框_模块添加->isChecked()) moduleRow_ = 0;
    if (ui_.单选框_模块删除->isChecked()) {
        // The module's components stay in _Component.
        if (deleteAsked(DeleteModuleDefinition, moduleRow_)) fillModuleGrid();
        return;
    }
    // All five members are filled by position with texts, so a swapped pair would compile and
    // store values in the wrong columns.
    ModuleDefinition module{ui_.编辑框_窗口标题->text(), ui_.编辑框_模块标题->text(),
                            ui_.编辑框_数据库表名->text(), ui_.编辑框_操作组件->text(),
                            ui_.编辑框_快捷检索->text()};
    // The check gets the table name already stored for a changed module, and an empty text for a
    // new one.
    const QString stored = moduleRow_ > 0 ? StoredModuleTable(conn_, moduleRow_) : QString();
    if (const QString message = CheckModuleDefinition(data_, module, stored); !message.isEmpty()) {
        refuse(message);
        return;
    }
    if (!SaveModuleDefinition(conn_, moduleRow_, module)) {
        MessageBox(u"数据保存失败！"_s, Prompt, MessageIcon::Error);
        return;
    }
    clearModuleInputs();
    // 组合框_模块 is not refilled: a new module is offered there when the window opens again.
    fillModuleGrid();
}

void ComponentEditorWindow::onModuleChosen() {
    showComponents();
}

void ComponentEditorWindow::onComponentRowSelected() {
    int row = 0, id = 0;
    if (!GetSelectedRowId(*ui_.高级表格_组件, row, id)) return;
    componentRow_ = id;
    if (rs_.Open(u"select * from _Component where 编号=? order by 编号"_s, {componentRow_})) {
        if (!rs_.Eof()) {
            // No input shows the module id; buffer_ carries it to onComponentConfirm, which needs
            // it when the row is saved.
            buffer_.moduleId = rs_.ReadInt(u"对应模块ID"_s);
            buffer_.field = rs_.ReadText(u"对应数据库字段"_s);
            buffer_.dataType = rs_.ReadText(u"字段数据类型"_s);
            buffer_.label = rs_.ReadText(u"组件标签标题"_s);
            buffer_.remark = rs_.ReadText(u"备注说明"_s);
            buffer_.labelWidth = int(rs_.ReadInt(u"标签宽度"_s));
            buffer_.controlWidth = int(rs_.ReadInt(u"组件宽度"_s));
            buffer_.dropdown = rs_.ReadText(u"下拉框参数"_s);
            buffer_.kind = rs_.ReadText(u"组件类型"_s);
            buffer_.passedData = rs_.ReadText(u"传入数据"_s);
            buffer_.required = rs_.ReadBool(u"必填"_s);
            buffer_.shown = rs_.ReadBool(u"组件显示"_s);
            buffer_.inGrid = rs_.ReadBool(u"报表显示"_s);
            buffer_.order = int(rs_.ReadInt(u"排序"_s));
            buffer_.gridWidth = int(rs_.ReadInt(u"表列宽"_s));
        }
        rs_.Close();
    }
    ui_.编辑框_对应数据库字段->setText(buffer_.field);
    SelectStoredText(buffer_.dataType, *ui_.组合框_字段数据类型);
    ui_.编辑框_组件标签标题->setText(buffer_.label);
    ui_.编辑框_标签宽度->setText(Number(buffer_.labelWidth));
    ui_.编辑框_组件宽度->setText(Number(buffer_.controlWidth));
    ui_.编辑框_备注说明->setText(buffer_.remark);
    ui_.编辑框_下拉框参数->setText(buffer_.dropdown);
    SelectStoredText(buffer_.kind, *ui_.组合框_组件类型);
    ui_.编辑框_传入数据->setText(buffer_.passedData);
    ui_.编辑框_排序->setText(Number(buffer_.order));
    ui_.编辑框_表列宽->setText(Number(buffer_.gridWidth));
    ui_.选择框_必填->setChecked(buffer_.required);
    ui_.选择框_组件显示->setChecked(buffer_.shown);
    ui_.选择框_报表显示->setChecked(buffer_.inGrid);
    ui_.单选框_组件修改->setChecked(true);
}

void ComponentEditorWindow::onComponentAdd() {
    clearComponentInputs();
    ui_.编辑框_对应数据库字段->setFocus();
}

// Works as onModuleSave does, but first requires four inputs and then settles the owning module,
// because the SQL check needs that module's table.
void ComponentEditorWindow::onComponentConfirm() {
    if (ui_.单选框_组件添加->isChecked()) componentRow_ = 0;
    if (ui_.单选框_组件删除->isChecked()) {
        if (deleteAsked(DeleteComponentDefinition, componentRow_)) fillComponentGrid();
        return;
    }
    const std::pair<QLineEdit *, QString> required[] = {{ui_.编辑框_对应数据库字段, u"对应数据库字段"_s},
                                                        {ui_.编辑框_组件标签标题, u"组件标签标题"_s},
                                                        {ui_.编辑框_标签宽度, u"标签宽度"_s},
                                                        {ui_.编辑框_组件宽度, u"组件宽度"_s}};
    // The first empty box in this order is the one reported. A text of blanks counts as filled
    // here.
    for (const auto &[box, name] : required) {
        if (box->text().isEmpty()) {
            refuse(name + u"不能为空"_s);
            return;
        }
    }
    ComponentDefinition c;
    c.field = ui_.编辑框_对应数据库字段->text();
    c.dataType = ui_.组合框_字段数据类型->currentText();
    c.label = ui_.编辑框_组件标签标题->text();
    c.remark = ui_.编辑框_备注说明->text();
    c.labelWidth = ToInt(ui_.编辑框_标签宽度->text());
    c.controlWidth = ToInt(ui_.编辑框_组件宽度->text());
    c.dropdown = ui_.编辑框_下拉框参数->text();
    c.kind = ui_.组合框_组件类型->currentText();
    c.passedData = ui_.编辑框_传入数据->text();
    c.required = ui_.选择框_必填->isChecked();
    c.shown = ui_.选择框_组件显示->isChecked();
    c.inGrid = ui_.选择框_报表显示->isChecked();
    c.order = ToInt(ui_.编辑框_排序->text());
    c.gridWidth = ToInt(ui_.编辑框_表列宽->text());
    // A changed row keeps its module; a new one belongs to the module chosen in 组合框_模块.
    c.moduleId = componentRow_ > 0 ? buffer_.moduleId : currentModule_;
    // Reached with 0 when a new component is added while no module is chosen.
    if (c.moduleId <= 0) {
        refuse(u"请先选择组件所属的模块！"_s);
        return;
    }
    if (const QString message = CheckComponentDefinition(data_, c, StoredModuleTable(conn_, c.moduleId));
        !message.isEmpty()) {
        refuse(message);
        return;
    }
    if (!SaveComponentDefinition(conn_, componentRow_, c)) {
        MessageBox(u"数据保存失败！"_s, Prompt, MessageIcon::Error);
        return;
    }
    // Keeps the buffer equal to the saved row, so a further save of it finds the right module id
    // without selecting it again.
    buffer_ = c;
    clearModuleInputs(); // the component inputs keep their values
    fillComponentGrid();
}

// The window lives on the stack, so its destructor closes both databases before this returns.
int OpenComponentEditorWindow() {
    ComponentEditorWindow window;
    return window.openModal();
}
