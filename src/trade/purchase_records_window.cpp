/*
 * Lists purchase vouchers or sales returns from one table and lets the user inspect, delete,
 * export or print them. The mode is read once at construction: category_ limits every listing,
 * while mode_ supplies the title and the names of rights and log entries. A query runs from
 * onQuery through BuildQueryCondition to ListPurchaseRecords. Details, deletion and voucher
 * printing take the id from the selected row.
 */
#include "trade/purchase_records_window.h"

#include "admin/export_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/print_driver.h"
#include "core/record_query.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/window_modes.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"
#include "trade/stock_in.h"
#include "trade/stock_view_request.h"
#include "trade/stock_view_window.h"

using namespace Qt::StringLiterals;

namespace {
// Position of 实付金额 in the select of ListPurchaseRecords, counted from 0; it must follow a change
// of the columns there.
constexpr int kPaidColumn = 6;
const QString kDateItem = u"购进日期"_s;
}  // namespace

PurchaseRecordsWindow::PurchaseRecordsWindow(QWidget *parent) : FormWindow(parent), mode_(PurchaseRecordsMode()) {
    ui_.setupUi(this);
    setObjectName(u"购进记录"_s);
    // Any mode other than this exact text is handled as a purchase.
    const bool returns = mode_ == u"销售退货记录"_s;
    category_ = returns ? u"销售退货"_s : u"药品购进"_s;
    setWindowTitle(mode_);
    ui_.标签_顶部标题->setText(mode_);

    connect(ui_.按钮_查询, &QPushButton::clicked, this, &PurchaseRecordsWindow::onQuery);
    // Refreshing lists every record of the category, not just today's, and empties the keyword so
    // that it doesn't suggest a filter.
    connect(ui_.按钮_刷新, &QPushButton::clicked, this, [this] {
        ui_.编辑框_关键字->clear();
        ListPurchaseRecords({});
    });
    connect(ui_.组合框_查询项目, &QComboBox::activated, this, &PurchaseRecordsWindow::onKeywordMode);
    connect(ui_.组合框_查询条件, &QComboBox::activated, this, &PurchaseRecordsWindow::onKeywordMode);
    connect(ui_.按钮_明细, &QPushButton::clicked, this, &PurchaseRecordsWindow::onDetails);
    connect(ui_.按钮_删除, &QPushButton::clicked, this, &PurchaseRecordsWindow::onDelete);
    connect(ui_.按钮_打印凭证, &QPushButton::clicked, this, &PurchaseRecordsWindow::onPrintVoucher);
    connect(ui_.按钮_导出, &QPushButton::clicked, this, &PurchaseRecordsWindow::onExport);
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &PurchaseRecordsWindow::onPrint);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);

    ConnectWindowDatabase(conn_, rs_);
    // The date must stay at index 1, which ShowTodaysPurchaseRecords selects by number.
    ui_.组合框_查询项目->addItems({returns ? u"患者姓名"_s : u"供应商"_s, kDateItem, u"经手人"_s, u"付款方式"_s, u"仓库"_s});
    ui_.组合框_查询条件->setCurrentIndex(0);
    ShowTodaysPurchaseRecords();
}

PurchaseRecordsWindow::~PurchaseRecordsWindow() { CloseWindowDatabase(conn_, rs_); }

// condition is appended after the category test, so it has to begin with "and" or be empty. The
// highest 编号 comes first.
void PurchaseRecordsWindow::ListPurchaseRecords(const QString &condition) {
    // For returns the 供应商 column holds the patient's name, so it is only given another heading.
    const QString column = category_ == u"销售退货"_s ? u"(供应商) as 患者姓名 "_s : u"供应商"_s;
    FillGridFromSql(rs_,
                    u"select 编号,"_s + column + u",购进日期,票据编号,经手人,应付金额,实付金额,付款方式,仓库,备注 from YD_Jhrk "
                    "where 类别="_s + conn_.dialect().quote(category_) + condition + u" order by 编号 desc"_s,
                    *ui_.高级表格_购进, u"40,150,80,80,60,80,80,80,80,260"_s, u"1,1,3,1,1,2,2,1,1,1"_s, u"7"_s, {});
}

