/*
 * Drives the export window end to end against a small grid and checks both what the user is told
 * and what lands on disk. The fixture fills a three-column grid and fixes the clock, so the
 * proposed file name is predictable. Most tests queue an answer for the file dialog, pass a script
 * that clicks the window's buttons, then inspect the recorded messages, file requests and opened
 * URLs. Written workbooks are read back through the Excel reader and compared as rows of text.
 * Queued answers and files that must already exist have to be in place before the window is run.
 */
#include "excel_test_support.h"

#include "admin/export_window.h"
#include "platform/grid/grid_control.h"
#include "platform/grid/grid_format.h"
#include "support/program_folder.h"

#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Decodes the literals as UTF-8, so Chinese headings can be written as plain strings in an
// expected row.
QStringList Texts(std::initializer_list<const char *> texts) {
    QStringList list;
    for (const char *t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

class ExportWindowTest : public ProgramTest {
  protected:
    void SetUp() override {
        // The stamp joins the numbers without zero padding: 2023, 7, 11, 9, 3, 5 gives 2023711935.
        ui.setNow(QDateTime(QDate(2023, 7, 11), QTime(9, 3, 5))); // stamp "2023711935"
        // 编号 is an id column (width 0); 单价 shows two decimals.
        grid.SetSize(3, 3);
        grid.SetCell(0, 0, u"编号"_s);
        grid.SetCell(0, 1, u"名称"_s);
        grid.SetCell(0, 2, u"单价"_s);
        grid.SetColumnWidth(0, 0);
        grid.SetColumnWidth(1, 100);
        grid.SetColumnKind(2, GridKind::TwoDecimals);
        // A long cell shows that text reaches the workbook whole, not cut short.
        const QString longText(1000, u'药');
        const QStringList rows[] = {{u"1"_s, u"板蓝根颗粒"_s, u"12.5"_s}, {u"2"_s, longText, u"3"_s}};
        // Row 0 holds the headings, so data row r goes to grid row r + 1.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                grid.SetCell(r + 1, c, rows[r][c]);
    }
    QString reportFolder() const { return folder.file(u"data/报表"_s); }
    // Hidden files count too, so a leftover of that sort would also fail the emptiness checks. A
    // folder that does not exist gives an empty list as well.
    QStringList reportFiles() const { return QDir(reportFolder()).entryList(QDir::Files | QDir::Hidden); }
    // Opens the window through its entry point; the script works it as the user would.
    int run(const std::function<void(ExportWindow &)> &script) {
        // The handler must be registered before the export call, which does not return until the
        // modal window is done. The cast is unchecked and relies on the title belonging to an
        // ExportWindow. A script that leaves the window open yields QDialog's initial result,
        // which equals Rejected.
        ui.onModal(u"数据导出"_s, [&](QDialog &dialog) {
            script(static_cast<ExportWindow &>(dialog));
            return dialog.result();
        });
        return ExportGridToExcelFile(&grid, ProposedExportPath());
    }

    GridControl grid;
};

TEST_F(ExportWindowTest, OffersTheShownColumnsTickedAndShowsTheProposedPath) {
    ExportWindow window(grid, ProposedExportPath());
    EXPECT_EQ(window.objectName(), u"数据导出"_s);
    EXPECT_EQ(window.windowTitle(), u"数据导出"_s);
    EXPECT_EQ(window.ui().标签1->text(), u"选择要导出的数据列"_s);
    EXPECT_EQ(window.ui().标签2->text(), u"保存路径"_s);
    EXPECT_EQ(window.ui().按钮->text(), u"导出"_s);
    EXPECT_EQ(window.ui().按钮2->text(), u"关闭"_s);
    QListWidget &list = *window.ui().选择列表框1;
    ASSERT_EQ(list.count(), 2); // not 编号
    EXPECT_EQ(list.item(0)->text(), u"名称"_s);
    EXPECT_EQ(list.item(1)->text(), u"单价"_s);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list.item(i)->checkState(), Qt::Checked);
        // Each item carries its grid column, not its list position: with column 0 left out, item 0
        // maps to column 1 and item 1 to column 2.
        EXPECT_EQ(list.item(i)->data(Qt::UserRole).toInt(), i + 1);
    }
    EXPECT_EQ(window.ui().编辑框_路径->text(), folder.file(u"data/报表/2023711935.xlsx"_s));
    EXPECT_TRUE(window.ui().编辑框_路径->isReadOnly());
}

