/*
 * Runs the buttons of a counter record window on the controls and texts that the derived window
 * hands to attach. Queries, refreshes and deletes all end in listRecords, the derived window's own
 * listing, with a condition that may be empty. The handlers for details, receipt, export, print
 * and delete check the user's right first and stop without it. The database connection and record
 * set are shared with the derived window and live as long as the window does.
 */
#include "trade/counter_records_window.h"

#include "admin/export_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/print_driver.h"
#include "core/record_query.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"
#include "trade/counter_records.h"
#include "trade/line_details_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

CounterRecordsWindow::~CounterRecordsWindow() { CloseWindowDatabase(conn_, rs_); }

// Must run before any other method, since they all use the stored controls or the connection
// opened here. It lists nothing itself: the grid stays as it is until ShowTodaysRecords, onQuery
// or onRefresh is called.
void CounterRecordsWindow::attach(const Controls &controls, const Texts &texts) {
    controls_ = controls;
    texts_ = texts;
    const Controls &c = controls_;
    connect(c.query, &QPushButton::clicked, this, &CounterRecordsWindow::onQuery);
    connect(c.keyword, &QLineEdit::returnPressed, this, &CounterRecordsWindow::onQuery);
    connect(c.refresh, &QPushButton::clicked, this, &CounterRecordsWindow::onRefresh);
    // activated comes only from the user's choice, so filling the lists or putting the bar on
    // today does not call onListClosed.
    connect(c.item, &QComboBox::activated, this, &CounterRecordsWindow::onListClosed);
    connect(c.condition, &QComboBox::activated, this, &CounterRecordsWindow::onListClosed);
    connect(c.details, &QPushButton::clicked, this, &CounterRecordsWindow::onDetails);
    connect(c.reprint, &QPushButton::clicked, this, &CounterRecordsWindow::onReprint);
    connect(c.exportButton, &QPushButton::clicked, this, &CounterRecordsWindow::onExport);
    connect(c.print, &QPushButton::clicked, this, &CounterRecordsWindow::onPrint);
    connect(c.remove, &QPushButton::clicked, this, &CounterRecordsWindow::onDelete);
    connect(c.close, &QPushButton::clicked, this, &QDialog::reject);
    // 收费 has nothing to do in these windows.
    c.charge->setEnabled(false);

    ConnectWindowDatabase(conn_, rs_);
    FillCounterRecordQueryBar(*c.item, *c.condition);
    setWindowTitle(texts_.caption);
    c.title->setText(texts_.caption);
}

// Goes through the query bar and not straight to listRecords, so the bar shows the very condition
// that the grid is filtered by.
void CounterRecordsWindow::ShowTodaysRecords() {
    ShowTodayInQueryBar(*controls_.item, *controls_.condition, *controls_.keyword);
    onQuery();
}

void CounterRecordsWindow::onQuery() {
    const CounterRecordCondition query = BuildCounterRecordCondition(
        controls_.item->currentText(), controls_.condition->currentText(), controls_.keyword->text(), conn_.dialect());
    // On a refused keyword the grid keeps its earlier rows, and the focus returns to the box to be
    // corrected.
    if (!query.ok) {
        MessageBox(query.message, u"错误"_s, MessageIcon::Error);
        controls_.keyword->setFocus();
        return;
    }
    listRecords(query.condition);
}

// An empty condition adds no restriction from the query bar. The item and operator lists keep
// their choice; just the keyword goes.
void CounterRecordsWindow::onRefresh() {
    controls_.keyword->clear();
    listRecords({});
}

void CounterRecordsWindow::onListClosed() {
    UpdateCounterKeywordBox(*controls_.item, *controls_.condition, *controls_.keyword);
}

bool CounterRecordsWindow::selectedRecord(int &row, int &id) const {
    return GetSelectedRowId(*controls_.grid, row, id);
}

void CounterRecordsWindow::onDetails() {
    // The right's name is built from the caption: 零售记录 asks for 零售记录_明细. Changing a caption
    // therefore changes which rights are asked for.
    if (!CheckRight(texts_.caption + u"_明细"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    WriteOperationLog(texts_.logPrefix + texts_.detailsLog, conn_);
    // OpenLineDetails takes just the parent window, so the record's id and kind must be in the
    // shared request before the call.
    lineDetailsRequest() = LineDetailsRequest{ToText(id), texts_.detailsKind};
    OpenLineDetails(this);
}

void CounterRecordsWindow::onReprint() {
    if (!CheckRight(texts_.caption + u"_打印小票"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    const GridControl &grid = *controls_.grid;
    // Columns 1 and 3 are read by position, so a derived window's listRecords must keep the values
    // the voucher needs in those places.
    PrintVoucher(ToText(id), grid.CellText(row, 1), grid.CellText(row, 3), ProgramPath(texts_.receipt), this, rs_,
                 appSettings().printMode);
}

void CounterRecordsWindow::onExport() {
    if (!CheckRight(texts_.caption + u"_导出"_s)) return;
    WriteOperationLog(texts_.logPrefix + u"_导出"_s, conn_);
    ExportGridToExcelFile(controls_.grid, ProposedExportPath());
}

void CounterRecordsWindow::onPrint() {
    if (!CheckRight(texts_.caption + u"_打印"_s)) return;
    WriteOperationLog(texts_.logPrefix + u"_打印"_s, conn_);
    controls_.grid->SetPrintTitle(appSettings().clinicName + texts_.logPrefix, u"宋体"_s, 20);
    controls_.grid->PrintPreview();
}

// Right, selection and question come in that order, so nobody is asked about a record that is not
// selected or that they may not delete.
void CounterRecordsWindow::onDelete() {
    if (!CheckRight(texts_.caption + u"_删除"_s)) return;
    int row = 0, id = 0;
    if (!selectedRecord(row, id)) return;
    if (MessageBox(texts_.deleteQuestion, u"提示"_s, MessageIcon::Question, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    // Missing is not reported as an error: the record is gone already, which is what the user
    // wanted, and the reload below takes it off the grid.
    if (deleteRecord(id, texts_.logPrefix + u"_删除"_s) == RecordDelete::Failed) {
        MessageBox(SaveFailureText(u"删除失败，数据未改变！"_s, conn_), u"错误"_s, MessageIcon::Error);
        return;
    }
    // The list returns to today's records, whatever query was shown before the delete.
    ShowTodaysRecords();
}

// The base class handles the resize first; then the query panel gets its fixed place and the other
// parts are laid out for the new size.
void CounterRecordsWindow::resizeEvent(QResizeEvent *event) {
    FormWindow::resizeEvent(event);
    controls_.queryPanel->move(8, 67);
    LayOutRecordWindow(width(), height(), controls_.title, controls_.functionPanel, controls_.grid);
}