void PurchaseRecordsWindow::ShowTodaysPurchaseRecords() {
    ui_.组合框_查询项目->setCurrentIndex(1);
    // "Today" whatever operator the last query used.
    ui_.组合框_查询条件->setCurrentIndex(0);
    // Setting an index from code doesn't emit activated, so onKeywordMode doesn't run and the
    // box's mode and enabled state are set here.
    SetKeywordInputMode(ui_.编辑框_关键字, DateTimeInput);
    ui_.编辑框_关键字->setEnabled(true);
    ui_.编辑框_关键字->setText(Now().date().toString(Qt::ISODate));
    onQuery();
}

void PurchaseRecordsWindow::onQuery() {
    const QString keyword = ui_.编辑框_关键字->text();
    if (keyword.isEmpty()) {
        MessageBox(u"关键字不能为空！"_s, u"错误"_s, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    QString field = ui_.组合框_查询项目->currentText();
    const bool date = field == kDateItem;
    // 患者姓名 is only an alias in the select, and the where clause needs the real column name.
    if (field == u"患者姓名"_s) field = u"供应商"_s;
    ListPurchaseRecords(BuildQueryCondition(u"and"_s, field, ui_.组合框_查询条件->currentText(), keyword,
                                            date ? DateValue : TextValue, conn_.dialect()));
}

void PurchaseRecordsWindow::onKeywordMode() {
    UpdateKeywordBox(ui_.编辑框_关键字, ui_.组合框_查询项目->currentText() == kDateItem,
                     ui_.组合框_查询条件->currentText());
}

void PurchaseRecordsWindow::onDetails() {
    int row = 0, id = 0;
    if (!GetSelectedRowId(*ui_.高级表格_购进, row, id)) return;
    // The request is a shared object reached by reference, so both fields are set before each
    // opening and nothing is carried over from an earlier use.
    StockViewRequest &request = stockViewRequest();
    request.picker = false;
    request.voucherId = id;
    OpenStockView(this);
}

void PurchaseRecordsWindow::onDelete() {
    if (!CheckRight(mode_ + u"_删除"_s)) return;
    int row = 0, id = 0;
    if (!GetSelectedRowId(*ui_.高级表格_购进, row, id)) return;
    // Deleting a voucher is more than removing a row: as the question tells the user, stock goes
    // down and the fund balance goes up.
    if (MessageBox(u"删除记录将视为出库退单，药品库存减少，资金余额增加。\r\n确定要删除该条数据吗？"_s, u"提示"_s,
                   MessageIcon::Question, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    const VoucherDelete deleted = DeletePurchaseVoucher(conn_, id, mode_ + u"记录_删除"_s);
    // A shortage is tested before the general failure so that the user sees which stock is
    // lacking.
    if (deleted.status == VoucherDelete::Short)
        MessageBox(StockShortageText(deleted.shortage) + u"\r\n删除失败，数据未改变！"_s, u"库存不足"_s,
                   MessageIcon::Error);
    else if (!deleted)
        MessageBox(SaveFailureText(u"删除失败，数据未改变！"_s, conn_), u"错误"_s, MessageIcon::Error);
    // Runs after a failure too, and replaces the user's last query with today's list.
    ShowTodaysPurchaseRecords();
}

void PurchaseRecordsWindow::onPrintVoucher() {
    int row = 0, id = 0;
    if (!GetSelectedRowId(*ui_.高级表格_购进, row, id)) return;
    // The paid amount is taken as shown in the grid and isn't read from the database again.
    PrintPurchaseVoucher(QString::number(id), ui_.高级表格_购进->CellText(row, kPaidColumn),
                         ProgramPath(u"data/Fr/购进凭证.fr3"_s), 0);
}

void PurchaseRecordsWindow::onExport() {
    // One text serves as both the right and the log entry, so the two can't drift apart.
    const QString operation = mode_ + u"记录_导出"_s;
    if (!CheckRight(operation)) return;
    WriteOperationLog(operation, conn_);
    ExportGridToExcelFile(ui_.高级表格_购进, ProposedExportPath());
}

void PurchaseRecordsWindow::onPrint() {
    const QString operation = mode_ + u"记录_打印"_s;
    if (!CheckRight(operation)) return;
    // Logged once the right is confirmed and before the preview opens, whether or not anything is
    // then printed.
    WriteOperationLog(operation, conn_);
    ui_.高级表格_购进->SetPrintTitle(appSettings().clinicName + mode_ + u"记录"_s, u"宋体"_s, 20);
    ui_.高级表格_购进->PrintPreview();
}

int OpenPurchaseRecordsWindow(QWidget *parent) {
    // The window lives on the stack: openModal returns after it closes, and the destructor then
    // releases its database connection.
    PurchaseRecordsWindow window(parent);
    return window.openModal();
}
