// BIFF records built by hand: what Excel itself writes for formula results (LibreOffice's .xls
// export leaves some of them out, so the fixtures cannot show them), every kind of value cell,
// and the Excel 5.0/95 form of the records.

#include "excel_test_support.h"

#include "platform/excel/biff_scan.h"
#include "platform/excel/compound_file.h"
#include "platform/text.h"

#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Writes the field in little-endian order whatever the machine's own order is, so 0x0809 becomes
// the bytes 09 08.
QByteArray U16(quint16 v) {
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}
QByteArray U32(quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}
// The swap does nothing on a little-endian machine; memcpy then copies the eight raw bytes without
// needing an aligned target.
QByteArray Double(double v) {
    QByteArray b(8, 0);
    v = qToLittleEndian(v);
    std::memcpy(b.data(), &v, 8);
    return b;
}
// Puts the type and the data length, two bytes apiece, before the data. The length field has 16
// bits, so the data must stay below 65,536 bytes or the length would no longer match it.
QByteArray Record(quint16 type, const QByteArray &data) {
    return U16(type) + U16(quint16(data.size())) + data;
}
// Gives bare UTF-16 units, with no count and no width byte. The caller writes those first, because
// their place and size differ between records.
QByteArray Wide(const QString &text) {
    QByteArray b;
    for (QChar c : text)
        b += U16(c.unicode());
    return b;
}
// The version word 0x0600 is the one the tests expect to be reported as version 8; Bof5 puts
// 0x0500 there instead.
QByteArray Bof() {
    return Record(0x0809, U16(0x0600) + U16(0x0010) + QByteArray(12, 0));
}
QByteArray Eof() {
    return Record(0x000A, {});
}
// A cell names an XF by its position, not by its format number. Globals writes formats 0, 170 and
// 22 in that order, so xf 1 in a cell means yyyy-mm-dd and xf 2 a date with time.
QByteArray Xf(quint16 format) {
    return Record(0x00E0, U16(0) + U16(format) + QByteArray(16, 0));
}
QByteArray Cell(int row, int column, int xf) {
    return U16(quint16(row)) + U16(quint16(column)) + U16(quint16(xf));
}
// The result is eight bytes, from Double or from Special. The expression after it is the same
// three bytes in all formulas, so the differing texts the tests expect can come only from the
// stored result. The literal needs its explicit length because it contains a zero byte.
QByteArray Formula(int row, int column, int xf, const QByteArray &result) {
    return Record(0x0006,
                  Cell(row, column, xf) + result + U16(0) + U32(0) + U16(3) + QByteArray("\x1e\x01\x00", 3));
}
// A non-number result: kind in byte 0, value in byte 2, 0xFFFF in bytes 6 and 7.
QByteArray Special(quint8 kind, quint8 value) {
    // Read as a double, these eight bytes are a NaN because of the 0xFFFF at the end, which sets
    // them apart from a number. Kind 0 is text, 1 a boolean, 2 an error and 3 an empty result. The
    // leading QByteArray makes the plus signs append; two chars alone would be added as integers.
    return QByteArray(1, char(kind)) + '\0' + char(value) + QByteArray(3, 0) + U16(0xFFFF);
}

// The extra records go straight after the BOF, ahead of the formats and the sheet list. The second
// sheet entry has type 2, a chart, and offset 0, so it points at no sheet of its own. The size
// must not depend on sheetOffset, since Workbook measures the block with one offset and writes it
// with another.
QByteArray Globals(quint32 sheetOffset, const QByteArray &extra = {}) {
    return Bof() + extra + Record(0x0022, U16(0)) +
           Record(0x041E, U16(170) + U16(10) + '\0' + QByteArray("yyyy-mm-dd")) + Xf(0) + Xf(170) + Xf(22) +
           Record(0x0085, U32(sheetOffset) + '\0' + '\0' + char(2) + char(1) + Wide(QStringLiteral("药品"))) +
           Record(0x0085, U32(0) + '\0' + char(2) + char(1) + char(1) + Wide(QStringLiteral("图"))) + Eof();
}

