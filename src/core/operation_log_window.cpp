#include "core/operation_log_window.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/record_query.h"
#include "core/rights.h"
#include "core/text_routines.h"
#include "modules/excel_file.h"
#include "platform/host.h"
#include "platform/run_directory.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
const QString kSelect = u"select 编号,时间,操作员,操作项目 from _Recording"_s;
const QString kWidths = u"60,180,90,150"_s;
const QString kKinds = u"1,1,1,1"_s;
} // namespace

OperationLogWindow::OperationLogWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"操作记录"_s);
    connect(ui_.组合框_查询项目, &QComboBox::activated, this, &OperationLogWindow::onItemClosed);
    connect(ui_.组合框_查询条件, &QComboBox::activated, this, &OperationLogWindow::onConditionClosed);
    connect(ui_.编辑框_关键字, &QLineEdit::returnPressed, this, &OperationLogWindow::onQuery);
    connect(ui_.按钮_查询, &QPushButton::clicked, this, &OperationLogWindow::onQuery);
    connect(ui_.按钮_刷新, &QPushButton::clicked, this, &OperationLogWindow::onRefresh);
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &OperationLogWindow::onPrint);
    connect(ui_.按钮_导出, &QPushButton::clicked, this, &OperationLogWindow::onExport);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);

    ConnectWindowDatabase(conn_, rs_);
    ui_.组合框_查询项目->addItems({u"时间"_s, u"操作员"_s, u"操作项目"_s});
    ui_.组合框_查询项目->setCurrentIndex(0);
    ui_.组合框_查询条件->addItems(QueryConditionWords());
    ui_.组合框_查询条件->setCurrentIndex(0);
    UpdateKeywordBox(ui_.编辑框_关键字, dateItem(), ui_.组合框_查询条件->currentText());
    fillGrid({});
}

OperationLogWindow::~OperationLogWindow() {
    WriteOperationLog(u"操作记录_关闭"_s, conn_);
    CloseWindowDatabase(conn_, rs_);
}

bool OperationLogWindow::dateItem() const {
    return ui_.组合框_查询项目->currentText() == u"时间"_s;
}

void OperationLogWindow::fillGrid(const QString &condition) {
    const QString where = condition.isEmpty() ? QString() : u" where "_s + condition;
    FillGridFromSql(rs_, kSelect + where + u" order by 编号"_s, *ui_.高级表格_, kWidths, kKinds, {}, {});
}

void OperationLogWindow::onItemClosed() {
    onConditionClosed();
}

void OperationLogWindow::onConditionClosed() {
    UpdateKeywordBox(ui_.编辑框_关键字, dateItem(), ui_.组合框_查询条件->currentText());
}

void OperationLogWindow::onQuery() {
    const QString keyword = ui_.编辑框_关键字->text();
    if (keyword.isEmpty()) {
        MessageBox(u"关键字不能为空！"_s, u"提示"_s, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    const bool date = dateItem();
    if (date && !ParseKeywordDate(keyword).isValid()) {
        MessageBox(u"请输入正确的日期，如 2023-07-01！"_s, u"提示"_s, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    const QString condition =
        BuildQueryCondition({}, ui_.组合框_查询项目->currentText(), ui_.组合框_查询条件->currentText(),
                            keyword, date ? DateValue : TextValue, conn_.dialect());
    fillGrid(condition.trimmed());
}

void OperationLogWindow::onRefresh() {
    ui_.编辑框_关键字->clear();
    ui_.编辑框_关键字->setEnabled(true);
    ui_.组合框_查询项目->setCurrentIndex(0);
    ui_.组合框_查询条件->setCurrentIndex(0);
    SetKeywordInputMode(ui_.编辑框_关键字, dateItem() ? DateTimeInput : NormalInput);
    fillGrid({});
}

void OperationLogWindow::onPrint() {
    ui_.高级表格_->PrintPreview();
    WriteOperationLog(u"操作记录_打印"_s, conn_);
}

void OperationLogWindow::onExport() {
    WriteOperationLog(u"操作记录_导出"_s, conn_);
    const QString folder = ProgramPath(u"data/报表"_s);
    QDir().mkpath(folder);
    // The name is reserved by an empty file; a failed export must not leave it behind.
    QString name = UniqueStampedName(folder, u"xlsx"_s);
    const bool reserved = !name.isEmpty();
    if (!reserved) name = TimeStampText(true) + u".xlsx"_s;
    const QString target = folder + u'/' + name;
    if (!ExportGridToExcel(*ui_.高级表格_, target, ui_.进度条1) && reserved) DeleteFile(target);
}

void OpenOperationLogWindow() {
    OperationLogWindow window;
    window.openModal();
}
