/*
 * Lists stock batches with their drug data and, when opened as a picker, hands the chosen 编号 to
 * the opener's box. The opener fills stockViewRequest() first, and the constructor copies what it
 * needs from it. Every listing goes through ListStockBatches, which puts one condition into the
 * joined select. A second window edits the prices and barcode of a single batch over its own
 * connection, and the list is read again after a save.
 */
#include "trade/stock_view_window.h"

#include "admin/export_window.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/rights.h"
#include "core/settings.h"
#include "core/window_modes.h"
#include "platform/host.h"
#include "platform/text.h"
#include "trade/purchase_window.h"
#include "trade/stock_view_request.h"
#include "trade/trade_input.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kInStock = u" a.库存数量>0 "_s;

// The condition stands right after "where" and is followed by "and", so it must be complete, not
// empty, and without a joining word at either end. Batches with the least stock come first. The
// subtotal is at cost: 5 in stock at 2.4 gives 12.
QString BatchListSql(const QString &condition) {
    return u"select a.编号,a.药品名称,b.规格,b.单位,b.产地,a.客户名称,a.仓库,a.类别,a.购进日期,a.生产日期,"
           "a.到期日期,a.质量状况,a.批号,a.进价,a.购进数量,a.零售售价,a.处方售价,a.优惠售价,a.库存数量,"
           "(a.库存数量*a.进价) as 库存小计 from YD_Spkc a,YD_Yp b where "_s
           + condition + u" and b.编号=a.对应药品ID order by a.库存数量,a.编号"_s;
}

}  // namespace

StockViewWindow::StockViewWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"药品库存"_s);
    StockViewRequest &request = stockViewRequest();
    picker_ = request.picker;
    returnTarget_ = request.returnTarget;
    const qint64 voucher = request.voucherId;
    // Cleared as soon as it is read, while picker stays set until the destructor.
    request.voucherId = 0;  // this opening only

    connect(ui_.按钮_刷新, &QPushButton::clicked, this, [this] { ListStockBatches({}, false); });
    connect(ui_.按钮_查询, &QPushButton::clicked, this, &StockViewWindow::onQuery);
    connect(ui_.按钮_到期药品, &QPushButton::clicked, this, &StockViewWindow::onExpiringBatches);
    connect(ui_.按钮_引用选中数据, &QPushButton::clicked, this, &StockViewWindow::onReturnBatch);
    // Connected in both modes, but a double click does something only in a picker.
    connect(ui_.高级表格_库存, &GridControl::cellDoubleClicked, this, [this] {
        if (picker_) onReturnBatch();
    });
    connect(ui_.按钮_调整价格, &QPushButton::clicked, this, &StockViewWindow::onAdjustPrice);
    connect(ui_.按钮_药品购进, &QPushButton::clicked, this, &StockViewWindow::onPurchase);
    connect(ui_.按钮_导出, &QPushButton::clicked, this, &StockViewWindow::onExport);
    connect(ui_.按钮_打印, &QPushButton::clicked, this, &StockViewWindow::onPrint);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);

    ConnectWindowDatabase(conn_, rs_);
    ui_.组合框_查询项目->addItems({u"药品名称"_s, u"条码"_s, u"批号"_s, u"类别"_s, u"仓库"_s, u"客户名称"_s, u"购进编号"_s});
    ui_.组合框_查询项目->setCurrentIndex(0);
    ui_.组合框_查询条件->setCurrentIndex(0);
    ui_.按钮_引用选中数据->setVisible(picker_);
    // The voucher condition replaces the in-stock filter, so the voucher's emptied batches are
    // listed too. The id is an integer, so it can go into the text without quoting.
    ListStockBatches(voucher > 0 ? u" a.对应ID=%1 "_s.arg(voucher) : QString(), true);
}

// Resets the shared flag so that the next opening is a plain list unless its opener asks for a
// picker again.
StockViewWindow::~StockViewWindow() {
    stockViewRequest().picker = false;
    CloseWindowDatabase(conn_, rs_);
}

