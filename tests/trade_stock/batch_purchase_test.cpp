/*
 * Drives BatchPurchaseWindow through its own buttons and checks what it leaves in YD_Spkc. Rows go
 * from threeLines() through sheet() into a workbook, ui.queueFile() supplies its path to the file
 * dialog, 按钮_打开 loads it into the grid, and 按钮_导入 writes it as pending lines, meaning rows with
 * 对应ID=0. A path therefore has to be queued before the click that asks for it. The later tests
 * cover the template export, the hand-over to PurchaseWindow and the return mode.
 */
#include "clinic_version.h"
#include "core/window_modes.h"
#include "platform/excel/excel_reader.h"
#include "platform/excel/excel_writer.h"
#include "platform/grid/grid_control.h"
#include "trade/batch_purchase_window.h"
#include "trade/purchase_window.h"
#include "trade_stock/stock_fixture.h"

#include <memory>

using namespace Qt::StringLiterals;

// Row 0 of the grid holds the titles, so a RowCount() of 1 means an empty grid and 4 means three
// loaded lines.
class BatchPurchaseTest : public StockInTest {
protected:
    // A workbook in the template's format (the titles given) with the rows.
    QString sheet(const QString &name, const std::vector<QStringList> &rows,
                  const QStringList &titles = BatchPurchaseWindow::SheetTitles()) {
        const QString path = folder.file(name);
        QString error;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(WriteWorkbook(path, u"Sheet1"_s, titles, rows, &error)) << error.toStdString();
        return path;
    }
    // The columns are name, drug number, 进价, 零售售价, 优惠售价 and 购进数量. The second name carries an
    // apostrophe, which would end a text literal early if it were pasted into SQL, and it differs
    // from the dictionary's name for that drug. The third line has prices below one.
    std::vector<QStringList> threeLines() const {
        return {{u"阿莫西林胶囊"_s, QString::number(drugs.amoxicillin), u"8"_s, u"12.5"_s, u"11"_s, u"100"_s},
                {u"O'Neil 咳嗽糖浆"_s, QString::number(drugs.banlangen), u"3.5"_s, u"6"_s, u"5.5"_s, u"20"_s},
                {u"当归"_s, QString::number(drugs.danggui), u"0.2"_s, u"0.35"_s, u"0.3"_s, u"500"_s}};
    }
    // Counts only the 药品购进 lines of the test operator, so a line imported in another mode leaves
    // this at 0.
    int pendingImported() {
        return countRows(u"select 编号 from YD_Spkc where 对应ID=0 and 类别='药品购进' and 操作员='王五'"_s);
    }
};

TEST_P(BatchPurchaseTest, ASheetBecomesPendingLinesOfTheOperator) {
    const QString path = sheet(u"购进.xlsx"_s, threeLines());
    BatchPurchaseWindow w(u"药品购进"_s);
    auto &form = w.ui();
    EXPECT_EQ(form.高级表格_Excel->RowCount(), 1);
    ui.queueFile(path);
    form.按钮_打开->click();
    EXPECT_EQ(w.windowTitle(), u"数据导入（"_s + path + u"）"_s);
    // ASSERT, because the cells read below exist only if all three lines were loaded.
    ASSERT_EQ(form.高级表格_Excel->RowCount(), 4);
    EXPECT_EQ(form.高级表格_Excel->CellText(2, 0), u"O'Neil 咳嗽糖浆"_s);
    EXPECT_EQ(form.高级表格_Excel->CellText(1, 3), u"12.5"_s);

    form.按钮_导入->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Ordering by 编号 gives the records back in the order of the sheet's rows.
    ASSERT_TRUE(rs.Open(u"select * from YD_Spkc order by 编号"_s));
    ASSERT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.ReadText(u"药品名称"_s), u"阿莫西林胶囊"_s);
    EXPECT_EQ(rs.ReadInt(u"对应药品ID"_s), drugs.amoxicillin);
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 0);
    EXPECT_EQ(rs.ReadText(u"类别"_s), u"药品购进"_s);
    EXPECT_EQ(rs.ReadText(u"操作员"_s), u"王五"_s);
    // 简拼 is no column of the sheet; the import has to supply it.
    EXPECT_EQ(rs.ReadText(u"简拼"_s), u"amxljn"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"进价"_s), 8);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"零售售价"_s), 12.5);
    // The sheet has a single retail price, and 处方售价 takes a copy of it (12.5), while 优惠售价 keeps
    // the 11 of its own column.
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"处方售价"_s), 12.5);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"优惠售价"_s), 11);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"购进数量"_s), 100);
    // Nothing is sold yet, so the stock starts at the full purchased quantity.
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"库存数量"_s), 100);
    rs.MoveNext();
    EXPECT_EQ(rs.ReadText(u"药品名称"_s), u"O'Neil 咳嗽糖浆"_s);
}

