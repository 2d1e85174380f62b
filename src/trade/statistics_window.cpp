/*
 * Drives the three statistics windows from one class, with the kind choosing the caption, the
 * lists and the order of logging. A derived window calls attach() after setupUi; until then the
 * control pointers are null, so no slot may run earlier. Detail queries and summaries share one
 * connection, one record set and one grid, so each result replaces the one shown before. The drug
 * summaries take two steps, first writing the operator's _Temp rows and then listing them.
 */
#include "trade/statistics_window.h"

#include "admin/export_window.h"
#include "core/db_routines.h"
#include "core/record_query.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// The caption is more than a title: with a suffix it becomes the name of a right and the log text,
// such as 药品销售统计_查询. Changing a text here therefore changes which rights are checked.
QString CaptionOf(StatisticsKind kind) {
    switch (kind) {
    case StatisticsKind::DrugSales: return u"药品销售统计"_s;
    case StatisticsKind::Services: return u"服务收费统计"_s;
    case StatisticsKind::DrugProfit: return u"药品利润统计"_s;
    }
    return {};
}

}  // namespace

StatisticsWindow::StatisticsWindow(StatisticsKind kind, QWidget *parent)
    : FormWindow(parent), kind_(kind), caption_(CaptionOf(kind)) {}

StatisticsWindow::~StatisticsWindow() { CloseWindowDatabase(conn_, rs_); }