// The STRING record counts three characters but carries two; the third comes from the CONTINUE,
// which opens with a width byte of its own. The chart's inner EOF must not end the sheet, and its
// formula at row 9, column 9 lies outside the declared 3 rows and 5 columns.
QByteArray Sheet() {
    return Bof() + Record(0x0200, U32(0) + U32(3) + U16(0) + U16(5) + U16(0)) +
           // A text result comes in the STRING record after the formula, here cut by a CONTINUE.
           Formula(0, 0, 0, Special(0, 0)) + Record(0x0207, U16(3) + char(1) + Wide(QStringLiteral("板蓝"))) +
           Record(0x003C, char(1) + Wide(QStringLiteral("根"))) + Formula(0, 1, 0, Special(1, 1)) +
           Formula(0, 2, 0, Special(2, 0x07)) + Formula(1, 0, 1, Double(45118)) +
           Formula(1, 1, 2, Double(45118.5)) + Formula(1, 2, 0, Double(0.1 + 0.2)) +
           Formula(1, 3, 0, Special(3, 0)) + Record(0x0205, Cell(2, 0, 0) + '\0' + '\0') +
           Record(0x0205, Cell(2, 1, 0) + char(0x2A) + char(1)) +
           // A chart inside the sheet has its own records; none of them are the sheet's cells.
           Bof() + Formula(9, 9, 0, Double(1)) + Eof() + Eof();
}

QByteArray Workbook(const QByteArray &globalsExtra = {}, const QByteArray &sheet = Sheet()) {
    // The sheet follows the globals directly, so its offset equals their size. A first build with
    // offset 0 gives that size, and the offset field takes four bytes either way.
    const int globalsSize = int(Globals(0, globalsExtra).size());
    return Globals(quint32(globalsSize), globalsExtra) + sheet;
}

// --- value cells ------------------------------------------------------------------------------

QByteArray Dimensions(quint32 rows, quint16 columns) {
    // The two counts are exclusive upper bounds. Dimensions(4, 6) admits rows 0 to 3 and columns 0
    // to 5, so the label at row 3, column 5 just fits.
    return Record(0x0200, U32(0) + U32(rows) + U16(0) + U16(columns) + U16(0));
}
// The index counts from zero: with five shared strings, 4 is the last one and 5 is out of range.
QByteArray LabelSst(int row, int column, quint32 index) {
    return Record(0x00FD, Cell(row, column, 0) + U32(index));
}
QByteArray Number(int row, int column, int xf, double value) {
    return Record(0x0203, Cell(row, column, xf) + Double(value));
}
// Bit 1 marks an integer, bit 0 asks for a division by 100, and the value sits in the 30 bits
// above. RkInt(250, true) is 1003 and reads as 2.5. The cast comes before the shift so that -3 is
// shifted as an unsigned pattern.
quint32 RkInt(int value, bool times100 = false) {
    return quint32(value) << 2 | 2 | (times100 ? 1 : 0);
}
// The high 32 bits of the double: exact for values such as 1.5 or 3.
quint32 RkDouble(double value, bool times100 = false) {
    // Bit 1 stays clear, which marks a double. The value 3 has the high word 0x40080000, and with
    // times100 the word 0x40080001 reads as 0.03. A value that needs the low 32 bits would lose
    // them.
    quint64 bits = 0;
    std::memcpy(&bits, &value, 8);
    return quint32(bits >> 32) | (times100 ? 1 : 0);
}
QByteArray Rk(int row, int column, int xf, quint32 rk) {
    return Record(0x027E, Cell(row, column, xf) + U32(rk));
}
// The last column is passed in instead of being worked out, so that a test can write one that
// contradicts the cells. Three cells from column 1 end at 1 + 3 - 1 = 3.
QByteArray MulRk(int row, int firstColumn, const std::vector<std::pair<int, quint32>> &cells, int lastColumn) {
    QByteArray data = U16(quint16(row)) + U16(quint16(firstColumn));
    for (const auto &[xf, rk] : cells)
        data += U16(quint16(xf)) + U32(rk);
    return Record(0x00BD, data + U16(quint16(lastColumn)));
}
QByteArray Label(int row, int column, const QString &text) {
    return Record(0x0204, Cell(row, column, 0) + U16(quint16(text.size())) + char(1) + Wide(text));
}