// An Excel 97-2003 workbook as a spreadsheet program writes it: number cells and text cells.
TEST_P(BatchPurchaseTest, AnExcel2003SheetIsImported) {
    // The workbook on disk has the drug numbers 1, 2 and 3 stored in it. If the fixture numbered
    // its drugs otherwise, the rows would point at other drugs, so the test stops here.
    ASSERT_EQ((std::vector<qint64>{drugs.amoxicillin, drugs.banlangen, drugs.danggui}), (std::vector<qint64>{1, 2, 3}))
        << "the fixture names the drugs by these numbers";
    BatchPurchaseWindow w(u"药品购进"_s);
    ui.queueFile(QStringLiteral(CLINIC_SOURCE_DIR "/tests/fixtures/purchase/purchase_sheet.xls"));
    w.ui().按钮_打开->click();
    ASSERT_EQ(w.ui().高级表格_Excel->RowCount(), 4);
    w.ui().按钮_导入->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    ASSERT_TRUE(rs.Open(u"select 对应药品ID,进价,零售售价,优惠售价,购进数量 from YD_Spkc order by 编号"_s));
    ASSERT_EQ(rs.RecordCount(), 3);
    // The same figures as in threeLines(), in the order of the select's columns, since
    // ReadNumber(c) reads by position.
    const double expected[3][5] = {{1, 8, 12.5, 11, 100}, {2, 3.5, 6, 5.5, 20}, {3, 0.2, 0.35, 0.3, 500}};
    for (const auto &row : expected) {
        for (int c = 0; c < 5; ++c) EXPECT_DOUBLE_EQ(rs.ReadNumber(c), row[c]) << rs.position() << "," << c;
        rs.MoveNext();
    }
}

// Bad rows are named by their row in the sheet, and nothing of the sheet is written.
TEST_P(BatchPurchaseTest, BadRowsAreReportedAndNothingIsImported) {
    std::vector<QStringList> rows = threeLines();
    // Sheet row 1 holds the titles, so the line inserted at index 1 is sheet row 3. The list then
    // has four lines, in rows 2 to 5, and the three appended below become rows 6, 7 and 8.
    rows.insert(rows.begin() + 1, {u"板蓝根颗粒"_s, QString::number(drugs.banlangen), u"abc"_s, u"6"_s, u"5"_s, u"10"_s});
    rows.push_back({u"板蓝根颗粒"_s, QString::number(drugs.banlangen), u"3"_s, u"6"_s, u"5"_s, u""_s});
    rows.push_back({u"不存在"_s, u"9999"_s, u"3"_s, u"6"_s, u"5"_s, u"1"_s});
    // The text begins with a valid drug number, so reading only its leading digits would accept
    // it. The whole cell has to be a number.
    rows.push_back({u"板蓝根颗粒"_s, u"2; drop table YD_Yp"_s, u"3"_s, u"6"_s, u"5"_s, u"1"_s});
    const QString path = sheet(u"坏行.xlsx"_s, rows);
    BatchPurchaseWindow w(u"药品购进"_s);
    ui.queueFile(path);
    w.ui().按钮_打开->click();
    w.ui().按钮_导入->click();
    // One message collects all the bad rows; the check does not stop at the first.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.lastMessage(), u"以下行的数据有误，未导入任何数据：\r\n第3行：进价不是数字\r\n第6行：购进数量不是数字\r\n"
                                "第7行：对应药品ID在药品字典中不存在\r\n第8行：对应药品ID不是药品编号"_s);
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
    // Rows 2, 4 and 5 are good, yet they are not written either.
    EXPECT_EQ(pendingImported(), 0);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(countRows(u"select 编号 from YD_Yp"_s), 3);
}

