/*
 * Sells drugs over the counter or returns purchased goods to the supplier, line by line. A search,
 * a barcode or the stock view puts one batch into picked_, which supplies price, cost and the
 * stock limit; onConfirm writes it with the typed quantity and price as a pending line. Selecting
 * a pending line loads it back into picked_ and loadedLineId_ for a change. CounterWindow is the
 * base for the charge and calls on overrides given here, such as chargeLines and
 * deletePendingLine. The text handlers read picked_, so it has to be set before the boxes are
 * filled.
 */
#include "trade/retail_window.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/settings.h"
#include "core/window_modes.h"
#include "platform/host.h"
#include "platform/text.h"
#include "trade/counter_keys.h"
#include "trade/counter_sale.h"
#include "trade/stock_view_request.h"
#include "trade/stock_view_window.h"
#include "trade/trade_input.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kSale = u"药品零售"_s;
const QString kReturn = u"购进退货"_s;
const QString kErrorTitle = u"错误"_s;
const QString kHintTitle = u"提示"_s;

// One entry for each column of searchSelect, in the same order. The last two, the drug id and the
// cost, have width 0 but are still read when a row is picked.
const QString kSearchWidths = u"40,120,80,60,150,80,80,80,80,80,80,80,0,0"_s;
const QString kSearchKinds = u"1,1,1,1,1,7,2,7,7,1,1,3,1,2"_s;
// Absorbs rounding in doubles: 0.3 - 0.2 comes out slightly below 0.1, and a quantity of 0.1 must
// still fit.
constexpr double kEpsilon = 1e-7;

}  // namespace

RetailWindow::RetailWindow(QWidget *parent) : CounterWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"零售"_s);
    // A mode other than the return's text is treated as a sale.
    mode_ = RetailMode() == kReturn ? kReturn : kSale;
    // Needs the widgets that setupUi has created, so it cannot move above that call.
    attach(ControlsOf(ui_), mode_, u"data/Fr/POS小票.fr3"_s);

    ui_.按钮_引用->setToolTip(u"查看药品库存！"_s);
    ui_.编辑框_药品名称->setToolTip(u"支持模糊查找，输入药品名称或者药品简拼，或扫描枪扫码输入。"_s);
    DiscardPendingRetailLines(conn_, mode_, operator_);
    // A return records the same default payer as the counterpart, so header and fund row agree.
    showPayment();
    // A return goes out at the batch's cost, so the choice of a sale price class is hidden.
    ui_.按钮_更换患者->setVisible(saleMode());
    ui_.组合框_单价类别->setVisible(saleMode());
    ui_.组合框_单价类别->setCurrentIndex(0);

    MakeDecimalInput(ui_.编辑框_数量);
    MakeDecimalInput(ui_.编辑框_单价);

    search_ = std::make_unique<DrugSearch>(conn_, *ui_.高级表格_药品检索,
                                           DrugSearchList{searchSelect(), kSearchWidths, kSearchKinds, u"7"_s});
    // Each start() restarts the pause, so quick typing or a scanner leads to one name search after
    // the last character, not one for each.
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(kDrugSearchPauseMs);
    connect(&searchTimer_, &QTimer::timeout, this, &RetailWindow::searchByName);

    keys_->addTab(ui_.编辑框_数量, Qt::Key_Right, Qt::Key_Left);
    keys_->addAction(ui_.编辑框_单价, [this] { ui_.按钮_确定->click(); }, Qt::Key_Right, Qt::Key_Left);
    setUpPaymentKeys();
    ui_.编辑框_药品名称->installEventFilter(this);

    // textEdited skips changes made by setText. With textChanged, writing the picked name into the
    // box would call forgetPick and lose the batch just chosen.
    connect(ui_.编辑框_药品名称, &QLineEdit::textEdited, this, &RetailWindow::onNameEdited);
    connect(ui_.高级表格_药品检索, &GridControl::cellDoubleClicked, this, [this] { pickFromSearchGrid(); });
    connect(ui_.高级表格_药品检索, &GridControl::nearEnd, this, [this] { search_->fetchMore(); });
    connect(ui_.高级表格_药品检索, &GridControl::keyPressed, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) pickFromSearchGrid();
        else if (key == Qt::Key_Escape) ui_.高级表格_药品检索->hide();
    });
    connect(ui_.按钮_引用, &QPushButton::clicked, this, &RetailWindow::onReference);
    connect(ui_.编辑框_库存ID, &QLineEdit::textChanged, this, &RetailWindow::onBatchIdChanged);
    connect(ui_.组合框_单价类别, &QComboBox::currentIndexChanged, this, &RetailWindow::onPriceClassChanged);
    connect(ui_.编辑框_数量, &QLineEdit::textChanged, this, &RetailWindow::onQuantityChanged);
    connect(ui_.高级表格_明细, &GridControl::currentCellChanged, this, [this] { loadSelectedLine(); });
    connect(ui_.单选框_修改, &QRadioButton::clicked, this, &RetailWindow::loadSelectedLine);
    connect(ui_.单选框_添加, &QRadioButton::clicked, this, &RetailWindow::onAddChecked);
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &RetailWindow::onConfirm);

    ListPendingRetailLines();
    // The name box has the focus from the start: a scanner can type into it at once.
    ClearRetailEntryFields();
}