// A blank condition falls back to the batches in stock even when useCondition is true, so the
// select is never built with an empty where clause.
void StockViewWindow::ListStockBatches(const QString &condition, bool useCondition) {
    condition_ = useCondition && !condition.trimmed().isEmpty() ? condition : kInStock;
    // Both number lists have 20 entries, one for each selected column in order; a column added to
    // BatchListSql needs an entry in each.
    FillGridFromSql(rs_, BatchListSql(condition_), *ui_.高级表格_库存,
                    u"40,200,80,60,180,120,80,60,80,80,80,80,80,60,80,80,80,80,80,80"_s,
                    u"1,1,1,1,1,1,1,1,3,3,3,1,1,7,2,7,7,7,2,7"_s, u"20"_s, {});
}

void StockViewWindow::onQuery() {
    const QString keyword = ui_.编辑框_关键字->text();
    if (keyword.isEmpty()) {
        MessageBox(u"关键字不能为空！"_s, u"错误"_s, MessageIcon::Error);
        ui_.编辑框_关键字->setFocus();
        return;
    }
    const QString item = ui_.组合框_查询项目->currentText();
    const bool voucher = item == u"购进编号"_s;
    // Apart from 购进编号, the item texts are themselves column names of YD_Spkc: 批号 becomes a.批号. A
    // new item in the list must follow this or be mapped here.
    const QString field = voucher ? u"a.对应ID"_s : u"a."_s + item;
    // Not limited to the batches in stock: a voucher's emptied batches are found too.
    ListStockBatches(BuildQueryCondition({}, field, ui_.组合框_查询条件->currentText(), keyword,
                                         voucher ? NumberValue : TextValue, conn_.dialect()),
                     true);
}

