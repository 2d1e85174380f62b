/*
 * Checks the reading of .xls and .xlsx workbooks and the writing of .xlsx, using fixtures,
 * hand-made XML parts and damaged bytes. A reader is opened first, and its sheets are then read by
 * index. Opening already takes in the shared strings, and for .xls the cells as well, while the
 * XML of an .xlsx sheet is parsed when that sheet is read, so a refusal can come at either step.
 * Limits given to open also hold for the later read. The writer tests work the other way round and
 * read their own file back.
 */
#include "excel_test_support.h"

#include "platform/excel/excel_reader.h"
#include "platform/excel/excel_writer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <random>

namespace {

// The unnamed namespace keeps this helper local, so a helper of the same name in another test file
// does not clash when linking.
QStringList Texts(std::initializer_list<const char *> texts) {
    QStringList list;
    for (const char *t : texts)
        list.append(QString::fromUtf8(t));
    return list;
}

// What LibreOffice wrote into both fixtures (see tests/fixtures/excel/sample.fods). Its .xls
// export caches no text for a formula that gives text: A4 holds the number 0 there.
std::vector<QStringList> SampleRows(bool xls = false) {
    // The rows are spelled out to all eight columns, because they are compared with padded rows.
    // Empty texts stand where a cell has no value.
    return {
        Texts({"名称", "数量", "单价", "购进日期", "时间", "补偿", "备注", "金额"}),
        Texts({"板蓝根颗粒", "12", "12.5", "2023-07-11", "2023-07-11 09:03:05", "TRUE", "", "150"}),
        Texts({"阿莫西林胶囊 0.25g", "-3", "0.1", "1999-12-31", "2000-02-29 23:59:59", "FALSE", "饭后服用",
               "-0.3"}),
        Texts({xls ? "0" : "板蓝根颗粒(大包)", "1234567890123", "3.14159265359", "", "", "", "", ""}),
    };
}

class ExcelFixtureTest : public ::testing::TestWithParam<const char *> {
  protected:
    // Decides which text is expected in A4, the one place where the two fixtures differ.
    bool xls() const { return QString::fromUtf8(GetParam()).endsWith(u".xls"); }
};

TEST_P(ExcelFixtureTest, ReadsEveryKindOfCellAsText) {
    ExcelReader reader;
    ASSERT_TRUE(reader.open(ExcelFixture(QString::fromUtf8(GetParam())))) << reader.error().toStdString();
    EXPECT_EQ(reader.sheetNames(), Texts({"药品", "空表"})); // workbook order, not alphabetical
    SheetTable table;
    ASSERT_TRUE(reader.readTable(0, &table)) << reader.error().toStdString();
    EXPECT_EQ(table.columnCount, 8);
    const auto expected = SampleRows(xls());
    // Must stop the test on a mismatch, since the loop below uses the same index on both lists.
    ASSERT_EQ(table.rowCount(), int(expected.size()));
    for (int r = 0; r < table.rowCount(); ++r)
        EXPECT_EQ(table.paddedRow(r), expected[size_t(r)]) << "row " << r;
}

TEST_P(ExcelFixtureTest, AnEmptySheetHasNoRows) {
    ExcelReader reader;
    ASSERT_TRUE(reader.open(ExcelFixture(QString::fromUtf8(GetParam()))));
    SheetTable table;
    // Reading an empty sheet succeeds with no rows and no columns; it is not treated as an error.
    ASSERT_TRUE(reader.readTable(reader.sheetIndex(QStringLiteral("空表")), &table));
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_EQ(table.columnCount, 0);
}

TEST_P(ExcelFixtureTest, TheFormatIsToldByTheContentNotTheName) {
    QTemporaryDir dir;
    const QString source = ExcelFixture(QString::fromUtf8(GetParam()));
    // Swaps the two extensions, so a reader that went by the name would parse the file with the
    // wrong format.
    const QString misnamed =
        dir.filePath(source.endsWith(u".xls") ? QStringLiteral("x.xlsx") : QStringLiteral("x.xls"));
    ASSERT_TRUE(QFile::copy(source, misnamed));
    EXPECT_EQ(ReadAllRows(misnamed), SampleRows(xls()));
}

// The three tests of the class run once for each file name, and GetParam returns that name.
INSTANTIATE_TEST_SUITE_P(Formats, ExcelFixtureTest, ::testing::Values("sample.xls", "sample.xlsx"));

// tests/fixtures/excel/empty_string.fods: empty strings inside a row, filling a row, and ending
// one.
std::vector<QStringList> EmptyStringRows() {
    // The row of empty strings stays in its place between rows with text, so the rows after it
    // keep their numbers.
    return {
        Texts({"名称", "备注", "数量", "日期"}),
        Texts({"板蓝根颗粒", "", "12", "2023-07-11"}),
        Texts({"", "", "", ""}),
        Texts({"阿莫西林胶囊", "饭后服用", "2.5", ""}),
    };
}

class EmptyStringFixtureTest : public ::testing::TestWithParam<const char *> {};

TEST_P(EmptyStringFixtureTest, AnEmptyStringCellReadsAsEmpty) {
    const QString path = ExcelFixture(QString::fromUtf8(GetParam()));
    ExcelReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error().toStdString();
    EXPECT_EQ(reader.sheetNames(), Texts({"处方", "说明"}));
    QString error;
    EXPECT_EQ(ReadAllRows(path, 0, &error), EmptyStringRows()) << error.toStdString();
    // The second sheet has a single cell, which gives one row of one text.
    EXPECT_EQ(ReadAllRows(path, 1, &error), std::vector<QStringList>{Texts({"见处方"})}) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, EmptyStringFixtureTest,
                         ::testing::Values("empty_string.xls", "empty_string.xlsx"));

TEST(XlsScan, AHandlerCanStopAfterTheFirstRow) {
    ExcelReader reader;
    ASSERT_TRUE(reader.open(ExcelFixture(QStringLiteral("empty_string.xls"))));
    std::vector<int> rows;
    // Returning false stops the reading but is no failure: readRows still returns true. Rows are
    // numbered from zero.
    ASSERT_TRUE(reader.readRows(0, [&](int row, const QStringList &) {
        rows.push_back(row);
        return false;
    }));
    EXPECT_EQ(rows, std::vector<int>{0});
}

struct PatchCase {
    const char *what;
    QByteArray from; // a record of empty_string.xls
    // As long as the bytes it replaces, so the rest of the file keeps its place and the changed
    // field is the only thing wrong.
    QByteArray to;
    ExcelError kind;
};

// Damaged copies of a workbook: records that contradict each other refuse the file.
TEST(XlsScan, ADamagedCopyIsRefused) {
    const QByteArray original = ReadBytes(ExcelFixture(QStringLiteral("empty_string.xls")));
    // The numbers are little-endian. The first case turns string index 5 into 255, the second
    // moves an RK from row 3 to row 200, and the third lets a MULRK that starts at column 2 with
    // two cells claim to end at column 4 instead of 3.
    const PatchCase cases[] = {
        {"a string index past the table", QByteArray::fromHex("fd000a00010001000f0005000000"),
         QByteArray::fromHex("fd000a00010001000f00ff000000"), ExcelError::Damaged},
        {"an RK below the declared rows", QByteArray::fromHex("7e020a00030002000f00eb030000"),
         QByteArray::fromHex("7e020a00c80002000f00eb030000"), ExcelError::Damaged},
        {"a MULRK ending on the wrong column",
         QByteArray::fromHex("bd001200010002000f00320000001600fac002000300"),
         QByteArray::fromHex("bd001200010002000f00320000001600fac002000400"), ExcelError::Damaged},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("处方.xls"));
    for (const PatchCase &c : cases) {
        // The record must occur exactly once, because replace changes all matches and a missing
        // one would leave the file undamaged.
        ASSERT_EQ(original.count(c.from), 1) << c.what;
        ASSERT_TRUE(WriteBytes(path, QByteArray(original).replace(c.from, c.to)));
        ExcelReader reader;
        EXPECT_FALSE(reader.open(path)) << c.what;
        EXPECT_EQ(reader.errorKind(), c.kind) << c.what;
        // A refused file offers no sheets, even though the damage lies in a cell and not in the
        // sheet list.
        EXPECT_TRUE(reader.sheetNames().isEmpty()) << c.what;
    }
}

TEST(ExcelReader, AHandlerCanStopAfterTheFirstRow) {
    ExcelReader reader;
    ASSERT_TRUE(reader.open(ExcelFixture(QStringLiteral("sample.xlsx"))));
    int calls = 0;
    QStringList first;
    // Counts the calls as well, to show that the handler is not called again after it has returned
    // false.
    ASSERT_TRUE(reader.readRows(0, [&](int, const QStringList &cells) {
        ++calls;
        first = cells;
        return false;
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(first, SampleRows()[0]);
}

TEST(ExcelReader, AMissingSheetIsReportedByName) {
    ExcelReader reader;
    ASSERT_TRUE(reader.open(ExcelFixture(QStringLiteral("sample.xls"))));
    EXPECT_EQ(reader.sheetIndex(QStringLiteral("Sheet9")), -1);
    SheetTable table;
    // The workbook has two sheets, so index 5 does not exist. That is reported as a kind of its
    // own and not as damage.
    EXPECT_FALSE(reader.readTable(5, &table));
    EXPECT_EQ(reader.errorKind(), ExcelError::NoSuchSheet);
}

// --- hand-made .xlsx parts -------------------------------------------------------------------

struct XmlCase {
    const char *what;
    // This and the next three members are raw XML, passed to MinimalXlsxParts in the same order;
    // {} means that the case supplies none.
    QByteArray sheetData;
    QByteArray sharedStrings;
    QByteArray styles;
    QByteArray workbookPr;
    std::vector<QStringList> rows;
};

// Style 1: a custom Chinese date format; 2: built-in date-time; 3: built-in time; 4: built-in date.
const QByteArray kStyles =
    "<numFmts count=\"1\"><numFmt numFmtId=\"170\" "
    "formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>" // not cell formats: must not count
    "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/><xf numFmtId=\"22\"/><xf "
    "numFmtId=\"20\"/>"
    "<xf numFmtId=\"14\"/></cellXfs>";

// Dates come out in one fixed form whatever the cell's format looks like: the style with 年, 月 and
// 日 still gives "2023-07-11". The kind of format decides which parts are shown. A date format
// drops the fraction, so 45118.9 stays on 2023-07-11 and is not rounded up, and the time format
// turns 0.5 into "12:00:00". The attribute s counts from zero within cellXfs.
class XlsxContentTest : public ::testing::TestWithParam<XmlCase> {};

// The rows of a case are equally wide, as the widest one sets the width for all of them.
TEST_P(XlsxContentTest, ReadsTheCellsAsText) {
    const XmlCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.xlsx"));
    ASSERT_TRUE(WriteZip(path, MinimalXlsxParts(c.sheetData, c.sharedStrings, c.styles, c.workbookPr)));
    QString error;
    EXPECT_EQ(ReadAllRows(path, 0, &error), c.rows) << c.what << " " << error.toStdString();
}

// A cell without a reference follows the one before it, so the 5 after D2 lands in column E. In
// escaped text _x000D_ is a carriage return and _x005F_ an underscore, so "_x005F_x000D_" yields
// the literal "_x000D_". Long numbers keep 13 significant digits: 123456789012345678 becomes
// 123456789012300000. Phonetic guides are left out of the text, and an empty row is kept only when
// a row with content follows it.
INSTANTIATE_TEST_SUITE_P(
    Cells, XlsxContentTest,
    ::testing::Values(
        XmlCase{"inline rich text without its phonetic guide",
                "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>板蓝</t></r><r><t>根</t></r>"
                "<rPh sb=\"0\" eb=\"1\"><t>ban</t></rPh></is></c></row>",
                {},
                {},
                {},
                {Texts({"板蓝根"})}},
        XmlCase{"shared strings, plain and rich",
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>",
                "<si><t>甘草</t></si><si><r><t xml:space=\"preserve\">当归 "
                "</t></r><r><t>10g</t></r><rPh><t>x</t></rPh></si>",
                {},
                {},
                {Texts({"当归 10g", "甘草"})}},
        XmlCase{"escaped characters",
                "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a_x000D_b_x005F_x000D_</v></c></row>",
                {},
                {},
                {},
                {Texts({"a\rb_x000D_"})}},
        XmlCase{"cells and rows without references follow each other",
                "<row><c><v>1</v></c><c><v>2</v></c></row><row><c t=\"b\"><v>1</v></c><c r=\"D2\" "
                "t=\"b\"><v>0</v></c><c><v>5</v></c></row>",
                {},
                {},
                {},
                {Texts({"1", "2", "", "", ""}), Texts({"TRUE", "", "", "FALSE", "5"})}},
        XmlCase{"a gap between rows stays; formatted empty rows at the end go",
                "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"B3\"><v>3</v></c></row>"
                "<row r=\"4\"><c r=\"A4\" s=\"1\"/></row><row r=\"9\"/>",
                {},
                {},
                {},
                {Texts({"1", ""}), Texts({"", ""}), Texts({"", "3"})}},
        XmlCase{
            "dates by custom and built-in formats",
            "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45118</v></c><c r=\"B1\" s=\"2\"><v>45118.3771412037</v></c>"
            "<c r=\"C1\" s=\"3\"><v>0.5</v></c><c r=\"D1\" s=\"4\"><v>45118.9</v></c><c r=\"E1\" "
            "s=\"0\"><v>45118</v></c></row>",
            {},
            kStyles,
            {},
            {Texts({"2023-07-11", "2023-07-11 09:03:05", "12:00:00", "2023-07-11", "45118"})}},
        XmlCase{"the 1904 date system",
                "<row r=\"1\"><c r=\"A1\" s=\"4\"><v>0</v></c></row>",
                {},
                kStyles,
                "<workbookPr date1904=\"1\"/>",
                {Texts({"1904-01-01"})}},
        XmlCase{"numbers as ToText gives them",
                "<row r=\"1\"><c r=\"A1\"><v>1E-3</v></c><c r=\"B1\"><v>0.30000000000000004</v></c>"
                "<c r=\"C1\"><v>123456789012345678</v></c><c r=\"D1\" t=\"n\"><v>-0</v></c></row>",
                {},
                {},
                {},
                {Texts({"0.001", "0.3", "123456789012300000", "0"})}},
        XmlCase{"formulas give their cached value, or nothing without one",
                "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><f>1+1</f></c>"
                "<c r=\"C1\" t=\"str\"><f>A1&amp;\"x\"</f><v>2x</v></c><c r=\"D1\" "
                "t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>",
                {},
                {},
                {},
                {Texts({"2", "", "2x", "#DIV/0!"})}},
        XmlCase{"ISO date cells",
                "<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2023-07-11T09:03:05</v></c><c r=\"B1\" t=\"d\" "
                "s=\"4\"><v>2023-07-11T00:00:00</v></c></row>",
                {},
                kStyles,
                {},
                {Texts({"2023-07-11 09:03:05", "2023-07-11"})}}));

struct BrokenCase {
    const char *what;
    QByteArray sheetData;
    QByteArray sharedStrings;
};

class XlsxBrokenContentTest : public ::testing::TestWithParam<BrokenCase> {};

// Covers well-formed XML with impossible content as well as broken XML; both must be reported as
// the same kind of error.
TEST_P(XlsxBrokenContentTest, IsRefusedAsDamaged) {
    const BrokenCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("case.xlsx"));
    ASSERT_TRUE(WriteZip(path, MinimalXlsxParts(c.sheetData, c.sharedStrings)));
    ExcelReader reader;
    SheetTable table;
    // The damage may show when the shared strings are read at open or when the cells are read
    // afterwards. The && keeps readTable from running on a reader that did not open, and errorKind
    // then tells about whichever step failed.
    const bool read = reader.open(path) && reader.readTable(0, &table);
    EXPECT_FALSE(read) << c.what;
    EXPECT_EQ(reader.errorKind(), ExcelError::Damaged) << c.what;
    EXPECT_EQ(table.rowCount(), 0);
}

// Rows count from 1, so row 0 is invalid. XFD is column 16,384, the last one, which puts XFE one
// past the end. Index 7 points into a table with one string. The entity &nbsp; belongs to HTML;
// XML itself predefines only amp, lt, gt, quot and apos.
INSTANTIATE_TEST_SUITE_P(
    Cells, XlsxBrokenContentTest,
    ::testing::Values(
        BrokenCase{"row zero", "<row r=\"0\"><c><v>1</v></c></row>", {}},
        BrokenCase{"a column past XFD", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", {}},
        BrokenCase{"a shared string that is not there", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>",
                   "<si><t>x</t></si>"},
        BrokenCase{"XML cut in the middle", "<row r=\"1\"><c r=\"A1\"><v>1</v></c>", {}},
        BrokenCase{"closing tags out of order", "<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>", {}},
        BrokenCase{
            "an entity XML does not have", "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&nbsp;</v></c></row>", {}},
        BrokenCase{"a shared string part cut short", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                   "<si><t>甘草</t></si><si><t>当"}));

TEST(XlsxSheetXml, IsReadWhateverPrefixesQuotesCommentsAndEntitiesItUses) {
    // Legal XML that a search for fixed strings would stumble over: a byte-order mark, prefixed
    // names, single quotes, spaces around an equals sign, a ">" inside an attribute value, a
    // processing instruction between cells and a CDATA section. The references &#x836F; and
    // &#25151; stand for 药 and 房, one in hexadecimal and one in decimal.
    const QByteArray sheet =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- written by hand -->"
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r = '1' spans=\"1:3\"><x:c r='A1' t='inlineStr' "
        "x14:odd=\"a>b\"><x:is><x:t>中&amp;西&#x836F;&#25151;</x:t></x:is></x:c>"
        "<?pi inside?><x:c r=\"B1\"><x:v><![CDATA[12.5]]></x:v></x:c>"
        "<x:c r=\"C1\" t=\"str\"><x:v>第一行\r\n第二行</x:v></x:c></x:row>\n"
        "<x:row r=\"2\"/></x:sheetData></x:worksheet>";
    auto parts = MinimalXlsxParts("");
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] = sheet;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spelling.xlsx"));
    ASSERT_TRUE(WriteZip(path, parts));
    QString error;
    // The line break inside C1 is CR LF in the file, and XML turns that into a single line feed.
    // Row 2 has no cells and ends the sheet, so it is dropped.
    EXPECT_EQ(ReadAllRows(path, 0, &error),
              std::vector<QStringList>{Texts({"中&西药房", "12.5", "第一行\n第二行"})})
        << error.toStdString();
}

TEST(XlsxSheetXml, ADoctypeIsRefused) {
    // Entity declarations are how an XML bomb is built; a sheet never has them.
    const QByteArray sheet = "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">]>"
                             "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                             "t=\"str\"><v>&a;</v></c></row></sheetData></worksheet>";
    auto parts = MinimalXlsxParts("");
    parts[QStringLiteral("xl/worksheets/sheet1.xml")] = sheet;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doctype.xlsx"));
    ASSERT_TRUE(WriteZip(path, parts));
    ExcelReader reader;
    // Opening succeeds because the sheet's XML is not parsed until readTable.
    ASSERT_TRUE(reader.open(path));
    SheetTable table;
    EXPECT_FALSE(reader.readTable(0, &table));
    EXPECT_EQ(reader.errorKind(), ExcelError::Damaged);
}

// --- files that are not workbooks, or hostile ones -------------------------------------------

struct BadFileCase {
    const char *what;
    // Called when the case runs, so fixtures are not read while the list of cases is being built.
    std::function<QByteArray()> bytes; // null: no file at all
    ExcelError kind;
};

// Cuts the file in the middle; the start, where the signature stands, is kept.
QByteArray Half(const QString &fixture) {
    const QByteArray all = ReadBytes(ExcelFixture(fixture));
    return all.left(all.size() / 2);
}

class BadFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadFileTest, IsRefusedWithAClearText) {
    const BadFileCase &c = GetParam();
    QTemporaryDir dir;
    // All cases use the same .xls name, even half of an .xlsx, so the answer has to come from the
    // content.
    const QString path = dir.filePath(QStringLiteral("药品.xls"));
    // With no function set, nothing is written and the path stays without a file.
    if (c.bytes) {
        ASSERT_TRUE(WriteBytes(path, c.bytes()));
    }
    ExcelReader reader;
    EXPECT_FALSE(reader.open(path)) << c.what;
    EXPECT_EQ(reader.errorKind(), c.kind) << c.what;
    // The text must name the file, Chinese characters included.
    EXPECT_TRUE(reader.error().contains(path)) << reader.error().toStdString();
    EXPECT_TRUE(reader.sheetNames().isEmpty());
}

// The start of the file separates the kinds: bytes that begin like a zip or an .xls are damaged,
// text without such a signature is no spreadsheet, and a file without bytes is empty.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadFileCase{"no file", nullptr, ExcelError::FileMissing},
        BadFileCase{"zero bytes", [] { return QByteArray(); }, ExcelError::Empty},
        BadFileCase{"a CSV text", [] { return QByteArray("名称,数量\n板蓝根,12\n"); },
                    ExcelError::NotSpreadsheet},
        BadFileCase{"half an .xlsx", [] { return Half(QStringLiteral("sample.xlsx")); }, ExcelError::Damaged},
        BadFileCase{"half an .xls", [] { return Half(QStringLiteral("sample.xls")); }, ExcelError::Damaged},
        BadFileCase{"an .xls header alone",
                    [] { return ReadBytes(ExcelFixture(QStringLiteral("sample.xls"))).left(512); },
                    ExcelError::Damaged},
        BadFileCase{"the zip magic alone", [] { return QByteArray("PK\x03\x04", 4); }, ExcelError::Damaged}));

