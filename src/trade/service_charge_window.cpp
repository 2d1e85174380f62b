/*
 * Collects services for one counter charge. A confirmed entry is written at once as a pending row
 * of YD_Zdfwmx, with 对应ID 0 and the operator in 医师, and the grid shows those rows as read back
 * from the database. Selecting a grid row loads it into the entry line and keeps its id in
 * loadedLineId_, which decides whether the next confirm updates that row or adds another.
 * Charging, deleting and clearing are started by the base window through the overridden hooks.
 */
#include "trade/service_charge_window.h"

#include "core/grid_routines.h"
#include "platform/host.h"
#include "platform/text.h"
#include "trade/counter_keys.h"
#include "trade/counter_sale.h"
#include "trade/trade_input.h"

#include <QLineEdit>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {
const QString kErrorTitle = u"错误"_s;
}  // namespace

ServiceChargeWindow::ServiceChargeWindow(QWidget *parent) : CounterWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"服务收费"_s);
    attach(ControlsOf(ui_), u"服务收费"_s, u"data/Fr/POS服务收费小票.fr3"_s);

    // Pending rows live in the database and can outlast a window, so the operator's old ones go
    // before the first listing; in the other order they would appear as part of the new charge.
    DiscardPendingServiceLines(conn_, operator_);
    LoadServiceChargeItems();
    ListPendingServiceLines();
    showPayment();

    MakeDecimalInput(ui_.编辑框_服务次数);
    MakeDecimalInput(ui_.编辑框_单价);

    // The combo box takes the keys while it has the focus and hands its edit box only what is left.
    keys_->addTab(ui_.组合框_服务名称, Qt::Key_Right, Qt::Key_Left);
    keys_->addTab(ui_.组合框_服务名称->lineEdit(), Qt::Key_Right, Qt::Key_Left);
    keys_->addTab(ui_.编辑框_服务次数, Qt::Key_Right, Qt::Key_Left);
    // The price is the last box of the entry line, so its key clicks 按钮_确定 and takes the same path
    // through onConfirm as the mouse.
    keys_->addAction(ui_.编辑框_单价, [this] { ui_.按钮_确定->click(); }, Qt::Key_Right, Qt::Key_Left);
    setUpPaymentKeys();

    connect(ui_.组合框_服务名称, &QComboBox::activated, this, &ServiceChargeWindow::onItemChosen);
    connect(ui_.高级表格_明细, &GridControl::currentCellChanged, this, [this] { loadSelectedLine(); });
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &ServiceChargeWindow::onConfirm);

    ClearServiceEntryFields();
}

// Fills the combo box and items_ in the same loop, so that a position in the list is also the
// position in items_; onItemChosen relies on this. If the query fails, both stay empty.
void ServiceChargeWindow::LoadServiceChargeItems() {
    QComboBox &combo = *ui_.组合框_服务名称;
    const QSignalBlocker blocker(combo);
    combo.clear();
    items_.clear();
    if (rs_.Open(u"select 编号,名称,单价,补偿比例 from YD_Fwsf order by 编号 "_s)) {
        items_.reserve(size_t(rs_.RecordCount()));
        for (rs_.MoveFirst(); !rs_.Eof(); rs_.MoveNext()) {
            ServiceChargeItem item;
            item.name = rs_.ReadText(u"名称"_s);
            item.id = rs_.ReadInt(u"编号"_s);
            item.price = rs_.ReadNumber(u"单价"_s);
            item.compensationRate = rs_.ReadNumber(u"补偿比例"_s);
            combo.addItem(item.name, item.id);
            items_.push_back(item);
        }
    }
    rs_.Close();
}

// Proposes the dictionary price and a count of 1, which is left selected so that typing replaces
// it. An index outside items_, such as -1 for no item, leaves the entry line alone.
void ServiceChargeWindow::onItemChosen(int index) {
    if (index < 0 || index >= int(items_.size())) return;
    ui_.编辑框_单价->setText(ToText(items_[size_t(index)].price));
    ui_.编辑框_服务次数->setText(u"1"_s);
    FocusAndSelectAllText(*ui_.编辑框_服务次数);
}