bool RetailWindow::saleMode() const { return mode_ == kSale; }

// Enter in the name box is taken as the end of a barcode and consumed here, so it does not go on
// to the dialog. Down leads into the hit list.
bool RetailWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == ui_.编辑框_药品名称 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            searchByBarcode();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            onSearchGridDown();
            return true;
        }
    }
    return FormWindow::eventFilter(watched, event);
}

void RetailWindow::keyPressEvent(QKeyEvent *event) {
    // Escape closes the search list too.
    if (event->key() == Qt::Key_Escape) ui_.高级表格_药品检索->hide();
    CounterWindow::keyPressEvent(event);
}

// Has no where clause: whoever uses it must add a.编号=b.对应药品ID, or every drug is paired with every
// batch. pickFromSearchGrid reads the columns by position, so their order is fixed as well.
QString RetailWindow::searchSelect() const {
    return u"select b.编号,b.药品名称,a.规格,a.单位,a.产地,b.零售售价,b.库存数量,b.处方售价,b.优惠售价,b.仓库,b.批号,"
           "b.到期日期,b.对应药品ID,b.进价 from YD_Yp a,YD_Spkc b"_s;
}

void RetailWindow::showSearchResult() {
    ui_.高级表格_药品检索->show();
    ui_.高级表格_药品检索->raise();
}

void RetailWindow::onNameEdited(const QString &text) {
    // What the box names is no longer the batch picked before.
    forgetPick();
    if (text.isEmpty()) {
        // Keeps a search still waiting from an earlier character from running on the emptied box.
        searchTimer_.stop();
        ui_.高级表格_药品检索->hide();
        return;
    }
    searchTimer_.start();
}

void RetailWindow::searchByName() {
    // onSearchGridDown also calls this directly, and the waiting timer must not repeat the search.
    searchTimer_.stop();
    const QString text = ui_.编辑框_药品名称->text();
    if (text.isEmpty()) {
        ui_.高级表格_药品检索->hide();
        return;
    }
    search_->searchName(text);
    showSearchResult();
}

void RetailWindow::searchByBarcode() {
    // The code's own characters asked for a name search: the code's search replaces it.
    searchTimer_.stop();
    const QString text = ui_.编辑框_药品名称->text();
    if (text.isEmpty()) return;
    search_->searchBarcode(text);
    showSearchResult();
    // With the focus on row 1, the next Enter picks the first hit.
    ui_.高级表格_药品检索->setFocus();
    ui_.高级表格_药品检索->SetFocusCell(1, 1);
}

void RetailWindow::onSearchGridDown() {
    // An active timer means that the list does not yet match the text, so the search runs now and
    // Down lands on current hits.
    if (searchTimer_.isActive()) searchByName();
    if (!ui_.高级表格_药品检索->isVisible()) return;
    ui_.高级表格_药品检索->setFocus();
    ui_.高级表格_药品检索->SetFocusCell(1, 1);
}

