/*
 * Enters a purchase or a customer return line by line, then saves one voucher over those lines. A
 * drug reaches entry_ through the search list, a barcode, the dictionary or a selected line, while
 * quantity, prices and dates stay in the boxes until onConfirm builds a PurchaseLine from both.
 * Confirmed lines live in the database at once, so the grid is refilled from there after a change
 * instead of being edited in place. mode_ and operator_ decide which pending lines belong to this
 * window. onSave passes only the voucher's head to SavePurchase; the lines are not part of that
 * call.
 */
#include "trade/purchase_window.h"

#include "admin/module_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/window_modes.h"
#include "platform/host.h"
#include "platform/text.h"
#include "trade/batch_purchase_window.h"
#include "trade/stock_in.h"
#include "trade/trade_input.h"

#include <QKeyEvent>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// 高级表格_明细1 columns.
enum LineColumn {
    // Zero-based positions in the select of ListPendingPurchaseLines; a change of column order
    // there must be made here too. Position 8 is 购进日期, which has width 0 and is not read back, so
    // the numbering goes from 7 to 9.
    kLineId = 0, kLineName = 1, kLineCost = 2, kLineRetail = 3, kLinePrescription = 4, kLineDiscount = 5,
    kLineQuantity = 6, kLineMade = 7, kLineExpires = 9, kLineQuality = 10, kLineBatch = 11, kLineTotal = 12,
    kLineDrug = 13,
};

// Cuts off a time that follows the date. Text that is no ISO date gives an invalid QDate, which
// onLineSelected tests for before it sets a date box.
QDate DateOfCell(const QString &text) { return QDate::fromString(text.left(10), Qt::ISODate); }

// Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both have to be
// accepted.
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// The mode and the operator are copied once here. A later change of PurchaseMode() therefore does
// not move an open window to other lines.
PurchaseWindow::PurchaseWindow(QWidget *parent)
    : FormWindow(parent), mode_(PurchaseMode()), operator_(appSettings().personName) {
    ui_.setupUi(this);
    setObjectName(u"药品购进"_s);
    setWindowTitle(mode_);
    ui_.标签_顶部标题->setText(mode_);
    ui_.编辑框_药品名称->setToolTip(u"支持模糊查找，输入药品名称或者药品简拼，或扫描枪扫码输入。"_s);
    ui_.按钮_引用->setToolTip(u"新增或查找药品数据"_s);
    ui_.高级表格_药品检索1->raise();

    // This one list gives the Tab order and the path that Enter, Left and Right take through
    // moveFocus. A box left out of it gets no event filter and is skipped by those keys.
    entryChain_ = {ui_.编辑框_药品名称,  ui_.编辑框_数量,     ui_.编辑框_进价,     ui_.编辑框_零售售价,
                   ui_.编辑框_处方售价,  ui_.编辑框_优惠售价, ui_.日期框_生产日期, ui_.日期框_到期日期,
                   ui_.组合框_质量状况,  ui_.编辑框_批号,     ui_.按钮_确定};
    for (size_t i = 1; i < entryChain_.size(); ++i) setTabOrder(entryChain_[i - 1], entryChain_[i]);
    for (QWidget *box : entryChain_) {
        box->installEventFilter(this);
        // A date box's keys reach its inner line edit first.
        if (auto *date = qobject_cast<QDateEdit *>(box))
            if (auto *inner = date->findChild<QLineEdit *>()) inner->installEventFilter(this);
    }

    // textEdited fires for typing only. With textChanged, the setText calls in takeDrug and
    // onLineSelected would start a search of their own.
    connect(ui_.编辑框_药品名称, &QLineEdit::textEdited, this, &PurchaseWindow::onNameEdited);
    connect(ui_.高级表格_药品检索1, &GridControl::cellDoubleClicked, this, &PurchaseWindow::onPickHit);
    connect(ui_.高级表格_药品检索1, &GridControl::keyPressed, this, [this](int key) {
        if (IsEnter(key)) onPickHit();
    });
    connect(ui_.按钮_引用, &QPushButton::clicked, this, &PurchaseWindow::onDictionary);
    // The dictionary window is given this box as its return target, so a change of its text means
    // a drug was chosen there.
    connect(ui_.编辑框_编号, &QLineEdit::textChanged, this, &PurchaseWindow::onPickedDrug);
    // The retail price is the default for the other two prices: typing 12 puts 12 in both. It also
    // fires on setText and clear, so code that fills all three boxes must set the retail price
    // first and the others after it.
    connect(ui_.编辑框_零售售价, &QLineEdit::textChanged, this, [this](const QString &text) {
        ui_.编辑框_处方售价->setText(text);
        ui_.编辑框_优惠售价->setText(text);
    });
    // Moving between cells of one row must not reload the line, because that would overwrite
    // values being edited in the boxes.
    connect(ui_.高级表格_明细1, &GridControl::currentCellChanged, this, [this](int row, int, int previousRow) {
        if (!listing_ && row != previousRow) onLineSelected();
    });
    // clicked fires for the user's click but not for setChecked, so setLineMode can switch the
    // radio buttons without reloading a line or clearing the boxes. A click on 修改 also reloads the
    // current row, which the grid's signal does not do while the row stays the same.
    connect(ui_.单选框_修改, &QRadioButton::clicked, this, &PurchaseWindow::onLineSelected);
    connect(ui_.单选框_添加, &QRadioButton::clicked, this, &PurchaseWindow::ClearPurchaseEntryFields);
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &PurchaseWindow::onConfirm);
    connect(ui_.按钮_保存, &QPushButton::clicked, this, &PurchaseWindow::onSave);
    connect(ui_.按钮_批量, &QPushButton::clicked, this, &PurchaseWindow::onBatchImport);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);

    // The connection has to exist before the discard, the combo lists and the first listing, which
    // work through conn_ and rs_.
    ConnectWindowDatabase(conn_, rs_);
    // Lines left by a window closed without 保存 go, unless a sale already draws on them.
    DiscardPendingPurchaseLines(conn_, mode_, operator_);
    ui_.编辑框_经手人->setText(operator_);
    FillComboFromParameter(u"付款方式"_s, rs_, *ui_.组合框_付款方式);
    ui_.组合框_付款方式->setCurrentIndex(0);
    if (mode_ == u"销售退货"_s) {
        ui_.标签12->setText(u"患者姓名"_s);  // the customer's name is typed
    } else {
        ui_.标签12->setText(u"供应商"_s);
        FillComboFromParameter(u"供应商"_s, rs_, *ui_.组合框_供应商);
    }
    FillComboFromParameter(u"仓库"_s, rs_, *ui_.组合框_仓库);
    ui_.组合框_仓库->setCurrentIndex(0);
    const QDate today = Now().date();
    ui_.日期框_购进日期->setDate(today);
    ui_.日期框_生产日期->setDate(today);
    ui_.日期框_到期日期->setDate(today);
    // Lines that the discard kept show up again here and count towards the new voucher's total.
    ListPendingPurchaseLines();
}

// Runs while conn_ and rs_ still exist, since members are destroyed only after the destructor's
// body.
PurchaseWindow::~PurchaseWindow() { CloseWindowDatabase(conn_, rs_); }

