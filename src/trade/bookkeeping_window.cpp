/*
 * Enters or edits one fund-ledger row by hand, with bookkeepingRequest() carrying the values in
 * and out. The arguments must be stored before the window is built, because the constructor fills
 * the fields from them, or from the table row for an edit. onSave checks the fields, copies them
 * back into the request, saves the entry and delivers the new balance to the caller's box. The
 * destructor then empties the proposed values, so the next opening does not inherit them.
 */
#include "trade/bookkeeping_window.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "platform/host.h"
#include "platform/text.h"
#include "trade/bookkeeping.h"
#include "trade/trade_input.h"

using namespace Qt::StringLiterals;

namespace {
const QString kIncome = u"收入"_s;
const QString kHintTitle = u"提示"_s;
}  // namespace

BookkeepingWindow::BookkeepingWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"收支记帐"_s);
    connect(ui_.按钮_保存, &QPushButton::clicked, this, &BookkeepingWindow::onSave);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);

    // The lists below are filled through rs_, so the connection comes first.
    ConnectWindowDatabase(conn_, rs_);
    FillComboFromParameter(u"收支科目"_s, rs_, *ui_.组合框_科目);
    FillComboFromParameter(u"付款方式"_s, rs_, *ui_.组合框_付款方式);

    BookkeepingRequest &request = bookkeepingRequest();
    // The current time is the default; an edit replaces it below only when its row holds a valid
    // time.
    request.time = Now();
    const bool edit = request.entryId > 0;
    if (edit && rs_.Open(u"select * from _Funding where 编号=?"_s, {request.entryId})) {
        request.direction = rs_.ReadText(u"收支"_s);
        request.subject = rs_.ReadText(u"科目"_s);
        request.due = rs_.ReadNumber(u"应收"_s);
        request.paid = rs_.ReadNumber(u"实收"_s);
        request.payer = rs_.ReadText(u"付款人"_s);
        request.payee = rs_.ReadText(u"收款人"_s);
        request.payment = rs_.ReadText(u"付款方式"_s);
        if (const QDateTime time = rs_.ReadDate(u"时间"_s); time.isValid()) request.time = time;
        request.remark = rs_.ReadText(u"备注"_s);
        rs_.Close();
    }

    // Set as text and not picked from the list, so a subject that is no longer among the
    // parameters still shows.
    ui_.组合框_科目->setEditText(request.subject);
    SelectComboItemByText(request.direction, *ui_.组合框_收支);
    ui_.编辑框_应收->setText(ToText(request.due));
    ui_.编辑框_实收->setText(ToText(request.paid));
    ui_.编辑框_付款人->setText(request.payer);
    ui_.编辑框_收款人->setText(request.payee);
    ui_.组合框_付款方式->setEditText(request.payment);
    ui_.编辑框_备注->setText(request.remark);
    ui_.日期框1->setDateTime(request.time);
    // Run even when the list already shows the right entry, because this also sets the labels and
    // the sign used by the save.
    showDirection(request.direction);

    // An edit keeps the row's 增减, so its 收支 stays too; a new entry's sign follows the list.
    ui_.组合框_收支->setEnabled(!edit);
    // activated is emitted for the user's choice only, so the setCurrentIndex inside showDirection
    // does not call back here.
    connect(ui_.组合框_收支, &QComboBox::activated, this,
            [this] { showDirection(ui_.组合框_收支->currentText()); });
}

BookkeepingWindow::~BookkeepingWindow() {
    CloseWindowDatabase(conn_, rs_);
    // The widgets still exist in the destructor's body, so the date can be read here. It runs
    // after a save and after a cancel alike.
    ClearBookkeepingValues(ui_.日期框1->dateTime());
}

// Keeps labels, list and sign in step. The list must hold income at index 0 and expense at index
// 1. Text other than 收入, empty text included, counts as expense: 支出 gives the labels 应付 and 实付,
// index 1 and sign -1.
void BookkeepingWindow::showDirection(const QString &direction) {
    const bool income = direction == kIncome;
    ui_.标签_2->setText(income ? u"应收"_s : u"应付"_s);
    ui_.标签_3->setText(income ? u"实收"_s : u"实付"_s);
    ui_.组合框_收支->setCurrentIndex(income ? 0 : 1);
    sign_ = income ? 1 : -1;
    bookkeepingRequest().sign = sign_;
}

