// An Excel 97-2003 (or 5.0/95) workbook: the compound document, the BIFF records, every sheet.

#include "fuzz_support.h"

#include "platform/excel/excel_book.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ExcelLimits limits;
    limits.maxCells = 200000; // a fuzzed count must not make a run slow, only refused
    ExcelFailure failure;
    const auto book = OpenXlsBook(fuzz::Bytes(data, size), limits, &failure);
    if (!book) {
        FUZZ_CHECK(failure.kind != ExcelError::None);
        return 0;
    }
    for (int sheet = 0; sheet < book->sheetNames().size(); ++sheet) {
        int last = -1;
        FUZZ_CHECK(book->readRows(
            sheet,
            [&](int row, const QStringList &cells) {
                FUZZ_CHECK(row > last && !cells.isEmpty() && !cells.last().isEmpty());
                last = row;
                return true;
            },
            &failure));
    }
    return 0;
}
