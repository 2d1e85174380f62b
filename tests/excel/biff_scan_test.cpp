// The BIFF8 records that libfreexl skips, built by hand: what Excel itself writes for formula
// results (LibreOffice's .xls export leaves some of them out, so the fixture cannot show them).

#include "excel_test_support.h"

#include "platform/excel/biff_scan.h"
#include "platform/excel/compound_file.h"

#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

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
QByteArray Double(double v) {
    QByteArray b(8, 0);
    v = qToLittleEndian(v);
    std::memcpy(b.data(), &v, 8);
    return b;
}
QByteArray Record(quint16 type, const QByteArray &data) {
    return U16(type) + U16(quint16(data.size())) + data;
}
QByteArray Wide(const QString &text) {
    QByteArray b;
    for (QChar c : text)
        b += U16(c.unicode());
    return b;
}
QByteArray Bof() {
    return Record(0x0809, U16(0x0600) + U16(0x0010) + QByteArray(12, 0));
}
QByteArray Eof() {
    return Record(0x000A, {});
}
QByteArray Xf(quint16 format) {
    return Record(0x00E0, U16(0) + U16(format) + QByteArray(16, 0));
}
QByteArray Cell(int row, int column, int xf) {
    return U16(quint16(row)) + U16(quint16(column)) + U16(quint16(xf));
}
QByteArray Formula(int row, int column, int xf, const QByteArray &result) {
    return Record(0x0006,
                  Cell(row, column, xf) + result + U16(0) + U32(0) + U16(3) + QByteArray("\x1e\x01\x00", 3));
}
// A non-number result: kind in byte 0, value in byte 2, 0xFFFF in bytes 6 and 7.
QByteArray Special(quint8 kind, quint8 value) {
    return QByteArray(1, char(kind)) + '\0' + char(value) + QByteArray(3, 0) + U16(0xFFFF);
}

QByteArray Globals(quint32 sheetOffset, const QByteArray &extra = {}) {
    return Bof() + extra + Record(0x0022, U16(0)) +
           Record(0x041E, U16(170) + U16(10) + '\0' + QByteArray("yyyy-mm-dd")) + Xf(0) + Xf(170) + Xf(22) +
           Record(0x0085, U32(sheetOffset) + '\0' + '\0' + char(2) + char(1) + Wide(QStringLiteral("药品"))) +
           Record(0x0085, U32(0) + '\0' + char(2) + char(1) + char(1) + Wide(QStringLiteral("图"))) + Eof();
}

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

QByteArray Workbook(const QByteArray &globalsExtra = {}) {
    const int globalsSize = int(Globals(0, globalsExtra).size());
    return Globals(quint32(globalsSize), globalsExtra) + Sheet();
}

TEST(BiffScan, FormulaResultsBooleansAndErrorsAreRead) {
    BiffScan scan;
    ASSERT_TRUE(ScanBiffWorkbook(Workbook(), &scan));
    EXPECT_TRUE(scan.biff8);
    EXPECT_FALSE(scan.encrypted);
    ASSERT_EQ(scan.sheets.size(), 1u); // the chart sheet has no cells
    const BiffSheet &sheet = scan.sheets[0];
    EXPECT_EQ(sheet.name, QStringLiteral("药品"));
    EXPECT_EQ(sheet.declaredCells, 15u);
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
    EXPECT_EQ(sheet.cells.size(), expected.size());
    for (const auto &[cell, text] : expected) {
        const auto found = sheet.cells.find(BiffCellKey(cell.first, cell.second));
        ASSERT_NE(found, sheet.cells.end()) << cell.first << "," << cell.second;
        EXPECT_EQ(found->second, text) << cell.first << "," << cell.second;
    }
}

TEST(BiffScan, APasswordProtectedWorkbookIsMarkedEncrypted) {
    BiffScan scan;
    ASSERT_TRUE(ScanBiffWorkbook(Workbook(Record(0x002F, U16(1) + QByteArray(52, 0))), &scan));
    EXPECT_TRUE(scan.encrypted);
}

TEST(BiffScan, ACutStreamIsRefused) {
    const QByteArray whole = Workbook();
    BiffScan scan;
    for (int cut : {10, 40, int(whole.size()) - 3})
        EXPECT_FALSE(ScanBiffWorkbook(whole.left(cut), &scan)) << cut;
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
    qToLittleEndian(directory, bytes.data() + (fatSector + 1) * 512 + directory * 4);
    EXPECT_FALSE(file.open(bytes));
}

} // namespace