// Copies the selected hit into picked_ and offers it with quantity 1. The column numbers follow
// searchSelect; 12 is the drug id and 13 the cost.
void RetailWindow::pickFromSearchGrid() {
    GridControl &grid = *ui_.高级表格_药品检索;
    int row = 0, id = 0;
    if (!GetSelectedRowId(grid, row, id)) return;
    PickedStockRow pick;
    pick.valid = true;
    pick.batchId = id;
    pick.name = grid.CellText(row, 1);
    pick.spec = grid.CellText(row, 2);
    pick.unit = grid.CellText(row, 3);
    pick.origin = grid.CellText(row, 4);
    pick.retailPrice = ToNumber(grid.CellText(row, 5));
    pick.stock = ToNumber(grid.CellText(row, 6));
    pick.prescriptionPrice = ToNumber(grid.CellText(row, 7));
    pick.discountPrice = ToNumber(grid.CellText(row, 8));
    pick.drugId = grid.CellText(row, 12).toLongLong();
    pick.cost = ToNumber(grid.CellText(row, 13));
    // Must precede the setText calls, since a change of the quantity runs onQuantityChanged, which
    // checks against picked_.
    picked_ = pick;

    ui_.编辑框_单价->setText(ToText(picked_.retailPrice));
    ui_.编辑框_药品名称->setText(picked_.name);
    usePickedPrice();
    ui_.编辑框_数量->setText(u"1"_s);
    FocusAndSelectAllText(*ui_.编辑框_数量);
    grid.hide();
}

// The stock view is asked to return a batch number to 编辑框_库存ID, where onBatchIdChanged takes it
// up.
void RetailWindow::onReference() {
    StockViewRequest &request = stockViewRequest();
    request.picker = true;
    request.returnTarget = ui_.编辑框_库存ID;
    OpenStockView(this);
}

// Takes the batch whose number was put in the box, provided it has stock. Empty or non-numeric
// text converts to 0 and is ignored without a message; a positive number that finds nothing clears
// the entry and reports the shortage.
void RetailWindow::onBatchIdChanged(const QString &text) {
    const qint64 batchId = text.trimmed().toLongLong();
    bool found = false;
    if (batchId > 0
        && rs_.Open(searchSelect() + u" where b.编号=? and b.库存数量>0 and a.编号=b.对应药品ID order by b.编号"_s,
                    {batchId})
        && rs_.RecordCount() > 0) {
        PickedStockRow pick;
        pick.valid = true;
        pick.batchId = batchId;
        pick.name = rs_.ReadText(u"药品名称"_s);
        pick.spec = rs_.ReadText(u"规格"_s);
        pick.unit = rs_.ReadText(u"单位"_s);
        pick.origin = rs_.ReadText(u"产地"_s);
        pick.retailPrice = rs_.ReadNumber(u"零售售价"_s);
        pick.prescriptionPrice = rs_.ReadNumber(u"处方售价"_s);
        pick.discountPrice = rs_.ReadNumber(u"优惠售价"_s);
        pick.stock = rs_.ReadNumber(u"库存数量"_s);
        pick.cost = rs_.ReadNumber(u"进价"_s);
        pick.drugId = rs_.ReadInt(u"对应药品ID"_s);
        picked_ = pick;
        found = true;
    }
    rs_.Close();
    if (!found) {
        // A batch without stock gives no line; the entry must not keep an older batch either.
        if (batchId > 0) {
            ClearRetailEntryFields();
            MessageBox(u"仓库缺货！"_s, u"缺货"_s, MessageIcon::Error);
        }
        return;
    }
    usePickedPrice();
    ui_.编辑框_药品名称->setText(picked_.name);
    ui_.编辑框_数量->setText(u"1"_s);
    FocusAndSelectAllText(*ui_.编辑框_数量);
}

// A sale starts from the chosen price class, a return from what the batch cost: with cost 3 and
// retail price 5, a return offers 3.
void RetailWindow::usePickedPrice() {
    if (saleMode()) onPriceClassChanged();
    else ui_.编辑框_单价->setText(ToText(picked_.cost));
}

// Also runs when the user changes the class, and then replaces a price typed by hand. Without a
// picked batch the box is left alone.
void RetailWindow::onPriceClassChanged() {
    if (!picked_.valid) return;
    const QString kind = ui_.组合框_单价类别->currentText();
    double price = 0;
    if (kind == u"按零售价"_s) price = picked_.retailPrice;
    else if (kind == u"按处方价"_s) price = picked_.prescriptionPrice;
    else if (kind == u"按优惠价"_s) price = picked_.discountPrice;
    ui_.编辑框_单价->setText(ToText(price));
}

