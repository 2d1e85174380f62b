#include "trade/retail_records_window.h"

#include "admin/export_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/print_driver.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/window_modes.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"
#include "trade/counter_records.h"
#include "trade/counter_sale.h"
#include "trade/line_details_window.h"

using namespace Qt::StringLiterals;

namespace {
const QString kSaleRecords = u"药品零售记录"_s;
const QString kReturnRecords = u"购进退货记录"_s;
}  // namespace

RetailRecordsWindow::RetailRecordsWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"零售记录"_s);
    mode_ = RetailRecordsMode() == kReturnRecords ? kReturnRecords : kSaleRecords;

    connect(ui_.按钮_查询, &QPushButton::clicked, this, &RetailRecordsWindow::onQuery);
    connect(ui_.编辑框_关键字, &QLineEdit::returnPressed, this, &RetailRecordsWindow::onQuery);
    connect(ui_.按钮_刷新, &QPushButton::clicked, this, &RetailRecordsWindow::onRefresh);
    connect(ui_.组合框_查询项目, &QComboBox::activated, this, &RetailRecordsWindow::onListClosed);
    connect(ui_.组合框_查询条件, &QComboBox::activated, this, &RetailRecordsWindow::onListClosed);
    connect(ui_.按钮_明细, &QPushButton::clicked, this, &RetailRecordsWindow::onDetails);
    connect(ui_.按钮_打印小票, &QPushButton::clicked, this, &RetailRecordsWindow::onReprint);
    connect(ui_.按钮_导出, &QPushButton::clicked, this, &RetailRecordsWindow::onExport);
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &RetailRecordsWindow::onPrint);
    connect(ui_.按钮_删除, &QPushButton::clicked, this, &RetailRecordsWindow::onDelete);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
    // 收费 has nothing to do in this window.
    ui_.按钮_收费->setEnabled(false);

    ConnectWindowDatabase(conn_, rs_);
    FillCounterRecordQueryBar(*ui_.组合框_查询项目, *ui_.组合框_查询条件);
    setWindowTitle(mode_);
    ui_.标签_顶部标题->setText(mode_);
    ShowTodaysRetailRecords();
}

RetailRecordsWindow::~RetailRecordsWindow() { CloseWindowDatabase(conn_, rs_); }

QString RetailRecordsWindow::recordKind() const {
    return mode_ == kReturnRecords ? u"购进退货"_s : u"药品零售"_s;
}

void RetailRecordsWindow::ListRetailRecords(const QString &condition) {
    const QString timeColumn = mode_ == kReturnRecords ? u"(a.就诊时间) as 时间"_s : u"a.就诊时间"_s;
    FillGridFromSql(rs_,
                    u"select a.编号,b.姓名,"_s + timeColumn
                        + u",a.药品金额,a.补偿金额,a.收费,a.收费标记,a.取药标记 from YD_Zd a,YD_Hz b where b.编号=a.患者ID "
                          "and a.处方类别="_s
                        + SqlDialect::quote(recordKind()) + condition + u" order by a.编号 desc"_s,
                    *ui_.高级表格_记录, u"40,80,150,100,100,80,80,80"_s, u"1,1,1,2,2,1,1,1"_s, u"4,5"_s, {});
}

void RetailRecordsWindow::ShowTodaysRetailRecords() {
    ShowTodayInQueryBar(*ui_.组合框_查询项目, *ui_.组合框_查询条件, *ui_.编辑框_关键字);
    onQuery();
}

void RetailRecordsWindow::onQuery() {
    const CounterRecordCondition query =
        BuildCounterRecordCondition(ui_.组合框_查询项目->currentText(), ui_.组合框_查询条件->currentText(),
                                    ui_.编辑框_关键字->text(), conn_.dialect());
    if (!query.ok) {
        MessageBox(query.message, u"错误"_s, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    ListRetailRecords(query.condition);
}

void RetailRecordsWindow::onRefresh() {
    ui_.编辑框_关键字->clear();
    ListRetailRecords({});
}

void RetailRecordsWindow::onListClosed() {
    UpdateCounterKeywordBox(*ui_.组合框_查询项目, *ui_.组合框_查询条件, *ui_.编辑框_关键字);
}

bool RetailRecordsWindow::selectedRecord(int &row, int &id) const {
    return GetSelectedRowId(*ui_.高级表格_记录, row, id);
}

void RetailRecordsWindow::onDetails() {
    if (!CheckRight(mode_ + u"_明细"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    WriteOperationLog(mode_ + u"记录_查看处方详情"_s, conn_);
    lineDetailsRequest() = LineDetailsRequest{ToText(id), u"药品"_s};
    OpenLineDetails(this);
}

void RetailRecordsWindow::onReprint() {
    if (!CheckRight(mode_ + u"_打印小票"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    const GridControl &grid = *ui_.高级表格_记录;
    PrintVoucher(ToText(id), grid.CellText(row, 1), grid.CellText(row, 3), ProgramPath(u"data/Fr/POS小票.fr3"_s), this,
                 rs_, appSettings().printMode);
}

void RetailRecordsWindow::onExport() {
    if (!CheckRight(mode_ + u"_导出"_s)) return;
    WriteOperationLog(mode_ + u"记录_导出"_s, conn_);
    ExportGridToExcelFile(ui_.高级表格_记录, ProposedExportPath());
}

void RetailRecordsWindow::onPrint() {
    if (!CheckRight(mode_ + u"_打印"_s)) return;
    WriteOperationLog(mode_ + u"记录_打印"_s, conn_);
    ui_.高级表格_记录->SetPrintTitle(appSettings().clinicName + mode_ + u"记录"_s, u"宋体"_s, 20);
    ui_.高级表格_记录->PrintPreview();
}

void RetailRecordsWindow::onDelete() {
    if (!CheckRight(mode_ + u"_删除"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    if (MessageBox(u"删除记录将视为购进入库，药品库存增加，资金余额减少。\r\n确定要删除该条数据吗？"_s, u"提示"_s,
                   MessageIcon::Question, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    const RecordDelete result = DeleteRetailRecord(conn_, id, recordKind(), mode_ + u"记录_删除"_s);
    if (result == RecordDelete::Failed) {
        MessageBox(u"删除失败，数据未改变！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    ShowTodaysRetailRecords();
}

void RetailRecordsWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    const int w = width(), h = height();
    ui_.标签_顶部标题->setGeometry(0, 0, w, 60);
    ui_.画板_查打->move(8, 67);
    ui_.画板_功能->move(w - ui_.画板_功能->width() - 10, 67);
    ui_.高级表格_记录->setGeometry(8, 96, std::max(0, w - 24), std::max(0, h - 132));
}

void OpenRetailRecordsWindow() {
    RetailRecordsWindow window;
    window.openModal();
}
