#include "trade/service_charge_window.h"

#include "admin/module_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/print_driver.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"
#include "trade/counter_keys.h"
#include "trade/counter_sale.h"
#include "trade/trade_input.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

const QString kCaption = u"服务收费"_s;
const QString kErrorTitle = u"错误"_s;
const QString kHintTitle = u"提示"_s;
constexpr double kEpsilon = 1e-7;

void MakeDecimalInput(QLineEdit *box) {
    static const QRegularExpression decimal(u"[0-9]*\\.?[0-9]*"_s);
    box->setValidator(new QRegularExpressionValidator(decimal, box));
}

}  // namespace

ServiceChargeWindow::ServiceChargeWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"服务收费"_s);
    setWindowTitle(kCaption);
    ui_.标签_顶部标题->setText(kCaption);
    operator_ = appSettings().personName;

    ConnectWindowDatabase(conn_, rs_);
    DiscardPendingServiceLines(conn_, operator_);
    LoadServiceChargeItems();
    ListPendingServiceLines();
    ui_.编辑框_收款人->setText(operator_);
    payerId_ = DefaultPayerIdText();
    FillComboFromParameter(u"付款方式"_s, rs_, *ui_.组合框_付款方式);
    if (ui_.组合框_付款方式->count() > 0) ui_.组合框_付款方式->setCurrentIndex(0);
    payerName_ = PayerName(rs_, PayerIdFromText(payerId_)).value_or(QString());
    ui_.编辑框_付款人->setText(payerName_);

    MakeDecimalInput(ui_.编辑框_服务次数);
    MakeDecimalInput(ui_.编辑框_单价);
    MakeDecimalInput(ui_.编辑框_实收);

    keys_ = new CounterKeys(this, [this](bool next) { focusNextPrevChild(next); });
    // The combo box takes the keys while it has the focus and hands its edit box only what is left.
    keys_->addTab(ui_.组合框_服务名称, Qt::Key_Right, Qt::Key_Left);
    keys_->addTab(ui_.组合框_服务名称->lineEdit(), Qt::Key_Right, Qt::Key_Left);
    keys_->addTab(ui_.编辑框_服务次数, Qt::Key_Right, Qt::Key_Left);
    keys_->addAction(ui_.编辑框_单价, [this] { ui_.按钮_确定->click(); }, Qt::Key_Right, Qt::Key_Left);
    for (QWidget *box : {static_cast<QWidget *>(ui_.编辑框_应收), static_cast<QWidget *>(ui_.编辑框_实收),
                         static_cast<QWidget *>(ui_.编辑框_付款人), static_cast<QWidget *>(ui_.编辑框_收款人),
                         static_cast<QWidget *>(ui_.组合框_付款方式)})
        keys_->addTab(box, Qt::Key_Down, Qt::Key_Up);
    keys_->addAction(ui_.编辑框_备注, [this] { ui_.按钮_打印->click(); }, Qt::Key_Down, Qt::Key_Up);

    connect(ui_.组合框_服务名称, &QComboBox::activated, this, &ServiceChargeWindow::onItemChosen);
    connect(ui_.高级表格_明细, &GridControl::currentCellChanged, this, [this] { loadSelectedLine(); });
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &ServiceChargeWindow::onConfirm);
    connect(ui_.按钮_收款, &QPushButton::clicked, this, [this] { onCharge(); });
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &ServiceChargeWindow::onPrint);
    connect(ui_.按钮_更换患者, &QPushButton::clicked, this, &ServiceChargeWindow::onChangePayer);
    connect(ui_.编辑框_患者ID, &QLineEdit::textChanged, this, &ServiceChargeWindow::onPayerIdChanged);

    ClearServiceEntryFields();
}

ServiceChargeWindow::~ServiceChargeWindow() { CloseWindowDatabase(conn_, rs_); }

