#include "clinical/diagnosis_records_window.h"

#include "admin/component_form.h"
#include "admin/export_window.h"
#include "clinical/diagnosis_records.h"
#include "clinical/prescribing_window.h"
#include "clinical/prescription_details_window.h"
#include "clinical/prescription_print.h"
#include "clinical/prescription_save.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/ledger.h"
#include "core/print_driver.h"
#include "core/record_query.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <QPointer>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

const QString kErrorTitle = u"错误"_s;

// Columns of 高级表格_记录.
enum RecordColumn { kName = 1, kKind = 4, kTotal = 7, kChargedMark = 14, kDispensedMark = 15 };

const QString kMark = u"√"_s;

} // namespace

QString &diagnosisRecordsKeyword() {
    static QString keyword;
    return keyword;
}

DiagnosisRecordsWindow::DiagnosisRecordsWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"诊断记录"_s);
    ConnectWindowDatabase(conn_, rs_);
    ui_.组合框_查询项目->addItems(DiagnosisRecordItems());
    ui_.组合框_查询条件->addItems(QueryConditionWords());
    const PrescribingOptions names = ReadPrescribingOptions();
    dispenser_ = names.dispenser;
    cashier_ = names.cashier;

    connect(ui_.按钮_查询, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onQuery);
    connect(ui_.编辑框_关键字, &QLineEdit::returnPressed, this, &DiagnosisRecordsWindow::onQuery);
    connect(ui_.按钮_刷新, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onRefresh);
    connect(ui_.组合框_查询项目, &QComboBox::activated, this, &DiagnosisRecordsWindow::onListClosed);
    connect(ui_.组合框_查询条件, &QComboBox::activated, this, &DiagnosisRecordsWindow::onListClosed);
    connect(ui_.按钮_新增处方, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onNewPrescription);
    connect(ui_.按钮_修改处方, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onChangePrescription);
    connect(ui_.按钮_删除, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onDelete);
    connect(ui_.按钮_收费, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onCharge);
    connect(ui_.编辑框1, &QLineEdit::textChanged, this, &DiagnosisRecordsWindow::onBalanceDelivered);
    connect(ui_.按钮_取药, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onDispense);
    connect(ui_.按钮_打印发票, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onPrintInvoice);
    connect(ui_.按钮_打印处方, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onPrintPrescription);
    connect(ui_.按钮_处方详情, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onDetails);
    connect(ui_.按钮_附件, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onAttachments);
    connect(ui_.按钮_导出, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onExport);
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &DiagnosisRecordsWindow::onPrint);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);

    const QString name = diagnosisRecordsKeyword();
    if (name.isEmpty()) {
        ShowTodaysDiagnosisRecords();
        return;
    }
    ui_.组合框_查询项目->setCurrentIndex(0);
    SetKeywordInputMode(ui_.编辑框_关键字, NormalInput);
    ui_.编辑框_关键字->setText(name);
    onQuery();
}

DiagnosisRecordsWindow::~DiagnosisRecordsWindow() {
    CloseWindowDatabase(conn_, rs_);
    diagnosisRecordsKeyword().clear();
}

void DiagnosisRecordsWindow::ShowTodaysDiagnosisRecords() {
    ui_.组合框_查询项目->setCurrentIndex(1);
    // Today whatever operator the last query used.
    ui_.组合框_查询条件->setCurrentIndex(0);
    SetKeywordInputMode(ui_.编辑框_关键字, DateTimeInput);
    ui_.编辑框_关键字->setEnabled(true);
    ui_.编辑框_关键字->setText(Now().date().toString(u"yyyy-MM-dd"_s));
    onQuery();
}

void DiagnosisRecordsWindow::FillDiagnosisRecordGrid(const QString &condition) {
    FillGridFromSql(rs_, DiagnosisRecordSql(condition), *ui_.高级表格_记录,
                    u"40,80,120,180,80,80,80,80,80,60,60,60,60,150,80,80,150,0,0,0,0,0,0,0,0,0,0,0,0"_s,
                    u"1,1,3,1,1,2,2,2,2,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"_s, u"6,7,8,9"_s, {});
}

