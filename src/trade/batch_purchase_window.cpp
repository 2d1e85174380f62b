/*
 * Turns a spreadsheet with six fixed columns into pending purchase lines. The window opens listing
 * the lines already pending for its mode; onOpen replaces that list with the first sheet of a
 * chosen file, and onImport checks every row and hands them all over, or none. sheetRows_ links
 * the two steps: while it is empty nothing can be imported, and once filled it turns a grid row
 * back into the sheet row named in an error.
 */
#include "trade/batch_purchase_window.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/settings.h"
#include "core/text_routines.h"
#include "platform/grid/grid_control.h"
#include "modules/excel_file.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "trade/stock_in.h"
#include "trade/trade_input.h"

#include <QSet>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kOfficeDownload = u"https://www.libreoffice.org/download/download-libreoffice/"_s;

// These positions follow the order of SheetTitles(), of the select list in
// ListPendingBatchPurchaseRows and of the widths in onOpen, so a column moved in one must move in
// all.
enum SheetColumn { kName = 0, kDrug = 1, kCost = 2, kRetail = 3, kDiscount = 4, kQuantity = 5 };

}  // namespace

// The titles are both the grid's header and the exact first row that onOpen demands of a file.
const QStringList &BatchPurchaseWindow::SheetTitles() {
    static const QStringList titles{u"药品名称"_s, u"对应药品ID"_s, u"进价"_s, u"零售售价"_s, u"优惠售价"_s, u"购进数量"_s};
    return titles;
}

QString BatchPurchaseWindow::TemplatePath() { return ProgramPath(u"药品购进模板.xlsx"_s); }

BatchPurchaseWindow::BatchPurchaseWindow(const QString &mode, QWidget *parent)
    : FormWindow(parent), mode_(mode), operator_(appSettings().personName) {
    ui_.setupUi(this);
    setObjectName(u"批量购进"_s);
    connect(ui_.按钮_模板, &QPushButton::clicked, this, &BatchPurchaseWindow::onTemplate);
    connect(ui_.按钮_打开, &QPushButton::clicked, this, &BatchPurchaseWindow::onOpen);
    connect(ui_.按钮_导入, &QPushButton::clicked, this, &BatchPurchaseWindow::onImport);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.标签_下载, &QLabel::linkActivated, this, [] { host().openUrl(kOfficeDownload); });
    // The lines go where the purchase window binds them: the configured database.
    ConnectWindowDatabase(conn_, rs_);
    ListPendingBatchPurchaseRows();
}

BatchPurchaseWindow::~BatchPurchaseWindow() { CloseWindowDatabase(conn_, rs_); }

void BatchPurchaseWindow::ListPendingBatchPurchaseRows() {
    // The mode is joined into the SQL text, so it is quoted by the connection's own dialect.
    FillGridFromSql(rs_,
                    u"select 药品名称,对应药品ID,进价,零售售价,优惠售价,购进数量 from YD_Spkc where 对应ID=0 and 类别="_s
                        + conn_.dialect().quote(mode_) + u" order by 编号"_s,
                    *ui_.高级表格_Excel, u"180,80,60,65,65,65"_s, u"1,1,2,2,2,2"_s, u"0"_s, {});
    GridControl &grid = *ui_.高级表格_Excel;
    // When the filled grid does not have the six columns, it is resized with at least one row, so
    // the titles below have cells to go into.
    if (grid.ColumnCount() != SheetTitles().size()) grid.SetSize(std::max(grid.RowCount(), 1), SheetTitles().size());
    for (int c = 0; c < SheetTitles().size(); ++c) grid.SetCell(0, c, SheetTitles()[c]);
    // The grid now shows lines that are already stored, and an empty sheetRows_ keeps onImport
    // from adding them a second time.
    sheetRows_.clear();
}

// The template is exported from the live grid, whose row 0 holds the titles onOpen looks for.
void BatchPurchaseWindow::onTemplate() {
    ExportGridToExcel(*ui_.高级表格_Excel, TemplatePath(), ui_.进度条1);
}

