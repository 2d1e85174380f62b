/*
 * Lists the fund ledger in a grid, filtered by one field, an operator and a keyword. Both the
 * query and the unfiltered listing go through fill, which reads the table and replaces the grid's
 * content. The constructor opens the database, enters today's date as the keyword and runs the
 * first query, so that order matters. Export and print are handed the grid and so work on the
 * listing last shown.
 */
#include "trade/fund_changes_window.h"

#include "admin/component_form.h"
#include "admin/export_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/record_query.h"
#include "core/rights.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"

using namespace Qt::StringLiterals;

namespace {
// Choosing this item switches the keyword to date handling. Like the other query items it is also
// the column name used in the SQL.
const QString kTimeItem = u"时间"_s;
}  // namespace

FundChangesWindow::FundChangesWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"资金变动"_s);
    connect(ui_.按钮_查询, &QPushButton::clicked, this, &FundChangesWindow::QueryFundChanges);
    connect(ui_.编辑框_关键字, &QLineEdit::returnPressed, this, &FundChangesWindow::QueryFundChanges);
    connect(ui_.按钮_刷新, &QPushButton::clicked, this, &FundChangesWindow::ListAllFundChanges);
    connect(ui_.组合框_查询项目, &QComboBox::activated, this, &FundChangesWindow::onListClosed);
    connect(ui_.组合框_查询条件, &QComboBox::activated, this, &FundChangesWindow::onListClosed);
    connect(ui_.按钮_导出, &QPushButton::clicked, this, &FundChangesWindow::onExport);
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &FundChangesWindow::onPrint);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);

    ConnectWindowDatabase(conn_, rs_);
    ui_.组合框_查询项目->addItems({kTimeItem, u"收支"_s, u"科目"_s, u"收款人"_s, u"付款人"_s});
    ui_.组合框_查询项目->setCurrentIndex(0);
    ui_.组合框_查询条件->addItems(QueryConditionWords());
    ui_.组合框_查询条件->setCurrentIndex(0);
    // activated reports only a user's choice, so the setCurrentIndex calls above don't run
    // onListClosed and the date mode is set here directly.
    SetKeywordInputMode(ui_.编辑框_关键字, DateTimeInput);
    ui_.编辑框_关键字->setText(Now().date().toString(u"yyyy-MM-dd"_s));
    QueryFundChanges();
}

FundChangesWindow::~FundChangesWindow() { CloseWindowDatabase(conn_, rs_); }

// where goes into the SQL as it stands: a whole clause including the word where, or empty for all
// rows. The two longer number lists have eleven entries, one for each selected column, and must
// change along with the select.
void FundChangesWindow::fill(const QString &where) {
    FillGridFromSql(rs_,
                    u"select 编号,收支,科目,时间,付款方式,付款人,收款人,应收,实收,收支余额,备注 from _Funding "_s + where
                        + u" order by 编号"_s,
                    *ui_.高级表格_资金流水, u"40,52,100,150,80,100,100,80,80,100,300"_s, u"1,1,1,1,1,1,1,2,2,2,1"_s,
                    u"8,9"_s, {});
}

void FundChangesWindow::QueryFundChanges() {
    const QString item = ui_.组合框_查询项目->currentText();
    const QString keyword = ui_.编辑框_关键字->text();
    const bool date = item == kTimeItem;
    // A rejected keyword never reaches the SQL, and the grid keeps its previous rows.
    if (const QString problem = KeywordProblem(keyword, date); !problem.isEmpty()) {
        MessageBox(problem, u"错误"_s, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    // The joining word is empty because the condition comes straight after where.
    fill(u"where"_s + BuildQueryCondition({}, item, ui_.组合框_查询条件->currentText(), keyword,
                                          date ? DateValue : TextValue, conn_.dialect()));
    // Opening the window also writes this entry, since the constructor runs the query; the refresh
    // button doesn't.
    WriteOperationLog(u"资金变动_查询"_s, conn_);
}

// Lists the whole ledger but leaves the query boxes as they were, so the next query uses them
// again.
void FundChangesWindow::ListAllFundChanges() { fill({}); }

void FundChangesWindow::onListClosed() {
    UpdateKeywordBox(ui_.编辑框_关键字, ui_.组合框_查询项目->currentText() == kTimeItem,
                     ui_.组合框_查询条件->currentText());
}

void FundChangesWindow::onExport() {
    if (!CheckRight(u"资金变动_导出"_s)) return;
    // Written before the export window opens, so it records the request and not a finished file.
    WriteOperationLog(u"资金变动_导出"_s, conn_);
    ComponentForm().OpenDataExport(ui_.高级表格_资金流水, ProposedExportPath());
}

void FundChangesWindow::onPrint() {
    if (!CheckRight(u"资金变动_打印"_s)) return;
    WriteOperationLog(u"资金变动_打印"_s, conn_);
    ui_.高级表格_资金流水->SetPrintTitle(u"资金变动"_s, u"宋体"_s, 20);
    ui_.高级表格_资金流水->PrintPreview();
}

void FundChangesWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    ui_.画板_查打->move(8, 67);
    LayOutRecordWindow(width(), height(), ui_.标签_顶部标题, ui_.画板_功能, ui_.高级表格_资金流水);
}

int OpenFundChangesWindow() {
    FundChangesWindow window;
    return window.openModal();
}
