// Export and import of 100,000 rows by 10 columns of text:
//   WriteRows       ExcelWriter from rows held in memory
//   ExportGrid      ExportGridToExcel from a filled GridControl (the operation log, templates)
//   ExportWindow    数据导出 with every column ticked: the export of the record and module windows
//   ReadTable       ExcelReader::readTable of that file (what the importers get)
//   ReadFirstRow    ReadExcelSheet's first row with the sheet's used width (one pass, no rows kept)
//   ReadSharedStrings  readTable of a workbook laid out as Excel and LibreOffice write it: every
//                   text in the shared strings, numbers as numbers (7 text and 3 number columns)
//   ImportRows      ImportSheetRows of 100,000 drug rows (15 columns) into YD_Yp of an SQLite
//                   file: conversion, pinyin and the one transaction, the sheet already in memory
//   ImportWindow    数据导入 on the same rows as an .xlsx: read, header check, preview, import
// Each beside its bare baseline on the same rows: libxlsxwriter writing the same texts; the
// sheet unzipped and its cells' texts read by QXmlStreamReader; the same rows inserted by one
// statement each in one transaction.

#include "admin/export_window.h"
#include "bench_support.h"
#include "admin/import_window.h"
#include "core/settings.h"
#include "modules/excel_file.h"
#include "platform/db/schema_catalogue.h"
#include "platform/excel/excel_reader.h"
#include "platform/excel/excel_writer.h"
#include "platform/grid/grid_control.h"
#include "platform/scripted_host.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QXmlStreamReader>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

// Times the program's Excel export and import beside baselines that do the same work with little
// more than bare library calls. Row and DrugRow generate the texts for both sides. SampleFile,
// SharedStringsFile, FilledGrid and ImportDatabase are fixtures, built on the first call ahead of
// a timed loop and then shared. Files go into one temporary folder under separate names. The
// import benchmarks share one table, so each empties it with the timer paused before an iteration.
// main creates the QApplication before running anything, because some benchmarks build widgets.
const int kRows = bench::Scaled(100000);
// Row and Header must each give this many texts, since FilledGrid indexes them up to kColumns.
// SharedStringsFile names columns by a single letter, which holds for up to 26 of them.
constexpr int kColumns = 10;

// The result depends on r alone, so files, grids and baselines made separately hold the same
// texts. The remainders decide how much repeats: r = 977 gives number 978 but the name 板蓝根颗粒0
// again, as r = 0 does. libxlsxwriter stores repeated strings once, so this mix affects its time
// and file size.
QStringList Row(int r) {
    // Typical grid texts: names, numbers with decimals, dates.
    return {QString::number(r + 1),
            u"板蓝根颗粒%1"_s.arg(r % 977),
            u"10g*20袋"_s,
            u"盒"_s,
            u"12.50"_s,
            QString::number(r % 300),
            u"2023-07-11"_s,
            u"2025-06-30"_s,
            u"B%1"_s.arg(r % 5000),
            u"药品购进"_s};
}

QStringList Header() {
    return {u"编号"_s,     u"药品名称"_s, u"规格"_s,     u"单位"_s, u"进价"_s,
            u"库存数量"_s, u"购进日期"_s, u"到期日期"_s, u"批号"_s, u"类别"_s};
}

// Created on the first call and removed with its contents when static objects are destroyed, after
// main has returned.
QTemporaryDir &Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString SampleFile() {
    static const QString path = [] {
        const QString file = Folder().filePath(u"sample.xlsx"_s);
        ExcelWriter writer(file);
        writer.writeRow(Header());
        for (int r = 0; r < kRows; ++r)
            writer.writeRow(Row(r));
        writer.finish();
        return file;
    }();
    return path;
}