void ServiceChargeWindow::loadSelectedLine() {
    const GridControl &grid = *ui_.高级表格_明细;
    int row = 0, id = 0;
    if (!GetSelectedRowId(grid, row, id)) return;
    // Switching to 修改 together with storing the id makes the next confirm overwrite this row
    // instead of adding a second one.
    ui_.单选框_修改->setChecked(true);
    loadedLineId_ = id;
    // The count stays as stored: a count of 1.5 written back as 1 would change the charge.
    ui_.组合框_服务名称->setEditText(grid.CellText(row, 1));
    ui_.编辑框_服务次数->setText(ToText(ToNumber(grid.CellText(row, 2))));
    ui_.编辑框_单价->setText(ToText(ToNumber(grid.CellText(row, 3))));
}

void ServiceChargeWindow::onConfirm() {
    const QString name = ui_.组合框_服务名称->currentText();
    // These checks come before the branch on the chosen action, so 删除 needs a filled entry line
    // too; loadSelectedLine fills it when a row is selected.
    if (!requireEntry(name, ui_.组合框_服务名称, u"服务名称"_s)
        || !requireEntry(ui_.编辑框_服务次数->text(), ui_.编辑框_服务次数, u"服务次数"_s)
        || !requireEntry(ui_.编辑框_单价->text(), ui_.编辑框_单价, u"服务单价"_s))
        return;

    if (ui_.单选框_删除->isChecked()) {
        deleteSelectedLine();
        return;
    }

    const std::optional<double> count = ParseAmount(ui_.编辑框_服务次数->text());
    // Fractions are valid counts: 0.5 passes, while 0, negative numbers and text that does not
    // parse are refused.
    if (!count || *count <= 0) {
        FocusAndSelectAllText(*ui_.编辑框_服务次数);
        MessageBox(u"服务次数必须大于零！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const std::optional<double> price = ParseAmount(ui_.编辑框_单价->text());
    // Only the number itself is required, so a price of 0 is accepted.
    if (!price) {
        FocusAndSelectAllText(*ui_.编辑框_单价);
        MessageBox(u"服务单价必须是数字！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const ServiceLine line{name, *count, *price};
    bool written = false;
    // 修改 without a loaded row has nothing to update and falls through to adding a new line.
    if (ui_.单选框_修改->isChecked() && loadedLineId_ > 0)
        written = UpdatePendingServiceLine(conn_, loadedLineId_, operator_, line, Now());
    else
        written = AddPendingServiceLine(conn_, operator_, line, Now()) > 0;
    finishLineWrite(written);
}

QWidget *ServiceChargeWindow::entryBox() const { return ui_.组合框_服务名称; }

void ServiceChargeWindow::deletePendingLine(qint64 id) { DeletePendingServiceLine(conn_, id, operator_); }

ChargeResult ServiceChargeWindow::chargeLines(CounterCharge &charge) { return ChargeServices(conn_, charge); }

void ServiceChargeWindow::ListPendingServiceLines() {
    GridControl &grid = *ui_.高级表格_明细;
    {
        // Refilling the grid and moving its focus cell would otherwise raise currentCellChanged,
        // and loadSelectedLine would switch to 修改 and overwrite the entry line.
        const QSignalBlocker blocker(grid);
        FillGridFromSql(rs_,
                        u"select 编号,名称,次数,单价,(次数*单价) as 小计 from YD_Zdfwmx where 对应ID=0 and 医师="_s
                            + SqlDialect::quote(operator_) + u" order by 编号"_s,
                        grid, u"40,180,80,80,80"_s, u"1,1,2,7,7"_s, u"5"_s, {});
        grid.SetFocusCell(0, 0);
    }
    // Column 4 counted from 0 is 小计, the same column the sum list above calls 5 because it counts
    // from 1.
    showPendingTotal(4);
}

void ServiceChargeWindow::ClearServiceEntryFields() {
    QComboBox &combo = *ui_.组合框_服务名称;
    {
        const QSignalBlocker blocker(combo);
        combo.setCurrentIndex(-1);
        // Typed text and loadSelectedLine leave the index untouched; if it is already -1,
        // setCurrentIndex changes nothing, so the text has to be emptied separately.
        combo.setEditText({});
    }
    ui_.编辑框_服务次数->clear();
    ui_.编辑框_单价->clear();
    combo.setFocus();
}

void OpenServiceChargeWindow() {
    ServiceChargeWindow window;
    window.openModal();
}
