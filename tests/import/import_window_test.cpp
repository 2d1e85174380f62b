// 数据导入: the drug dictionary (module 2) and small modules of the test, on both databases.
#include "modules/module_fixture.h"

#include "admin/import_window.h"
#include "admin/tool_windows.h"
#include "clinic_version.h"
#include "core/text_routines.h"
#include "platform/db/db_values.h"
#include "platform/excel/excel_reader.h"
#include "platform/excel/excel_writer.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr int DrugModule = 2;

// The order matters three times over: it is the order of the template's columns, of the select in
// drugRows, and of the indexes used below. Index 1 is 简拼, 6 is 售价 (column G), 8 is 拆包量 (column I)
// and 10 is 拆包单价 (column K).
const QStringList DrugFields = {u"药品名称"_s, u"简拼"_s, u"规格"_s,     u"单位"_s,   u"产地"_s,
                                u"条码"_s,     u"售价"_s, u"进价"_s,     u"拆包量"_s, u"拆包单位"_s,
                                u"拆包单价"_s, u"补偿"_s, u"用法用量"_s, u"费别"_s,   u"类别"_s};

QString Fixture(const QString &name) {
    return QStringLiteral(CLINIC_SOURCE_DIR "/tests/fixtures/") + name;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that needs
// content has to check for it.
QByteArray ReadBytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A drug row of the template's 15 columns from the first few values.
QStringList Drug(std::initializer_list<QString> values) {
    // Values are given from the left and the rest is filled with empty cells, so a case has to
    // spell out only the columns up to the one it is about.
    QStringList row(values);
    while (row.size() < DrugFields.size())
        row << QString();
    return row;
}

// The helpers shared by the suites below. conn is the database the rows go into, while
// definitions() is where the modules and their fields are described; on PostgreSQL the two are
// different databases.
class ImportTest : public ModuleTest {
  protected:
    // A one-sheet .xlsx written through the Excel layer.
    QString writeSheet(const QString &name, const QStringList &header, const std::vector<QStringList> &rows) {
        const QString path = folder.file(name);
        QString error;
        // An EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one. A failed write is recorded and the test goes on with the path.
        EXPECT_TRUE(WriteWorkbook(path, u"Sheet1"_s, header, rows, &error)) << error.toStdString();
        return path;
    }
    std::unique_ptr<ImportWindow> drugWindow() {
        // The two names are the pair for the pinyin: the import fills 简拼 from 药品名称. A window made
        // without them leaves the column as the sheet has it.
        return std::make_unique<ImportWindow>(DrugModule, u"药品名称"_s, u"简拼"_s);
    }
    void open(ImportWindow &window, const QString &path) {
        // The answer has to be queued before the click, which asks for the file and reads it
        // before it returns.
        ui.queueFile(path);
        window.ui().按钮_打开->click();
    }
    // Every YD_Yp row of the connection as texts of the 15 fields, in 编号 order.
    static std::vector<QStringList> drugRows(DbConnection &connection) {
        // Takes the connection as a parameter so that the local file can be read in the same way
        // as the target database. 编号 only sets the order and is not among the values, so two
        // imports can be compared even though their ids differ.
        RecordSet r;
        r.Bind(connection);
        std::vector<QStringList> rows;
        if (!r.Open(u"select "_s + DrugFields.join(u',') + u" from YD_Yp order by 编号"_s)) return rows;
        for (; !r.Eof(); r.MoveNext()) {
            QStringList row;
            for (const QString &field : DrugFields)
                row << r.ReadText(field);
            rows.push_back(row);
        }
        return rows;
    }
    int drugCount() { return countRows(u"select 编号 from YD_Yp"_s); }
    const RecordedMessage &lastMessage() {
        // Stands in when nothing was shown, so that a check on the text fails in the ordinary way
        // and does not read the end of an empty list.
        static const RecordedMessage none;
        return ui.messages().empty() ? none : ui.messages().back();
    }
};

TEST_P(ImportTest, TheHeadingAndGridHeaderComeFromTheModuleDefinitions) {
    // The title is set here because the heading is built from it: the 管理 at its end gives way to
    // 数据导入.
    ASSERT_TRUE(definitions().Execute(u"update _Module set 窗口标题='药品字典管理' where 编号=2"_s));
    auto window = drugWindow();
    EXPECT_EQ(window->objectName(), u"数据导入"_s);
    EXPECT_EQ(window->ui().标签_顶部标题->text(), u"药品字典数据导入"_s);
    const GridControl &grid = *window->ui().高级表格_Excel;
    // Before any file is opened the grid has one row, the header. The tests below use a count of 1
    // as the sign that no sheet is loaded.
    ASSERT_EQ(grid.RowCount(), 1);
    QStringList header;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        header << grid.CellText(0, c);
    EXPECT_EQ(header, DrugFields);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_P(ImportTest, ImportColumnsAreTheGridFieldsInIdOrderNotInInputOrder) {
    // The ids follow the order of this list, so they differ from the input order once 排序 has been
    // turned round below.
    addModule(40, u"YD_Fwsf"_s,
              {ModuleTest::Component(u"名称"_s, u"文本型"_s), ModuleTest::Component(u"单价"_s, u"双精度"_s),
               ModuleTest::Component(u"补偿比例"_s, u"双精度"_s)});
    // Inputs shown in reverse; 单价 not a grid column.
    ASSERT_TRUE(definitions().Execute(u"update _Component set 排序=10-排序 where 对应模块ID=40"_s));
    ASSERT_TRUE(definitions().Execute(u"update _Component set 报表显示=false where 对应数据库字段='单价'"_s));
    ImportWindow window(40);
    // 补偿比例 comes after 名称 although its input now stands first, and 单价 is left out because it is
    // not shown in the grid.
    EXPECT_EQ(window.definition().fieldNames(), (QStringList{u"名称"_s, u"补偿比例"_s}));
    EXPECT_EQ(window.ui().标签_顶部标题->text(), u"测试模块导入"_s);
}

TEST_P(ImportTest, TheTemplateIsTheGridWrittenAsAWorkbookAndOpened) {
    auto window = drugWindow();
    window->ui().按钮_模板->click();
    ASSERT_EQ(ui.openedUrls().size(), 1u);
    const QString path = QUrl(ui.openedUrls()[0]).toLocalFile();
    // The workbook goes into the report folder under the test's own data folder.
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder.file(u"data/报表"_s)).absoluteFilePath());
    EXPECT_TRUE(path.endsWith(u".xlsx"_s));
    ExcelReader reader;
    SheetTable table;
    ASSERT_TRUE(reader.open(path) && reader.readTable(0, &table)) << reader.error().toStdString();
    // One row only: the template has the field names and no example data that would have to be
    // deleted before use.
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.rows[0], DrugFields);

    // The template read back passes the header check.
    open(*window, path);
    // Complaining about missing data, not about the layout, means that the header row was
    // accepted.
    EXPECT_EQ(ui.lastMessage(), u"文件中没有要导入的数据！"_s);
    ui.clearMessages();
    window->ui().按钮_模板->click();
    EXPECT_EQ(ui.openedUrls().size(), 2u);
    EXPECT_NE(ui.openedUrls()[1], ui.openedUrls()[0]) << "a second template never overwrites the first";
}