QString SharedStringsFile() {
    // Builds the workbook's XML by hand, so its layout is fixed here and not by a writer library.
    // Sheet and string table grow together in one pass in memory and are zipped afterwards; the
    // static keeps the path, so this happens once.
    static const QString path = [] {
        QByteArray sheet =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // Position of the next text in the string table. It must rise exactly when an <si> is
        // appended, or later cells would point at the wrong text. The header row takes 0 to 9, so
        // B2 gets 10, C2 11 and E2 12.
        int index = 0;
        for (int r = 0; r <= kRows; ++r) {
            const QByteArray row = QByteArray::number(r + 1);
            sheet += "<row r=\"" + row + "\">";
            for (int c = 0; c < kColumns; ++c) {
                const QByteArray ref = QByteArray(1, char('A' + c)) + row;
                // In the data rows columns 0, 3, 6 and 9 are numbers and the other six are shared
                // strings; the header row, r = 0, is all strings. For r = 1 and c = 3 the cell is
                // D2 and holds 1 * 1.25 + 3 = 4.25.
                if (r > 0 && c % 3 == 0) {
                    sheet +=
                        "<c r=\"" + ref + "\" t=\"n\"><v>" + QByteArray::number(r * 1.25 + c) + "</v></c>";
                } else {
                    sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(index++) + "</v></c>";
                    strings += "<si><t>" + u"药品%1-%2"_s.arg(r).arg(c).toUtf8() + "</t></si>";
                }
            }
            sheet += "</row>";
        }
        sheet += "</sheetData></worksheet>";
        strings += "</sst>";
        const QByteArray ns = "http://schemas.openxmlformats.org/";
        // The chain a reader follows to the cells: the root relationship names the workbook, its
        // sheet refers to rId1, and the workbook's relationships map rId1 to the sheet and rId2 to
        // the string table. Ids and targets must agree with the part names.
        const std::pair<const char *, QByteArray> parts[] = {
            {"_rels/.rels", "<Relationships xmlns=\"" + ns +
                                "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                                "officeDocument/2006/relationships/officeDocument\" "
                                "Target=\"xl/workbook.xml\"/></Relationships>"},
            {"xl/workbook.xml", "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                                    "officeDocument/2006/relationships\"><sheets><sheet name=\"Sheet1\" "
                                    "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships xmlns=\"" + ns +
                 "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                 "officeDocument/2006/relationships/worksheet\" "
                 "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                 ns +
                 "officeDocument/2006/relationships/sharedStrings\" "
                 "Target=\"sharedStrings.xml\"/></Relationships>"},
            {"xl/worksheets/sheet1.xml", sheet},
            {"xl/sharedStrings.xml", strings},
        };
        const QString file = Folder().filePath(u"shared.xlsx"_s);
        zipFile zip = zipOpen64(QFile::encodeName(file).constData(), 0);
        for (const auto &[name, data] : parts) {
            zip_fileinfo info{};
            zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 1);
            zipWriteInFileInZip(zip, data.constData(), unsigned(data.size()));
            zipCloseFileInZip(zip);
        }
        zipClose(zip, nullptr);
        return file;
    }();
    return path;
}

