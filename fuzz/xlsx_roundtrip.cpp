// Any text written into an .xlsx comes back as it was written: through the program's writer,
// and through the report preview's export, which puts a text on one line (its blanks folded as
// QString::simplified folds them). The input is the text's UTF-16 code units, lone surrogates
// and controls included.

#include "fuzz_support.h"

#include "platform/excel/excel_reader.h"
#include "platform/excel/excel_writer.h"
#include "reportlib/report_output.h"

namespace {

QString ReadBack(const QString &path) {
    ExcelReader reader;
    SheetTable table;
    FUZZ_CHECK(reader.open(path));
    FUZZ_CHECK(reader.readTable(0, &table));
    return table.cell(0, 0);
}

void Report(const QString &text, const QString &path) {
    DrawItem item;
    item.text = text;
    item.rect = QRectF(10, 10, 50, 5);
    PreparedPage page;
    page.size = QSizeF(58, 100);
    page.items.push_back(item);
    PreparedReport report;
    report.pages.push_back(page);
    QString error;
    FUZZ_CHECK(WriteExcel(report, path, &error));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QString text;
    for (size_t i = 0; i + 1 < size && text.size() < 400; i += 2)
        text += QChar(char16_t(data[i] | data[i + 1] << 8));
    if (text.isEmpty()) return 0;

    const QString book = fuzz::ScratchFile("book.xlsx");
    QString error;
    FUZZ_CHECK(WriteWorkbook(book, QStringLiteral("Sheet1"), {text}, {}, &error));
    FUZZ_CHECK(ReadBack(book) == text);

    if (text.trimmed().isEmpty()) return 0; // the export leaves out a text of blanks
    const QString exported = fuzz::ScratchFile("report.xlsx");
    Report(text, exported);
    FUZZ_CHECK(ReadBack(exported) == text.simplified());
    return 0;
}