// Refills the grid with the lines not yet bound to a voucher (对应ID=0) for this mode and operator,
// then copies their total into 应付 and 实付. Both boxes are overwritten on each call, including an
// amount typed by hand.
void PurchaseWindow::ListPendingPurchaseLines() {
    const SqlDialect &sql = conn_.dialect();
    // While the grid is filled its current cell may change. Without this flag onLineSelected would
    // switch to 修改, overwrite the entry boxes and open rs_, the same record set the fill is using.
    listing_ = true;
    FillGridFromSql(rs_,
                    u"select 编号,药品名称,进价,零售售价,处方售价,优惠售价,购进数量,生产日期,购进日期,到期日期,质量状况,批号,"
                    "(进价*购进数量) as 小计,对应药品ID from YD_Spkc where 对应ID=0 and 类别="_s
                        + sql.quote(mode_) + u" and 操作员="_s + sql.quote(operator_) + u" order by 编号"_s,
                    *ui_.高级表格_明细1, u"40,180,60,80,80,80,80,80,0,80,80,80,70,0"_s,
                    u"1,1,2,2,2,2,2,3,3,3,1,1,7,1"_s, u"13"_s, {});
    listing_ = false;
    // The total is read from the last row. With one line there is a header, the line and the total
    // row, so RowCount is 3 and n is 2; below that there is no line and the total is 0.
    const int n = ui_.高级表格_明细1->RowCount() - 1;
    const QString total = n < 2 ? u"0"_s : ui_.高级表格_明细1->CellText(n, kLineTotal);
    ui_.编辑框_应付->setText(total);
    ui_.编辑框_实付->setText(total);
}

void PurchaseWindow::ClearPurchaseEntryFields() {
    for (QLineEdit *box : {ui_.编辑框_药品名称, ui_.编辑框_数量, ui_.编辑框_进价, ui_.编辑框_零售售价,
                           ui_.编辑框_处方售价, ui_.编辑框_优惠售价, ui_.编辑框_批号})
        box->clear();
    // clear() does not reach onNameEdited, so the looked-up drug has to be dropped here. Otherwise
    // its id would outlive the emptied name box.
    entry_ = {};
    ui_.高级表格_药品检索1->hide();
    ui_.编辑框_药品名称->setFocus();
}

// Turns keys in the entry boxes into steps along entryChain_. Returning true consumes the key, so
// Enter does not go on to the dialog, where it could press a default button; returning false
// leaves the key to the box itself.
bool PurchaseWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return FormWindow::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    // The inner line edit of a date box stands for the box.
    if (widget && !std::count(entryChain_.begin(), entryChain_.end(), widget))
        if (auto *date = qobject_cast<QDateEdit *>(widget->parentWidget())) widget = date;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (widget == ui_.编辑框_药品名称) {
        // With the hit list open, Down enters it at row 1, the first row under the header.
        if (key == Qt::Key_Down && !ui_.高级表格_药品检索1->isHidden()) {
            ui_.高级表格_药品检索1->setFocus();
            ui_.高级表格_药品检索1->SetFocusCell(1, 1);
            return true;
        }
        if (IsEnter(key)) {
            onBarcodeLookup();
            return true;
        }
        return false;
    }
    // The button and the combo box keep their own key handling, so the arrow keys still change the
    // quality there.
    if (widget == ui_.按钮_确定 || widget == ui_.组合框_质量状况) return false;
    // Has to come before the general Enter rule, which would only move the focus to the button
    // without confirming the line.
    if (widget == ui_.编辑框_批号 && IsEnter(key)) {
        ui_.按钮_确定->click();  // its mnemonic Alt+S
        return true;
    }
    // Right and Left change boxes here and do not move the text cursor.
    if (IsEnter(key) || key == Qt::Key_Right) {
        moveFocus(widget, true);
        return true;
    }
    if (key == Qt::Key_Left) {
        moveFocus(widget, false);
        return true;
    }
    return false;
}

// Steps to the neighbour in entryChain_ without wrapping: going back from the first box or on from
// the last does nothing, and neither does a widget outside the chain.
void PurchaseWindow::moveFocus(QWidget *from, bool forward) {
    auto it = std::find(entryChain_.begin(), entryChain_.end(), from);
    if (it == entryChain_.end()) return;
    if (forward && it + 1 != entryChain_.end()) (*(it + 1))->setFocus(Qt::TabFocusReason);
    if (!forward && it != entryChain_.begin()) (*(it - 1))->setFocus(Qt::BacktabFocusReason);
}

