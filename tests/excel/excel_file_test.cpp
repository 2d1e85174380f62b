/*
 * Drives the workbook class and the free routines used for import and export, and reads written
 * files back to see what really reached the disk. Writing goes through Open, CreateSheet, then
 * AddRow and WriteCell for a row, and Close; reading goes through Open, ReadSheet, then ReadCell
 * and MoveNext. ExcelFile shows its failures as messages, which the test base collects in ui, so a
 * test that provokes two clears them in between. The workbook routines hand their reason back
 * through an error argument instead.
 */
#include "excel_test_support.h"

#include "modules/excel_file.h"
#include "platform/excel/excel_writer.h"
#include "platform/grid/grid_control.h"
#include "platform/grid/grid_format.h"
#include "support/program_folder.h"

#include <QDir>
#include <QProgressBar>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Decodes the literals as UTF-8, so expected rows can be written as plain Chinese strings.
QStringList Texts(std::initializer_list<const char *> texts) {
    QStringList list;
    for (const char *t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

// --- the sheet layout text ------------------------------------------------------------------

struct SpecCase {
    const char *layout;
    const char *sheet;
    std::vector<ExcelColumn> columns;
    // The return value is separate from the output: a layout with one column gives false, yet its
    // sheet and column are still filled in.
    bool result;
};

// Blanks and line breaks are dropped from names, so "表 1" becomes "表1". An item needs three parts,
// and further ones are ignored: "a,1" is left out, while "c,4,5,x" gives c, 4 and 5.
TEST(ExcelFileSpec, ParseSheetSpecSplitsSheetAndColumns) {
    const SpecCase cases[] = {
        {"Sheet1$@编号,10,255|姓 名,10,255|", "Sheet1$", {{"编号", 10, 255}, {"姓名", 10, 255}}, true},
        {"Sheet1$@编号,10,255|", "Sheet1$", {{"编号", 10, 255}}, false},         // one column
        {"Sheet1", "Sheet1", {}, false},                                         // no "@"
        {"表 1@a,1|b,2,3|\r\nc,4,5,x", "表1", {{"b", 2, 3}, {"c", 4, 5}}, true}, // short items left out
    };
    for (const SpecCase &c : cases) {
        // The stale entry has to be gone afterwards, even for the layout without an "@" that
        // yields no columns.
        std::vector<ExcelColumn> columns{{"stale", 1, 1}};
        QString sheet;
        EXPECT_EQ(ExcelFile::ParseSheetSpec(QString::fromUtf8(c.layout), &columns, &sheet), c.result)
            << c.layout;
        EXPECT_EQ(sheet, QString::fromUtf8(c.sheet)) << c.layout;
        // Must stop the test on a mismatch, since the loop indexes both lists by the same number.
        ASSERT_EQ(columns.size(), c.columns.size()) << c.layout;
        for (size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].name, c.columns[i].name) << c.layout;
            EXPECT_EQ(columns[i].width, c.columns[i].width) << c.layout;
            EXPECT_EQ(columns[i].length, c.columns[i].length) << c.layout;
        }
    }
}

// --- writing and reading through the class --------------------------------------------------

class ExcelFileTest : public ProgramTest {
  protected:
    QString path(const QString &name) const { return folder.file(name); }
    // Fails when there was no message and also when there was a second one. The assertion leaves
    // only this helper, which is enough to keep messages()[0] from being read on an empty list.
    void expectOnlyMessage(const QString &text, const QString &title = {},
                           MessageIcon icon = MessageIcon::None) {
        ASSERT_EQ(ui.messages().size(), 1u) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.messages()[0].text, text);
        EXPECT_EQ(ui.messages()[0].title, title);
        EXPECT_EQ(ui.messages()[0].icon, icon);
    }
};

