/*
 * Runs one generic window for listing, editing and searching a table that is described by data: a
 * _Module row names the table, and the _Component rows define its inputs and grid columns.
 * records_ and controls_ run in parallel, and component i is shown in grid column i + 1 because
 * column 0 holds 编号; selecting, saving and searching all depend on that. Definitions are read
 * through conn_, the table itself through conn1_. Selecting a row fills the inputs, confirming
 * writes them back, and a successful save or delete fills the grid again.
 */
#include "admin/module_window.h"

#include "admin/export_window.h"
#include "admin/id_card_fields.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/ledger.h"
#include "core/rights.h"
#include "core/text_routines.h"
#include "platform/db/db_values.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int PanelWidth = 320;
constexpr int FunctionStripWidth = 528;

const QString Prompt = u"提示"_s;

QString Joined(const QStringList &items) {
    return items.join(u',');
}

// What the nested window shares with the module window's own record.
ModuleWindowParameters FromNested(const NestedModuleWindowParameters &nested) {
    // The two return targets are not carried over; the constructor takes them from the nested
    // record itself.
    ModuleWindowParameters p;
    p.title = nested.title;
    p.moduleId = nested.moduleId;
    p.gridKinds = nested.gridKinds;
    p.gridWidths = nested.gridWidths;
    p.scanFlag = nested.scanFlag;
    p.returnFlag = nested.returnFlag;
    return p;
}

} // namespace

ModuleWindow::ModuleWindow(const ModuleWindowParameters &parameters, QWidget *parent)
    : ModuleWindow(parameters, nullptr, parent) {}

ModuleWindow::ModuleWindow(const NestedModuleWindowParameters &nested, QWidget *parent)
    : ModuleWindow(FromNested(nested), &nested, parent) {}

// The steps build on each other: the module row gives table_, BuildControls fills records_ and
// controls_, buildLists derives the column lists from them, and only then can the grid be filled.
// Signals are connected last, so the first filling sets off none of the handlers.
ModuleWindow::ModuleWindow(const ModuleWindowParameters &parameters,
                           const NestedModuleWindowParameters *nested, QWidget *parent)
    : FormWindow(parent), parameters_(parameters), nested_(nested != nullptr) {
    ui_.setupUi(this);
    if (nested_) {
        target1_ = nested->target1;
        target2_ = nested->target2;
        setObjectName(u"模块自动化1"_s);
        ui_.高级表格_->setObjectName(u"高级表格_1"_s);
        resize(width(), 720);
    }
    // Definitions come from the local file whatever the configured kind; data from the configured one.
    ConnectWindowDatabase(conn_, rs_, u"0"_s);
    ConnectWindowDatabase(conn1_, rs1_);

    setWindowTitle(parameters_.title);
    ui_.标签_顶部标题->setText(parameters_.title);

    if (rs_.Open(u"select * from _Module where 编号=?"_s, {ToInt(parameters_.moduleId)})) {
        if (!rs_.Eof()) {
            table_ = rs_.ReadText(u"数据库表名"_s).trimmed();
            rightPrefix_ = rs_.ReadText(u"窗口标题"_s).trimmed();
            quick_ = ParseQuickSearch(rs_.ReadText(u"快捷检索"_s));
        }
        rs_.Close();
    }
    // Rights are named after the module as the rights window offers them (窗口标题_添加).
    if (rightPrefix_.isEmpty()) rightPrefix_ = parameters_.title;
    // Emptied first because buildLists adds the fields with their component index as item data.
    ui_.组合框_查询项目->clear();

    if (quick_.isValid()) {
        ui_.画板_快捷检索->show();
        FillComboWithAll(rs1_, *ui_.组合框_快捷检索, quick_.sql, true);
    } else {
        ui_.画板_快捷检索->hide();
    }

    // The nested window gives inputs only to grid columns, so every input shows in the grid.
    const QString shown = nested_ ? u"组件显示=true and 报表显示=true"_s : u"组件显示=true"_s;
    // This sort order fixes the numbering: the index in records_, the grid column and the input
    // numbers in a row button's parameter all follow from it.
    if (rs_.Open(u"select * from _Component where 对应模块ID=? and "_s + shown + u" order by 排序,编号"_s,
                 {ToInt(parameters_.moduleId)}))
        form_.BuildControls(records_, controls_, rs_, ui_.画板_左侧, &rs1_);

    if (records_.size() > 24) setWindowState(windowState() | Qt::WindowMaximized);
    placeOperationGroup();
    buildLists();

    // Without items the index is -1, which computeKeywordQuery takes as nothing to search.
    ui_.组合框_查询项目->setCurrentIndex(ui_.组合框_查询项目->count() ? 0 : -1);
    fillGrid(allRowsSql());

    const std::array<QPushButton *, 4> numbered = {ui_.按钮_自定义按钮1, ui_.按钮_自定义按钮2,
                                                   ui_.按钮_自定义按钮3, ui_.按钮_自定义按钮4};
    if (!parameters_.customCaption.isEmpty()) {
        ui_.按钮_自定义按钮->setText(parameters_.customCaption);
        ui_.按钮_自定义按钮->show();
    }
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        const QString &caption = parameters_.customButtons[i].caption;
        numbered[i]->setVisible(!caption.isEmpty());
        numbered[i]->setText(caption);
    }
    ui_.按钮_引用选中数据->setVisible(parameters_.returnFlag);

    connectSignals();
    // Lays the window out once before it is shown. The null event tells resizeEvent to leave the
    // base class out.
    resizeEvent(nullptr);
}