void PurchaseWindow::onNameEdited(const QString &text) {
    // A name typed by hand is no longer the drug looked up before.
    if (text != entry_.name) entry_.drugId = 0;
    if (text.isEmpty()) {
        ui_.高级表格_药品检索1->hide();
        return;
    }
    const SqlDialect &sql = conn_.dialect();
    // onPickHit reads this list by position: 1 is the name, 5 the 条码 and 6 the 简拼. The last two
    // have width 0 but must stay in the select.
    FillGridFromSql(rs_,
                    u"select 编号,药品名称,规格,单位,产地,条码,简拼 from YD_Yp where "_s
                        + BuildQueryCondition({}, u"药品名称"_s, u"包含"_s, text, TextValue, sql)
                        + BuildQueryCondition(u"or"_s, u"简拼"_s, u"包含"_s, text, TextValue, sql)
                        + u" order by 编号"_s,
                    *ui_.高级表格_药品检索1, u"40,200,80,80,300,0,0"_s, u"1,1,1,1,1,1,1"_s, {}, {});
    // Just below the name box, over the line list.
    const QPoint below = ui_.编辑框_药品名称->mapTo(this, QPoint(0, ui_.编辑框_药品名称->height() + 2));
    ui_.高级表格_药品检索1->setGeometry(below.x(), below.y(), 864, 264);
    ui_.高级表格_药品检索1->show();
    ui_.高级表格_药品检索1->raise();
}

// The common end of the barcode, hit list and dictionary lookups. entry_ and the name box are set
// together because onConfirm refuses a line when the two names differ.
void PurchaseWindow::takeDrug(qint64 id, const QString &name, const QString &pinyin, const QString &barcode) {
    entry_ = {id, name, pinyin, barcode};
    ui_.编辑框_药品名称->setText(name);
    ui_.编辑框_数量->setText(u"1"_s);
    ui_.高级表格_药品检索1->hide();
    ui_.编辑框_数量->setFocus();
}

// Matches the whole text against 条码, not a part of it. If several drugs share a code, the one with
// the lowest 编号 is taken.
void PurchaseWindow::onBarcodeLookup() {
    const QString text = ui_.编辑框_药品名称->text();
    if (text.isEmpty()) return;
    // An unknown barcode takes no drug: the boxes stay as they are.
    if (rs_.Open(u"select 编号,药品名称,条码,简拼 from YD_Yp where 条码=? order by 编号"_s, {text}) && !rs_.Eof())
        takeDrug(rs_.ReadInt(u"编号"_s), rs_.ReadText(u"药品名称"_s), rs_.ReadText(u"简拼"_s),
                 rs_.ReadText(u"条码"_s));
    rs_.Close();
}

void PurchaseWindow::onPickHit() {
    GridControl &hits = *ui_.高级表格_药品检索1;
    int row = 0, id = 0;
    if (!GetSelectedRowId(hits, row, id)) return;
    // takeDrug expects 简拼 before 条码, the reverse of their order in the grid, hence 6 before 5.
    takeDrug(id, hits.CellText(row, 1), hits.CellText(row, 6), hits.CellText(row, 5));
}

// Gives the dictionary window 编辑框_编号 as the place for the chosen number; the rest of the drug is
// then read by onPickedDrug.
void PurchaseWindow::onDictionary() {
    ModuleWindowGroups groups;
    groups.returnTarget = ui_.编辑框_编号;
    groups.returnColumn = 0;
    groups.nameField = u"药品名称"_s;
    groups.pinyinField = u"简拼"_s;
    OpenModuleWindow(u"药品管理"_s, 2, groups);
}

// Empty text and text that is no positive number are ignored, so clearing the box leaves the
// current entry alone.
void PurchaseWindow::onPickedDrug(const QString &text) {
    const int id = ToInt(text);
    if (id <= 0) return;
    if (rs_.Open(u"select 编号,药品名称,简拼,条码 from YD_Yp where 编号=?"_s, {id}) && !rs_.Eof())
        takeDrug(id, rs_.ReadText(u"药品名称"_s), rs_.ReadText(u"简拼"_s), rs_.ReadText(u"条码"_s));
    rs_.Close();
}

