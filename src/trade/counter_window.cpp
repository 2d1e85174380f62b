/*
 * Takes payment for a till's pending lines and prints the receipt, leaving the lines themselves to
 * the subclass through its virtual methods. attach has to run first, since it stores the controls,
 * opens the database and creates the key helper that the other methods use. showPendingTotal sets
 * pendingTotal_, which onCharge tests before it fills a CounterCharge and passes it to
 * chargeLines. onPrint goes through onCharge, and lastChargedId_ and lastPaidText_ carry the
 * outcome on to the receipt.
 */
#include "trade/counter_window.h"

#include "admin/module_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/print_driver.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"
#include "trade/counter_keys.h"
#include "trade/trade_input.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {
const QString kErrorTitle = u"错误"_s;
const QString kHintTitle = u"提示"_s;
// Totals come from text as doubles; one at or below this counts as nothing to charge.
constexpr double kEpsilon = 1e-7;
}  // namespace

CounterWindow::~CounterWindow() {
    // Hiding the dialog moves the focus out of its boxes, and an editable combo box then reports
    // its text as chosen: nothing may reach this window once its members are going.
    for (QObject *child : findChildren<QObject *>()) QObject::disconnect(child, nullptr, this, nullptr);
    // Closed only after the disconnects above, because onPayerIdChanged queries rs_.
    CloseWindowDatabase(conn_, rs_);
}

void CounterWindow::attach(const Controls &controls, const QString &caption, const QString &receipt) {
    controls_ = controls;
    caption_ = caption;
    receipt_ = receipt;
    operator_ = appSettings().personName;
    setWindowTitle(caption_);
    controls_.title->setText(caption_);
    ConnectWindowDatabase(conn_, rs_);
    // focusNextPrevChild is protected in QWidget, so the helper gets it as a lambda: true moves
    // the focus forward, false back.
    keys_ = new CounterKeys(this, [this](bool next) { focusNextPrevChild(next); });

    connect(controls_.charge, &QPushButton::clicked, this, [this] { onCharge(); });
    connect(controls_.print, &QPushButton::clicked, this, &CounterWindow::onPrint);
    connect(controls_.changePayer, &QPushButton::clicked, this, &CounterWindow::onChangePayer);
    // textChanged also fires when code sets the text, so an id written into the box by another
    // window arrives the same way as a typed one.
    connect(controls_.payerId, &QLineEdit::textChanged, this, &CounterWindow::onPayerIdChanged);
}

void CounterWindow::showPayment() {
    controls_.cashier->setText(operator_);
    payerId_ = DefaultPayerIdText();
    // The remembered payer is looked up again because the record may be gone. If the walk-in
    // customer isn't found either, the name stays empty, and onCharge repeats the lookup and
    // refuses to charge.
    std::optional<QString> name = PayerName(rs_, PayerIdFromText(payerId_));
    if (!name) {
        // No payer chosen yet (or the chosen one is gone): the walk-in customer pays.
        if (const qint64 walkIn = WalkInCustomerId(rs_); walkIn > 0) {
            payerId_ = QString::number(walkIn);
            name = PayerName(rs_, walkIn);
        }
    }
    payerName_ = name.value_or(QString());
    controls_.payer->setText(payerName_);
    FillComboFromParameter(u"付款方式"_s, rs_, *controls_.paymentMethod);
    if (controls_.paymentMethod->count() > 0) controls_.paymentMethod->setCurrentIndex(0);
}

void CounterWindow::setUpPaymentKeys() {
    MakeDecimalInput(controls_.paid);
    // The casts give the list one element type; line edits and a combo box together would not
    // compile in this loop.
    for (QWidget *box : {static_cast<QWidget *>(controls_.due), static_cast<QWidget *>(controls_.paid),
                         static_cast<QWidget *>(controls_.payer), static_cast<QWidget *>(controls_.cashier),
                         static_cast<QWidget *>(controls_.paymentMethod)})
        keys_->addTab(box, Qt::Key_Down, Qt::Key_Up);
    // Going through click() runs onPrint, so Down in the note box charges and prints in one step,
    // and does nothing while the button is disabled.
    keys_->addAction(controls_.note, [this] { controls_.print->click(); }, Qt::Key_Down, Qt::Key_Up);
}