TEST_P(ImportTest, RowsGoIntoTheConfiguredDatabaseInOneGoWithThePinyinOfTheirNames) {
    // The new rows are counted against this figure, so the test does not need an empty table.
    const int before = drugCount();
    // The x in 简拼 is there to be replaced. The third row has a quote in its text, which must reach
    // the table unchanged, and no price at all.
    const QString path =
        writeSheet(u"drugs.xlsx"_s, DrugFields,
                   {Drug({u"板蓝根颗粒"_s, u"x"_s, u"10g*20袋"_s, u"盒"_s, u""_s, u""_s, u"12.5"_s}),
                    Drug({u"阿莫西林胶囊"_s, u"x"_s, u""_s, u""_s, u""_s, u""_s, u"3"_s}),
                    Drug({u"川芎"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s,
                          u""_s, u"饭后'服用"_s})});
    auto window = drugWindow();
    open(*window, path);
    EXPECT_EQ(window->windowTitle(), u"数据导入（"_s + path + u"）"_s);
    // The header and three data rows. The grid shows the sheet's cells as they are; the pinyin is
    // filled in only by the import.
    EXPECT_EQ(window->ui().高级表格_Excel->RowCount(), 4);
    EXPECT_EQ(window->ui().高级表格_Excel->CellText(1, 0), u"板蓝根颗粒"_s);
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    window->ui().按钮_导入->click();
    EXPECT_EQ(lastMessage().text, u"导入完成！\r\n共导入3条数据。"_s);
    EXPECT_EQ(lastMessage().title, u"提示"_s);
    EXPECT_EQ(lastMessage().icon, MessageIcon::Information);
    // An ASSERT, since the checks below take the three newest rows to be the ones from the sheet.
    ASSERT_EQ(drugCount(), before + 3);
    RecordSet r;
    r.Bind(conn);
    // Newest first, so the rows come back in the reverse of the sheet's order: 川芎, then 阿莫西林胶囊,
    // then 板蓝根颗粒. The limit clause comes from the connection's dialect because the databases may
    // write it differently.
    ASSERT_TRUE(r.Open(u"select * from YD_Yp order by 编号 desc"_s + conn.dialect().limit(3)));
    EXPECT_EQ(r.ReadText(u"药品名称"_s), u"川芎"_s);
    EXPECT_EQ(r.ReadText(u"简拼"_s), u"cx"_s);
    EXPECT_EQ(r.ReadText(u"用法用量"_s), u"饭后'服用"_s);
    EXPECT_EQ(r.ReadNumber(u"售价"_s), 0.0);
    EXPECT_FALSE(r.IsNull(u"拆包量"_s)) << "an empty number cell is 0";
    r.MoveNext();
    EXPECT_EQ(r.ReadText(u"简拼"_s), u"amxljn"_s);
    r.MoveNext();
    EXPECT_EQ(r.ReadText(u"简拼"_s), u"blgkl"_s) << "the sheet's 简拼 gives way to the name's initials";
    EXPECT_EQ(r.ReadNumber(u"售价"_s), 12.5);
    EXPECT_EQ(r.ReadInt(u"拆包量"_s), 0);

    // With PostgreSQL as the target the local file has a drug table of the same name. It is opened
    // on its own connection to show that the rows did not land there.
    if (isPostgres()) {
        DbConnection local;
        ASSERT_TRUE(local.OpenAccess(dbSettings().accessPath));
        EXPECT_TRUE(drugRows(local).empty()) << "nothing goes into the local definitions file";
    }
}