void ServiceChargeWindow::keyPressEvent(QKeyEvent *event) {
    // Escape must not close the till and drop the lines being collected.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    FormWindow::keyPressEvent(event);
}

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
    ui_.单选框_修改->setChecked(true);
    loadedLineId_ = id;
    // The count stays as stored: a count of 1.5 written back as 1 would change the charge.
    ui_.组合框_服务名称->setEditText(grid.CellText(row, 1));
    ui_.编辑框_服务次数->setText(ToText(ToNumber(grid.CellText(row, 2))));
    ui_.编辑框_单价->setText(ToText(ToNumber(grid.CellText(row, 3))));
}

bool ServiceChargeWindow::requireEntry(const QString &text, QWidget *box, const QString &label) {
    if (!text.isEmpty()) return true;
    box->setFocus();
    MessageBox(label + u"不能为空！"_s, kErrorTitle, MessageIcon::Error);
    return false;
}

void ServiceChargeWindow::onConfirm() {
    const QString name = ui_.组合框_服务名称->currentText();
    if (!requireEntry(name, ui_.组合框_服务名称, u"服务名称"_s)
        || !requireEntry(ui_.编辑框_服务次数->text(), ui_.编辑框_服务次数, u"服务次数"_s)
        || !requireEntry(ui_.编辑框_单价->text(), ui_.编辑框_单价, u"服务单价"_s))
        return;

    if (ui_.单选框_删除->isChecked()) {
        int row = 0, id = 0;
        if (!GetSelectedRowId(*ui_.高级表格_明细, row, id)) {
            MessageBox(u"请在表格选取要删除的数据！"_s, kHintTitle, MessageIcon::Error);
            return;
        }
        if (MessageBox(u"确定要删除该条数据吗？"_s, kHintTitle, MessageIcon::Question, MessageButtons::YesNo)
            != MessageAnswer::Yes)
            return;
        DeletePendingServiceLine(conn_, id, operator_);
        ListPendingServiceLines();
        ui_.单选框_添加->setChecked(true);
        loadedLineId_ = 0;
        ClearServiceEntryFields();
        return;
    }

    const std::optional<double> count = ParseAmount(ui_.编辑框_服务次数->text());
    if (!count || *count <= 0) {
        FocusAndSelectAllText(*ui_.编辑框_服务次数);
        MessageBox(u"服务次数必须大于零！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const std::optional<double> price = ParseAmount(ui_.编辑框_单价->text());
    if (!price) {
        FocusAndSelectAllText(*ui_.编辑框_单价);
        MessageBox(u"服务单价必须是数字！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const ServiceLine line{name, *count, *price};
    bool written = false;
    if (ui_.单选框_修改->isChecked() && loadedLineId_ > 0)
        written = UpdatePendingServiceLine(conn_, loadedLineId_, operator_, line, Now());
    else
        written = AddPendingServiceLine(conn_, operator_, line, Now()) > 0;
    if (!written) {
        ListPendingServiceLines();
        MessageBox(u"数据保存失败！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    ui_.单选框_添加->setChecked(true);
    loadedLineId_ = 0;
    ListPendingServiceLines();
    ClearServiceEntryFields();
}

bool ServiceChargeWindow::onCharge() {
    if (!CheckRight(kCaption + u"_收款"_s)) return false;
    if (ui_.编辑框_实收->text().isEmpty()) {
        ui_.编辑框_实收->setFocus();
        MessageBox(u"没发现处方内容或服务项目！"_s, kErrorTitle, MessageIcon::Error);
        return false;
    }
    if (ToNumber(pendingTotal_) <= kEpsilon) {
        Beep();
        ui_.组合框_服务名称->setFocus();
        return false;
    }
    const std::optional<double> paid = ParseAmount(ui_.编辑框_实收->text());
    if (!paid) {
        FocusAndSelectAllText(*ui_.编辑框_实收);
        MessageBox(u"实收必须是数字！"_s, kErrorTitle, MessageIcon::Error);
        return false;
    }
    const qint64 payer = PayerIdFromText(payerId_);
    const std::optional<QString> name = PayerName(rs_, payer);
    if (!name) {
        MessageBox(u"请先选择付款人！"_s, kHintTitle, MessageIcon::Warning);
        return false;
    }
    payerName_ = *name;

    CounterCharge charge;
    charge.kind = kCaption;
    charge.payerId = payer;
    charge.payerName = payerName_;
    charge.operatorName = operator_;
    charge.paid = *paid;
    charge.paymentMethod = ui_.组合框_付款方式->currentText();
    charge.note = ui_.编辑框_备注->toPlainText();
    charge.time = Now();
    const ChargeResult result = ChargeServices(conn_, charge);
    if (result.status == ChargeResult::NoLines) {
        ListPendingServiceLines();
        Beep();
        return false;
    }
    if (!result) {
        MessageBox(u"收款失败，数据未保存！"_s, kErrorTitle, MessageIcon::Error);
        return false;
    }
    lastChargedId_ = result.recordId;
    lastPaidText_ = ToText(*paid);
    ListPendingServiceLines();
    ui_.编辑框_应收->clear();
    ui_.编辑框_实收->clear();
    ui_.编辑框_备注->clear();
    ClearServiceEntryFields();
    return true;
}

void ServiceChargeWindow::onPrint() {
    if (!CheckRight(kCaption + u"_打印小票"_s)) return;
    if (!onCharge()) return;
    PrintVoucher(ToText(lastChargedId_), payerName_, lastPaidText_, ProgramPath(u"data/Fr/POS服务收费小票.fr3"_s), this,
                 rs_, appSettings().printMode);
}

void ServiceChargeWindow::onChangePayer() {
    ModuleWindowGroups groups;
    groups.returnTarget = ui_.编辑框_患者ID;
    groups.returnColumn = 0;
    OpenModuleWindow(u"患者管理"_s, 1, groups);
}

void ServiceChargeWindow::onPayerIdChanged(const QString &text) {
    const std::optional<QString> name = PayerName(rs_, PayerIdFromText(text));
    if (!name) return;
    payerId_ = text.trimmed();
    payerName_ = *name;
    ui_.编辑框_付款人->setText(payerName_);
    SaveDefaultPayerId(payerId_);
}

void ServiceChargeWindow::ListPendingServiceLines() {
    GridControl &grid = *ui_.高级表格_明细;
    {
        const QSignalBlocker blocker(grid);
        FillGridFromSql(rs_,
                        u"select 编号,名称,次数,单价,(次数*单价) as 小计 from YD_Zdfwmx where 对应ID=0 and 医师="_s
                            + SqlDialect::quote(operator_) + u" order by 编号"_s,
                        grid, u"40,180,80,80,80"_s, u"1,1,2,7,7"_s, u"5"_s, {});
        grid.SetFocusCell(0, 0);
    }
    pendingTotal_ = grid.RowCount() < 2 ? u"0"_s : grid.CellText(grid.RowCount() - 1, 4);
    ui_.编辑框_应收->setText(pendingTotal_);
    ui_.编辑框_实收->setText(pendingTotal_);
}

void ServiceChargeWindow::ClearServiceEntryFields() {
    QComboBox &combo = *ui_.组合框_服务名称;
    {
        const QSignalBlocker blocker(combo);
        combo.setCurrentIndex(-1);
        combo.setEditText({});
    }
    ui_.编辑框_服务次数->clear();
    ui_.编辑框_单价->clear();
    combo.setFocus();
}

void ServiceChargeWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    const int w = width(), h = height();
    ui_.标签_顶部标题->setGeometry(1, 1, w, ui_.标签_顶部标题->height());
    ui_.画板1->move(8, 68);
    const int panelWidth = ui_.画板2->width();
    const int gridHeight = std::max(0, h - 146);
    ui_.高级表格_明细->setGeometry(8, 108, std::max(0, w - panelWidth - 26), gridHeight);
    ui_.画板2->setGeometry(w - panelWidth - 8, 108, panelWidth, gridHeight);
}

void OpenServiceChargeWindow() {
    ServiceChargeWindow window;
    window.openModal();
}