void StatisticsWindow::attach(const Controls &controls) {
    // Stored before anything else, because the slots called at the end of attach and resizeEvent
    // read controls_. The pointers are only borrowed from the derived window's ui.
    controls_ = controls;
    const Controls &c = controls_;
    connect(c.detailMode, &QRadioButton::clicked, this, &StatisticsWindow::onDetailMode);
    connect(c.summaryMode, &QRadioButton::clicked, this, &StatisticsWindow::onSummaryMode);
    // activated fires on a user's choice only, so filling the lists and setting their indexes
    // below does not run these slots.
    connect(c.item, &QComboBox::activated, this, &StatisticsWindow::onListClosed);
    connect(c.condition, &QComboBox::activated, this, &StatisticsWindow::onListClosed);
    connect(c.query, &QPushButton::clicked, this, &StatisticsWindow::onQuery);
    connect(c.keyword, &QLineEdit::returnPressed, this, &StatisticsWindow::onQuery);
    connect(c.refresh, &QPushButton::clicked, this, &StatisticsWindow::onRefresh);
    connect(c.period, &QComboBox::activated, this, &StatisticsWindow::onPeriodClosed);
    connect(c.summary, &QPushButton::clicked, this, &StatisticsWindow::onSummary);
    connect(c.exportButton, &QPushButton::clicked, this, &StatisticsWindow::onExport);
    connect(c.print, &QPushButton::clicked, this, &StatisticsWindow::onPrint);
    connect(c.close, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(caption_);
    c.title->setText(caption_);
    // Must come before onQuery at the end, which needs the connection's dialect and the record
    // set.
    ConnectWindowDatabase(conn_, rs_);

    c.item->addItems(StatisticsQueryItems(kind_));
    c.item->setCurrentIndex(0);
    c.condition->addItems(StatisticsConditionWords());
    c.condition->setCurrentIndex(0);
    // The first item is 日期, so the keyword box starts in date mode with today's date and the first
    // query has a valid keyword.
    SetKeywordInputMode(c.keyword, DateTimeInput);
    c.keyword->setText(Now().date().toString(u"yyyy-MM-dd"_s));

    c.period->addItems(PeriodList());
    c.period->setCurrentIndex(Today);
    // Called directly because setCurrentIndex does not emit activated, so onPeriodClosed has not
    // run.
    ApplyPeriodToDateBoxes(Today, c.from, c.to);

    c.detailMode->setChecked(true);
    // setChecked does not emit clicked, so the panels have to be switched by hand.
    onDetailMode();
    onQuery();
}

// The query and summary panels share one position, so this and onSummaryMode show one and hide the
// other. The grid keeps its rows until the next query.
void StatisticsWindow::onDetailMode() {
    controls_.queryPanel->show();
    controls_.summaryPanel->hide();
}

void StatisticsWindow::onSummaryMode() {
    controls_.queryPanel->hide();
    controls_.summaryPanel->show();
}

// Serves both lists, since the keyword box depends on the pair: whether the item is the date, and
// which condition word is chosen.
void StatisticsWindow::onListClosed() {
    UpdateKeywordBox(controls_.keyword, controls_.item->currentText() == kStatisticsDateItem,
                     controls_.condition->currentText());
}

// Also run by attach, so a user without the query right gets the window with no lines listed. A
// keyword that makes no condition is reported before anything is logged or listed, and the grid
// keeps its rows.
void StatisticsWindow::onQuery() {
    const QString right = caption_ + u"_查询"_s;
    if (!CheckRight(right)) return;
    const StatisticsCondition query =
        BuildStatisticsDetailCondition(kind_, controls_.item->currentText(), controls_.condition->currentText(),
                                       controls_.keyword->text(), conn_.dialect());
    if (!query.ok) {
        MessageBox(query.message, u"错误"_s, MessageIcon::Error);
        controls_.keyword->setFocus();
        return;
    }
    // The profit window logs before it lists, the other two after.
    if (kind_ == StatisticsKind::DrugProfit) WriteOperationLog(right, conn_);
    ListStatisticsDetail(kind_, rs_, *controls_.grid, query.condition);
    if (kind_ != StatisticsKind::DrugProfit) WriteOperationLog(right, conn_);
}

// An empty condition lists every line of the kind. The item and condition lists keep their choice,
// so the next query needs only a keyword.
void StatisticsWindow::onRefresh() {
    controls_.keyword->clear();
    ListStatisticsDetail(kind_, rs_, *controls_.grid, {});
}

void StatisticsWindow::onPeriodClosed() {
    ApplyPeriodToDateBoxes(controls_.period->currentIndex(), controls_.from, controls_.to);
}

// Services are summed straight into the grid, while drugs go through _Temp. In the drug cases &&
// skips the listing when the summing failed, because the operator's old rows are still in _Temp
// and would pass for the new period's result.
bool StatisticsWindow::onSummary() {
    // The boxes count, which the user may have changed after choosing the period.
    const QString period = BuildPeriodCondition(controls_.period->currentIndex(), controls_.from->dateTime(),
                                                controls_.to->dateTime(), kStatisticsDateItem, conn_.dialect());
    // The _Temp rows are found by this name, so the summing and the listing must be given the same
    // one.
    const QString operatorName = appSettings().personName;
    bool done = false;
    switch (kind_) {
    case StatisticsKind::Services: done = ListServiceSummary(rs_, *controls_.grid, period); break;
    case StatisticsKind::DrugSales:
        // The doctor pointer is null in windows without that box; an empty name means no
        // restriction by doctor.
        done = SummariseDrugLines(conn_, operatorName, period, controls_.doctor ? controls_.doctor->text() : QString())
               && ListDrugSalesSummary(rs_, *controls_.grid, operatorName);
        break;
    case StatisticsKind::DrugProfit:
        done = SummariseDrugLines(conn_, operatorName, period)
               && ListDrugProfitSummary(rs_, *controls_.grid, operatorName);
        break;
    }
    if (!done) MessageBox(SaveFailureText(u"汇总查询失败，数据未改变！"_s, conn_), u"错误"_s, MessageIcon::Error);
    return done;
}

void StatisticsWindow::onExport() {
    const QString right = caption_ + u"_导出"_s;
    if (!CheckRight(right)) return;
    // The service window logs before the export, the drug windows after.
    if (kind_ == StatisticsKind::Services) WriteOperationLog(right, conn_);
    ExportGridToExcelFile(controls_.grid, ProposedExportPath());
    if (kind_ != StatisticsKind::Services) WriteOperationLog(right, conn_);
}

// The right is checked first, and the log entry is written when the preview is requested, whether
// or not a page is printed afterwards.
void StatisticsWindow::onPrint() {
    const QString right = caption_ + u"_打印"_s;
    if (!CheckRight(right)) return;
    WriteOperationLog(right, conn_);
    controls_.grid->SetPrintTitle(caption_, u"宋体"_s, 20);
    controls_.grid->PrintPreview();
}

// Qt may send a resize before attach has run. The two mode panels get the same position, and
// LayOutRecordWindow places the rest from the new size.
void StatisticsWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    if (!controls_.title) return;  // before attach
    controls_.optionsPanel->move(8, 67);
    controls_.queryPanel->move(117, 67);
    controls_.summaryPanel->move(117, 67);
    LayOutRecordWindow(width(), height(), controls_.title, controls_.functionPanel, controls_.grid);
}