TEST_P(ImportTest, TheCommittedXlsAndXlsxOfOneSheetImportTheSameRows) {
    std::vector<std::vector<QStringList>> imported;
    for (const QString &name : {u"import/drug_dictionary.xls"_s, u"import/drug_dictionary.xlsx"_s}) {
        // Emptied before each format, so that what is read back comes from that file alone.
        ASSERT_TRUE(conn.Execute(u"delete from YD_Yp"_s));
        auto window = drugWindow();
        open(*window, Fixture(name));
        window->ui().按钮_导入->click();
        EXPECT_EQ(ui.lastMessage(), u"导入完成！\r\n共导入3条数据。"_s) << name.toStdString();
        imported.push_back(drugRows(conn));
    }
    ASSERT_EQ(imported[0].size(), 3u);
    // Compares all 15 fields of all three rows as texts; the checks below then look at single
    // cells of the first result, which stands for both.
    EXPECT_EQ(imported[0], imported[1]);
    const QStringList &first = imported[0][0];
    EXPECT_EQ(first[1], u"blgkl"_s);
    EXPECT_EQ(first[5], u"6901234567892"_s) << "a text barcode stays whole";
    // Compared as a number, so that it does not matter how the database writes 12.5 as text.
    EXPECT_EQ(ToNumber(first[6]), 12.5);
    EXPECT_EQ(ToNumber(first[10]), 0.625) << "a formula gives its value";
    const QStringList &second = imported[0][1];
    EXPECT_EQ(ToNumber(second[6]), 15.8) << "a number typed as text";
    EXPECT_EQ(second[12], u"饭后'服用"_s);
    const QStringList &third = imported[0][2];
    EXPECT_EQ(third[1], u"cx"_s);
    EXPECT_EQ(third[14], u""_s) << "a row that stops early leaves the rest empty";
}

TEST_P(ImportTest, ARowThatDoesNotFitIsNamedAndNothingIsWritten) {
    const int before = drugCount();
    // The first two rows are good, the third has two faults and the fourth has one. 2.5 is a
    // proper number and fails only because 拆包量 is an integer column.
    const QString path = writeSheet(
        u"bad.xlsx"_s, DrugFields,
        {Drug({u"板蓝根颗粒"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"12.5"_s}),
         Drug({u"阿莫西林胶囊"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"3"_s}),
         Drug({u"川芎"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"12.5元"_s, u""_s, u"2.5"_s}),
         Drug({u"甘草"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"1"_s, u""_s, u""_s, u""_s, u"#DIV/0!"_s})});
    auto window = drugWindow();
    open(*window, path);
    window->ui().按钮_导入->click();
    EXPECT_EQ(lastMessage().title, u"错误"_s);
    EXPECT_EQ(lastMessage().icon, MessageIcon::Error);
    // All the faults are gathered before anything is written, and listed by row and then by
    // column. Rows are counted as the spreadsheet shows them, with the header as row 1, so the
    // third data row is 第4行.
    EXPECT_EQ(lastMessage().text, u"以下数据与字段的类型不符，没有导入任何数据：\r\n"
                                  "第4行G列（售价）：“12.5元”不是数字\r\n"
                                  "第4行I列（拆包量）：“2.5”不是整数\r\n"
                                  "第5行K列（拆包单价）：“#DIV/0!”公式计算出错\r\n"
                                  "请改正后重新导入。"_s);
    EXPECT_EQ(drugCount(), before) << "the rows before the bad one are not kept";
    EXPECT_FALSE(ui.saw(u"导入完成！\r\n共导入2条数据。"_s));
}

TEST_P(ImportTest, AFormulaThatFailedInTheSpreadsheetIsRefusedInEitherFormat) {
    const int before = drugCount();
    for (const QString &name : {u"import/drug_formula_error.xls"_s, u"import/drug_formula_error.xlsx"_s}) {
        SCOPED_TRACE(name.toStdString());
        auto window = drugWindow();
        open(*window, Fixture(name));
        window->ui().按钮_导入->click();
        // Row 3 of the sheet is the second data row, so there is one good row ahead of it. The
        // cell's error text must be recognised in the old binary format as well as in the new one.
        EXPECT_TRUE(ui.lastMessage().contains(u"第3行K列（拆包单价）：“#DIV/0!”公式计算出错"_s))
            << ui.lastMessage().toStdString();
        EXPECT_EQ(drugCount(), before) << "the good row before it is not kept";
    }
}

struct HeaderCase {
    const char *name;
    QStringList header;
    // Given cell by cell and not through Drug() alone, because a row may have to be wider or
    // narrower than the header above it.
    std::vector<QStringList> rows;
    bool accepted;
};

// Adds nothing to its base. The class gives these tests a suite name of their own, and such a
// suite has to be instantiated separately at the end of the file.
class ImportHeaderTest : public ImportTest {};