// Limits the quantity to what the batch can still give. With a stock of 10 and 4 on other pending
// lines, 6 are available, so typing 8 brings the message and puts 6 in the box. That setText calls
// this method again, and the second pass ends at the comparison.
void RetailWindow::onQuantityChanged(const QString &text) {
    if (!picked_.valid) return;
    // Read as 确定 reads it: a text that is no amount is refused there, not checked as a prefix.
    const std::optional<double> quantity = ParseAmount(text);
    if (!quantity) return;
    // The sale's other lines on this batch leave it first.
    const double others = PendingRetailQuantityOnBatch(conn_, picked_.batchId, mode_, operator_,
                                                       ui_.单选框_修改->isChecked() ? loadedLineId_ : 0);
    // The other lines may exceed the stock by now, and a negative amount must not be put in the
    // box.
    const double available = std::max(0.0, picked_.stock - others);
    if (*quantity - available <= kEpsilon) return;
    QString message = u"库存量不足！\r\n"_s + picked_.name + u"当前库存量："_s + ToText(picked_.stock);
    if (others > kEpsilon) message += u"，可用："_s + ToText(available);
    MessageBox(message, u"库存不足"_s, MessageIcon::Error);
    ui_.编辑框_数量->setText(ToText(available));
    FocusAndSelectAllText(*ui_.编辑框_数量);
}

// Brings a pending line back for a change. If it can no longer be read for this mode and operator,
// the method returns and leaves the entry as it was.
void RetailWindow::loadSelectedLine() {
    GridControl &grid = *ui_.高级表格_明细;
    int row = 0, id = 0;
    if (!GetSelectedRowId(grid, row, id)) return;
    const std::optional<RetailLine> line = ReadPendingRetailLine(conn_, id, mode_, operator_);
    if (!line) return;
    // setChecked does not emit clicked, so this does not call the method again through the radio
    // button. It must come before the quantity is set, because onQuantityChanged looks at this
    // button.
    checkOnly(ui_.单选框_修改);

    // The line keeps its own batch and cost, and its quantity is checked against that batch.
    PickedStockRow pick;
    // Unlike onBatchIdChanged, this does not ask for stock above 0, so a line on an emptied batch
    // can still be loaded. If the batch row is missing, pick stays invalid and onConfirm refuses
    // the change.
    if (rs_.Open(searchSelect() + u" where b.编号=? and a.编号=b.对应药品ID"_s, {line->batchId})
        && rs_.RecordCount() > 0) {
        pick.valid = true;
        pick.batchId = line->batchId;
        pick.name = rs_.ReadText(u"药品名称"_s);
        pick.spec = rs_.ReadText(u"规格"_s);
        pick.origin = rs_.ReadText(u"产地"_s);
        pick.retailPrice = rs_.ReadNumber(u"零售售价"_s);
        pick.prescriptionPrice = rs_.ReadNumber(u"处方售价"_s);
        pick.discountPrice = rs_.ReadNumber(u"优惠售价"_s);
        pick.stock = rs_.ReadNumber(u"库存数量"_s);
    }
    rs_.Close();
    pick.drugId = line->drugId;
    pick.unit = line->unit;
    pick.cost = line->cost;
    picked_ = pick;
    // Must be set before the quantity box. With a stock of 5 and a line of 5, the line would
    // otherwise be counted as another one, leaving 0 available and changing the box to 0.
    loadedLineId_ = id;

    ui_.编辑框_药品名称->setText(grid.CellText(row, 1));
    ui_.编辑框_单价->setText(ToText(ToNumber(grid.CellText(row, 5))));
    ui_.编辑框_数量->setText(ToText(ToNumber(grid.CellText(row, 4))));
}

void RetailWindow::onAddChecked() {
    // Without this, a later quantity check or 确定 could still refer to the line loaded before.
    loadedLineId_ = 0;
    ClearRetailEntryFields();
}

void RetailWindow::checkOnly(QRadioButton *radio) { radio->setChecked(true); }