TEST_P(BatchPurchaseTest, OnlyASheetInTheTemplatesFormatIsLoaded) {
    BatchPurchaseWindow w(u"药品购进"_s);
    auto &form = w.ui();
    QStringList titles = BatchPurchaseWindow::SheetTitles();
    // One wrong title is enough to refuse the sheet, although its rows are good.
    titles[0] = u"药名"_s;
    ui.queueFile(sheet(u"药名.xlsx"_s, threeLines(), titles));
    form.按钮_打开->click();
    EXPECT_EQ(ui.lastMessage(), u"请按照提供的模板整理数据！"_s);
    EXPECT_EQ(ui.messages().back().title, u"错误"_s);
    EXPECT_EQ(form.高级表格_Excel->RowCount(), 1);

    // A file that cannot be read: the usual advice, then the reader's own reason.
    const struct {
        // The three files fail at different points: text that is no workbook, a file of zero
        // bytes, and one that begins with the ZIP signature of an .xlsx but goes on with filler.
        QString name;
        QByteArray bytes;
        QString reason;
    } broken[] = {
        {u"假的.xls"_s, "not a workbook", u"文件不是可读取的Excel工作簿（.xls或.xlsx）："_s},
        {u"空的.xls"_s, "", u"文件是空的（0字节），不是Excel工作簿："_s},
        {u"半截.xlsx"_s, QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x'), u"Excel文件已损坏或不完整："_s},
    };
    for (const auto &b : broken) {
        SCOPED_TRACE(b.name.toStdString());
        folder.write(b.name, b.bytes);
        ui.queueFile(folder.file(b.name));
        form.按钮_打开->click();
        const QString text = ui.lastMessage();
        // The message is the fixed advice, a line break, the reason, then the full path. Both
        // checks include that line break, so a text without it fails.
        EXPECT_TRUE(text.startsWith(u"打开文件失败，只能打开Excel2003以下格式文件！\r\n"_s)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(u"\r\n"_s + b.reason + folder.file(b.name))) << text.toStdString();
        EXPECT_EQ(form.高级表格_Excel->RowCount(), 1);
    }

    // Emptied so that the check after the cancelled dialog sees only what that click adds.
    ui.clearMessages();
    ui.queueFile({});  // cancelled
    form.按钮_打开->click();
    EXPECT_TRUE(ui.messages().empty());

    // None of the files above was loaded, so there is nothing to import, and the user gets a hint
    // titled 提示 instead of an error.
    form.按钮_导入->click();
    EXPECT_EQ(ui.lastMessage(), u"请打开Excel数据后再行导入！"_s);
    EXPECT_EQ(ui.messages().back().title, u"提示"_s);
}

// Right after opening the grid shows the pending lines of the mode; 导入 does not write them again.
TEST_P(BatchPurchaseTest, ThePendingLinesShownAreNotImportedTwiceAndMakeTheTemplate) {
    // The line has to exist before the window is built, because the grid is filled on opening.
    addBatch(drugs.danggui, 5, 5);
    BatchPurchaseWindow w(u"药品购进"_s);
    auto &form = w.ui();
    ASSERT_EQ(form.高级表格_Excel->RowCount(), 2);
    EXPECT_EQ(form.高级表格_Excel->CellText(1, 0), u"当归"_s);
    // The grid has a row, but it came from the database and not from a sheet, so 导入 refuses just
    // as it does with an empty grid.
    form.按钮_导入->click();
    EXPECT_EQ(ui.lastMessage(), u"请打开Excel数据后再行导入！"_s);
    EXPECT_EQ(pendingImported(), 1);

    // The template is written from the grid: the titles and the one pending line, hence two rows
    // below.
    form.按钮_模板->click();
    EXPECT_EQ(ui.lastMessage(), u"导出成功!"_s);
    ExcelReader reader;
    ASSERT_TRUE(reader.open(BatchPurchaseWindow::TemplatePath())) << reader.error().toStdString();
    SheetTable table;
    ASSERT_TRUE(reader.readTable(0, &table));
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.rows[0], BatchPurchaseWindow::SheetTitles());
    EXPECT_EQ(table.cell(1, 0), u"当归"_s);
    // The template loads back.
    ui.queueFile(BatchPurchaseWindow::TemplatePath());
    form.按钮_打开->click();
    EXPECT_EQ(form.高级表格_Excel->RowCount(), 2);
    // Still the message of the export, so loading the template raised no new one.
    EXPECT_EQ(ui.lastMessage(), u"导出成功!"_s);
}