TEST_P(ImportHeaderTest, TheFirstRowMustNameTheTemplateFieldsInOrder) {
    QStringList misspelt = DrugFields;
    misspelt[2] = u"规 格"_s;
    QStringList swapped = DrugFields;
    swapped.swapItemsAt(2, 3);
    // The header may stop early but must not differ in a name, in the order or by an extra column.
    // The first three fields alone are accepted, yet a fourth value under them is refused, as it
    // belongs to no field.
    const HeaderCase cases[] = {
        {"misspelt field", misspelt, {Drug({u"甘草"_s})}, false},
        {"two fields swapped", swapped, {Drug({u"甘草"_s})}, false},
        {"an extra column", DrugFields + QStringList{u"备注"_s}, {Drug({u"甘草"_s})}, false},
        {"a value beyond the header", DrugFields.mid(0, 3), {{u"甘草"_s, u""_s, u""_s, u"克"_s}}, false},
        {"trailing fields left out", DrugFields.mid(0, 3), {{u"甘草"_s, u""_s, u"500g"_s}}, true},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The table starts empty for each case, so the counts below are absolute.
        ASSERT_TRUE(conn.Execute(u"delete from YD_Yp"_s));
        ui.clearMessages();
        auto window = drugWindow();
        open(*window, writeSheet(u"header.xlsx"_s, c.header, c.rows));
        window->ui().按钮_导入->click();
        if (c.accepted) {
            EXPECT_EQ(ui.lastMessage(), u"导入完成！\r\n共导入1条数据。"_s);
            ASSERT_EQ(drugRows(conn).size(), 1u);
            EXPECT_EQ(drugRows(conn)[0][2], u"500g"_s);
            // 简拼 is among the three columns sent, but its cell is empty; the value comes from the
            // initials of 甘草.
            EXPECT_EQ(drugRows(conn)[0][1], u"gc"_s) << "the empty 简拼 cell is filled";
        } else {
            // The first message comes on opening. The refused sheet is not kept, so the click on
            // import finds nothing to write and gives the second.
            ASSERT_EQ(ui.messages().size(), 2u);
            EXPECT_EQ(ui.messages()[0].text, u"请按照提供的模板整理数据！"_s);
            EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
            EXPECT_EQ(ui.messages()[1].text, u"请打开Excel数据后再行导入！"_s);
            EXPECT_EQ(drugCount(), 0);
        }
    }
}

TEST_P(ImportHeaderTest, AWorkbookOfAnotherLayoutIsRefusedInEitherFormat) {
    // The fuzzed workbook whose FONT records made libfreexl read past a buffer is read by our
    // own reader like any other sheet.
    const QString overread = QStringLiteral(CLINIC_SOURCE_DIR "/fuzz/corpus/xls/xls-overread.xls");
    for (const QString &path : {Fixture(u"excel/sample.xls"_s), Fixture(u"excel/sample.xlsx"_s), overread}) {
        ui.clearMessages();
        auto window = drugWindow();
        open(*window, path);
        EXPECT_EQ(ui.lastMessage(), u"请按照提供的模板整理数据！"_s) << path.toStdString();
        // A refused workbook leaves the grid at its header row and shows none of the foreign
        // cells.
        EXPECT_EQ(window->ui().高级表格_Excel->RowCount(), 1);
    }
}

struct FileCase {
    const char *name;
    QByteArray bytes; // written as the file; empty: the file is made by the case
    QString startsWith;
};

class ImportFileTest : public ImportTest {};

TEST_P(ImportFileTest, FilesThatAreNoUsableSheetGetAClearMessageAndImportNothing) {
    // A workbook known to be good, read back as bytes to be cut in half below. Any failure then
    // comes from the cut and not from the content.
    const QByteArray good =
        ReadBytesOf(writeSheet(u"good.xlsx"_s, DrugFields, {Drug({u"甘草"_s}), Drug({u"川芎"_s})}));
    ASSERT_FALSE(good.isEmpty());
    // Only the fixed start of the message. The reason after it differs from case to case, so the
    // test asks just that there is one.
    const QString notWorkbook = u"打开文件失败，只能打开Excel文件（.xls或.xlsx格式）！\r\n"_s;
    const FileCase cases[] = {
        {"a text file named .xls", "药品名称,简拼\n甘草,gc\n", notWorkbook},
        {"zero bytes", QByteArray(), notWorkbook},
        {"a truncated workbook", good.left(good.size() / 2), notWorkbook},
        {"an .xls cut after its header block",
         ReadBytesOf(Fixture(u"import/drug_dictionary.xls"_s)).left(1024), notWorkbook},
    };
    const int before = drugCount();
    for (const FileCase &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearMessages();
        // All cases are written to the same path. Truncate drops the bytes of the case before,
        // which would otherwise remain behind a shorter one.
        const QString path = folder.file(u"case.xls"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        auto window = drugWindow();
        open(*window, path);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].text.startsWith(c.startsWith)) << ui.lastMessage().toStdString();
        EXPECT_GT(ui.messages()[0].text.size(), c.startsWith.size()) << "the reason follows";
        EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
        // After a failed open there is nothing to import, and the click has to say so without
        // touching the table.
        window->ui().按钮_导入->click();
        EXPECT_EQ(ui.lastMessage(), u"请打开Excel数据后再行导入！"_s);
        EXPECT_EQ(drugCount(), before);
    }
}

