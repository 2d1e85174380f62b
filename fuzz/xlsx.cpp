// An Excel 2007+ workbook: the zip package, its relationships, workbook, styles, shared
// strings and sheets, read as the import windows read it.

#include "fuzz_support.h"

#include "platform/excel/excel_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The zip magic in front, so that every input reaches the .xlsx reader.
    QByteArray bytes = fuzz::Bytes(data, size);
    if (!bytes.startsWith("PK\x03\x04")) bytes.prepend("PK\x03\x04");
    const QString path = fuzz::WriteScratch("book.xlsx", bytes);
    ExcelLimits limits;
    limits.maxCells = 200000;
    limits.maxSheetBytes = qint64(8) << 20;
    limits.maxSharedStringBytes = qint64(8) << 20;
    ExcelReader reader;
    if (!reader.open(path, limits)) {
        FUZZ_CHECK(reader.errorKind() != ExcelError::None && !reader.error().isEmpty());
        return 0;
    }
    for (int sheet = 0; sheet < reader.sheetNames().size(); ++sheet) {
        SheetTable table;
        if (!reader.readTable(sheet, &table)) {
            FUZZ_CHECK(reader.errorKind() != ExcelError::None && table.rowCount() == 0);
            continue;
        }
        for (int row = 0; row < table.rowCount(); ++row)
            FUZZ_CHECK(table.rows[size_t(row)].size() <= table.columnCount);
    }
    return 0;
}