void WriteRows(benchmark::State &state) {
    // The rows are made before the loop, so the time covers WriteWorkbook alone. Each iteration
    // writes to the same path, and file_MB, in units of 1,000,000 bytes, is the size after the
    // last one.
    std::vector<QStringList> rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r)
        rows.push_back(Row(r));
    const QString file = Folder().filePath(u"write.xlsx"_s);
    for (auto _ : state) {
        QString error;
        if (!WriteWorkbook(file, u"Sheet1"_s, Header(), rows, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
}

GridControl &FilledGrid() {
    // Allocated once and never deleted: a static GridControl object would be destroyed after
    // main's QApplication, and widgets must not outlive it. Row 0 holds the titles, so data row r
    // is grid row r + 1.
    static GridControl *grid = [] {
        auto *g = new GridControl;
        g->SetSize(kRows + 1, kColumns);
        const QStringList header = Header();
        for (int c = 0; c < kColumns; ++c) {
            g->SetCell(0, c, header[c]);
            g->SetColumnWidth(c, 80);
        }
        for (int r = 0; r < kRows; ++r) {
            const QStringList row = Row(r);
            for (int c = 0; c < kColumns; ++c)
                g->SetCell(r + 1, c, row[c]);
        }
        return g;
    }();
    return *grid;
}

void ExportGrid(benchmark::State &state) {
    GridControl &grid = FilledGrid();
    ScriptedHost host; // takes the "导出成功!" box and the request to open the file
    const QString file = Folder().filePath(u"grid.xlsx"_s);
    for (auto _ : state) {
        if (!ExportGridToExcel(grid, file)) state.SkipWithError("export failed");
    }
}

void ExportWindowRows(benchmark::State &state) {
    GridControl &grid = FilledGrid();
    ScriptedHost host;
    qputenv("CLINIC_HOME", Folder().path().toUtf8());
    const QString file = Folder().filePath(u"window.xlsx"_s);
    for (auto _ : state) {
        // Each export starts without a file at that path. The removal and the building of the
        // window are inside the timed part.
        QFile::remove(file);
        ExportWindow window(grid, ProposedExportPath());
        host.queueFile(file);
        window.onExport();
        // Success is judged by the last message shown. It is compared whole, so a different text
        // fails the run and becomes the reported error.
        if (host.lastMessage() != u"导出成功！"_s)
            state.SkipWithError(host.lastMessage().toUtf8().constData());
    }
}

void ReadTable(benchmark::State &state) {
    const QString file = SampleFile();
    for (auto _ : state) {
        // Reader and table are new in each iteration, so opening the file and freeing the rows are
        // timed and nothing carries over. The || chain stops at the first failure, so readTable is
        // not called on a file that did not open. The title row counts too, hence kRows + 1.
        ExcelReader reader;
        SheetTable table;
        if (!reader.open(file) || !reader.readTable(0, &table) || table.rowCount() != kRows + 1)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(table.rows.data());
    }
}

void ReadSharedStrings(benchmark::State &state) {
    const QString file = SharedStringsFile();
    for (auto _ : state) {
        ExcelReader reader;
        SheetTable table;
        if (!reader.open(file) || !reader.readTable(0, &table) || table.rowCount() != kRows + 1)
            state.SkipWithError(reader.error().toUtf8().constData());
        benchmark::DoNotOptimize(table.rows.data());
    }
}

void ReadFirstRow(benchmark::State &state) {
    const QString file = SampleFile();
    for (auto _ : state) {
        QStringList texts;
        if (ReadExcelSheet(file, u"Sheet1"_s, &texts) != kColumns) state.SkipWithError("read failed");
    }
}

// The drug dictionary's import columns (module 2) and rows as a clinic's sheet holds them.
QStringList DrugHeader() {
    // DrugRow and the column list in BareInsertDrugs follow this order by position. Adding or
    // moving a column means changing all three, and the number of placeholders in the insert.
    return {u"药品名称"_s, u"简拼"_s, u"规格"_s,     u"单位"_s,   u"产地"_s,
            u"条码"_s,     u"售价"_s, u"进价"_s,     u"拆包量"_s, u"拆包单位"_s,
            u"拆包单价"_s, u"补偿"_s, u"用法用量"_s, u"费别"_s,   u"类别"_s};
}

QStringList DrugRow(int r) {
    // 简拼 is left null, so the import has pinyin to work out, while BareInsertDrugs stores the row
    // as it stands. The prices agree: 12.5 for a pack of 20 is 0.625 each. Names repeat after 977
    // rows, but the barcode differs in every row.
    return {u"板蓝根颗粒%1"_s.arg(r % 977),
            QString(),
            u"10g*20袋"_s,
            u"盒"_s,
            u"广州"_s,
            QString::number(6901234500000LL + r),
            u"12.5"_s,
            u"8"_s,
            u"20"_s,
            u"袋"_s,
            u"0.625"_s,
            u"是"_s,
            u"一次1袋，一日3次"_s,
            u"甲类"_s,
            u"中成药"_s};
}

// An SQLite file of the shipped schema (module definitions included) as the configured database.
QString ImportDatabase() {
    // A failure gives an empty path, and the static keeps that too, so later callers skip their
    // benchmark instead of trying again.
    static const QString path = [] {
        QDir().mkpath(Folder().filePath(u"data"_s));
        const QString file = Folder().filePath(u"data/data.db"_s);
        // Leaves an empty file, in which CreateSchema then makes the tables. The unnamed QFile is
        // destroyed, and so closed, at the end of this statement, before the connection opens the
        // path.
        QFile(file).open(QIODevice::WriteOnly);
        DbConnection connection;
        if (!connection.OpenAccess(file) || !CreateSchema(connection)) return QString();
        // A reference, so the assignments change the settings shared by the process. They are
        // reset first so that no earlier value stays beside the two set here. ImportWindowRows
        // passes its window no connection and relies on this configuration.
        DbSettings &settings = dbSettings();
        settings = DbSettings{};
        settings.kind = u"0"_s;
        settings.accessPath = file;
        return file;
    }();
    return path;
}

void ImportRows(benchmark::State &state) {
    const QString database = ImportDatabase();
    DbConnection connection;
    if (database.isEmpty() || !connection.OpenAccess(database)) return state.SkipWithError("no database");
    RecordSet definitions;
    definitions.Bind(connection);
    const ImportDefinition definition = LoadImportDefinition(definitions, 2, u"药品名称"_s, u"简拼"_s);
    SheetTable sheet;
    // The table is put together as a read sheet would be, titles in row 0 and data after it. No
    // reader fills it, so columnCount has to be set by hand below.
    sheet.rows.push_back(DrugHeader());
    for (int r = 0; r < kRows; ++r)
        sheet.rows.push_back(DrugRow(r));
    sheet.columnCount = int(DrugHeader().size());
    for (auto _ : state) {
        state.PauseTiming();
        // Runs with the timer paused, so the delete is not measured and each iteration starts from
        // an empty table. Without it the third iteration would insert beside the 200,000 rows of
        // the first two.
        connection.Execute(u"delete from YD_Yp"_s);
        state.ResumeTiming();
        const ImportOutcome outcome = ImportSheetRows(connection, definition, sheet);
        // outcome.rows is compared with the data rows alone, without the title row, so a partial
        // import fails the run.
        if (!outcome.written || outcome.rows != kRows)
            state.SkipWithError(outcome.message().toUtf8().constData());
    }
    // kIsRate divides by the measured time: three iterations of 100,000 rows taking 1.5 s together
    // give 200,000 rows per second.
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void ImportWindowRows(benchmark::State &state) {
    const QString database = ImportDatabase();
    if (database.isEmpty()) return state.SkipWithError("no database");
    qputenv("CLINIC_HOME", Folder().path().toUtf8());
    const QString file = Folder().filePath(u"drugs.xlsx"_s);
    {
        // The block frees these rows before the timed loop, so the import does not run beside a
        // second copy of the data.
        std::vector<QStringList> rows;
        for (int r = 0; r < kRows; ++r)
            rows.push_back(DrugRow(r));
        if (!WriteWorkbook(file, u"Sheet1"_s, DrugHeader(), rows)) return state.SkipWithError("no sheet");
    }
    ScriptedHost host;
    DbConnection connection;
    connection.OpenAccess(database);
    for (auto _ : state) {
        state.PauseTiming();
        connection.Execute(u"delete from YD_Yp"_s);
        state.ResumeTiming();
        // A new window each time, so building and destroying it is timed as well. The order
        // matters: the path is queued before onOpen() needs it, and onImport() works on what was
        // opened.
        ImportWindow window(2, u"药品名称"_s, u"简拼"_s);
        host.queueFile(file);
        window.onOpen();
        window.onImport();
        if (!host.lastMessage().startsWith(u"导入完成！"_s))
            state.SkipWithError(host.lastMessage().toUtf8().constData());
    }
}

// libxlsxwriter given the texts as UTF-8: the least an .xlsx writer does.
template <typename Cell> bool BareWrite(const QString &file, int rows, int columns, Cell cell) {
    // cell(r, c) returns a pointer to UTF-8 text that need last only until the next call, because
    // worksheet_write_string copies it. BareWriteGrid depends on this when it reuses one buffer.
    lxw_workbook *workbook = workbook_new(QFile::encodeName(file).constData());
    if (!workbook) return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sheet1");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cell(r, c), nullptr);
    // libxlsxwriter assembles and writes the file here, so this result tells whether the file was
    // written. The call also frees the workbook.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

void BareWriteRows(benchmark::State &state) {
    // Converted to UTF-8 ahead of the loop, so this baseline times libxlsxwriter alone. Entry 0
    // holds the titles and Row(r) is at r + 1.
    std::vector<std::vector<QByteArray>> rows;
    rows.push_back({});
    for (const QString &h : Header()) rows.back().push_back(h.toUtf8());
    for (int r = 0; r < kRows; ++r) {
        rows.push_back({});
        for (const QString &text : Row(r)) rows.back().push_back(text.toUtf8());
    }
    const QString file = Folder().filePath(u"bare_write.xlsx"_s);
    for (auto _ : state)
        if (!BareWrite(file, kRows + 1, kColumns, [&](int r, int c) { return rows[r][c].constData(); }))
            state.SkipWithError("write failed");
}

void BareWriteGrid(benchmark::State &state) {
    GridControl &grid = FilledGrid();
    const QString file = Folder().filePath(u"bare_grid.xlsx"_s);
    for (auto _ : state) {
        // Owns the bytes whose address the lambda returns; a QByteArray local to the lambda would
        // be gone before BareWrite read them. Reading and converting the cells is timed here,
        // unlike in BareWriteRows.
        QByteArray text;
        if (!BareWrite(file, grid.RowCount(), grid.ColumnCount(), [&](int r, int c) {
                text = grid.CellText(r, c).toUtf8();
                return text.constData();
            }))
            state.SkipWithError("write failed");
    }
}

// A part of the .xlsx as bytes.
QByteArray ZipPart(const QString &file, const char *name) {
    // Stays empty if the archive does not open or lacks the part, so callers see a missing part as
    // one without texts.
    QByteArray data;
    unzFile zip = unzOpen64(QFile::encodeName(file).constData());
    if (!zip) return data;
    if (unzLocateFile(zip, name, 0) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        // unzReadCurrentFile returns the bytes read, 0 at the end of the part and a negative value
        // on an error, and the loop stops on the last two.
        int read = 0;
        while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) data.append(buffer, read);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return data;
}

// The texts of every <v> and <t> of the sheet (and of the shared strings), up to the first rows
// when asked: the least a reader of the sheet does.
qsizetype BareRead(const QString &file, int firstRows = -1) {
    // Cells and string table are counted alike, and indexes are not replaced by their texts. With
    // kRows at 100,000 the shared strings file gives 1,000,010 <v> and 600,010 <t>, 1,600,020 in
    // all.
    std::vector<QString> texts;
    // With a row limit the string table is not unzipped; the empty array in its place ends its
    // reader at once and adds nothing. The sheet is still unzipped in full, and just its parsing
    // stops early.
    const QByteArray strings = firstRows < 0 ? ZipPart(file, "xl/sharedStrings.xml") : QByteArray();
    for (const QByteArray &part : {strings, ZipPart(file, "xl/worksheets/sheet1.xml")}) {
        QXmlStreamReader xml(part);
        int rows = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            // readElementText() moves on to the matching end tag, so each element is taken once.
            // Rows are counted when a limit is set: with firstRows = 1 the first </row> ends the
            // loop.
            if (xml.isStartElement() && (xml.name() == u"v"_s || xml.name() == u"t"_s))
                texts.push_back(xml.readElementText());
            else if (xml.isEndElement() && xml.name() == u"row"_s && firstRows > 0 && ++rows >= firstRows)
                break;
        }
    }
    return qsizetype(texts.size());
}

void BareReadTable(benchmark::State &state) {
    const QString file = SampleFile();
    // kRows is a loose lower bound that catches a file that yields nothing; a full read finds
    // about ten texts for each row.
    for (auto _ : state)
        if (BareRead(file) < kRows) state.SkipWithError("read failed");
}

void BareReadSharedStrings(benchmark::State &state) {
    const QString file = SharedStringsFile();
    for (auto _ : state)
        if (BareRead(file) < kRows) state.SkipWithError("read failed");
}

void BareReadFirstRow(benchmark::State &state) {
    const QString file = SampleFile();
    for (auto _ : state)
        if (BareRead(file, 1) != kColumns) state.SkipWithError("read failed");
}

// The same drug rows, one insert each in one transaction, with nothing converted or checked.
bool BareInsertDrugs(DbConnection &connection, const std::vector<QStringList> &rows) {
    // One transaction for all rows; otherwise SQLite would commit after each insert, and that cost
    // would hide the inserts themselves. A failed insert returns before commit().
    Transaction tx(connection);
    for (const QStringList &row : rows) {
        QVariantList values;
        for (const QString &text : row) values << text;
        if (!connection.Execute(u"insert into YD_Yp(药品名称,简拼,规格,单位,产地,条码,售价,进价,拆包量,拆包单位,拆包单价,补偿,"
                                "用法用量,费别,类别) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                                values))
            return false;
    }
    return tx.commit();
}

void BareImportRows(benchmark::State &state) {
    const QString database = ImportDatabase();
    DbConnection connection;
    if (database.isEmpty() || !connection.OpenAccess(database)) return state.SkipWithError("no database");
    std::vector<QStringList> rows;
    for (int r = 0; r < kRows; ++r) rows.push_back(DrugRow(r));
    for (auto _ : state) {
        state.PauseTiming();
        connection.Execute(u"delete from YD_Yp"_s);
        state.ResumeTiming();
        if (!BareInsertDrugs(connection, rows)) state.SkipWithError("insert failed");
    }
}

void BareImportWindowRows(benchmark::State &state) {
    const QString database = ImportDatabase();
    DbConnection connection;
    if (database.isEmpty() || !connection.OpenAccess(database)) return state.SkipWithError("no database");
    const QString file = Folder().filePath(u"bare_drugs.xlsx"_s);
    {
        std::vector<QStringList> rows;
        for (int r = 0; r < kRows; ++r) rows.push_back(DrugRow(r));
        if (!WriteWorkbook(file, u"Sheet1"_s, DrugHeader(), rows)) return state.SkipWithError("no sheet");
    }
    for (auto _ : state) {
        state.PauseTiming();
        connection.Execute(u"delete from YD_Yp"_s);
        state.ResumeTiming();
        // The file's texts read, then the rows inserted as they stand.
        const qsizetype cells = BareRead(file);
        // BareRead returns a count and no texts, so DrugRow makes the file's rows again. That work
        // is inside the timed part.
        std::vector<QStringList> rows;
        rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) rows.push_back(DrugRow(r));
        if (cells < kRows || !BareInsertDrugs(connection, rows)) state.SkipWithError("import failed");
    }
}

// The names read operation|database|side, and the two sides of a comparison share the first two
// parts. The row counts in them are fixed text and do not follow kRows.
BENCHMARK(WriteRows)->Name("excel write, 100,000 rows|-|ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareWriteRows)->Name("excel write, 100,000 rows|-|bare")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareWriteGrid)->Name("grid export to excel|-|bare")->Unit(benchmark::kMillisecond)->Iterations(3);
// BareWriteGrid is registered twice because it is the baseline for both the grid export and the
// export window.
BENCHMARK(BareWriteGrid)->Name("export window, every column|-|bare")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareReadTable)->Name("excel read, 100,000 rows|-|bare")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareReadSharedStrings)->Name("excel read, shared strings|-|bare")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareReadFirstRow)->Name("excel first row and width|-|bare")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareImportRows)->Name("excel import rows into drugs|SQLite|bare")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BareImportWindowRows)->Name("import window, 100,000 drugs|SQLite|bare")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportGrid)->Name("grid export to excel|-|ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExportWindowRows)->Name("export window, every column|-|ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadTable)->Name("excel read, 100,000 rows|-|ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadSharedStrings)->Name("excel read, shared strings|-|ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadFirstRow)->Name("excel first row and width|-|ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ImportRows)->Name("excel import rows into drugs|SQLite|ours")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ImportWindowRows)->Name("import window, 100,000 drugs|SQLite|ours")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    // Must be set before the QApplication is constructed, which picks the platform then. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left is a mistyped or unknown
    // option and ends the program before any run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