void BatchPurchaseWindow::onOpen() {
    FileDialogRequest request;
    request.title = u"打开要导入的文件"_s;
    request.directory = RunDirectory();
    request.filter = u"Excel (*.xls *.xlsx)"_s;
    const QString file = host().fileDialog(request);
    if (file.isEmpty()) return;
    setWindowTitle(u"数据导入（"_s + file + u"）"_s);

    // The reader's own reason follows the usual advice: a damaged file is not a format question.
    const auto withReason = [](const QString &text, const QString &reason) {
        return reason.isEmpty() ? text : text + u"\r\n"_s + reason;
    };
    QStringList sheets;
    QString reason;
    // A result of 0 means failure; a workbook without sheets is treated the same way.
    if (OpenExcelWorkbook(file, &sheets, &reason) == 0 || sheets.isEmpty()) {
        MessageBox(withReason(u"打开文件失败，只能打开Excel2003以下格式文件！\r\n如果您使用Excel2007以上版本\r\n请打开模板文件-另存为【Excel97-2003格式文件工作薄.xls】格式\r\n然后重新打开即可。"_s,
                              reason),
                   u"错误"_s, MessageIcon::Error);
        return;
    }
    SheetTable table;
    if (ReadExcelSheet(file, sheets.first(), &table, &reason) == 0) {
        MessageBox(withReason(u"打开Excel文件失败！"_s, reason), u"错误"_s, MessageIcon::Error);
        return;
    }
    // Blank cells after the last title are dropped, so a sheet with six titles and two empty
    // columns still matches. A blank between titles stays and makes the comparison fail.
    QStringList titles = table.paddedRow(0);
    while (!titles.isEmpty() && titles.last().trimmed().isEmpty()) titles.removeLast();
    for (QString &title : titles) title = title.trimmed();
    // Number, order and spelling must all agree. The grid and sheetRows_ are still untouched here,
    // so a refused file leaves the earlier rows as they were.
    if (titles != SheetTitles()) {
        MessageBox(u"请按照提供的模板整理数据！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }

    std::vector<int> sheetRows;
    std::vector<GridColumn> columns(SheetTitles().size());
    // The title is the first entry of its column and becomes grid row 0, which is why LoadColumns
    // gets one row more than there are lines.
    for (int c = 0; c < SheetTitles().size(); ++c) columns[c].append(SheetTitles()[c]);
    for (int r = 1; r < table.rowCount(); ++r) {
        bool empty = true;
        for (int c = 0; c < SheetTitles().size(); ++c) empty = empty && table.cell(r, c).trimmed().isEmpty();
        if (empty) continue;  // a blank row between the lines
        for (int c = 0; c < SheetTitles().size(); ++c) columns[c].append(table.cell(r, c));
        // r counts from 0 and sheet rows from 1. If sheet row 2 is blank, the line in row 3 has r
        // = 2, becomes grid row 1 and stores 3 at index 0.
        sheetRows.push_back(r + 1);
    }
    GridControl &grid = *ui_.高级表格_Excel;
    grid.LoadColumns(int(sheetRows.size()) + 1, std::move(columns));
    const int widths[] = {180, 80, 60, 65, 65, 65};
    for (int c = 0; c < SheetTitles().size(); ++c) {
        grid.SetColumnWidth(c, widths[c]);
        if (c >= kCost) grid.SetColumnKind(c, 2);
    }
    // Set only after the grid is loaded, so that entry r - 1 belongs to grid row r.
    sheetRows_ = std::move(sheetRows);
}

void BatchPurchaseWindow::onImport() {
    GridControl &grid = *ui_.高级表格_Excel;
    // Only a sheet loaded here: the pending lines listed at opening are in the database already.
    if (sheetRows_.empty() || grid.RowCount() < 2) {
        MessageBox(u"请打开Excel数据后再行导入！"_s, u"提示"_s, MessageIcon::Error);
        return;
    }
    ui_.进度条1->setMaximum(grid.RowCount() - 1);

    // One query looks up the drug numbers of all rows together. Only parsed positive integers go
    // into the list, not the cell text itself. If the query cannot be opened, known stays empty
    // and no row passes the check below.
    QSet<qint64> known;
    {
        QStringList ids;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (const std::optional<int> id = ParseWholeNumber(grid.CellText(r, kDrug)); id && *id > 0)
                ids << QString::number(*id);
        if (!ids.isEmpty() && rs_.Open(u"select 编号 from YD_Yp where 编号 in ("_s + ids.join(u',') + u")"_s))
            for (; !rs_.Eof(); rs_.MoveNext()) known.insert(rs_.ReadInt(u"编号"_s));
        rs_.Close();
    }

    std::vector<PurchaseLine> lines;
    QStringList problems;
    // A faulty row does not end the loop, so one message can list every fault in the sheet.
    for (int r = 1; r < grid.RowCount(); ++r) {
        QStringList faults;
        PurchaseLine line;
        line.name = grid.CellText(r, kName).trimmed();
        if (line.name.isEmpty()) faults << u"药品名称为空"_s;
        const std::optional<int> drug = ParseWholeNumber(grid.CellText(r, kDrug));
        if (!drug || *drug <= 0) faults << u"对应药品ID不是药品编号"_s;
        else if (!known.contains(*drug)) faults << u"对应药品ID在药品字典中不存在"_s;
        else line.drugId = *drug;
        struct Amount {
            int column;
            double *target;
        };
        // Pairs each number column with the field it fills, so the four share one check and the
        // fault text takes its name from the column title.
        for (const Amount &amount : {Amount{kCost, &line.cost}, Amount{kRetail, &line.retailPrice},
                                     Amount{kDiscount, &line.discountPrice}, Amount{kQuantity, &line.quantity}}) {
            const std::optional<double> value = ParseAmount(grid.CellText(r, amount.column));
            if (!value) faults << SheetTitles()[amount.column] + u"不是数字"_s;
            else *amount.target = *value;
        }
        // The text is parsed again so that a quantity of "abc" is reported only as not a number,
        // while "0" or "-2" is reported here.
        if (ParseAmount(grid.CellText(r, kQuantity)) && line.quantity <= 0) faults << u"购进数量必须大于零"_s;
        if (!faults.isEmpty()) {
            problems << u"第%1行：%2"_s.arg(sheetRows_[r - 1]).arg(faults.join(u"，"_s));
            continue;
        }
        line.pinyin = PinyinInitials(line.name);
        // Prescriptions are priced from the batch: it sells at the retail price, as a typed line does.
        line.prescriptionPrice = line.retailPrice;
        lines.push_back(line);
        ui_.进度条1->setValue(r);
    }
    // One bad row refuses the whole sheet, so the corrected file can be imported again without
    // doubling the good rows.
    if (!problems.isEmpty()) {
        MessageBox(u"以下行的数据有误，未导入任何数据：\r\n"_s + problems.join(u"\r\n"_s), u"错误"_s,
                   MessageIcon::Error);
        return;
    }
    // After a failure the window stays open with the rows still loaded, so the import can be tried
    // again.
    if (!ImportPendingPurchaseLines(conn_, mode_, operator_, lines)) {
        MessageBox(u"导入失败，未导入任何数据！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    accept();
}