QString CounterWindow::missingPayerMessage() const { return u"请先选择付款人！"_s; }

void CounterWindow::keyPressEvent(QKeyEvent *event) {
    // Escape must not close the till and drop the lines being collected.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    FormWindow::keyPressEvent(event);
}

// The text is passed apart from the box, so the box can be any widget that takes the focus.
bool CounterWindow::requireEntry(const QString &text, QWidget *box, const QString &label) {
    if (!text.isEmpty()) return true;
    box->setFocus();
    MessageBox(label + u"不能为空！"_s, kErrorTitle, MessageIcon::Error);
    return false;
}

void CounterWindow::deleteSelectedLine() {
    int row = 0, id = 0;
    if (!GetSelectedRowId(*controls_.lines, row, id)) {
        MessageBox(u"请在表格选取要删除的数据！"_s, kHintTitle, MessageIcon::Error);
        return;
    }
    if (MessageBox(u"确定要删除该条数据吗？"_s, kHintTitle, MessageIcon::Question, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    deletePendingLine(id);
    listPendingLines();
    // The deleted line may be the one loaded for a change, so the form goes back to adding and
    // forgets its id.
    controls_.add->setChecked(true);
    loadedLineId_ = 0;
    clearEntryFields();
}

void CounterWindow::finishLineWrite(bool written) {
    // After a failure the mode, loadedLineId_ and the entry fields stay as they are, so the same
    // input can be tried again.
    if (!written) {
        listPendingLines();
        MessageBox(u"数据保存失败！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    controls_.add->setChecked(true);
    loadedLineId_ = 0;
    listPendingLines();
    clearEntryFields();
}

void CounterWindow::showPendingTotal(int totalColumn) {
    const GridControl &grid = *controls_.lines;
    // The totals are in the last row: with 5 rows the text comes from row 4. Fewer than 2 rows
    // means there is no total to read, and "0" is used.
    pendingTotal_ = grid.RowCount() < 2 ? u"0"_s : grid.CellText(grid.RowCount() - 1, totalColumn);
    controls_.due->setText(pendingTotal_);
    // The paid box starts with the full total, so an exact payment needs no typing.
    controls_.paid->setText(pendingTotal_);
}

// The checks run from right to amount to payer, and nothing is written before chargeLines. True is
// returned only after a successful charge, which onPrint relies on.
bool CounterWindow::onCharge() {
    // caption_ is also the first part of the right's name and the kind stored in the charge: the
    // caption 零售 asks for 零售_收款. Changing a caption therefore changes more than the title.
    if (!CheckRight(caption_ + u"_收款"_s)) return false;
    if (controls_.paid->text().isEmpty()) {
        controls_.paid->setFocus();
        // With lines to charge, what is missing is the amount paid.
        MessageBox(ToNumber(pendingTotal_) > kEpsilon ? u"实收不能为空！"_s : u"没发现处方内容或服务项目！"_s,
                   kErrorTitle, MessageIcon::Error);
        return false;
    }
    if (ToNumber(pendingTotal_) <= kEpsilon) {
        Beep();
        entryBox()->setFocus();
        return false;
    }
    const std::optional<double> paid = ParseAmount(controls_.paid->text());
    if (!paid) {
        FocusAndSelectAllText(*controls_.paid);
        MessageBox(u"实收必须是数字！"_s, kErrorTitle, MessageIcon::Error);
        return false;
    }
    const qint64 payer = PayerIdFromText(payerId_);
    // Looked up again at this point because the payer may have been removed or renamed since being
    // chosen.
    const std::optional<QString> name = PayerName(rs_, payer);
    if (!name) {
        MessageBox(missingPayerMessage(), kHintTitle, MessageIcon::Warning);
        return false;
    }
    payerName_ = *name;

    CounterCharge charge;
    charge.kind = caption_;
    charge.payerId = payer;
    charge.payerName = payerName_;
    charge.operatorName = operator_;
    charge.paid = *paid;
    charge.paymentMethod = controls_.paymentMethod->currentText();
    charge.note = controls_.note->toPlainText();
    charge.time = Now();
    const ChargeResult result = chargeLines(charge);
    // The pending lines were gone by the time of the charge, so the grid is brought up to date.
    if (result.status == ChargeResult::NoLines) {
        listPendingLines();
        Beep();
        return false;
    }
    if (result.status == ChargeResult::Short) {
        // Another till sold the goods since the line was entered: nothing was charged.
        MessageBox(StockShortageText(result.shortage), u"库存不足"_s, MessageIcon::Error);
        listPendingLines();
        return false;
    }
    // The remaining failures leave the grid and the payment boxes untouched, so the operator can
    // try again.
    if (!result) {
        MessageBox(SaveFailureText(u"收款失败，数据未保存！"_s, conn_), kErrorTitle, MessageIcon::Error);
        return false;
    }
    // Kept in members because the paid box is emptied below, before onPrint needs the amount.
    lastChargedId_ = result.recordId;
    lastPaidText_ = ToText(*paid);
    listPendingLines();
    // Cleared after the relisting, since a listing that calls showPendingTotal writes the total
    // into both boxes.
    controls_.due->clear();
    controls_.paid->clear();
    controls_.note->clear();
    clearEntryFields();
    return true;
}

void CounterWindow::onPrint() {
    // Checked before the charge, so an operator who lacks the print right doesn't take the money
    // first and then fail to print. The charge right is checked separately in onCharge.
    if (!CheckRight(caption_ + u"_打印小票"_s)) return;
    if (!onCharge()) return;
    // The charge has committed: the bridge reads it on its own connection.
    PrintVoucher(ToText(lastChargedId_), payerName_, lastPaidText_, ProgramPath(receipt_), this, rs_,
                 appSettings().printMode);
}

void CounterWindow::onChangePayer() {
    ModuleWindowGroups groups;
    // A patient added here gets its 姓名简拼 and may be read from an ID card, as from the menu.
    groups.scan = true;
    groups.nameField = u"姓名"_s;
    groups.pinyinField = u"姓名简拼"_s;
    // The chosen id is meant to come back through this box, whose textChanged signal runs
    // onPayerIdChanged; no result is read here.
    groups.returnTarget = controls_.payerId;
    groups.returnColumn = 0;
    OpenModuleWindow(u"患者管理"_s, 1, groups);
}

void CounterWindow::onPayerIdChanged(const QString &text) {
    const std::optional<QString> name = PayerName(rs_, PayerIdFromText(text));
    // An id without a payer is ignored and the previous payer stays, for example while a longer
    // number is still being typed.
    if (!name) return;
    payerId_ = text.trimmed();
    payerName_ = *name;
    controls_.payer->setText(payerName_);
    SaveDefaultPayerId(payerId_);
}

void CounterWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    const int w = width(), h = height();
    controls_.title->setGeometry(1, 1, w, controls_.title->height());
    controls_.topPanel->move(8, 68);
    const int panelWidth = controls_.sidePanel->width();
    // Sizes are kept from going negative in a small window. At 1000 by 700 with a panel 250 wide,
    // the grid is 724 wide and 554 high, ends at 732, and the panel runs from 742 to 992.
    const int gridHeight = std::max(0, h - 146);
    controls_.lines->setGeometry(8, 108, std::max(0, w - panelWidth - 26), gridHeight);
    controls_.sidePanel->setGeometry(w - panelWidth - 8, 108, panelWidth, gridHeight);
}