TEST_F(ExcelFileTest, ASheetWrittenRowByRowReadsBack) {
    const QString file = path(u"导出.xlsx"_s);
    ExcelFile excel;
    ASSERT_TRUE(excel.Open(file, ExcelFile::WriteMode));
    EXPECT_TRUE(excel.IsWriteMode());
    ASSERT_TRUE(excel.CreateSheet(u"Sheet1$@编号,10,255|姓名,10,255|"_s));
    // Succeeds in write mode too, but rows can be added without it, as the test with the oversized
    // cell does.
    ASSERT_TRUE(excel.ReadSheet(u"Sheet1$"_s, 0));
    excel.AddRow();
    EXPECT_TRUE(excel.WriteCell(0, u"1"_s));
    EXPECT_TRUE(excel.WriteCell(1, u"张三"_s));
    // The layout has two columns, so index 2 is refused. No message is shown for it, which the
    // check after Close confirms.
    EXPECT_FALSE(excel.WriteCell(2, u"no such column"_s));
    excel.Update();
    excel.AddRow();
    EXPECT_TRUE(excel.WriteCell(1, u"李四"_s));
    excel.AddRow(); // the open row is stored first, as a new record would be
    EXPECT_TRUE(excel.WriteCell(0, u"3"_s));
    ASSERT_TRUE(excel.Close()); // and a row still open when closing is kept too
    // Closing twice is harmless: the second call returns true and shows nothing.
    EXPECT_TRUE(excel.Close());
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    ExcelReader reader;
    ASSERT_TRUE(reader.open(file));
    // The "$" that ends the name in the layout does not reach the file.
    EXPECT_EQ(reader.sheetNames(), QStringList{u"Sheet1"_s});
    // Columns that were not written read back as empty texts, so the second and third rows still
    // have two cells.
    const std::vector<QStringList> expected = {Texts({"编号", "姓名"}), Texts({"1", "张三"}),
                                               Texts({"", "李四"}), Texts({"3", ""})};
    EXPECT_EQ(ReadAllRows(file), expected);
}

TEST_F(ExcelFileTest, OpeningAndClosingWithoutASheetWritesAnEmptyWorkbook) {
    const QString file = path(u"empty.xlsx"_s);
    {
        ExcelFile excel;
        ASSERT_TRUE(excel.Open(file, ExcelFile::WriteMode));
    } // destroying the object closes it
    QStringList names;
    // The file still has one sheet, without rows, although CreateSheet was never called.
    EXPECT_EQ(OpenExcelWorkbook(file, &names), 1);
    EXPECT_TRUE(ReadAllRows(file).empty());
}

TEST_F(ExcelFileTest, ReplacingAnExistingFileIsAnnouncedUnlessTheFileIsKept) {
    const QString file = path(u"old.xlsx"_s);
    ASSERT_TRUE(WriteBytes(file, "old"));
    {
        ExcelFile excel;
        ASSERT_TRUE(excel.Open(file, ExcelFile::WriteMode));
        ASSERT_TRUE(excel.CreateSheet(u"Sheet1$"_s, {u"名称"_s}));
        ASSERT_TRUE(excel.Close());
    }
    // The text is worded as a question, but no answer is awaited: Open has returned true and the
    // new workbook replaces the old file.
    expectOnlyMessage(u"当前文件已存在是否替换:"_s + file);
    EXPECT_EQ(ReadAllRows(file), std::vector<QStringList>{{u"名称"_s}});

    ui.clearMessages();
    ExcelFile excel;
    // The third argument suppresses the announcement about the existing file.
    ASSERT_TRUE(excel.Open(file, ExcelFile::WriteMode, true));
    EXPECT_TRUE(ui.messages().empty());
}

// The folder does not exist, so the failure shows at Open, before any rows are collected, and the
// object does not stay in write mode.
TEST_F(ExcelFileTest, AFileThatCannotBeWrittenIsReportedAtOpen) {
    const QString file = path(u"no/such/folder/x.xlsx"_s);
    ExcelFile excel;
    EXPECT_FALSE(excel.Open(file, ExcelFile::WriteMode));
    expectOnlyMessage(u"写出文件失败:"_s + file + u"\r\n可能文件被占用"_s);
    EXPECT_FALSE(excel.IsWriteMode());
}