void PurchaseWindow::setLineMode(QRadioButton *radio) { radio->setChecked(true); }

// Loads the selected line into the boxes and switches to 修改, so that the next 确定 rewrites this
// line and does not add another.
void PurchaseWindow::onLineSelected() {
    GridControl &lines = *ui_.高级表格_明细1;
    int row = 0, id = 0;
    if (!GetSelectedRowId(lines, row, id)) return;
    setLineMode(ui_.单选框_修改);
    // The drug comes from the hidden column 13 and the name from the grid. 简拼 and 条码 are not in
    // the grid and are read from the stock row below; if that read finds nothing they stay empty.
    entry_ = {lines.CellText(row, kLineDrug).toLongLong(), lines.CellText(row, kLineName), {}, {}};
    if (rs_.Open(u"select 简拼,条码 from YD_Spkc where 编号=?"_s, {id}) && !rs_.Eof()) {
        entry_.pinyin = rs_.ReadText(u"简拼"_s);
        entry_.barcode = rs_.ReadText(u"条码"_s);
    }
    rs_.Close();
    auto number = [&](int column) { return ToText(ToNumber(lines.CellText(row, column))); };
    ui_.编辑框_药品名称->setText(entry_.name);
    ui_.编辑框_数量->setText(number(kLineQuantity));
    ui_.编辑框_进价->setText(number(kLineCost));
    ui_.编辑框_零售售价->setText(number(kLineRetail));
    // After the copy rule: the line's own prescription and discount prices.
    ui_.编辑框_处方售价->setText(number(kLinePrescription));
    ui_.编辑框_优惠售价->setText(number(kLineDiscount));
    if (const QDate made = DateOfCell(lines.CellText(row, kLineMade)); made.isValid())
        ui_.日期框_生产日期->setDate(made);
    if (const QDate expires = DateOfCell(lines.CellText(row, kLineExpires)); expires.isValid())
        ui_.日期框_到期日期->setDate(expires);
    SelectComboItemByText(lines.CellText(row, kLineQuality), *ui_.组合框_质量状况);
    ui_.编辑框_批号->setText(lines.CellText(row, kLineBatch));
}