void DiagnosisRecordsWindow::onQuery() {
    const DiagnosisRecordCondition query =
        BuildDiagnosisRecordCondition(ui_.组合框_查询项目->currentText(), ui_.组合框_查询条件->currentText(),
                                      ui_.编辑框_关键字->text(), conn_.dialect());
    if (!query.ok) {
        MessageBox(query.message, kErrorTitle, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    FillDiagnosisRecordGrid(query.condition);
}

void DiagnosisRecordsWindow::onRefresh() {
    ui_.编辑框_关键字->clear();
    FillDiagnosisRecordGrid({});
}

void DiagnosisRecordsWindow::onListClosed() {
    UpdateKeywordBox(ui_.编辑框_关键字, ui_.组合框_查询项目->currentText() == kVisitTimeItem,
                     ui_.组合框_查询条件->currentText());
    ui_.编辑框_关键字->setFocus();
}

bool DiagnosisRecordsWindow::selectedVisit(const QString &right, int &row, int &id) {
    return CheckRight(right) && GetSelectedRowId(*ui_.高级表格_记录, row, id);
}

void DiagnosisRecordsWindow::openPrescribing(const QString &visitId, const QString &kind) {
    PrescribingState &state = prescribingState();
    state = PrescribingState();
    state.visitId = visitId;
    state.kind = kind;
    state.fromRecordsWindow = true;
    state.refreshRecords = [window = QPointer<DiagnosisRecordsWindow>(this)] {
        if (window) window->ShowTodaysDiagnosisRecords();
    };
    OpenPrescribingWindow();
}

void DiagnosisRecordsWindow::onNewPrescription() {
    if (!CheckRight(u"诊断记录_新增处方"_s)) return;
    openPrescribing(u"0"_s, kWesternPrescription);
}

void DiagnosisRecordsWindow::onChangePrescription() {
    int row = 0, id = 0;
    if (!selectedVisit(u"诊断记录_修改处方"_s, row, id)) return;
    openPrescribing(QString::number(id), ui_.高级表格_记录->CellText(row, kKind));
}

void DiagnosisRecordsWindow::onDelete() {
    int row = 0, id = 0;
    if (!selectedVisit(u"诊断记录_删除"_s, row, id)) return;
    if (MessageBox(u"删除记录将视为购进入库，药品库存增加，资金余额减少。\r\n确定要删除该条数据吗？"_s, u"提示"_s,
                   MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    if (DeleteRecord(conn_, id) == RecordChange::Failed) {
        MessageBox(u"删除失败，数据未改变！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    ShowTodaysDiagnosisRecords();
}

void DiagnosisRecordsWindow::onCharge() {
    int row = 0, id = 0;
    if (!selectedVisit(u"诊断记录_收费"_s, row, id)) return;
    const GridControl &grid = *ui_.高级表格_记录;
    BookkeepingArguments charge;
    charge.direction = u"收入"_s;
    charge.ownerId = QString::number(id);
    charge.ownerTable = u"YD_Zd"_s;
    charge.returnTarget = ui_.编辑框1;
    if (grid.CellText(row, kChargedMark) != kMark) {
        charge.subject = u"处方"_s;
        charge.due = charge.paid = ToNumber(grid.CellText(row, kTotal));
        charge.payer = grid.CellText(row, kName);
        charge.payee = cashier_;
        charge.payment = u"现金"_s;
    } else {
        // Charged before: its own entry, whatever the list shows now.
        charge.fundingId = VisitIncomeRow(conn_, id);
    }
    // The marks commit with the fund row, in the bookkeeping window's save.
    const QString cashier = cashier_;
    charge.alsoInSave = [id, cashier](DbConnection &connection, qint64) {
        return RecordCharge(connection, id, cashier);
    };
    {
        // A balance equal to the last one must still be seen as a new result.
        const QSignalBlocker blocker(ui_.编辑框1);
        ui_.编辑框1->clear();
    }
    ComponentForm().OpenBookkeeping(charge);
}

void DiagnosisRecordsWindow::onBalanceDelivered(const QString &text) {
    if (text.isEmpty()) return;
    ShowTodaysDiagnosisRecords();
}

void DiagnosisRecordsWindow::onDispense() {
    int row = 0, id = 0;
    if (!selectedVisit(u"诊断记录_取药"_s, row, id)) return;
    if (ui_.高级表格_记录->CellText(row, kDispensedMark) == kMark) return;
    StockShortage shortage;
    switch (DispenseRecord(conn_, id, dispenser_, &shortage)) {
    case RecordChange::Short:
        MessageBox(StockShortageText(shortage), u"库存不足"_s, MessageIcon::Error);
        return;
    case RecordChange::Failed:
        MessageBox(u"取药失败，数据未改变！"_s, kErrorTitle, MessageIcon::Error);
        return;
    case RecordChange::Done:
    case RecordChange::Unchanged: break;
    }
    ShowTodaysDiagnosisRecords();
}

void DiagnosisRecordsWindow::onPrintInvoice() {
    int row = 0, id = 0;
    if (!selectedVisit(u"打印发票"_s, row, id)) return;
    const GridControl &grid = *ui_.高级表格_记录;
    PrintVoucher(QString::number(id), grid.CellText(row, kName), grid.CellText(row, kTotal),
                 ProgramPath(u"data/Fr/发票.fr3"_s), this, rs_, appSettings().printMode);
    WriteOperationLog(u"诊断记录_打印小品预览"_s, conn_);
}

void DiagnosisRecordsWindow::onPrintPrescription() {
    int row = 0, id = 0;
    if (!selectedVisit(u"诊断记录_打印处方"_s, row, id)) return;
    const GridControl &grid = *ui_.高级表格_记录;
    // Only "西药处方" prints as Western; any other kind as TCM.
    PrintPrescription(QString::number(id), grid.CellText(row, kTotal),
                      PrescriptionTemplatePath(grid.CellText(row, kKind)), appSettings().printMode);
    WriteOperationLog(u"诊断记录_打印处方预览"_s, conn_);
}

void DiagnosisRecordsWindow::onDetails() {
    int row = 0, id = 0;
    if (!selectedVisit(u"诊断记录_处方详情"_s, row, id)) return;
    WriteOperationLog(u"诊断记录_查看处方详情"_s, conn_);
    OpenPrescriptionDetails(QString::number(id));
}

void DiagnosisRecordsWindow::onAttachments() {
    int row = 0, id = 0;
    if (!selectedVisit(u"诊断记录_附件"_s, row, id)) return;
    ComponentForm().OpenAttachmentWindow(u"处方"_s, QString::number(id));
}

void DiagnosisRecordsWindow::onExport() {
    if (!CheckRight(u"诊断记录_导出"_s)) return;
    WriteOperationLog(u"诊断记录_导出"_s, conn_);
    ExportGridToExcelFile(ui_.高级表格_记录, ProposedExportPath());
}

void DiagnosisRecordsWindow::onPrint() {
    if (!CheckRight(u"诊断记录_打印"_s)) return;
    WriteOperationLog(u"诊断记录_打印"_s, conn_);
    ui_.高级表格_记录->SetPrintTitle(appSettings().clinicName + u"门诊记录"_s, u"宋体"_s, 20);
    ui_.高级表格_记录->PrintPreview();
}

void DiagnosisRecordsWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    const int w = width(), h = height();
    ui_.标签_顶部标题->setGeometry(0, 0, w, 60);
    ui_.画板_查打->move(8, 67);
    ui_.画板_功能->move(w - ui_.画板_功能->width() - 10, 67);
    ui_.高级表格_记录->setGeometry(8, 96, std::max(0, w - 24), std::max(0, h - 132));
}

int OpenDiagnosisRecords(const QString &nameKeyword) {
    diagnosisRecordsKeyword() = nameKeyword;
    DiagnosisRecordsWindow window;
    return window.openModal();
}
