// A report template (.fr3): parsed, then laid out with a few variables and drawn, as a print
// does with a template from the program folder.

#include "fuzz_support.h"

#include "reportlib/report_layout.h"
#include "reportlib/report_output.h"
#include "reportlib/report_template.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::StartGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ReportTemplate report;
    QString error;
    if (!ParseTemplate(fuzz::Bytes(data, size), fuzz::ScratchFile(""), &report, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    ReportData values;
    values.SetVariable(QStringLiteral("单位名称"), QStringLiteral("岚溪中西医诊所"));
    values.SetVariable(QStringLiteral("金额"), 12.5);
    values.SetVariable(QStringLiteral("日期"), QStringLiteral("2023-07-11 09:03:05"));
    PreparedReport prepared;
    if (!LayoutReport(report, values, &prepared, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(!prepared.pages.empty());
    // Drawn small: what is checked is that every item can be drawn, not how it looks.
    const PreparedPage &first = prepared.pages.front();
    if (first.size.width() < 2000 && first.size.height() < 2000) RenderPageImage(first, 6);
    return 0;
}