TEST_F(ExcelFileTest, AFailedWriteAtCloseIsReportedAndKeepsTheOldFile) {
    const QString file = path(u"keep.xlsx"_s);
    ASSERT_TRUE(WriteBytes(file, "previous"));
    ExcelFile excel;
    ASSERT_TRUE(excel.Open(file, ExcelFile::WriteMode, true));
    // A layout with one column is accepted here, although ParseSheetSpec returns false for one.
    ASSERT_TRUE(excel.CreateSheet(u"Sheet1$@备注,10,255|"_s));
    excel.AddRow();
    // WriteCell takes the 40,000 characters without complaint. The limit of 32,767 characters per
    // cell is applied later, so the failure arrives at Close.
    ASSERT_TRUE(excel.WriteCell(0, QString(40000, u'x')));
    excel.Update();
    EXPECT_FALSE(excel.Close());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.lastMessage().startsWith(u"写出文件失败:"_s + file + u"\r\n"_s))
        << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.lastMessage().contains(u"32767"_s)) << ui.lastMessage().toStdString();
    // The old content survives because the target is not replaced unless the write succeeds.
    EXPECT_EQ(ReadBytes(file), QByteArray("previous"));
}

TEST_F(ExcelFileTest, TheModeGuardsRefuseWithTheirMessages) {
    ExcelFile writing;
    ASSERT_TRUE(writing.Open(path(u"w.xlsx"_s), ExcelFile::WriteMode));
    // A refused read must also empty the output, so that a caller who ignores the result does not
    // go on with an old value.
    QString value = u"stale"_s;
    EXPECT_FALSE(writing.ReadCell(u"0"_s, &value));
    EXPECT_TRUE(value.isEmpty());
    expectOnlyMessage(u"当前excel文件状态为写状态,不允许读数据!!!"_s);

    ui.clearMessages();
    ExcelFile reading;
    ASSERT_TRUE(reading.Open(ExcelFixture(u"sample.xls"_s), ExcelFile::ReadMode));
    EXPECT_FALSE(reading.IsWriteMode());
    EXPECT_FALSE(reading.WriteCell(0, u"x"_s));
    expectOnlyMessage(u"当前excel文件状态为读状态,不允许写数据!!!"_s);
}

TEST_F(ExcelFileTest, ReadModeRefusesAMissingFileAndAFileThatIsNoWorkbook) {
    ExcelFile excel;
    // A name with no file behind it gets the same message as an empty name.
    EXPECT_FALSE(excel.Open(path(u"missing.xls"_s), ExcelFile::ReadMode));
    expectOnlyMessage(u"Excel操作的文件名不能为空,类_Excel.初始化()"_s);

    ui.clearMessages();
    const QString text = path(u"notes.xls"_s);
    ASSERT_TRUE(WriteBytes(text, "名称,数量\n"));
    // The same object is used again, so a failed Open must leave it ready for another.
    EXPECT_FALSE(excel.Open(text, ExcelFile::ReadMode));
    expectOnlyMessage(u"打开文件失败，"_s + ExcelErrorText(ExcelError::NotSpreadsheet, text), u"错误"_s,
                      MessageIcon::Error);
}

TEST_F(ExcelFileTest, ReadModeWalksTheSheetByIndexAndByHeaderName) {
    for (const QString &fixture : {u"sample.xls"_s, u"sample.xlsx"_s}) {
        ExcelFile excel;
        ASSERT_TRUE(excel.Open(ExcelFixture(fixture), ExcelFile::ReadMode)) << fixture.toStdString();
        ASSERT_TRUE(excel.ReadSheet(u"药品$"_s, 0)); // past the header row
        // The sheet has four rows; the header is not counted.
        EXPECT_EQ(excel.RowCount(), 3);
        QString value;
        // A number is taken as a zero-based column index, other text as a header name. The sheet
        // has columns 0 to 7, so "8" is refused, just like an unknown name.
        EXPECT_TRUE(excel.ReadCell(u"2"_s, &value));
        EXPECT_EQ(value, u"12.5"_s);
        EXPECT_TRUE(excel.ReadCell(u"名称"_s, &value));
        EXPECT_EQ(value, u"板蓝根颗粒"_s);
        EXPECT_FALSE(excel.ReadCell(u"药名"_s, &value));
        EXPECT_FALSE(excel.ReadCell(u"8"_s, &value));
        excel.MoveNext();
        EXPECT_TRUE(excel.ReadCell(u"0"_s, &value));
        EXPECT_EQ(value, u"阿莫西林胶囊 0.25g"_s);
        excel.MoveNext();
        // The third move from the first of three data rows goes past the last one, after which
        // ReadCell refuses.
        excel.MoveNext();
        EXPECT_TRUE(excel.AtEnd());
        EXPECT_FALSE(excel.ReadCell(u"0"_s, &value));

        // The second argument decides where reading starts: 0 skips the header row, 1 begins on
        // it. FirstDataRow then moves from the header to the first row of data.
        ASSERT_TRUE(excel.ReadSheet(u"药品"_s, 1)); // from the first row
        EXPECT_TRUE(excel.ReadCell(u"0"_s, &value));
        EXPECT_EQ(value, u"名称"_s);
        EXPECT_TRUE(excel.FirstDataRow());
        EXPECT_TRUE(excel.ReadCell(u"1"_s, &value));
        EXPECT_EQ(value, u"12"_s);

        QStringList header;
        ASSERT_TRUE(excel.ReadHeader(u"药品$"_s, &header));
        EXPECT_EQ(header, Texts({"名称", "数量", "单价", "购进日期", "时间", "补偿", "备注", "金额"}));
        EXPECT_FALSE(excel.ReadSheet(u"Sheet1$"_s, 0));
        EXPECT_TRUE(ui.messages().empty());
    }
}