ModuleWindow::~ModuleWindow() {
    // Clears the lists and the return flag only in the shared record this kind of window is opened
    // from; a module window open beneath a nested one keeps its record.
    if (nested_) {
        NestedModuleWindowParameters &shared = nestedModuleWindowParameters();
        shared.gridKinds.clear();
        shared.gridWidths.clear();
        shared.returnFlag = false;
    } else {
        ModuleWindowParameters &shared = moduleWindowParameters();
        shared.gridKinds.clear();
        shared.gridWidths.clear();
        shared.returnFlag = false;
    }
    currentQuery_.clear();
    CloseWindowDatabase(conn_, rs_);
    CloseWindowDatabase(conn1_, rs1_);
    form_.Release();
}

// Puts the operation group below the inputs, so it needs the controls already built. A last label
// at x 10, y 203 and 70 wide gives left 85 and top 228.
void ModuleWindow::placeOperationGroup() {
    QGroupBox *group = ui_.分组框_操作;
    int left = 10, top = 3;
    // Under the last input, aligned with the inputs; at the top when the module has none.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (!it->label) continue;
        left = it->label->x() + it->label->width() + 5;
        top = it->label->y() + 25;
        break;
    }
    int height = group->height();
    if (parameters_.scanFlag) {
        ui_.按钮_扫描->show();
        // Makes the group tall enough for the scan button.
        height = 110;
    }
    group->setGeometry(left, top, group->width(), height);
    group->show();
    group->raise();
    // The panel scrolls when the inputs outgrow the window.
    ui_.画板_左侧->resize(PanelWidth, std::max(ui_.滚动区_左侧->height(), group->geometry().bottom() + 10));
}

// Builds the field, width and kind lists in step, one entry for each component even when it is
// hidden. Leaving an entry out would shift the grid columns against records_.
void ModuleWindow::buildLists() {
    QStringList fields, widths, kinds;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        ComponentRecord &r = records_[i];
        const bool secret = r.dataType == u"密码型"_s;
        // A stored password (hash or old clear text) never reaches the grid, an export or a print.
        fields << (secret ? u"'' as "_s + r.field : r.field);
        // The nested window sizes every column by its field's name.
        const int stated = nested_ ? 0 : r.gridWidth;
        // A component outside the grid stays in the query at width 0, because onSelectionChanged
        // reads its value from the cell. With no stated width 姓名 gets 4 × 13 = 52.
        const int width = r.inGrid && !secret ? (stated ? stated : ComputedColumnWidth(r.field)) : 0;
        widths << QString::number(width);
        kinds << (r.field == u"编号"_s ? u"1"_s : r.gridKind);
        // The component index travels as item data, since skipped components make the list
        // position differ from it.
        if (r.inGrid && !secret) ui_.组合框_查询项目->addItem(r.field, int(i));

        if (!parameters_.initialField.isEmpty() && parameters_.initialField == r.field && controls_[i].edit)
            controls_[i].edit->setText(parameters_.initialValue);
        r.nameMark = !parameters_.nameField.isEmpty() && r.field == parameters_.nameField;
        r.pinyinMark = !parameters_.pinyinField.isEmpty() && r.field == parameters_.pinyinField;
    }
    fieldList_ = Joined(fields);
    // The widths alone decide for both lists, so an opener that gives widths must give the kinds
    // too.
    if (parameters_.gridWidths.isEmpty()) {
        widths_ = Joined(widths);
        kinds_ = Joined(kinds);
    } else {
        // The opener's lists stand, except that a password column stays hidden.
        QStringList given = parameters_.gridWidths.split(u',');
        // Stops at the shorter of the two, as an opener may list fewer columns than there are
        // components.
        for (std::size_t i = 0; i < records_.size() && i < std::size_t(given.size()); ++i)
            if (records_[i].dataType == u"密码型"_s) given[qsizetype(i)] = u"0"_s;
        widths_ = Joined(given);
        kinds_ = parameters_.gridKinds;
    }
}