// Cut and garbled copies of both fixtures: each is read to the end or refused with a reason.
TEST(ExcelReader, CutOrGarbledFilesAreReadOrRefusedWithAReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mutant"));
    // The fixed seed gives the same numbers on each run, so a copy that fails can be made again.
    std::mt19937 random(161);
    int refused = 0;
    for (const QString &name :
         {QStringLiteral("sample.xls"), QStringLiteral("sample.xlsx"), QStringLiteral("empty_string.xls")}) {
        const QByteArray original = ReadBytes(ExcelFixture(name));
        std::vector<QByteArray> mutants;
        // Steps of 97 bytes spread the cuts over the whole file without trying all lengths.
        for (qsizetype cut = 1; cut < original.size(); cut += 97)
            mutants.push_back(original.left(cut));
        for (int i = 0; i < 300; ++i) {
            QByteArray bytes = original;
            // Overwrites one to four bytes at random places. A new byte may equal the old one, or
            // hit a spot that is not read, so a garbled copy can still be a readable workbook.
            for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                bytes[qsizetype(random() % bytes.size())] = char(random());
            mutants.push_back(bytes);
        }
        for (const QByteArray &bytes : mutants) {
            ASSERT_TRUE(WriteBytes(path, bytes));
            ExcelReader reader;
            bool ok = reader.open(path);
            // Reads on through the sheets until one fails. The sheets have to be read as well,
            // since damage in an .xlsx sheet does not show at open.
            for (int sheet = 0; ok && sheet < reader.sheetNames().size(); ++sheet) {
                SheetTable table;
                ok = reader.readTable(sheet, &table);
            }
            // A copy that reads to the end is accepted without comparing its cells; the test is
            // about finishing without a crash and giving a reason for a refusal.
            if (ok) continue;
            ++refused;
            ASSERT_NE(reader.errorKind(), ExcelError::None);
            ASSERT_FALSE(reader.error().isEmpty());
        }
    }
    // Guards against a run that proves nothing because hardly any copy was refused.
    EXPECT_GT(refused, 100);
}