// Writes or deletes one pending line. The empty-box checks come first for deletion too; selecting
// a line fills those boxes.
void RetailWindow::onConfirm() {
    auto require = [this](QLineEdit *box, const QString &label) { return requireEntry(box->text(), box, label); };
    if (!require(ui_.编辑框_药品名称, u"药品名称"_s) || !require(ui_.编辑框_数量, u"数量"_s)
        || !require(ui_.编辑框_单价, u"单价"_s))
        return;

    if (ui_.单选框_删除->isChecked()) {
        deleteSelectedLine();
        return;
    }

    const std::optional<double> quantity = ParseAmount(ui_.编辑框_数量->text());
    if (!quantity || *quantity <= 0) {
        FocusAndSelectAllText(*ui_.编辑框_数量);
        MessageBox(u"数量必须大于零！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const std::optional<double> price = ParseAmount(ui_.编辑框_单价->text());
    if (!price) {
        FocusAndSelectAllText(*ui_.编辑框_单价);
        MessageBox(u"单价必须是数字！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    // Zero passes this check, so goods can be given free of charge.
    if (*price < 0) {
        // A negative price would pay the customer for the goods.
        FocusAndSelectAllText(*ui_.编辑框_单价);
        MessageBox(u"单价不能为负数！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    if (!picked_.valid) {
        // A name typed without a pick names no batch: no line for an earlier one.
        ui_.编辑框_药品名称->setFocus();
        MessageBox(u"请从检索结果中选取药品！"_s, kHintTitle, MessageIcon::Error);
        return;
    }

    // Batch, drug, unit and cost come from the pick; quantity and price come from the boxes, where
    // the user may have changed them.
    RetailLine line;
    line.drugId = picked_.drugId;
    line.batchId = picked_.batchId;
    line.unit = picked_.unit;
    line.quantity = *quantity;
    line.price = *price;
    line.cost = picked_.cost;
    const double percent = appSettings().compensationPercent;
    bool written = false;
    // Both conditions are needed for a change. With 修改 checked but no line loaded, the entry
    // becomes a new line.
    if (ui_.单选框_修改->isChecked() && loadedLineId_ > 0)
        written = UpdatePendingRetailLine(conn_, loadedLineId_, mode_, operator_, line, percent, Now());
    else
        written = AddPendingRetailLine(conn_, mode_, operator_, line, percent, Now()) > 0;
    finishLineWrite(written);
}

QWidget *RetailWindow::entryBox() const { return ui_.编辑框_药品名称; }

void RetailWindow::deletePendingLine(qint64 id) { DeletePendingRetailLine(conn_, id, mode_, operator_); }

// Takes the compensation percentage from the settings at the moment of charging, not from the time
// the lines were written.
ChargeResult RetailWindow::chargeLines(CounterCharge &charge) {
    charge.compensationPercent = appSettings().compensationPercent;
    return ChargeRetailSale(conn_, charge);
}

// 更换患者 is hidden for a return, so the message sends the user to the windows where a payer can be
// chosen.
QString RetailWindow::missingPayerMessage() const {
    return saleMode() ? CounterWindow::missingPayerMessage()
                      : u"没有默认付款人，请先在药品零售或服务收费窗口选择付款人！"_s;
}

// Shows the unbound lines (对应ID=0) of this mode and operator. Here 医师 holds the operator's name.
void RetailWindow::ListPendingRetailLines() {
    const QString sql =
        u"select a.编号,b.药品名称,b.规格,b.单位,a.数量,a.单价,(a.数量*a.单价) as 小计,a.用法用量,a.药品ID,b.售价,"
        "b.拆包单位,b.拆包单价,b.产地 from YD_Zdypmx a,YD_Yp b where a.对应ID=0 and a.类别="_s
        + SqlDialect::quote(mode_) + u" and b.编号=a.药品ID and a.医师="_s + SqlDialect::quote(operator_)
        + u" order by a.编号"_s;
    GridControl &grid = *ui_.高级表格_明细;
    {
        // A refill must not look like the user selecting a line.
        const QSignalBlocker blocker(grid);
        FillGridFromSql(rs_, sql, grid, u"40,180,120,80,40,40,60,0,0,0,0,0,260"_s, u"1,1,1,1,2,2,2,1,1,1,1,2,1"_s,
                        u"7"_s, {});
        // Puts the focus on the header row while signals are still blocked, so that a click on the
        // first line counts as a change of cell and loads it.
        grid.SetFocusCell(0, 0);
    }
    // 小计 is index 6 counted from zero.
    showPendingTotal(6);
}

void RetailWindow::forgetPick() { picked_ = PickedStockRow(); }

// The pick goes first, so that clearing the quantity finds no batch to check. loadedLineId_ is
// left alone here; onAddChecked resets it.
void RetailWindow::ClearRetailEntryFields() {
    forgetPick();
    ui_.编辑框_药品名称->clear();
    ui_.编辑框_数量->clear();
    ui_.编辑框_单价->clear();
    ui_.编辑框_药品名称->setFocus();
}

void RetailWindow::resizeEvent(QResizeEvent *event) {
    CounterWindow::resizeEvent(event);
    // Set after the base class has handled the resize, so this rectangle is the one that stays.
    ui_.高级表格_药品检索->setGeometry(48, 90, 1024, 264);
}

// RetailMode() must be set before this call, because the constructor reads it.
void OpenRetailWindow() {
    RetailWindow window;
    window.openModal();
}