void ModuleWindow::connectSignals() {
    // The signal also fires when only the column changes. Reloading then would overwrite what was
    // typed into the inputs.
    connect(ui_.高级表格_, &GridControl::currentCellChanged, this,
            [this](int row, int, int previousRow, int) {
                if (row != previousRow) onSelectionChanged();
            });
    // Choosing 修改 by hand loads the selected row again, discarding edits in the inputs.
    connect(ui_.单选框_修改, &QRadioButton::clicked, this, &ModuleWindow::onSelectionChanged);
    connect(ui_.单选框_添加, &QRadioButton::clicked, this, &ModuleWindow::ResetModuleEditor);
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &ModuleWindow::onConfirm);
    connect(ui_.组合框_查询项目, &QComboBox::activated, this, &ModuleWindow::computeKeywordQuery);
    connect(ui_.组合框_查询条件, &QComboBox::activated, this, &ModuleWindow::computeKeywordQuery);
    connect(ui_.按钮_查询, &QPushButton::clicked, this, &ModuleWindow::onQuery);
    connect(ui_.按钮_刷新, &QPushButton::clicked, this, &ModuleWindow::onRefresh);
    connect(ui_.组合框_快捷检索, &QComboBox::activated, this, &ModuleWindow::onQuickSearch);
    connect(ui_.按钮_导出, &QPushButton::clicked, this, &ModuleWindow::onExport);
    connect(ui_.按钮_导入, &QPushButton::clicked, this, &ModuleWindow::onImport);
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &ModuleWindow::onPrint);
    // -1 stands for the main button; 0 to 3 index customButtons.
    connect(ui_.按钮_自定义按钮, &QPushButton::clicked, this, [this] { onCustomButton(-1); });
    connect(ui_.按钮_自定义按钮1, &QPushButton::clicked, this, [this] { onCustomButton(0); });
    connect(ui_.按钮_自定义按钮2, &QPushButton::clicked, this, [this] { onCustomButton(1); });
    connect(ui_.按钮_自定义按钮3, &QPushButton::clicked, this, [this] { onCustomButton(2); });
    connect(ui_.按钮_自定义按钮4, &QPushButton::clicked, this, [this] { onCustomButton(3); });
    connect(ui_.按钮_引用选中数据, &QPushButton::clicked, this, &ModuleWindow::onPick);
    // In a nested window a double click picks nothing; there the pick button is the way to return
    // a row.
    connect(ui_.高级表格_, &GridControl::cellDoubleClicked, this, [this] {
        if (parameters_.returnFlag && !nested_) onPick();
    });
    connect(ui_.按钮_扫描, &QPushButton::clicked, this, &ModuleWindow::onScan);
    connect(ui_.编辑框_姓名1, &QLineEdit::textChanged, this, &ModuleWindow::onIdCardName);
    connect(ui_.按钮_查询1, &QPushButton::clicked, this, &QDialog::reject);
    // Each row button acts on its own component.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i].rowButton)
            connect(controls_[i].rowButton, &QToolButton::clicked, this, [this, i] { onRowButton(int(i)); });
    // Combo and date boxes hand the keyboard to widgets inside them, so the filter goes on those
    // as well; on the outer box alone it could miss their keys.
    for (const ComponentControls &c : controls_) {
        for (QWidget *input : {static_cast<QWidget *>(c.edit.data()), static_cast<QWidget *>(c.combo.data()),
                               static_cast<QWidget *>(c.date.data())}) {
            if (!input) continue;
            input->installEventFilter(this);
            for (QWidget *inner : input->findChildren<QWidget *>())
                inner->installEventFilter(this);
        }
    }
}