// From the purchase window: the imported lines join the voucher, its total and its save.
TEST_P(BatchPurchaseTest, ImportedLinesAreSavedWithTheNextVoucher) {
    const QString path = sheet(u"购进.xlsx"_s, {threeLines()[0], threeLines()[1]});
    // The mode is set before the window is constructed.
    PurchaseMode() = u"药品购进"_s;
    PurchaseWindow purchase;
    // Registered before 按钮_批量 is clicked, since the handler runs inside that click, while the
    // dialog is open. It returns the dialog's own result, so the purchase window sees the import
    // as accepted.
    ui.onModal(u"批量购进"_s, [&](QDialog &dialog) {
        auto &batch = static_cast<BatchPurchaseWindow &>(dialog).ui();
        ui.queueFile(path);
        batch.按钮_打开->click();
        batch.按钮_导入->click();
        return dialog.result();
    });
    purchase.ui().按钮_批量->click();
    EXPECT_EQ(StockInTest::column(*purchase.ui().高级表格_明细1, 1), (QStringList{u"阿莫西林胶囊"_s, u"O'Neil 咳嗽糖浆"_s}));
    // 100 × 8 + 20 × 3.5 = 870, each line's quantity times its 进价.
    EXPECT_EQ(purchase.ui().编辑框_应付->text(), u"870"_s);
    purchase.ui().组合框_供应商->setEditText(u"甲公司"_s);
    purchase.ui().按钮_保存->click();
    ASSERT_EQ(ui.lastMessage(), u"入库成功！"_s);
    const qint64 voucher = qint64(number(u"select 编号 from YD_Jhrk"_s));
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 对应ID=? and 客户名称='甲公司' and 仓库='主仓库' and 购进日期 is not null"_s,
                        {voucher}),
              2);
    EXPECT_DOUBLE_EQ(number(u"select 实收 from _Funding where 对应ID=?"_s, {voucher}), 870);
}

// Lines imported in the return mode belong to that mode's voucher.
TEST_P(BatchPurchaseTest, TheImportTakesTheModeOfThePurchaseWindow) {
    BatchPurchaseWindow w(u"销售退货"_s);
    ui.queueFile(sheet(u"退货.xlsx"_s, {threeLines()[2]}));
    w.ui().按钮_打开->click();
    w.ui().按钮_导入->click();
    // The line must carry the mode given to the constructor; the count of 药品购进 lines below stays
    // at 0.
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 对应ID=0 and 类别='销售退货' and 操作员='王五'"_s), 1);
    EXPECT_EQ(pendingImported(), 0);
}

// Runs each test above once for each database; without it the TEST_P bodies would not run.
INSTANTIATE_TEST_SUITE_P(Databases, BatchPurchaseTest, AllDatabases(), DatabaseName);