TEST_P(ImportFileTest, ASheetWithoutDataRowsIsSaidSoAndImportsNothing) {
    // A sheet without even a header gets the message about missing data and not the one about the
    // layout, the same as a sheet with the header alone.
    const std::pair<const char *, QStringList> cases[] = {{"header only", DrugFields}, {"empty sheet", {}}};
    for (const auto &[name, header] : cases) {
        SCOPED_TRACE(name);
        ui.clearMessages();
        auto window = drugWindow();
        open(*window, writeSheet(u"empty.xlsx"_s, header, {}));
        EXPECT_EQ(ui.lastMessage(), u"文件中没有要导入的数据！"_s);
        window->ui().按钮_导入->click();
        EXPECT_EQ(ui.lastMessage(), u"请打开Excel数据后再行导入！"_s);
    }
}

TEST_P(ImportFileTest, ConfirmingBeforeAnyFileOrAfterAFailedOneImportsNothing) {
    auto window = drugWindow();
    window->ui().按钮_导入->click();
    EXPECT_EQ(lastMessage().text, u"请打开Excel数据后再行导入！"_s);
    EXPECT_EQ(lastMessage().title, u"提示"_s);

    // A good sheet, then a file that fails: the first one's rows may not go in under the second's name.
    const int before = drugCount();
    open(*window, writeSheet(u"good.xlsx"_s, DrugFields, {Drug({u"甘草"_s})}));
    EXPECT_EQ(window->ui().高级表格_Excel->RowCount(), 2);
    // Starts with the signature of a zip archive, which is what an .xlsx is, but has no archive
    // behind it. The failure therefore has to be noticed while reading the content.
    folder.write(u"broken.xlsx"_s, "PK\x03\x04 not really");
    open(*window, folder.file(u"broken.xlsx"_s));
    // Back to the header row: opening a file discards the sheet loaded before, even when the new
    // file fails.
    EXPECT_EQ(window->ui().高级表格_Excel->RowCount(), 1);
    window->ui().按钮_导入->click();
    EXPECT_EQ(ui.lastMessage(), u"请打开Excel数据后再行导入！"_s);
    EXPECT_EQ(drugCount(), before);

    // A cancelled dialog changes nothing.
    open(*window, writeSheet(u"good.xlsx"_s, DrugFields, {Drug({u"甘草"_s})}));
    // No file is queued this time, which makes the dialog count as cancelled. The header and the
    // one row loaded just before must stay.
    window->ui().按钮_打开->click();
    EXPECT_EQ(window->ui().高级表格_Excel->RowCount(), 2);
}

TEST_P(ImportFileTest, AHundredThousandRowsGoInWholeOrNotAtAll) {
    std::vector<QStringList> rows;
    // The price cycles through 0 to 96, so all the rows are good before the next loop spoils some
    // of them.
    for (int i = 0; i < 100000; ++i)
        rows.push_back(
            Drug({u"药品%1"_s.arg(i), u""_s, u""_s, u"盒"_s, u""_s, u""_s, QString::number(i % 97)}));
    // Starting at index 3999 in steps of 4000 gives 25 bad rows. The sheet row is the index plus
    // 2, one for the header and one because the index starts at 0.
    for (int i = 3999; i < int(rows.size()); i += 4000) // sheet rows 4001, 8001 ... 100001
        rows[size_t(i)][6] = u"十二"_s;
    const QString path = writeSheet(u"large.xlsx"_s, DrugFields, rows);
    const int before = drugCount();
    auto window = drugWindow();
    open(*window, path);
    ASSERT_EQ(window->ui().高级表格_Excel->RowCount(), 100001);
    window->ui().按钮_导入->click();
    const QString message = ui.lastMessage();
    EXPECT_TRUE(message.contains(u"\r\n第4001行G列（售价）：“十二”不是数字\r\n"_s)) << message.toStdString();
    // The twentieth fault is at index 3999 + 19 * 4000 = 79999, which is sheet row 80001. The next
    // one, at row 84001, is counted in the total but not listed.
    EXPECT_TRUE(message.contains(u"第80001行G列"_s)) << "the twentieth";
    EXPECT_FALSE(message.contains(u"第84001行"_s)) << "the list stops at twenty";
    EXPECT_TRUE(message.contains(u"……共25处错误，以上为前20处。"_s)) << message.toStdString();
    EXPECT_EQ(drugCount(), before);

    // Puts the 25 bad prices right: the first and the last here, the 23 between them in the loop.
    // The same sheet can then go in whole.
    rows[3999][6] = rows[99999][6] = u"1"_s;
    for (int i = 7999; i < 99999; i += 4000)
        rows[size_t(i)][6] = u"2"_s;
    ui.clearMessages();
    open(*window, writeSheet(u"large.xlsx"_s, DrugFields, rows));
    window->ui().按钮_导入->click();
    EXPECT_EQ(ui.lastMessage(), u"导入完成！\r\n共导入100000条数据。"_s);
    // The difference is exactly the number of rows in the sheet, so the refused attempt has left
    // nothing behind.
    EXPECT_EQ(drugCount(), before + 100000);
}