TEST_F(ExportWindowTest, ExportsTheTickedColumnsToTheChosenFileAndOpensIt) {
    const QString file = folder.file(u"data/报表/2023711935.xlsx"_s); // the name the dialog proposes
    ui.queueFile(file);
    const int result = run([](ExportWindow &w) {
        // Item 1 is 单价, so each expected row below has a single cell.
        w.ui().选择列表框1->item(1)->setCheckState(Qt::Unchecked);
        w.ui().按钮->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // An assert, not an expect, because the next line indexes the first request.
    ASSERT_EQ(ui.fileRequests().size(), 1u);
    const FileDialogRequest &request = ui.fileRequests()[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.directory, file);
    EXPECT_TRUE(request.filter.contains(u"*.xlsx"_s));
    // The proposed name is free: nothing to replace, so one message only.
    ASSERT_EQ(ui.messages().size(), 1u) << ui.lastMessage().toStdString();
    EXPECT_EQ(ui.messages()[0].text, u"导出成功！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
    ASSERT_EQ(ui.openedUrls().size(), 1u);
    EXPECT_EQ(QUrl(ui.openedUrls()[0]).toLocalFile(), file);

    ExcelReader reader;
    ASSERT_TRUE(reader.open(file));
    EXPECT_EQ(reader.sheetNames(), QStringList{u"Sheet1"_s});
    const std::vector<QStringList> expected = {{u"名称"_s}, {u"板蓝根颗粒"_s}, {QString(1000, u'药')}};
    EXPECT_EQ(ReadAllRows(file), expected);
}

TEST_F(ExportWindowTest, CellsAreWrittenAsTheGridShowsThem) {
    const QString file = folder.file(u"导出.xlsx"_s);
    ui.queueFile(file);
    run([](ExportWindow &w) { w.ui().按钮->click(); });
    // The grid holds 12.5 and 3; the two-decimal column turns them into 12.50 and 3.00 in the
    // file.
    const std::vector<QStringList> expected = {
        Texts({"名称", "单价"}), {u"板蓝根颗粒"_s, u"12.50"_s}, {QString(1000, u'药'), u"3.00"_s}};
    EXPECT_EQ(ReadAllRows(file), expected);
    // The proposed name is not left behind as an empty file.
    EXPECT_TRUE(reportFiles().isEmpty()) << reportFiles().join(u',').toStdString();
}

TEST_F(ExportWindowTest, AnEarlierExportIsNeverOverwrittenByTheProposal) {
    // Written before the run because the proposal is worked out there; the taken name makes it
    // move on to the suffix _1.
    folder.write(u"data/报表/2023711935.xlsx"_s, "earlier export");
    ui.queueFile({}); // look at the proposal, then cancel
    run([](ExportWindow &w) { w.ui().按钮->click(); });
    ASSERT_EQ(ui.fileRequests().size(), 1u);
    EXPECT_EQ(ui.fileRequests()[0].directory, folder.file(u"data/报表/2023711935_1.xlsx"_s));
    EXPECT_EQ(folder.read(u"data/报表/2023711935.xlsx"_s), QByteArray("earlier export"));
}

TEST_F(ExportWindowTest, CancellingTheDialogWritesNothing) {
    // No file is queued here, and the request is expected to count as cancelled.
    const int result = run([](ExportWindow &w) { w.ui().按钮->click(); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(reportFiles().isEmpty()) << reportFiles().join(u',').toStdString();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(ui.openedUrls().empty());
}

TEST_F(ExportWindowTest, AGridWithOnlyItsHeaderGivesTheHeaderRowOnly) {
    // Shrinking to one row leaves just the headings.
    grid.SetSize(1, 3);
    const QString file = folder.file(u"header.xlsx"_s);
    ui.queueFile(file);
    run([](ExportWindow &w) { w.ui().按钮->click(); });
    EXPECT_EQ(ReadAllRows(file), std::vector<QStringList>{Texts({"名称", "单价"})});
    EXPECT_EQ(ui.lastMessage(), u"导出成功！"_s);
}

TEST_F(ExportWindowTest, NothingTickedIsSaidBeforeAnyFileIsAskedFor) {
    run([](ExportWindow &w) {
        for (int i = 0; i < w.ui().选择列表框1->count(); ++i)
            w.ui().选择列表框1->item(i)->setCheckState(Qt::Unchecked);
        w.ui().按钮->click();
    });
    EXPECT_EQ(ui.lastMessage(), u"请选择要导出的数据列！"_s);
    EXPECT_TRUE(ui.fileRequests().empty());
}

TEST_F(ExportWindowTest, AFileThatCannotBeWrittenKeepsTheWindowOpen) {
    // The test never creates no/folder, so the workbook cannot be written there.
    const QString file = folder.file(u"no/folder/x.xlsx"_s);
    ui.queueFile(file);
    const int result = run([](ExportWindow &w) { w.ui().按钮->click(); });
    // Rejected here means the window was never accepted; the failed export did not close it as a
    // success.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(ui.lastMessage(), u"写出文件失败:"_s + file + u"\r\n可能文件被占用"_s);
    EXPECT_FALSE(ui.saw(u"导出成功！"_s));
    EXPECT_TRUE(ui.openedUrls().empty());
}

TEST_F(ExportWindowTest, TheCloseButtonClosesWithoutExporting) {
    const int result = run([](ExportWindow &w) { w.ui().按钮2->click(); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(ui.fileRequests().empty());
}

} // namespace