// With the offered 30 days, a query on 1 March lists batches in stock that expire up to and
// including 31 March. There is no lower bound, so batches already expired are listed too.
void StockViewWindow::onExpiringBatches() {
    const std::optional<QString> answer = host().inputBox(u"到期天数："_s, u"到期查询"_s, u"30"_s);
    if (!answer) return;
    const std::optional<int> days = ParseWholeNumber(*answer);
    if (!days) {
        MessageBox(u"到期天数必须是整数！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    const QDateTime due = AddToTime(Now(), TimeUnit::Day, *days);
    // A whole number can still be large enough to leave the range of QDateTime, which then gives
    // an invalid date instead of a limit.
    if (!due.isValid()) {
        MessageBox(u"到期天数超出日期范围！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    const QString limit = due.date().toString(Qt::ISODate);
    // The in-stock term is written out because a given condition replaces the default filter;
    // "and" joins the date term to it.
    ListStockBatches(u"a.库存数量>0 "_s
                         + BuildQueryCondition(u"and"_s, u"a.到期日期"_s, u"小于或等于"_s, limit, DateValue,
                                               conn_.dialect()),
                     true);
}

// Without a selected row the window stays open. The text is delivered before accept, so the opener
// has the batch when the dialog ends.
void StockViewWindow::onReturnBatch() {
    int row = 0, id = 0;
    if (!GetSelectedRowId(*ui_.高级表格_库存, row, id)) return;
    DeliverText(returnTarget_, QString::number(id));
    accept();
}

void StockViewWindow::onAdjustPrice() {
    int row = 0, id = 0;
    if (!GetSelectedRowId(*ui_.高级表格_库存, row, id)) return;
    PriceAdjustWindow adjust(id, this);
    // Reads the rows again after a save and goes back to the batches in stock, dropping an earlier
    // query; a cancelled dialog leaves the list as it is.
    if (adjust.openModal() == QDialog::Accepted) ListStockBatches({}, false);
}

void StockViewWindow::onPurchase() {
    // This path does not go through the menu, so the right is checked and the mode set here,
    // before the purchase window is built.
    if (!CheckRight(u"药品购进"_s)) return;
    PurchaseMode() = u"药品购进"_s;
    PurchaseWindow purchase(this);
    purchase.openModal();
}

void StockViewWindow::onExport() {
    // The name of the right comes from the window title, so changing the title changes the right,
    // while the log text is fixed.
    if (!CheckRight(windowTitle() + u"_导出"_s)) return;
    WriteOperationLog(u"库存_导出"_s, conn_);
    ExportGridToExcelFile(ui_.高级表格_库存, ProposedExportPath());
}

void StockViewWindow::onPrint() {
    if (!CheckRight(windowTitle() + u"_打印"_s)) return;
    WriteOperationLog(u"库存_打印"_s, conn_);
    ui_.高级表格_库存->SetPrintTitle(appSettings().clinicName + u"仓库"_s, u"宋体"_s, 20);
    ui_.高级表格_库存->PrintPreview();
}

// Fills the boxes with the batch's present values. If the batch cannot be read they keep their
// initial content, and saving a batch that no longer exists ends in the failure message.
PriceAdjustWindow::PriceAdjustWindow(qint64 batchId, QWidget *parent) : FormWindow(parent), batchId_(batchId) {
    ui_.setupUi(this);
    setObjectName(u"调价"_s);
    connect(ui_.按钮1, &QPushButton::clicked, this, &PriceAdjustWindow::onSave);
    connect(ui_.按钮2, &QPushButton::clicked, this, &QDialog::reject);
    ConnectWindowDatabase(conn_, rs_);
    if (rs_.Open(u"select 零售售价,处方售价,优惠售价,条码 from YD_Spkc where 编号=?"_s, {batchId_}) && !rs_.Eof()) {
        ui_.编辑框_零售售价->setText(ToText(rs_.ReadNumber(u"零售售价"_s)));
        ui_.编辑框_处方售价->setText(ToText(rs_.ReadNumber(u"处方售价"_s)));
        ui_.编辑框_优惠售价->setText(ToText(rs_.ReadNumber(u"优惠售价"_s)));
        ui_.编辑框_条码->setText(rs_.ReadText(u"条码"_s));
    }
    rs_.Close();
}

PriceAdjustWindow::~PriceAdjustWindow() { CloseWindowDatabase(conn_, rs_); }

// Checks all three prices before writing any, then saves them with the barcode in one statement,
// so no partial change is stored. The first bad box gets the focus.
void PriceAdjustWindow::onSave() {
    struct Price {
        QLineEdit *box;
        const char16_t *message;
        double value = 0;
    };
    // The order counts: the update below takes the values by index as 零售售价, 处方售价 and 优惠售价.
    Price prices[] = {{ui_.编辑框_零售售价, u"请填入零售售价"},
                      {ui_.编辑框_处方售价, u"请填入处方售价"},
                      {ui_.编辑框_优惠售价, u"请填入优惠售价"}};
    for (Price &price : prices) {
        const std::optional<double> value = ParseAmount(price.box->text());
        // 0 (and what is no number at all) is refused; a negative price is taken as typed.
        if (!value || std::fabs(*value) <= 1e-7) {
            MessageBox(QString::fromUtf16(price.message), u"错误"_s, MessageIcon::Information);
            price.box->setFocus();
            return;
        }
        price.value = *value;
    }
    // A statement that runs but finds no row, because the batch has been deleted meanwhile, counts
    // as a failure too.
    if (!conn_.Execute(u"update YD_Spkc set 零售售价=?,处方售价=?,优惠售价=?,条码=? where 编号=?"_s,
                       {prices[0].value, prices[1].value, prices[2].value, ui_.编辑框_条码->text(), batchId_})
        || conn_.changes() != 1) {
        MessageBox(u"调价失败，价格未保存！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    accept();
}

// Blocks until the window closes and returns the dialog result. The request must be filled before
// the call, because the constructor reads it.
int OpenStockView(QWidget *parent) {
    StockViewWindow window(parent);
    return window.openModal();
}