// Cell conversion into a batch table: text, date, real and integer columns.
struct CellCase {
    const char *name;
    QStringList cells; // 批号, 生产日期, 进价, 对应药品ID
    QString fault;     // the message line, or empty when the row goes in
    QVariant date{};   // expected 生产日期 (ISO text), null for NULL
    // A case that is to be refused leaves this and the other expected values at their defaults, as
    // they are read only when the row goes in. 0 is also what an empty number cell becomes.
    double cost = 0;
    qint64 drugId = 0;
};

class ImportCellTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        // A skip or a fatal failure in the base's SetUp returns only from that function. Without
        // this check the lines below would go on with a database that was never set up.
        if (IsSkipped() || HasFatalFailure()) return;
        // The order of the components gives the letters in the expected messages: B is the date, C
        // the cost and D the drug id.
        addModule(41, u"YD_Spkc"_s,
                  {ModuleTest::Component(u"批号"_s, u"文本型"_s),
                   ModuleTest::Component(u"生产日期"_s, u"日期型"_s),
                   ModuleTest::Component(u"进价"_s, u"双精度"_s),
                   ModuleTest::Component(u"对应药品ID"_s, u"长整型"_s)});
    }
};

TEST_P(ImportCellTest, EachCellIsReadByItsColumnsType) {
    // An empty date becomes NULL while an empty number becomes 0. Full-width digits with blanks
    // around them count as a number. A bare 45108 in a date column is refused and not taken for a
    // day count. 3000000000 is a whole number but lies above 2147483647, the largest a 32-bit
    // integer holds.
    const CellCase cases[] = {
        {"plain values", {u"A1"_s, u"2023/7/1"_s, u"8.5"_s, u"12"_s}, {}, u"2023-07-01 00:00:00"_s, 8.5, 12},
        {"empty cells", {u"A2"_s}, {}, QVariant(), 0, 0},
        {"a date cell with its time",
         {u"A3"_s, u"2023-07-11 09:03:05"_s, u" ８.５ "_s, u"-3"_s},
         {},
         u"2023-07-11 09:03:05"_s,
         8.5,
         -3},
        {"a Chinese date", {u"A4"_s, u"2023年7月1日"_s}, {}, u"2023-07-01 00:00:00"_s, 0, 0},
        {"no such day", {u"B1"_s, u"2023-13-01"_s}, u"第2行B列（生产日期）：“2023-13-01”不是日期"_s},
        {"a date serial number", {u"B2"_s, u"45108"_s}, u"第2行B列（生产日期）：“45108”不是日期"_s},
        {"a number with its unit", {u"B3"_s, u""_s, u"8.5元"_s}, u"第2行C列（进价）：“8.5元”不是数字"_s},
        {"a fraction for an integer",
         {u"B4"_s, u""_s, u""_s, u"1.5"_s},
         u"第2行D列（对应药品ID）：“1.5”不是整数"_s},
        {"beyond a 32-bit integer",
         {u"B5"_s, u""_s, u""_s, u"3000000000"_s},
         u"第2行D列（对应药品ID）：“3000000000”不是整数"_s},
        {"a formula error", {u"B6"_s, u""_s, u"#VALUE!"_s}, u"第2行C列（进价）：“#VALUE!”公式计算出错"_s},
    };
    RecordSet defs;
    defs.Bind(definitions());
    // From here the import is called directly, without a window or a file, so the cells reach it
    // exactly as the case gives them.
    const ImportDefinition definition = LoadImportDefinition(defs, 41);
    ASSERT_TRUE(definition.problem.isEmpty()) << definition.problem.toStdString();
    for (const CellCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(conn.Execute(u"delete from YD_Spkc"_s));
        SheetTable sheet;
        // The header is taken from the definition itself, so a refusal can only come from the
        // cells. The one data row is row 2 in the messages.
        sheet.rows = {definition.fieldNames(), c.cells};
        sheet.columnCount = 4;
        const ImportOutcome outcome = ImportSheetRows(conn, definition, sheet);
        if (!c.fault.isEmpty()) {
            EXPECT_FALSE(outcome.written);
            EXPECT_TRUE(outcome.message().contains(c.fault)) << outcome.message().toStdString();
            // The outcome says that nothing was written, and the table is asked as well.
            EXPECT_EQ(countRows(u"select 编号 from YD_Spkc"_s), 0);
            continue;
        }
        ASSERT_TRUE(outcome.written) << outcome.message().toStdString();
        EXPECT_EQ(outcome.rows, 1);
        RecordSet r;
        r.Bind(conn);
        ASSERT_TRUE(r.Open(u"select * from YD_Spkc"_s) && !r.Eof());
        EXPECT_EQ(r.ReadText(u"批号"_s), c.cells[0]);
        if (c.date.isNull())
            EXPECT_TRUE(r.IsNull(u"生产日期"_s));
        else
            EXPECT_EQ(r.ReadDate(u"生产日期"_s), ParseDbDateTime(c.date.toString()));
        EXPECT_EQ(r.ReadNumber(u"进价"_s), c.cost);
        EXPECT_EQ(r.ReadInt(u"对应药品ID"_s), c.drugId);
    }
}