// The list ends with the name sought, so "空表" is missing when "药品" is asked for. The return value
// says whether the name was found.
TEST_F(ExcelFileTest, GetSheetNamesStopsAtTheNameSought) {
    ExcelFile excel;
    ASSERT_TRUE(excel.Open(ExcelFixture(u"sample.xlsx"_s), ExcelFile::ReadMode));
    QStringList names;
    EXPECT_TRUE(excel.GetSheetNames(&names));
    EXPECT_EQ(names, Texts({"药品", "空表"}));
    names.clear();
    EXPECT_TRUE(excel.GetSheetNames(&names, u"药品"_s));
    EXPECT_EQ(names, Texts({"药品"}));
    names.clear();
    EXPECT_FALSE(excel.GetSheetNames(&names, u"Sheet1"_s));
    EXPECT_TRUE(ui.messages().empty());
}

// --- the workbook routines ------------------------------------------------------------------

TEST_F(ExcelFileTest, OpenExcelWorkbookListsSheetsInTabOrderWithoutAMessage) {
    for (const QString &fixture : {u"sample.xls"_s, u"sample.xlsx"_s}) {
        QStringList names;
        QString error = u"stale"_s;
        // The result is the number of sheets, and success clears an old error text.
        EXPECT_EQ(OpenExcelWorkbook(ExcelFixture(fixture), &names, &error), 2);
        EXPECT_EQ(names, Texts({"药品", "空表"}));
        EXPECT_TRUE(error.isEmpty());
    }
    // The callers show their own message; the reason is theirs to add.
    const QString text = path(u"notes.xls"_s);
    ASSERT_TRUE(WriteBytes(text, "not a workbook"));
    QStringList names{u"stale"_s};
    QString error;
    // Failure gives 0 and empties the list, so names from an earlier file cannot be mistaken for
    // this one's.
    EXPECT_EQ(OpenExcelWorkbook(text, &names, &error), 0);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(error, ExcelErrorText(ExcelError::NotSpreadsheet, text));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ExcelFileTest, ReadExcelSheetGivesTheFirstRowAcrossTheUsedWidth) {
    QStringList texts;
    EXPECT_EQ(ReadExcelSheet(ExcelFixture(u"sample.xls"_s), u"药品"_s, &texts), 8);
    EXPECT_EQ(texts.first(), u"名称"_s);
    // The name may carry the trailing "$" or not.
    EXPECT_EQ(ReadExcelSheet(ExcelFixture(u"sample.xlsx"_s), u"药品$"_s, &texts), 8);

    // A header shorter than the rows below it ends in empty texts, as the driver gave them.
    const QString file = path(u"short.xlsx"_s);
    ASSERT_TRUE(
        WriteWorkbook(file, u"Sheet1"_s, Texts({"药品名称", "对应药品ID"}), {Texts({"a", "1", "extra"})}));
    // The width comes from the widest row, not from the header: three cells in the data row make a
    // two-column header three texts long.
    EXPECT_EQ(ReadExcelSheet(file, u"Sheet1"_s, &texts), 3);
    EXPECT_EQ(texts, Texts({"药品名称", "对应药品ID", ""}));

    QString error;
    EXPECT_EQ(ReadExcelSheet(file, u"Sheet2"_s, &texts, &error), 0);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(error.contains(u"Sheet2"_s));
    // An empty sheet also gives 0, so the count alone does not show a failure. The error text
    // does: it is empty here and filled for the missing sheet above.
    EXPECT_EQ(ReadExcelSheet(ExcelFixture(u"sample.xls"_s), u"空表"_s, &texts, &error), 0);
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(ExcelFileTest, ReadExcelSheetGivesAllRowsForTheImporters) {
    SheetTable rows;
    // This overload returns the number of rows, header included, where the one for a list of texts
    // returns the number of columns.
    EXPECT_EQ(ReadExcelSheet(ExcelFixture(u"sample.xlsx"_s), u"药品"_s, &rows), 4);
    EXPECT_EQ(rows.cell(2, 6), u"饭后服用"_s);
    const QString half = path(u"half.xlsx"_s);
    // A zip keeps its directory at the end, so a copy cut after 3,000 bytes is seen as damaged.
    ASSERT_TRUE(WriteBytes(half, ReadBytes(ExcelFixture(u"sample.xlsx"_s)).left(3000)));
    QString error;
    EXPECT_EQ(ReadExcelSheet(half, u"药品"_s, &rows, &error), 0);
    EXPECT_EQ(error, ExcelErrorText(ExcelError::Damaged, half));
}

class ExportGridTest : public ExcelFileTest {
  protected:
    // 编号 hidden, 单价 shown with two decimals, 30 columns in all (past "z").
    void fill(GridControl &grid, int rows) {
        grid.SetSize(rows, 30);
        for (int c = 0; c < 30; ++c)
            grid.SetCell(0, c, u"列%1"_s.arg(c));
        grid.SetCell(0, 0, u"编号"_s);
        grid.SetCell(0, 1, u"名称"_s);
        grid.SetCell(0, 2, u"单价"_s);
        // Width 0 hides the column on screen; the export must still write it.
        grid.SetColumnWidth(0, 0);
        grid.SetColumnKind(2, GridKind::TwoDecimals);
        for (int r = 1; r < rows; ++r) {
            grid.SetCell(r, 0, QString::number(r));
            grid.SetCell(r, 1, u"药%1"_s.arg(r));
            grid.SetCell(r, 2, u"12.5"_s);
            grid.SetCell(r, 29, u"末列"_s);
        }
    }
};

TEST_F(ExportGridTest, EveryRowAndColumnIsWrittenAsShownThenOpened) {
    GridControl grid;
    fill(grid, 3);
    QProgressBar bar;
    const QString file = path(u"药品购进模板.xlsx"_s);
    ASSERT_TRUE(ExportGridToExcel(grid, file, &bar));
    EXPECT_FALSE(bar.isVisible());
    // The bar ends at the number of grid rows, with the header among them.
    EXPECT_EQ(bar.value(), 3);
    expectOnlyMessage(u"导出成功!"_s, QString(), MessageIcon::Information);
    ASSERT_EQ(ui.openedUrls().size(), 1u);
    // Compared as a local path, because the Chinese file name may be percent-encoded in the URL.
    EXPECT_EQ(QUrl(ui.openedUrls()[0]).toLocalFile(), file);

    const auto rows = ReadAllRows(file);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].mid(0, 3), Texts({"编号", "名称", "单价"})); // the header is row 1
    EXPECT_EQ(rows[0][29], u"列29"_s);
    // The cell holds "12.5" but is written as the grid shows it, "12.50", and the hidden first
    // column is there with its "2".
    EXPECT_EQ(rows[2].mid(0, 3), Texts({"2", "药2", "12.50"}));
    EXPECT_EQ(rows[2][29], u"末列"_s);
}

TEST_F(ExportGridTest, AFailureIsReportedAndNothingIsOpened) {
    GridControl grid;
    fill(grid, 2);
    const QString file = path(u"missing/x.xlsx"_s);
    EXPECT_FALSE(ExportGridToExcel(grid, file));
    // The text matches the one ExcelFile shows at Open, but here it comes with the error title and
    // icon, and as the only message.
    expectOnlyMessage(u"写出文件失败:"_s + file + u"\r\n可能文件被占用"_s, u"错误"_s, MessageIcon::Error);
    EXPECT_TRUE(ui.openedUrls().empty());
}

} // namespace