TEST(ExcelReader, AZipThatHoldsNoWorkbookIsNotASpreadsheet) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.xlsx"));
    // The zip itself is intact, so the answer is that it is no spreadsheet, not that it is
    // damaged.
    ASSERT_TRUE(WriteZip(path, {{QStringLiteral("readme.txt"), "hello"}}));
    ExcelReader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_EQ(reader.errorKind(), ExcelError::NotSpreadsheet);
}

TEST(ExcelReader, AFolderIsNotASpreadsheet) {
    QTemporaryDir dir;
    ExcelReader reader;
    // A folder does exist, so it must not be reported as a missing file.
    EXPECT_FALSE(reader.open(dir.path()));
    EXPECT_EQ(reader.errorKind(), ExcelError::NotSpreadsheet);
}

TEST(ExcelZipBomb, ASheetClaimingGigabytesIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
    auto parts = MinimalXlsxParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    const QByteArray sheet = parts[QStringLiteral("xl/worksheets/sheet1.xml")];
    // The sheet is taken out of the parts so that it can be added again below with a false size.
    parts.erase(QStringLiteral("xl/worksheets/sheet1.xml"));
    {
        // The block ends the builder's life before the reader opens the same path.
        ZipBuilder zip(path);
        for (const auto &[name, data] : parts)
            ASSERT_TRUE(zip.add(name, data));
        // Stores the few real bytes of the sheet but declares 8 GiB. The cast is needed because 8
        // << 30 does not fit in an int.
        ASSERT_TRUE(zip.addClaiming(QStringLiteral("xl/worksheets/sheet1.xml"), sheet, quint64(8) << 30));
    }
    ExcelReader reader;
    ASSERT_TRUE(reader.open(path)); // the sheet is only touched when it is read
    SheetTable table;
    EXPECT_FALSE(reader.readTable(0, &table));
    EXPECT_EQ(reader.errorKind(), ExcelError::TooLarge);
}