TEST_P(ImportCellTest, TheColumnTypeOfTheDatabaseHoldsWhereTheDefinitionSaysText) {
    // A definition that calls a real column text: the database would refuse "abc" (PostgreSQL)
    // or keep text in a number column (SQLite).
    ASSERT_TRUE(definitions().Execute(u"update _Component set 字段数据类型='文本型' where 对应模块ID=41"_s));
    RecordSet defs;
    defs.Bind(definitions());
    const ImportDefinition definition = LoadImportDefinition(defs, 41);
    SheetTable sheet;
    sheet.rows = {definition.fieldNames(), {u"A1"_s, u""_s, u"abc"_s}};
    const ImportOutcome outcome = ImportSheetRows(conn, definition, sheet);
    EXPECT_TRUE(outcome.message().contains(u"第2行C列（进价）：“abc”不是数字"_s))
        << outcome.message().toStdString();
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc"_s), 0);
}

TEST_P(ImportCellTest, AYesNoColumnTakesTheUsualWordsForYesAndNo) {
    // _Component's 必填 is the schema's yes/no column.
    addModule(43, u"_Component"_s,
              {ModuleTest::Component(u"对应数据库字段"_s, u"文本型"_s),
               ModuleTest::Component(u"必填"_s, u"逻辑型"_s)});
    RecordSet defs;
    defs.Bind(definitions());
    const ImportDefinition definition = LoadImportDefinition(defs, 43);
    ASSERT_TRUE(definition.problem.isEmpty()) << definition.problem.toStdString();
    // An empty cell counts as no. Words and figures are taken side by side, so a sheet may mix
    // them.
    const std::pair<QString, bool> accepted[] = {{u"TRUE"_s, true},   {u"是"_s, true},  {u"1"_s, true},
                                                 {u"FALSE"_s, false}, {u"否"_s, false}, {u""_s, false}};
    SheetTable sheet;
    sheet.rows = {definition.fieldNames()};
    // Each row gets a name made from its own word, by which it is found again below. The table can
    // hold other rows, so reading it in order would not do.
    for (const auto &[text, flag] : accepted)
        sheet.rows.push_back({u"导入"_s + text, text});
    ASSERT_TRUE(ImportSheetRows(conn, definition, sheet).written);
    RecordSet r;
    r.Bind(conn);
    for (const auto &[text, flag] : accepted) {
        ASSERT_TRUE(r.Open(u"select 必填 from _Component where 对应数据库字段=?"_s, {u"导入"_s + text}) &&
                    !r.Eof());
        EXPECT_EQ(r.ReadBool(u"必填"_s), flag) << text.toStdString();
    }
    // A word that is neither yes nor no is refused with a message and not quietly taken as no.
    sheet.rows = {definition.fieldNames(), {u"导入也许"_s, u"也许"_s}};
    EXPECT_TRUE(ImportSheetRows(conn, definition, sheet).message().contains(u"“也许”不是“是”或“否”"_s));
}

TEST_P(ImportTest, ARowTheDatabaseRefusesIsNamedAndTheRowsBeforeItAreUndone) {
    // A definition that imports ids: the third row repeats one the table has.
    ASSERT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称,单价) values('针灸',30)"_s));
    // The id the database gave to this row. The sheet repeats it, so the insert breaks the key
    // although the value itself is a proper integer and passes the check of the cells.
    const qint64 taken = conn.lastInsertId(u"YD_Fwsf"_s);
    addModule(46, u"YD_Fwsf"_s,
              {ModuleTest::Component(u"编号"_s, u"长整型"_s), ModuleTest::Component(u"名称"_s, u"文本型"_s)});
    std::vector<QStringList> rows;
    // The ids start at 900001 to stay clear of the one already taken, which leaves the repeated id
    // as the only conflict.
    for (int i = 1; i <= 300; ++i) // more than one statement's worth of rows
        rows.push_back({QString::number(900000 + i), u"项目%1"_s.arg(i)});
    // Put in at index 200 of the data, which is row 202 of the sheet. The message has to find this
    // single row even though several rows go to the database in one statement.
    rows.insert(rows.begin() + 200, {QString::number(taken), u"重复"_s});
    ImportWindow window(46);
    open(window, writeSheet(u"ids.xlsx"_s, {u"编号"_s, u"名称"_s}, rows));
    window.ui().按钮_导入->click();
    EXPECT_TRUE(lastMessage().text.startsWith(u"第202行写入数据库失败，没有导入任何数据！"_s))
        << lastMessage().text.toStdString();
    EXPECT_EQ(lastMessage().icon, MessageIcon::Error);
    // Only the row inserted at the start is left. The 200 good rows ahead of the refused one had
    // to be taken back.
    EXPECT_EQ(countRows(u"select 编号 from YD_Fwsf"_s), 1);
}