// Returns true when a field is empty or holds only spaces. The first such field in the table's
// order gets the focus and the only message, so the order here is the order in which the user is
// led through them.
bool BookkeepingWindow::refuseEmpty() {
    const struct {
        QString text;
        QString label;
        QWidget *box;
    } required[] = {
        {ui_.组合框_科目->currentText(), u"科目"_s, ui_.组合框_科目},
        {ui_.编辑框_应收->text(), u"应收"_s, ui_.编辑框_应收},
        {ui_.编辑框_实收->text(), u"实收"_s, ui_.编辑框_实收},
        {ui_.编辑框_付款人->text(), u"付款人"_s, ui_.编辑框_付款人},
        {ui_.编辑框_收款人->text(), u"收款人"_s, ui_.编辑框_收款人},
        {ui_.组合框_付款方式->currentText(), u"付款方式"_s, ui_.组合框_付款方式},
    };
    for (const auto &r : required) {
        if (!r.text.trimmed().isEmpty()) continue;
        r.box->setFocus();
        MessageBox(r.label + u"不能为空！"_s, kHintTitle, MessageIcon::Error);
        return true;
    }
    return false;
}

void BookkeepingWindow::onSave() {
    // Comes before the number check, so an empty amount is reported as empty and not as a wrong
    // number.
    if (refuseEmpty()) return;
    // An amount is the whole text as a number: "12abc" is refused, not read as 12.
    const std::optional<double> due = ParseAmount(ui_.编辑框_应收->text());
    const std::optional<double> paid = ParseAmount(ui_.编辑框_实收->text());
    // The name in the message is read from the label on screen, so an expense is told about 应付 or
    // 实付 and income about 应收 or 实收.
    for (const auto &[value, box, label] : {std::tuple(due, ui_.编辑框_应收, ui_.标签_2),
                                            std::tuple(paid, ui_.编辑框_实收, ui_.标签_3)}) {
        if (value) continue;
        box->setFocus();
        box->selectAll();
        MessageBox(label->text() + u"必须是数字！"_s, kHintTitle, MessageIcon::Error);
        return;
    }

    BookkeepingRequest &request = bookkeepingRequest();
    request.subject = ui_.组合框_科目->currentText();
    request.direction = ui_.组合框_收支->currentText();
    request.due = *due;
    request.paid = *paid;
    request.payer = ui_.编辑框_付款人->text();
    request.payee = ui_.编辑框_收款人->text();
    request.payment = ui_.组合框_付款方式->currentText();
    request.remark = ui_.编辑框_备注->text();
    request.time = ui_.日期框1->dateTime();

    FundEntry entry;
    entry.id = request.entryId;
    entry.parentId = ToInt(request.ownerId);
    entry.parentTable = request.ownerTable;
    entry.subject = request.subject;
    // showDirection set this together with the list, so the sign agrees with the direction text
    // stored below.
    entry.sign = sign_;
    entry.due = request.due;
    entry.paid = request.paid;
    entry.payer = request.payer;
    entry.payee = request.payee;
    entry.time = request.time;
    entry.paymentMethod = request.payment;
    entry.note = request.remark;
    entry.direction = request.direction;
    // The caller's own step runs inside the same transaction as the ledger row, so both are kept
    // or neither is.
    const FundPosting posted = SaveBookkeepingEntry(conn_, entry, u"收支记帐_更新数据"_s, request.alsoInSave);
    // The window stays open with its fields as typed, so the user can try again.
    if (!posted) {
        MessageBox(SaveFailureText(u"保存失败，数据未改变！"_s, conn_), u"错误"_s, MessageIcon::Error);
        return;
    }
    // Delivered only once the posting is committed. returnTarget is a QPointer, which turns null
    // if the caller's box has been destroyed in the meantime.
    DeliverText(request.returnTarget, ToText(posted.balance));
    MessageBox(u"数据已保存！"_s, kHintTitle, MessageIcon::Information);
    accept();
}

int OpenBookkeepingWindow(const BookkeepingArguments &arguments) {
    StoreBookkeepingArguments(arguments);
    BookkeepingWindow window;
    // Accepted comes from onSave after a successful save; the close button gives 0.
    return window.openModal() == QDialog::Accepted ? 1 : 0;
}