// 编号 must come first, as the grid column numbering rests on it. For the fields 姓名,性别 the list
// becomes "select 编号,姓名,性别", and without fields the comma is left out.
QString ModuleWindow::allRowsSql() const {
    return u"select 编号"_s + (fieldList_.isEmpty() ? QString() : u","_s + fieldList_) + u" from "_s +
           table_ + u" order by 编号"_s;
}

void ModuleWindow::fillGrid(const QString &sql, bool totals) {
    // The lists do not count 编号, so its width 40 and kind 1 go in front: widths "200,150" become
    // "40,200,150".
    FillGridFromSql(rs1_, sql, *ui_.高级表格_, u"40,"_s + widths_, u"1,"_s + kinds_, QString(),
                    totals ? u"2,5,合计"_s : QString());
}

// The prefix 药品字典 and the operation 删除 ask for the right 药品字典_删除.
QString ModuleWindow::rightName(const QString &operation) const {
    return rightPrefix_ + u'_' + operation;
}

bool ModuleWindow::rowExists(qint64 id) {
    // A record set of its own leaves rs1_ undisturbed. A query that fails gives the same answer as
    // a missing row.
    RecordSet check;
    check.Bind(conn1_);
    return check.Open(u"select 编号 from "_s + table_ + u" where 编号=?"_s, {id}) && check.RecordCount() > 0;
}

// A row whose 编号 is not positive counts as no selection. Both outputs may be written even when the
// result is false, so callers must test it.
bool ModuleWindow::selectedRow(int &row, qint64 &id) const {
    int selected = 0;
    const bool ok = GetSelectedRowId(*ui_.高级表格_, row, selected) && selected > 0;
    id = selected;
    return ok;
}

// Places everything by hand from the window's size. At 1200 × 720 the grid starts at x 326 with
// width 862 and height 570, and the 528 wide function strip starts at 326 + 862 - 528 = 660, flush
// with the grid's right edge.
void ModuleWindow::resizeEvent(QResizeEvent *event) {
    if (event) FormWindow::resizeEvent(event);
    const int w = width(), h = height();
    ui_.标签_顶部标题->setGeometry(0, 0, w, 60);
    int left = PanelWidth + 6;
    // isVisibleTo also answers before the window is on screen, when isVisible would still be
    // false; the constructor's call depends on that.
    if (ui_.画板_快捷检索->isVisibleTo(this)) {
        ui_.画板_快捷检索->move(left, 65);
        ui_.画板_查打->move(left + ui_.画板_快捷检索->width() + 20, 65);
    } else {
        ui_.画板_查打->move(left, 65);
    }
    ui_.滚动区_左侧->setGeometry(0, 65, PanelWidth, h - 120);
    // At least as tall as the scroll area, and taller when the operation group reaches further
    // down.
    ui_.画板_左侧->resize(PanelWidth, std::max(h - 120, ui_.分组框_操作->geometry().bottom() + 10));
    const int gridTop = ui_.画板_查打->y() + ui_.画板_查打->height() + 3;
    ui_.高级表格_->setGeometry(left, gridTop, w - PanelWidth - 18, h - 150);
    const QRect grid = ui_.高级表格_->geometry();
    ui_.画板_功能->setGeometry(grid.left() + grid.width() - FunctionStripWidth, ui_.画板_查打->y(),
                               FunctionStripWidth, ui_.画板_功能->height());
    // The query strip stays clickable where the function strip's empty left part lies over it.
    ui_.画板_查打->raise();
    ui_.进度条1->move((w - ui_.进度条1->width()) / 2, (h - ui_.进度条1->height()) / 2);
}