TEST(ExcelZipBomb, AHighlyCompressedSheetOverItsLimitIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.xlsx"));
    // 64 MiB of blanks deflate to a few dozen KiB.
    const QByteArray filler(64 << 20, ' ');
    // The blanks stand after the row, where XML allows white space, so the size is the only reason
    // to refuse the sheet.
    ASSERT_TRUE(WriteZip(path, MinimalXlsxParts("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + filler)));
    // Shows that the file on disk is below 1 MiB; the limit therefore has to act on the unpacked
    // data.
    ASSERT_LT(QFileInfo(path).size(), 1 << 20);
    ExcelLimits limits;
    // A quarter of what the sheet unpacks to. The declared size is true here, unlike in the test
    // before.
    limits.maxSheetBytes = 16 << 20;
    ExcelReader reader;
    ASSERT_TRUE(reader.open(path, limits));
    SheetTable table;
    EXPECT_FALSE(reader.readTable(0, &table));
    EXPECT_EQ(reader.errorKind(), ExcelError::TooLarge);
    EXPECT_EQ(table.rowCount(), 0);
}

TEST(ExcelZipBomb, TensOfThousandsOfEntriesAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.xlsx"));
    {
        ZipBuilder zip(path);
        for (const auto &[name, data] : MinimalXlsxParts(""))
            ASSERT_TRUE(zip.add(name, data));
        // Adds as many entries as the limit allows, on top of the workbook's own parts, so the
        // total is over it.
        for (int i = 0; i < ExcelLimits().maxZipEntries; ++i)
            ASSERT_TRUE(zip.add(QStringLiteral("x/%1").arg(i), "", 0));
    }
    ExcelReader reader;
    EXPECT_FALSE(reader.open(path));
    EXPECT_EQ(reader.errorKind(), ExcelError::TooLarge);
}

TEST(ExcelZipBomb, CellsThatExpandIntoHugeRowsAreRefused) {
    // One cell at column XFD per row: 16,384 cells in memory for a few bytes of XML.
    QByteArray rows;
    for (int r = 1; r <= 200; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) +
                "\"><v>1</v></c></row>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
    ASSERT_TRUE(WriteZip(path, MinimalXlsxParts(rows)));
    ExcelLimits limits;
    // The file has only 200 cells with a value, but padded to column XFD the rows need 200 *
    // 16,384 = 3,276,800. The 62nd row already passes the limit, with 1,015,808. The empty cells
    // before a value must count too.
    limits.maxCells = 1'000'000;
    ExcelReader reader;
    ASSERT_TRUE(reader.open(path, limits));
    SheetTable table;
    EXPECT_FALSE(reader.readTable(0, &table));
    EXPECT_EQ(reader.errorKind(), ExcelError::TooLarge);
}

TEST(ExcelZipBomb, SharedStringsPastTheCellLimitAreRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("strings.xlsx"));
    QByteArray strings;
    // No cell refers to these 2,000 empty strings; the cell limit holds for the table by itself,
    // and already at open.
    for (int i = 0; i < 2000; ++i)
        strings += "<si/>";
    ASSERT_TRUE(WriteZip(path, MinimalXlsxParts("", strings)));
    ExcelLimits limits;
    limits.maxCells = 1000;
    ExcelReader reader;
    EXPECT_FALSE(reader.open(path, limits));
    EXPECT_EQ(reader.errorKind(), ExcelError::TooLarge);
}

TEST(ExcelZipBomb, AnXlsHoldingMoreCellsThanTheLimitIsRefused) {
    // The sample's sheets hold 26 cells with a value.
    ExcelLimits limits;
    // Counted by row, the 26 are 8 + 7 + 8 + 3. The limit is inclusive: 26 is accepted and 25 is
    // not. The cells of an .xls are read by open, so the refusal comes there and not at readTable.
    limits.maxCells = 25;
    ExcelReader reader;
    EXPECT_FALSE(reader.open(ExcelFixture(QStringLiteral("sample.xls")), limits));
    EXPECT_EQ(reader.errorKind(), ExcelError::TooLarge);
    limits.maxCells = 26;
    EXPECT_TRUE(reader.open(ExcelFixture(QStringLiteral("sample.xls")), limits))
        << reader.error().toStdString();
}

// --- writing ---------------------------------------------------------------------------------

TEST(ExcelWriter, TextCellsComeBackExactly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    const QStringList header = Texts({"编号", "名称", "单价", "备注"});
    // The text "a_x000D_b" looks like an escape, and the reader would turn it into a carriage
    // return. It comes back unchanged only if the writer escapes its underscore first.
    const std::vector<QStringList> rows = {
        Texts({"007", "板蓝根颗粒", "12.50", "=1+1"}), // stays text: no number, no formula
        Texts({"TRUE", "", "2023-07-11", "第一行\n第二行"}),
        {QStringLiteral("1e5"), QStringLiteral(" 前后空格 "), QString(1000, QChar(u'药')),
         QStringLiteral("a_x000D_b")},
    };
    QString error;
    ASSERT_TRUE(WriteWorkbook(path, QStringLiteral("Sheet1"), header, rows, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    ExcelReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    SheetTable table;
    ASSERT_TRUE(reader.readTable(0, &table));
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.paddedRow(0), header);
    // The header takes row 0, so data row r is read from row r + 1.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(table.paddedRow(r + 1), rows[size_t(r)]) << r;
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("导出.xlsx")});
}

// Characters that XML cannot carry, and a carriage return that an XML parser would turn into a
// line feed, are written as Excel writes them: the sheet stays well-formed and reads back as it was.
TEST(ExcelWriter, AnyTextSurvivesTheFile) {
    // The halves 0xD800 and 0xDC01 are separated by a character and so form no pair; they have to
    // survive one by one. The emoji is a proper pair and must stay whole.
    const QStringList cells = {
        QStringLiteral("板蓝根\uFFFE颗粒\uFFFF"),
        QStringLiteral("孤") + QChar(char16_t(0xD800)) + QStringLiteral("立") + QChar(char16_t(0xDC01)),
        QStringLiteral("第一行\r\n第二行\r"),
        QStringLiteral("\u0001\u0008\u001F控制") + QChar(u'\0') + QStringLiteral("字符"),
        QStringLiteral("_xABCD\u0001 and _x0041_"), // letters that would read as codes
        QStringLiteral("😀 用法"),
        QStringLiteral("\uFEFF开头的零宽空格"), // not a byte-order mark to drop
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
    QString error;
    ASSERT_TRUE(WriteWorkbook(path, QStringLiteral("Sheet1"), cells, {}, &error)) << error.toStdString();
    // Qt's own XML parser judges the sheet, because a reader that shared a mistake with the writer
    // would not notice it.
    QXmlStreamReader xml(ZipEntryBytes(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(ReadAllRows(path), std::vector<QStringList>{cells});
}

TEST(ExcelWriter, SheetsAreWrittenInOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("two.xlsx"));
    ExcelWriter writer(path);
    ASSERT_TRUE(writer.addSheet(QStringLiteral("药品")));
    // Rows go to the sheet added last, so this one lands in the first sheet and the second stays
    // empty.
    ASSERT_TRUE(writer.writeRow(Texts({"a"})));
    ASSERT_TRUE(writer.addSheet(QStringLiteral("空表")));
    ASSERT_TRUE(writer.finish()) << writer.error().toStdString();
    ExcelReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.sheetNames(), Texts({"药品", "空表"}));
    EXPECT_EQ(ReadAllRows(path, 1).size(), 0u);
}

TEST(ExcelWriter, AFailedWriteLeavesTheOldFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    ASSERT_TRUE(WriteBytes(path, "previous content"));
    struct Case {
        const char *what;
        // Runs the bad step and then finish, so a case may fail at either. The && keeps finish
        // from being called after a step that was refused.
        std::function<bool(ExcelWriter &)> write;
    };
    // The values lie just over the limits: 32,768 characters where a cell takes 32,767, and 16,385
    // columns where a sheet has 16,384. A slash is not allowed in a sheet name. Rows may be
    // written without calling addSheet first.
    const Case cases[] = {
        {"a cell longer than Excel takes",
         [](ExcelWriter &w) { return w.writeRow({QString(32768, QChar(u'x'))}) && w.finish(); }},
        {"a sheet name Excel refuses",
         [](ExcelWriter &w) { return w.addSheet(QStringLiteral("a/b")) && w.finish(); }},
        {"more columns than a sheet has",
         [](ExcelWriter &w) { return w.writeRow(QStringList(16385, QStringLiteral("x"))) && w.finish(); }},
    };
    for (const Case &c : cases) {
        ExcelWriter writer(path);
        EXPECT_FALSE(c.write(writer)) << c.what;
        EXPECT_FALSE(writer.finish()) << c.what; // a failure sticks
        EXPECT_FALSE(writer.error().isEmpty()) << c.what;
        // The target still holds its old bytes after the failed finish, so the new content must
        // not be written straight into it.
        EXPECT_EQ(ReadBytes(path), QByteArray("previous content")) << c.what;
    }
    // Counts hidden files too, so a leftover temporary file beside the target would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(ExcelWriter, AFolderThatDoesNotExistIsReported) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/x.xlsx"));
    QString error;
    EXPECT_FALSE(WriteWorkbook(path, QStringLiteral("Sheet1"), Texts({"a"}), {}, &error));
    // The reason must contain the full path, since the caller gets nothing else to show.
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
}

TEST(ExcelWriter, AHundredThousandRowsRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    ExcelWriter writer(path);
    QStringList header;
    for (int c = 0; c < 10; ++c)
        header.append(QStringLiteral("列%1").arg(c));
    ASSERT_TRUE(writer.writeRow(header));
    QStringList row;
    for (int r = 0; r < 100000; ++r) {
        // The list is emptied and filled again for the next row, so writeRow has to be done with
        // the texts when it returns.
        row.clear();
        for (int c = 0; c < 10; ++c)
            row.append(QStringLiteral("药%1-%2").arg(r).arg(c));
        ASSERT_TRUE(writer.writeRow(row));
    }
    ASSERT_TRUE(writer.finish()) << writer.error().toStdString();

    ExcelReader reader;
    ASSERT_TRUE(reader.open(path));
    SheetTable table;
    ASSERT_TRUE(reader.readTable(0, &table)) << reader.error().toStdString();
    // One header row and 100,000 rows of data.
    ASSERT_EQ(table.rowCount(), 100001);
    EXPECT_EQ(table.columnCount, 10);
    EXPECT_EQ(table.paddedRow(0), header);
    // Samples the first, one middle and the last data row at both edges. Data row 0 lies below the
    // header, so table row 4242 holds the texts made with 4241.
    for (int r : {1, 4242, 100000})
        for (int c : {0, 9})
            EXPECT_EQ(table.cell(r, c), QStringLiteral("药%1-%2").arg(r - 1).arg(c));
}

} // namespace