TEST_P(ImportTest, ThePinyinComesFromTheSameRowWhereverTheNameColumnStands) {
    // The pinyin column stands before the name here, the other way round from the drug template.
    // The name must be found by its field and may not be assumed to come first or to be read
    // already.
    addModule(
        44, u"YD_Yp"_s,
        {ModuleTest::Component(u"简拼"_s, u"文本型"_s), ModuleTest::Component(u"药品名称"_s, u"文本型"_s)});
    ImportWindow window(44, u"药品名称"_s, u"简拼"_s);
    open(window,
         writeSheet(u"pinyin.xlsx"_s, {u"简拼"_s, u"药品名称"_s}, {{u""_s, u"甘草"_s}, {u""_s, u"川芎"_s}}));
    window.ui().按钮_导入->click();
    ASSERT_EQ(ui.lastMessage(), u"导入完成！\r\n共导入2条数据。"_s);
    RecordSet r;
    r.Bind(conn);
    // In order of id, which is the order of the sheet, so gc belongs to 甘草 and cx to 川芎. Initials
    // taken from a neighbouring row would be noticed.
    ASSERT_TRUE(r.Open(u"select 药品名称,简拼 from YD_Yp where 药品名称 in ('甘草','川芎') order by 编号"_s));
    EXPECT_EQ(r.ReadText(u"简拼"_s), u"gc"_s);
    r.MoveNext();
    EXPECT_EQ(r.ReadText(u"简拼"_s), u"cx"_s);

    // Without the pair the sheet's own text is kept.
    ImportWindow plain(44);
    open(plain, writeSheet(u"plain.xlsx"_s, {u"简拼"_s, u"药品名称"_s}, {{u"自定"_s, u"黄芪"_s}}));
    plain.ui().按钮_导入->click();
    // A query that fails gives an empty text here, which then fails the comparison.
    EXPECT_EQ(r.Open(u"select 简拼 from YD_Yp where 药品名称='黄芪'"_s) ? r.ReadText(0) : QString(),
              u"自定"_s);
}

TEST_P(ImportTest, ADefinitionNamingSomethingOutsideTheSchemaIsRefusedBeforeAnyFile) {
    // Table and field names become part of the statement's text, since names cannot be bound as
    // values. They therefore have to match the schema exactly: the first two cases carry further
    // SQL behind a real name, and the third is well formed but names no table there is.
    const std::pair<QString, QString> cases[] = {
        {u"YD_Yp(药品名称) select 姓名 from YD_Hz; --"_s, u"药品名称"_s},
        {u"YD_Yp"_s, u"药品名称) select 姓名 from YD_Hz --"_s},
        {u"YD_Nowhere"_s, u"药品名称"_s},
    };
    // Each case gets a module number of its own, as the modules added before remain in the
    // definitions.
    int id = 45;
    for (const auto &[table, field] : cases) {
        SCOPED_TRACE(table.toStdString() + " / " + field.toStdString());
        ui.clearMessages();
        addModule(id, table, {ModuleTest::Component(field, u"文本型"_s)});
        ImportWindow window(id++);
        // The message comes from opening the window, before any button is pressed.
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.lastMessage().endsWith(u"不能导入！"_s)) << ui.lastMessage().toStdString();
        window.ui().按钮_打开->click();
        window.ui().按钮_模板->click();
        // No file was asked for and no template written: both buttons stop at the definition's
        // problem.
        EXPECT_TRUE(ui.fileRequests().empty());
        EXPECT_TRUE(ui.openedUrls().empty());
        // One message on opening and one for each of the two clicks.
        EXPECT_EQ(ui.messages().size(), 3u);
    }
}

TEST_P(ImportTest, TheModuleWindowsImportButtonOpensThisWindowWithItsNamePair) {
    // The openers are shared by the whole program. They are copied here and put back at the end,
    // so that later tests do not get the window registered below.
    const ToolWindowOpeners saved = toolWindowOpeners();
    RegisterDataImportWindow();
    QString heading, name, pinyin;
    // Runs while the dialog is open inside the click below. The values are copied out because the
    // window must not be used once the dialog has ended. The cast relies on the name, which
    // ImportWindow sets as its object name.
    ui.onModal(u"数据导入"_s, [&](QDialog &dialog) {
        auto &window = static_cast<ImportWindow &>(dialog);
        heading = window.ui().标签_顶部标题->text();
        name = window.definition().nameField;
        pinyin = window.definition().pinyinField;
        return int(QDialog::Rejected);
    });
    ModuleWindowParameters p = parameters(u"药品字典"_s, DrugModule);
    // The pair is set on the module window only; the import window has to receive it through the
    // opener.
    p.nameField = u"药品名称"_s;
    p.pinyinField = u"简拼"_s;
    {
        // The block ends the module window before the openers are put back.
        ModuleWindow module(p);
        module.ui().按钮_导入->click();
    }
    toolWindowOpeners() = saved;
    // This test does not change the title, and there is no 管理 to replace, so the heading ends in
    // 导入 and not in 数据导入.
    EXPECT_EQ(heading, u"药品字典导入"_s);
    EXPECT_EQ(name, u"药品名称"_s);
    EXPECT_EQ(pinyin, u"简拼"_s);
}

// Runs each test once per database, with the database's name in the test's name. An instantiation
// covers only the suite it names and not the classes derived from it, so a new subclass needs a
// line of its own here or its tests do not run.
INSTANTIATE_TEST_SUITE_P(Databases, ImportTest, AllDatabases(), DatabaseName);
INSTANTIATE_TEST_SUITE_P(Databases, ImportHeaderTest, AllDatabases(), DatabaseName);
INSTANTIATE_TEST_SUITE_P(Databases, ImportFileTest, AllDatabases(), DatabaseName);
INSTANTIATE_TEST_SUITE_P(Databases, ImportCellTest, AllDatabases(), DatabaseName);

} // namespace