void ModuleWindow::onSelectionChanged() {
    int row = 0;
    qint64 id = 0;
    if (!selectedRow(row, id)) return;
    // From here a confirm changes this row instead of adding one. setChecked does not emit
    // clicked, so this does not call the handler again.
    ui_.单选框_修改->setChecked(true);
    GridControl *grid = ui_.高级表格_;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const ComponentRecord &r = records_[i];
        const ComponentControls &c = controls_[i];
        // Column 0 is 编号; the stored text, not the two-decimal display.
        const QString text = grid->CellText(row, int(i) + 1);
        // The grid holds only an empty text for a password, so there is nothing to show and a
        // previous entry must not linger.
        if (r.dataType == u"密码型"_s) {
            if (c.edit) c.edit->clear();
        } else if (c.edit) {
            c.edit->setText(text);
        } else if (c.combo) {
            // A stored value the list no longer offers stays the row's value, so changing
            // another input does not overwrite it with item 0.
            if (!text.isEmpty() && c.combo->findText(text) < 0) c.combo->addItem(text);
            SelectComboItemByText(text, *c.combo);
        } else if (c.date) {
            // A row without a date shows none, not the date of the row shown before.
            const QDateTime time = ParseDbDateTime(text);
            if (time.isValid()) c.date->setDate(time.date());
            else ClearDateBox(*c.date);
        }
    }
}

// Returns to adding: the radio is set back first, so the emptied inputs cannot be confirmed as a
// change of the row still selected in the grid.
void ModuleWindow::ResetModuleEditor() {
    ui_.单选框_添加->setChecked(true);
    form_.ResetControls(records_, controls_);
    if (!records_.empty() && records_.front().control) records_.front().control->setFocus();
}

void ModuleWindow::onConfirm() {
    // 0 means a new row and a positive number the row to change; SaveModuleRow and the messages
    // below go by it.
    qint64 rowId = 0;
    if (ui_.单选框_添加->isChecked()) {
        if (!CheckRight(rightName(u"添加"_s))) return;
    } else if (ui_.单选框_删除->isChecked()) {
        if (!CheckRight(rightName(u"删除"_s))) return;
        // Deleting leaves here, as the inputs play no part in it.
        deleteSelectedRow();
        return;
    } else {
        if (!CheckRight(rightName(u"修改"_s))) return;
        int row = 0;
        if (!selectedRow(row, rowId)) rowId = 0; // nothing selected: the inputs become a new row
        // A new row needs the right to add one, whichever radio is checked.
        if (rowId == 0 && !CheckRight(rightName(u"添加"_s))) return;
    }
    QString message;
    if (!form_.SaveModuleRow(conn1_, records_, controls_, table_, rowId, message)) {
        MessageBox(message, Prompt, MessageIcon::Error);
        // Tells a vanished row from other failures. For the others the inputs stay as typed, so
        // the user can correct them and confirm again.
        if (rowId > 0 && !rowExists(rowId)) {
            // Deleted by another workstation: the list must not offer it any more.
            ResetModuleEditor();
            fillGrid(allRowsSql());
        }
        return;
    }
    MessageBox(rowId ? u"修改成功！"_s : u"添加成功！"_s, Prompt, MessageIcon::Information);
    ResetModuleEditor();
    WriteOperationLog(parameters_.title + u"-更新数据"_s, conn1_);
    fillGrid(allRowsSql());
}