// Adds, changes or deletes one pending line, depending on the radio buttons. The checks run from
// cheap to costly, and a refusal returns with the boxes unchanged so that the user can correct the
// input.
void PurchaseWindow::onConfirm() {
    if (!CheckRight(mode_ + u"_添加"_s)) return;
    struct Field {
        QLineEdit *box;
        QString name;
    };
    // The order is shared with targets further down: index 0 is the name, and 1 to 5 are the
    // amounts. A field inserted here needs its counterpart at the same index there.
    const Field required[] = {{ui_.编辑框_药品名称, u"药品名称"_s}, {ui_.编辑框_数量, u"数量"_s},
                              {ui_.编辑框_进价, u"进价"_s},       {ui_.编辑框_零售售价, u"零售售价"_s},
                              {ui_.编辑框_处方售价, u"处方售价"_s}, {ui_.编辑框_优惠售价, u"优惠售价"_s}};
    for (const Field &field : required) {
        if (field.box->text().isEmpty()) {
            field.box->setFocus();
            MessageBox(field.name + u"不能为空！"_s, u"错误"_s, MessageIcon::Error);
            return;
        }
    }

    GridControl &lines = *ui_.高级表格_明细1;
    int row = 0, selected = 0;
    const bool hasLine = GetSelectedRowId(lines, row, selected);
    if (ui_.单选框_删除->isChecked()) {
        if (!hasLine) {
            MessageBox(u"请在表格选取要删除的数据！"_s, u"提示"_s, MessageIcon::Error);
            return;
        }
        if (MessageBox(u"确定要删除该条数据吗？"_s, u"提示"_s, MessageIcon::Question, MessageButtons::YesNo)
            != MessageAnswer::Yes)
            return;
        // Mode and operator go along with the id, as they do in the listing query.
        const PendingDelete deleted = DeletePendingPurchaseLine(conn_, selected, mode_, operator_);
        if (deleted == PendingDelete::InUse)
            MessageBox(u"该批药品已被销售或开方使用，不能删除！"_s, u"提示"_s, MessageIcon::Error);
        else if (deleted == PendingDelete::Failed)
            MessageBox(u"删除失败！"_s, u"错误"_s, MessageIcon::Error);
        // Runs after a refused or failed delete too, so the grid shows what the database really
        // holds.
        ListPendingPurchaseLines();
        setLineMode(ui_.单选框_添加);
        ClearPurchaseEntryFields();
        return;
    }

    // Amounts are numbers, and the line is for the drug that was looked up.
    PurchaseLine line;
    // Entry i receives the parsed text of required[i]. The name at index 0 has no number, so the
    // loop starts at 1 and never dereferences the null pointer.
    double *targets[] = {nullptr, &line.quantity, &line.cost, &line.retailPrice, &line.prescriptionPrice,
                         &line.discountPrice};
    for (int i = 1; i < 6; ++i) {
        const std::optional<double> value = ParseAmount(required[i].box->text());
        if (!value) {
            required[i].box->setFocus();
            MessageBox(required[i].name + u"必须是数字！"_s, u"错误"_s, MessageIcon::Error);
            return;
        }
        *targets[i] = *value;
    }
    if (line.quantity <= 0) {
        ui_.编辑框_数量->setFocus();
        MessageBox(u"数量必须大于零！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    // Two conditions guard the drug: an id from a lookup, and a box that still shows the name
    // belonging to that id. Without them a line could be stored under one name with the id of
    // another drug.
    if (entry_.drugId <= 0 || entry_.name != ui_.编辑框_药品名称->text()) {
        ui_.编辑框_药品名称->setFocus();
        MessageBox(u"请从药品检索中选取药品！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    line.drugId = entry_.drugId;
    line.name = entry_.name;
    line.pinyin = entry_.pinyin;
    line.barcode = entry_.barcode;
    line.madeOn = ui_.日期框_生产日期->date();
    line.expiresOn = ui_.日期框_到期日期->date();
    line.quality = ui_.组合框_质量状况->currentText();
    line.batchNumber = ui_.编辑框_批号->text();

    // hasLine is needed because selected stays 0 without a selected row; in that case 确定 adds a
    // line even with 修改 checked.
    const bool modify = ui_.单选框_修改->isChecked() && hasLine;
    bool written = false;
    if (modify) {
        const PurchaseLineUpdate updated = UpdatePendingPurchaseLine(conn_, selected, mode_, operator_, line);
        // Part of the batch may already be sold. If 5 are gone, a new quantity of 3 is refused,
        // and the line stays loaded with the quantity marked for retyping.
        if (updated.status == PurchaseLineUpdate::BelowSold) {
            FocusAndSelectAllText(*ui_.编辑框_数量);
            MessageBox(u"该批药品已售出"_s + ToText(updated.sold) + u"，数量不能小于"_s + ToText(updated.sold)
                           + u"！"_s,
                       u"错误"_s, MessageIcon::Error);
            return;
        }
        written = bool(updated);
    } else {
        // Only a positive result counts as written.
        written = AddPendingPurchaseLine(conn_, mode_, operator_, line) > 0;
    }
    if (!written) {
        MessageBox(u"药品明细保存失败！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    // Going back to 添加 keeps the next 确定 from changing the line just written.
    setLineMode(ui_.单选框_添加);
    ListPendingPurchaseLines();
    ClearPurchaseEntryFields();
}

// Checks the voucher's head, saves it through SavePurchase and empties the window for the next
// voucher. The amounts are taken from the boxes, so the user may change them after the listing has
// filled them in.
void PurchaseWindow::onSave() {
    if (!CheckRight(mode_ + u"_保存"_s)) return;
    struct Field {
        QWidget *box;
        QString text;
        QString name;
    };
    // The positions are used again below: 0 is the supplier, 1 the handler, 2 the payable and 3
    // the paid amount.
    const Field required[] = {{ui_.组合框_供应商, ui_.组合框_供应商->currentText(), u"供应商"_s},
                              {ui_.编辑框_经手人, ui_.编辑框_经手人->text(), u"经手人"_s},
                              {ui_.编辑框_应付, ui_.编辑框_应付->text(), u"应付"_s},
                              {ui_.编辑框_实付, ui_.编辑框_实付->text(), u"实付"_s}};
    // Every empty box takes the focus in turn; the message names the last one.
    const Field *lastEmpty = nullptr;
    for (const Field &field : required) {
        if (!field.text.isEmpty()) continue;
        field.box->setFocus();
        lastEmpty = &field;
    }
    if (lastEmpty) {
        MessageBox(lastEmpty->name + u"不能为空！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    const std::optional<double> payable = ParseAmount(required[2].text);
    const std::optional<double> paid = ParseAmount(required[3].text);
    // Both amounts must be present before they are dereferenced for the voucher.
    for (const auto &[amount, field] : {std::pair{payable, &required[2]}, std::pair{paid, &required[3]}}) {
        if (!amount) {
            field->box->setFocus();
            MessageBox(field->name + u"必须是数字！"_s, u"错误"_s, MessageIcon::Error);
            return;
        }
    }

    PurchaseVoucher voucher;
    voucher.mode = mode_;
    voucher.operatorName = operator_;
    voucher.supplier = required[0].text;
    voucher.date = ui_.日期框_购进日期->date();
    voucher.billNumber = ui_.编辑框_票据编号->text();
    voucher.handler = required[1].text;
    voucher.payable = *payable;
    voucher.paid = *paid;
    voucher.paymentMethod = ui_.组合框_付款方式->currentText();
    voucher.warehouse = ui_.组合框_仓库->currentText();
    voucher.note = ui_.编辑框_备注->text();
    voucher.time = Now();
    const PurchaseSaveResult saved = SavePurchase(conn_, voucher);
    // On failure the method returns before the refill and the reset, so the boxes keep their
    // contents for another try.
    if (!saved) {
        const QString text = saved.supplierNotStored ? u"供应商无法存入下拉参数，入库失败，数据未保存！"_s
                                                     : u"入库失败，数据未保存！"_s;
        MessageBox(SaveFailureText(text, conn_), u"错误"_s, MessageIcon::Error);
        return;
    }
    // Must come before resetVoucher, because the listing writes a total into 应付 and 实付, which the
    // reset then blanks.
    ListPendingPurchaseLines();
    MessageBox(u"入库成功！"_s, {}, MessageIcon::None);
    resetVoucher();
}

// Restores the head's starting values, except that the warehouse stays as chosen. 应付 and 实付 remain
// blank until the next listing, and until then onSave refuses them as empty.
void PurchaseWindow::resetVoucher() {
    ui_.组合框_供应商->setEditText({});
    ui_.日期框_购进日期->setDate(Now().date());
    ui_.编辑框_票据编号->clear();
    ui_.编辑框_经手人->setText(operator_);
    ui_.编辑框_应付->clear();
    ui_.编辑框_实付->clear();
    ui_.组合框_付款方式->setCurrentIndex(0);
    ui_.编辑框_备注->clear();
    ClearPurchaseEntryFields();
}

// Refills the list however the import window was closed.
void PurchaseWindow::onBatchImport() {
    BatchPurchaseWindow batch(mode_, this);
    batch.openModal();
    // The imported lines are pending lines of this voucher: show them and their total.
    ListPendingPurchaseLines();
}

// The window lives on the stack, so openModal must have returned before it is destroyed and its
// connection closed.
int OpenPurchaseWindow(QWidget *parent) {
    PurchaseWindow window(parent);
    return window.openModal();
}