// Five shared strings over the SST and two CONTINUE records: "板蓝ab", whose characters go on
// in the first CONTINUE as 8-bit ones; ""; "饭后" with two formatting runs cut by the second
// CONTINUE; "abc" with 5 bytes of phonetic data; "x".
std::vector<QByteArray> SharedStringSegments(quint32 unique = 5) {
    // A string cut inside its characters goes on with a new width byte, here 0 for 8-bit text. The
    // formatting runs cut by the next record go on without one. The second number is the count of
    // strings the table claims, which a caller can set too high.
    return {
        U32(9) + U32(unique) + U16(4) + char(1) + Wide(QStringLiteral("板蓝")),
        QByteArray(1, '\0') + "ab" + U16(0) + '\0' + U16(2) + char(0x09) + U16(2) +
            Wide(QStringLiteral("饭后")) + U32(0x00010000),
        U32(0x00020001) + U16(3) + char(0x04) + U32(5) + "abc" + QByteArray(5, 'P') + U16(1) + '\0' + "x",
    };
}
QByteArray SharedStrings(const std::vector<QByteArray> &segments) {
    QByteArray records = Record(0x00FC, segments[0]);
    for (size_t i = 1; i < segments.size(); ++i)
        records += Record(0x003C, segments[i]);
    return records;
}

// Holds 15 cells before extraCells: five shared strings, two numbers, three RKs, three from the
// MULRK, one label and one formula. The cap of 14 in the refusal test depends on this count.
QByteArray ValueSheet(const QByteArray &extraCells = {}) {
    return Bof() + Dimensions(4, 6) + LabelSst(0, 0, 0) + LabelSst(0, 1, 1) + LabelSst(0, 2, 2) +
           LabelSst(0, 3, 3) + LabelSst(0, 4, 4) + Number(1, 0, 0, 12.5) + Number(1, 1, 1, 45118) +
           Rk(1, 2, 0, RkInt(250, true)) + Rk(1, 3, 0, RkDouble(1.5)) + Rk(1, 4, 0, RkDouble(3, true)) +
           MulRk(2, 1, {{0, RkInt(-3)}, {2, RkInt(45118)}, {0, RkDouble(1.5, true)}}, 3) +
           Label(3, 5, QStringLiteral("说明")) + Formula(3, 0, 0, Special(1, 1)) + extraCells + Eof();
}

TEST(BiffScan, FormulaResultsBooleansAndErrorsAreRead) {
    BiffScan scan;
    ASSERT_TRUE(ScanBiffCells(Workbook(), 100, &scan));
    EXPECT_EQ(scan.version, 8);
    EXPECT_FALSE(scan.encrypted);
    ASSERT_EQ(scan.sheets.size(), 1u); // the chart sheet has no cells
    const BiffSheet &sheet = scan.sheets[0];
    EXPECT_EQ(sheet.name, QStringLiteral("药品"));
    const std::map<std::pair<int, int>, QString> expected = {
        {{0, 0}, QStringLiteral("板蓝根")},
        {{0, 1}, QStringLiteral("TRUE")},
        {{0, 2}, QStringLiteral("#DIV/0!")},
        {{1, 0}, QStringLiteral("2023-07-11")},
        {{1, 1}, QStringLiteral("2023-07-11 12:00:00")},
        {{1, 2}, QStringLiteral("0.3")},
        {{1, 3}, QString()},
        {{2, 0}, QStringLiteral("FALSE")},
        {{2, 1}, QStringLiteral("#N/A")},
    };
    // The sizes are compared as well, because the loop below finds missing cells but not surplus
    // ones such as the chart's.
    EXPECT_EQ(sheet.cells.size(), expected.size());
    for (const auto &[cell, text] : expected) {
        const auto found = sheet.cells.find(BiffCellKey(cell.first, cell.second));
        // Must stop the test here, since the next line dereferences the iterator.
        ASSERT_NE(found, sheet.cells.end()) << cell.first << "," << cell.second;
        EXPECT_EQ(found->second, text) << cell.first << "," << cell.second;
    }
}