void ModuleWindow::deleteSelectedRow() {
    int row = 0;
    qint64 id = 0;
    if (!selectedRow(row, id)) {
        MessageBox(u"请在表格选取要删除的数据！"_s, Prompt, MessageIcon::Error);
        return;
    }
    if (MessageBox(u"确定要删除该条数据吗？"_s, Prompt, MessageIcon::Question, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return;
    const QString logText = parameters_.title + u"-删除数据"_s;
    const QString gone = u"该条数据已不存在（可能已被其他工作站删除）！"_s;
    // Table names are compared without regard to case, so any spelling in the module row leads to
    // the stock check.
    if (table_.compare(u"YD_Yp"_s, Qt::CaseInsensitive) == 0) {
        // A drug goes only with its stock gone, and takes its empty batches with it.
        const DrugDelete deleted = DeleteDrug(conn1_, id, logText);
        if (deleted.status == DrugDelete::HasStock) {
            MessageBox(u"该药品还有库存"_s + ToText(deleted.units) + u"，不能删除！"_s, Prompt, MessageIcon::Error);
            return;
        }
        if (deleted.status == DrugDelete::Failed) {
            MessageBox(SaveFailureText(u"数据删除失败！"_s, conn1_), Prompt, MessageIcon::Error);
            return;
        }
        if (deleted.status == DrugDelete::Missing) MessageBox(gone, Prompt, MessageIcon::Warning);
    } else {
        if (!conn1_.Execute(u"delete from "_s + table_ + u" where 编号=?"_s, {id})) {
            MessageBox(SaveFailureText(u"数据删除失败！"_s, conn1_), Prompt, MessageIcon::Error);
            return;
        }
        // Read right after the delete, before another statement on conn1_ can change the count. 0
        // means the row was already gone, so nothing is logged.
        if (conn1_.changes() == 0) MessageBox(gone, Prompt, MessageIcon::Warning);
        else WriteOperationLog(logText, conn1_);
    }
    // A missing row comes here too, which takes it off the list. The grid is filled without the 合计
    // argument this time.
    fillGrid(allRowsSql(), false);
}

// Fits the keyword box to the chosen field's type and rebuilds currentQuery_. It runs when either
// combo box is used and again at the start of onQuery.
void ModuleWindow::computeKeywordQuery() {
    const int item = ui_.组合框_查询项目->currentIndex();
    if (item < 0) return;
    const int index = ui_.组合框_查询项目->itemData(item).toInt();
    if (index < 0 || std::size_t(index) >= records_.size()) return;
    const ComponentRecord &r = records_[std::size_t(index)];
    const QString op = ui_.组合框_查询条件->currentText();
    QLineEdit *keyword = ui_.编辑框_关键字;
    // 0 compares as text, 1 as a number and 2 as a date.
    int kind = 0;
    if (r.dataType == u"长整型"_s) {
        SetInputMode(keyword, 3);
        keyword->setEnabled(true);
        kind = 1;
    } else if (r.dataType == u"双精度"_s) {
        SetInputMode(keyword, 10);
        keyword->setEnabled(true);
        kind = 1;
    } else if (r.dataType == u"文本型"_s) {
        SetInputMode(keyword, 0);
        const bool ordered = op == u"大于或等于"_s || op == u"小于或等于"_s;
        // Text is not searched by order. Emptying the box as well as disabling it makes onQuery
        // stop at its check for an empty keyword.
        if (ordered) keyword->clear();
        keyword->setEnabled(!ordered);
    } else if (r.dataType == u"日期型"_s) {
        SetInputMode(keyword, 11);
        kind = 2;
        keyword->setEnabled(op != u"包含"_s);
    }
    // The keyword is read only now, because the branch above may just have emptied it.
    const QString condition = BuildQueryCondition(QString(), r.field, op, keyword->text(), kind, conn1_.dialect());
    // No condition (an emptied keyword): no query, rather than "where order by".
    currentQuery_ = condition.trimmed().isEmpty() ? QString()
                                                  : u"select 编号,"_s + fieldList_ + u" from "_s + table_ +
                                                        u" where"_s + condition + u" order by 编号"_s;
}

void ModuleWindow::onQuery() {
    // The keyword box follows the chosen item and condition first, so a keyword typed before a
    // text column was compared with 大于或等于 is emptied here and refused.
    computeKeywordQuery();
    if (ui_.编辑框_关键字->text().isEmpty()) {
        MessageBox(u"关键字不能为空！"_s, Prompt, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    if (!currentQuery_.isEmpty()) fillGrid(currentQuery_);
}

void ModuleWindow::onRefresh() {
    fillGrid(allRowsSql());
    QLineEdit *keyword = ui_.编辑框_关键字;
    keyword->setEnabled(true);
    SetInputMode(keyword, 0);
    keyword->clear();
    // Setting the index in code does not emit activated, so no query is computed while the boxes
    // are put back.
    if (ui_.组合框_查询项目->count()) ui_.组合框_查询项目->setCurrentIndex(0);
    ui_.组合框_查询条件->setCurrentIndex(0);
    keyword->setFocus();
}

void ModuleWindow::onQuickSearch(int index) {
    const QString item = ui_.组合框_快捷检索->itemText(index);
    // Both no choice and the entry 全部 lift the restriction.
    if (index < 0 || item == u"全部"_s) {
        fillGrid(allRowsSql());
        return;
    }
    // fillGrid takes finished SQL without parameters, so the chosen text is put in through quote
    // instead of being bound.
    fillGrid(u"select 编号,"_s + fieldList_ + u" from "_s + table_ + u" where "_s + quick_.field + u"="_s +
             SqlDialect::quote(item) + u" order by 编号"_s);
}

void ModuleWindow::onExport() {
    if (!CheckRight(rightName(u"导出"_s))) return;
    form_.OpenDataExport(ui_.高级表格_, ProposedExportPath());
    WriteOperationLog(parameters_.title + u"-导出数据"_s, conn1_);
}

void ModuleWindow::onImport() {
    if (!CheckRight(rightName(u"导入"_s))) return;
    // Logged before the import window opens, so the entry stands whatever happens in that window;
    // the export is logged after its window.
    WriteOperationLog(parameters_.title + u"-导入数据"_s, conn1_);
    form_.OpenDataImport(ToInt(parameters_.moduleId), parameters_.nameField, parameters_.pinyinField);
}

void ModuleWindow::onPrint() {
    if (!CheckRight(rightName(u"打印"_s))) return;
    ui_.高级表格_->SetPrintTitle(parameters_.title, u"宋体"_s, 20);
    ui_.高级表格_->PrintPreview();
    WriteOperationLog(parameters_.title + u"-打印预览"_s, conn1_);
}

void ModuleWindow::onCustomButton(int which) {
    const bool main = which < 0;
    // The caption is also the name of the operation in the right: 附件 under the prefix 患者管理 asks
    // for 患者管理_附件. Renaming a button therefore changes the right it needs.
    const QString caption =
        main ? parameters_.customCaption : parameters_.customButtons[std::size_t(which)].caption;
    if (caption.isEmpty() || !CheckRight(rightName(caption))) return;
    // The windows these open read the row from SelectedGridRow.
    SelectedGridRow &selected = selectedGridRow();
    // Writes the row into the shared record before any window opens. Without a selected row
    // nothing opens.
    if (!GetSelectedRowId(*ui_.高级表格_, selected) || selected.id <= 0) return;
    const qint64 id = selected.id;
    // The two fixed captions work only on the main button; a numbered button of the same name runs
    // its own function.
    if (main && caption == u"权限"_s) {
        form_.OpenRightsWindow(id);
    } else if (main && caption == u"附件"_s) {
        form_.OpenAttachmentWindow(parameters_.title, QString::number(id));
    } else {
        const ModuleCustomWindow &open =
            main ? parameters_.customWindow : parameters_.customButtons[std::size_t(which)].window;
        if (open) open(this, id);
    }
}

void ModuleWindow::onPick() {
    int row = 0;
    qint64 id = 0;
    // Without a selection the window stays open and nothing is delivered.
    if (!selectedRow(row, id)) return;
    if (nested_) {
        // One picked row can fill two boxes, each from its own grid column.
        DeliverText(target1_.box, ui_.高级表格_->CellText(row, target1_.column));
        DeliverText(target2_.box, ui_.高级表格_->CellText(row, target2_.column));
    } else {
        DeliverText(parameters_.returnTarget, ui_.高级表格_->CellText(row, parameters_.returnColumn));
    }
    // Comes last, so the cells are read and delivered before the dialog closes.
    accept();
}

void ModuleWindow::onRowButton(int component) {
    if (component < 0 || std::size_t(component) >= records_.size()) return;
    const RowButtonParameter p = ParseRowButtonParameter(records_[std::size_t(component)].passedData);
    const ComponentControls &c = controls_[std::size_t(component)];
    if (p.kind == RowButtonParameter::Kind::File) {
        FileDialogRequest request;
        request.filter = QtFileFilter(p.filter);
        const QString path = host().fileDialog(request);
        // A cancelled file dialog gives an empty path and leaves the box as it was.
        if (!path.isEmpty() && c.edit) c.edit->setText(path);
    } else if (p.kind == RowButtonParameter::Kind::Window && nested_) {
        // A second module window, with parameters of its own, returns the picked 编号.
        ModuleWindowGroups groups;
        groups.returnTarget = c.edit;
        groups.returnColumn = 0;
        ::OpenModuleWindow(p.title, p.moduleId, groups);
    } else if (p.kind == RowButtonParameter::Kind::Window) {
        // Component numbers count this window's inputs from 1.
        const auto editOf = [this](int number) -> QLineEdit * {
            // Number 3 means controls_[2]. 0, a number beyond the inputs or an input without a
            // line edit gives null, which leaves that target unset.
            return number >= 1 && std::size_t(number) <= controls_.size()
                       ? controls_[std::size_t(number) - 1].edit.data()
                       : nullptr;
        };
        NestedModuleWindowGroups groups;
        groups.target1 = editOf(p.component1);
        groups.column1 = p.column1;
        groups.target2 = editOf(p.component2);
        groups.column2 = p.column2;
        OpenNestedModuleWindow(p.title, p.moduleId, groups);
    }
}

void ModuleWindow::onScan() {
    // The name box handed over here is the trigger: a change of its text runs onIdCardName.
    form_.OpenIdCardWindow(this, ui_.编辑框_姓名1);
}

// The text itself is ignored and only announces a card. The values come from handedIdCardFields,
// which must be filled before the box changes. The reset comes first, so the card's data starts a
// new row.
void ModuleWindow::onIdCardName(const QString &) {
    ResetModuleEditor();
    const IdCardFields &card = handedIdCardFields();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        // Fields are matched by a part of their name and the first match wins, so the pinyin test
        // has to stand before the plain 姓名 test.
        const QString &field = records_[i].field;
        const ComponentControls &c = controls_[i];
        // Gender and ethnic group may be a list or a plain box, depending on the module's
        // definition; a list takes precedence.
        const auto put = [&](const QString &text) {
            if (c.combo)
                SelectComboItemByText(text, *c.combo);
            else if (c.edit)
                c.edit->setText(text);
        };
        // A pinyin column takes the name's initials, not the name itself.
        if (field.contains(u"姓名"_s) && field.contains(u"简拼"_s)) {
            if (c.edit) c.edit->setText(PinyinInitials(card.name));
        } else if (field.contains(u"姓名"_s)) {
            if (c.edit) c.edit->setText(card.name);
        } else if (field.contains(u"性别"_s)) {
            put(card.gender);
        } else if (field.contains(u"民族"_s)) {
            put(card.ethnic);
        } else if (field.contains(u"出生日期"_s)) {
            if (c.date) {
                const QDateTime time = ParseDbDateTime(card.birthday);
                // A birthday that cannot be read leaves the date as the reset set it.
                if (time.isValid()) c.date->setDate(time.date());
            } else if (c.edit) {
                c.edit->setText(card.birthday);
            }
        } else if (field.contains(u"身份证号"_s)) {
            if (c.edit) c.edit->setText(card.idNumber);
        } else if (field.contains(u"住址"_s)) {
            if (c.edit) c.edit->setText(card.address);
        }
    }
}

// Lets Enter walk through the inputs like a form. ComponentOf gives the component a widget belongs
// to; a negative answer leaves the key to normal handling.
bool ModuleWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        const int component = ComponentForm::ComponentOf(widget, records_);
        if (component >= 0) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Down moves on only from line edits, because lists and date boxes use that key to
            // change their value.
            const bool down = key->key() == Qt::Key_Down && controls_[std::size_t(component)].edit;
            if (enter || down) {
                form_.FocusNextControl(widget, controls_, records_);
                // Consumes the key; otherwise Enter would travel on to the dialog and could press
                // its default button.
                return true;
            }
        }
    }
    return FormWindow::eventFilter(watched, event);
}

int OpenModuleWindow(const QString &title, qint64 moduleId, const ModuleWindowGroups &groups) {
    // The shared record is filled first and the window built from it at once, so no other opener
    // can replace it in between.
    SetModuleWindowParameters(title, moduleId, groups);
    ModuleWindow window(moduleWindowParameters());
    return window.openModal();
}
