#include "trade/service_charge_records_window.h"

#include "admin/export_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/print_driver.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"
#include "trade/counter_records.h"
#include "trade/counter_sale.h"
#include "trade/line_details_window.h"

using namespace Qt::StringLiterals;

namespace {
const QString kCaption = u"服务收费记录"_s;
}  // namespace

ServiceChargeRecordsWindow::ServiceChargeRecordsWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"服务收费记录"_s);

    connect(ui_.按钮_查询, &QPushButton::clicked, this, &ServiceChargeRecordsWindow::onQuery);
    connect(ui_.编辑框_关键字, &QLineEdit::returnPressed, this, &ServiceChargeRecordsWindow::onQuery);
    connect(ui_.按钮_刷新, &QPushButton::clicked, this, &ServiceChargeRecordsWindow::onRefresh);
    connect(ui_.组合框_查询项目, &QComboBox::activated, this, &ServiceChargeRecordsWindow::onListClosed);
    connect(ui_.组合框_查询条件, &QComboBox::activated, this, &ServiceChargeRecordsWindow::onListClosed);
    connect(ui_.按钮_明细, &QPushButton::clicked, this, &ServiceChargeRecordsWindow::onDetails);
    connect(ui_.按钮_打印小票, &QPushButton::clicked, this, &ServiceChargeRecordsWindow::onReprint);
    connect(ui_.按钮_导出, &QPushButton::clicked, this, &ServiceChargeRecordsWindow::onExport);
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &ServiceChargeRecordsWindow::onPrint);
    connect(ui_.按钮_删除, &QPushButton::clicked, this, &ServiceChargeRecordsWindow::onDelete);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
    // 收费 has nothing to do in this window.
    ui_.按钮_收费->setEnabled(false);

    ConnectWindowDatabase(conn_, rs_);
    FillCounterRecordQueryBar(*ui_.组合框_查询项目, *ui_.组合框_查询条件);
    setWindowTitle(kCaption);
    ui_.标签_顶部标题->setText(kCaption);
    ShowTodaysServiceRecords();
}

ServiceChargeRecordsWindow::~ServiceChargeRecordsWindow() { CloseWindowDatabase(conn_, rs_); }

void ServiceChargeRecordsWindow::ListServiceChargeRecords(const QString &condition) {
    FillGridFromSql(rs_,
                    u"select a.编号,b.姓名,a.就诊时间,a.服务金额,a.补偿金额,a.收费,a.收费标记 from YD_Zd a,YD_Hz b "
                    "where b.编号=a.患者ID and a.处方类别='服务收费'"_s
                        + condition + u" order by a.编号 desc"_s,
                    *ui_.高级表格_记录, u"40,80,150,100,0,80,80,80"_s, u"1,1,1,7,2,1,1"_s, u"4"_s, {});
}

void ServiceChargeRecordsWindow::ShowTodaysServiceRecords() {
    ShowTodayInQueryBar(*ui_.组合框_查询项目, *ui_.组合框_查询条件, *ui_.编辑框_关键字);
    onQuery();
}

void ServiceChargeRecordsWindow::onQuery() {
    const CounterRecordCondition query =
        BuildCounterRecordCondition(ui_.组合框_查询项目->currentText(), ui_.组合框_查询条件->currentText(),
                                    ui_.编辑框_关键字->text(), conn_.dialect());
    if (!query.ok) {
        MessageBox(query.message, u"错误"_s, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    ListServiceChargeRecords(query.condition);
}

void ServiceChargeRecordsWindow::onRefresh() {
    ui_.编辑框_关键字->clear();
    ListServiceChargeRecords({});
}

void ServiceChargeRecordsWindow::onListClosed() {
    UpdateCounterKeywordBox(*ui_.组合框_查询项目, *ui_.组合框_查询条件, *ui_.编辑框_关键字);
}

bool ServiceChargeRecordsWindow::selectedRecord(int &row, int &id) const {
    return GetSelectedRowId(*ui_.高级表格_记录, row, id);
}

void ServiceChargeRecordsWindow::onDetails() {
    if (!CheckRight(kCaption + u"_明细"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    WriteOperationLog(kCaption + u"_明细"_s, conn_);
    lineDetailsRequest() = LineDetailsRequest{ToText(id), u"服务收费"_s};
    OpenLineDetails(this);
}

void ServiceChargeRecordsWindow::onReprint() {
    if (!CheckRight(kCaption + u"_打印小票"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    const GridControl &grid = *ui_.高级表格_记录;
    PrintVoucher(ToText(id), grid.CellText(row, 1), grid.CellText(row, 3),
                 ProgramPath(u"data/Fr/POS服务收费小票.fr3"_s), this, rs_, appSettings().printMode);
}

void ServiceChargeRecordsWindow::onExport() {
    if (!CheckRight(kCaption + u"_导出"_s)) return;
    WriteOperationLog(kCaption + u"_导出"_s, conn_);
    ExportGridToExcelFile(ui_.高级表格_记录, ProposedExportPath());
}

void ServiceChargeRecordsWindow::onPrint() {
    if (!CheckRight(kCaption + u"_打印"_s)) return;
    WriteOperationLog(kCaption + u"_打印"_s, conn_);
    ui_.高级表格_记录->SetPrintTitle(appSettings().clinicName + kCaption, u"宋体"_s, 20);
    ui_.高级表格_记录->PrintPreview();
}

void ServiceChargeRecordsWindow::onDelete() {
    if (!CheckRight(kCaption + u"_删除"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    if (MessageBox(u"确定要删除该条数据吗？"_s, u"提示"_s, MessageIcon::Question, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    if (DeleteServiceRecord(conn_, id, kCaption + u"_删除"_s) == RecordDelete::Failed) {
        MessageBox(u"删除失败，数据未改变！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    ShowTodaysServiceRecords();
}

void ServiceChargeRecordsWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    const int w = width(), h = height();
    ui_.标签_顶部标题->setGeometry(0, 0, w, 60);
    ui_.画板_查打->move(8, 67);
    ui_.画板_功能->move(w - ui_.画板_功能->width() - 10, 67);
    ui_.高级表格_记录->setGeometry(8, 96, std::max(0, w - 24), std::max(0, h - 132));
}

void OpenServiceChargeRecordsWindow() {
    ServiceChargeRecordsWindow window;
    window.openModal();
}