TEST(BiffScanCells, EveryKindOfValueCellIsRead) {
    const QByteArray stream = Workbook(SharedStrings(SharedStringSegments()), ValueSheet());
    BiffScan scan;
    ASSERT_TRUE(ScanBiffCells(stream, 100, &scan));
    ASSERT_EQ(scan.sheets.size(), 1u);
    // The format decides the text, not the fraction: 45118 gives a bare date through xf 1, but
    // "2023-07-11 00:00:00" through xf 2.
    const std::map<qint64, QString> expected = {
        {BiffCellKey(0, 0), QStringLiteral("板蓝ab")},
        {BiffCellKey(0, 1), QString()},
        {BiffCellKey(0, 2), QStringLiteral("饭后")},
        {BiffCellKey(0, 3), QStringLiteral("abc")},
        {BiffCellKey(0, 4), QStringLiteral("x")},
        {BiffCellKey(1, 0), QStringLiteral("12.5")},
        {BiffCellKey(1, 1), QStringLiteral("2023-07-11")},
        {BiffCellKey(1, 2), QStringLiteral("2.5")},
        {BiffCellKey(1, 3), QStringLiteral("1.5")},
        {BiffCellKey(1, 4), QStringLiteral("0.03")},
        {BiffCellKey(2, 1), QStringLiteral("-3")},
        {BiffCellKey(2, 2), QStringLiteral("2023-07-11 00:00:00")},
        {BiffCellKey(2, 3), QStringLiteral("0.015")},
        {BiffCellKey(3, 0), QStringLiteral("TRUE")},
        {BiffCellKey(3, 5), QStringLiteral("说明")},
    };
    EXPECT_EQ(scan.sheets[0].cells, expected);
}

struct BadCellsCase {
    const char *what;
    std::vector<QByteArray> strings;
    QByteArray extraCells;
    qint64 maxCells;
    // Tells a workbook over the cap from one whose records contradict each other; both make the
    // scan return false.
    bool tooLarge;
};

TEST(BiffScanCells, CellsThatContradictTheSheetAreRefused) {
    std::vector<QByteArray> cutString = SharedStringSegments();
    // Removes the "x" of the fifth string, while its length field still says one character.
    cutString[2].chop(1);
    // The extra cells lie just past a bound: string 5 of 0 to 4, row 4 of 0 to 3, column 6 of 0 to
    // 5. The caps are one below the five strings and one below the 15 cells.
    const BadCellsCase cases[] = {
        {"a string index past the table", SharedStringSegments(), LabelSst(0, 0, 5), 100, false},
        {"a cell below the declared rows", SharedStringSegments(), Number(4, 0, 0, 1), 100, false},
        {"a cell right of the declared columns", SharedStringSegments(), Rk(0, 6, 0, RkInt(1)), 100, false},
        {"a MULRK ending on the wrong column", SharedStringSegments(), MulRk(3, 1, {{0, RkInt(1)}}, 2), 100,
         false},
        {"a MULRK running past the columns", SharedStringSegments(),
         MulRk(3, 4, {{0, RkInt(1)}, {0, RkInt(2)}, {0, RkInt(3)}}, 6), 100, false},
        {"a table claiming more strings than it holds", SharedStringSegments(6), {}, 100, false},
        {"a table whose last string is cut", cutString, {}, 100, false},
        {"more shared strings than the cap", SharedStringSegments(), {}, 4, true},
        {"more cells than the cap", SharedStringSegments(), {}, 14, true},
    };
    for (const BadCellsCase &c : cases) {
        BiffScan scan;
        EXPECT_FALSE(ScanBiffCells(Workbook(SharedStrings(c.strings), ValueSheet(c.extraCells)), c.maxCells,
                                   &scan))
            << c.what;
        EXPECT_EQ(scan.tooLarge, c.tooLarge) << c.what;
    }
}

// --- Excel 5.0 and 95 --------------------------------------------------------------------------

QByteArray Gbk(const char *utf8) {
    return GbkBytes(QString::fromUtf8(utf8));
}
QByteArray Bof5(quint16 kind) {
    return Record(0x0809, U16(0x0500) + U16(kind) + QByteArray(4, 0));
}

// A BIFF5 workbook in the Chinese code page: 8-bit strings counted in bytes, 16-bit DIMENSIONS.
QByteArray Workbook5() {
    const QByteArray sheetName = Gbk("处方");
    const QByteArray format = "yyyy-mm-dd";
    // Strings here have no width byte, and their length counts bytes: the two characters of the
    // sheet name take four. The sheet offset is written as 0 and filled in once the size of the
    // globals is known.
    QByteArray globals = Bof5(0x0005) + Record(0x0042, U16(936)) +
                         Record(0x041E, U16(170) + char(format.size()) + format) + Xf(0) + Xf(170) +
                         Record(0x0085, U32(0) + '\0' + '\0' + char(sheetName.size()) + sheetName) + Eof();
    // Looks for the record type 0x0085 as it lies in the stream. The first match has to be the
    // sheet entry, so nothing added before it may contain the bytes 85 00.
    const int boundSheet = int(globals.indexOf(QByteArray::fromHex("8500")));
    const QByteArray name = Gbk("板蓝根颗粒"), text = Gbk("饭后服用");
    const QByteArray sheet =
        Bof5(0x0010) + Record(0x0200, U16(0) + U16(3) + U16(0) + U16(3) + U16(0)) +
        Record(0x0204, Cell(0, 0, 0) + U16(quint16(name.size())) + name) + Number(0, 1, 1, 45118) +
        Rk(0, 2, 0, RkInt(12)) + Formula(1, 0, 0, Special(0, 0)) +
        Record(0x0207, U16(quint16(text.size())) + text) + Record(0x0205, Cell(2, 2, 0) + char(1) + '\0') + Eof();
    // Skips the four bytes of type and length to reach the offset field.
    qToLittleEndian(quint32(globals.size()), globals.data() + boundSheet + 4);
    return globals + sheet;
}

TEST(BiffScan, AnExcel95WorkbookIsReadInItsCodePage) {
    BiffScan scan;
    ASSERT_TRUE(ScanBiffCells(Workbook5(), 100, &scan));
    EXPECT_EQ(scan.version, 5);
    ASSERT_EQ(scan.sheets.size(), 1u);
    EXPECT_EQ(scan.sheets[0].name, QStringLiteral("处方"));
    const std::map<qint64, QString> expected = {
        {BiffCellKey(0, 0), QStringLiteral("板蓝根颗粒")}, {BiffCellKey(0, 1), QStringLiteral("2023-07-11")},
        {BiffCellKey(0, 2), QStringLiteral("12")},         {BiffCellKey(1, 0), QStringLiteral("饭后服用")},
        {BiffCellKey(2, 2), QStringLiteral("TRUE")},
    };
    EXPECT_EQ(scan.sheets[0].cells, expected);
}

TEST(BiffScan, AStreamOfAnotherBiffVersionIsNoWorkbook) {
    BiffScan scan;
    EXPECT_FALSE(ScanBiffCells(Record(0x0809, U16(0x0400) + U16(0x0010) + QByteArray(4, 0)) + Eof(), 100, &scan));
    EXPECT_EQ(scan.version, 0);
}

// The scan succeeds but lists no sheets, so a caller has to look at the encrypted flag to tell
// this from a workbook without sheets.
TEST(BiffScan, APasswordProtectedWorkbookIsMarkedEncrypted) {
    BiffScan scan;
    ASSERT_TRUE(ScanBiffCells(Workbook(Record(0x002F, U16(1) + QByteArray(52, 0))), 100, &scan));
    EXPECT_TRUE(scan.encrypted);
    EXPECT_TRUE(scan.sheets.empty());
}

TEST(BiffScan, ACutStreamIsRefused) {
    const QByteArray whole = Workbook();
    BiffScan scan;
    // The cuts fall inside the 20-byte BOF record, inside the format record at bytes 26 to 44, and
    // inside the closing four-byte EOF record.
    for (int cut : {10, 40, int(whole.size()) - 3})
        EXPECT_FALSE(ScanBiffCells(whole.left(cut), 100, &scan)) << cut;
}

TEST(CompoundFile, ASectorChainThatLoopsIsRefusedNotFollowed) {
    QByteArray bytes = ReadBytes(ExcelFixture(QStringLiteral("sample.xls")));
    ASSERT_GT(bytes.size(), 1024);
    CompoundFile file;
    ASSERT_TRUE(file.open(bytes));
    ASSERT_TRUE(file.hasStream(QStringLiteral("Workbook")));
    // Point the directory's first sector at itself in the FAT.
    const quint32 fatSector = qFromLittleEndian<quint32>(bytes.constData() + 0x4C);
    const quint32 directory = qFromLittleEndian<quint32>(bytes.constData() + 0x30);
    // Sector n starts at (n + 1) * 512 because the header fills the first 512 bytes, and a FAT
    // entry takes four bytes. The entry of the directory sector now names that same sector as its
    // successor, so following the chain would never end.
    qToLittleEndian(directory, bytes.data() + (fatSector + 1) * 512 + directory * 4);
    EXPECT_FALSE(file.open(bytes));
}

} // namespace
