// The seven calls of the report library, as the report bridge makes them. One report is built at
// a time: MCreate starts it, MAddV and MSetData fill it, MPrintReport shows or prints it, MClose
// lets its data go. Every call returns 0 on success; a failure has been shown to the user.
//
// MPrintReport's mode: 0 preview, 1 print on the printer (the named one, or the default printer
// for an empty name) without a dialog, 2 edit the template beside a live preview. Its 8-byte value
// is the window the preview belongs to (0: none).

#include "platform/com/record_data.h"
#include "reportlib/preview_window.h"
#include "reportlib/report_data.h"
#include "reportlib/report_host.h"
#include "reportlib/report_layout.h"
#include "reportlib/report_output.h"
#include "reportlib/report_template.h"
#include "reportlib/template_editor.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <array>

#define ORMAREPORT_EXPORT extern "C" __attribute__((visibility("default")))

using namespace com;

namespace {

struct Session {
    std::array<int, 9> switches{1, 1, 1, 1, 1, 1, 1, 1, 1};
    ReportData data;
};

Session &session() {
    static Session s;
    return s;
}

const QString errorTitle = QStringLiteral("错误");

void ShowError(const QString &text) {
    ReportMessage(text, errorTitle, MessageIcon::Error);
}

int32_t Preview(const ReportTemplate &report, const ReportData &data, PreparedReport prepared,
                const std::array<int, 9> &switches, int64_t parentWindow) {
    QWidget *parent = parentWindow ? QWidget::find(WId(parentWindow)) : nullptr;
    ReportPreviewWindow window(report, data, std::move(prepared), switches, parent);
    ReportRunModal(window);
    return 0;
}

int32_t Print(const PreparedReport &prepared, const QString &printerName) {
    const QPrinterInfo info =
        printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        ShowError(printerName.isEmpty()
                      ? QStringLiteral("没有可用的打印机，报表没有打印！")
                      : QStringLiteral("找不到打印机“%1”，报表没有打印！").arg(printerName));
        return 1;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    QString error;
    if (!PrintPages(prepared, printer, &error)) {
        ShowError(error);
        return 1;
    }
    return 0;
}

int32_t Edit(const QString &path, const ReportData &data, int64_t parentWindow) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("找不到报表模板：%1").arg(path));
        return 1;
    }
    QWidget *parent = parentWindow ? QWidget::find(WId(parentWindow)) : nullptr;
    TemplateEditorWindow window(path, file.readAll(), data, parent);
    ReportRunModal(window);
    return 0;
}

} // namespace

ORMAREPORT_EXPORT int32_t MCreate(int32_t) {
    Session &s = session();
    s.data.Clear();
    s.switches.fill(1);
    return 0;
}

ORMAREPORT_EXPORT int32_t MClearAll() {
    session().data.Clear();
    return 0;
}

ORMAREPORT_EXPORT int32_t MButtons(int32_t zoom, int32_t exportPdf, int32_t save, int32_t print,
                                   int32_t pageSetup, int32_t quit, int32_t excel, int32_t exportButton,
                                   int32_t navigation) {
    session().switches = {zoom, exportPdf, save, print, pageSetup, quit, excel, exportButton, navigation};
    return 0;
}

ORMAREPORT_EXPORT int32_t MAddV(VARIANT name, VARIANT value) {
    QString label;
    if (!VariantToText(name, &label) || label.trimmed().isEmpty()) return 1;
    session().data.SetVariable(label.trimmed(), VariantToQVariant(value));
    return 0;
}

ORMAREPORT_EXPORT int32_t MSetData(int16_t number, IUnknown *records, VARIANT alias, int16_t master,
                                   VARIANT key, VARIANT masterKey) {
    QString aliasText, keyText, masterKeyText;
    if (!records || !VariantToText(alias, &aliasText) || !VariantToText(key, &keyText) ||
        !VariantToText(masterKey, &masterKeyText) || aliasText.trimmed().isEmpty())
        return 1;
    IRecordData *data = nullptr;
    if (records->QueryInterface(IID_IRecordData, reinterpret_cast<void **>(&data)) != S_OK || !data) return 1;
    session().data.SetDataSet(
        DataSet(number, aliasText.trimmed(), data, master, keyText.trimmed(), masterKeyText.trimmed()));
    data->Release();
    return 0;
}

ORMAREPORT_EXPORT int32_t MPrintReport(int16_t mode, int64_t parentWindow, VARIANT templatePath,
                                       VARIANT printer) {
    QString path, printerName;
    VariantToText(templatePath, &path);
    VariantToText(printer, &printerName);
    // A copy: the report keeps its data even if another one starts while the preview is open.
    const ReportData data = session().data;
    const std::array<int, 9> switches = session().switches;
    if (mode == 2) return Edit(path, data, parentWindow);
    if (mode != 0 && mode != 1) {
        ShowError(QStringLiteral("未知的打印模式：%1").arg(mode));
        return 1;
    }
    ReportTemplate report;
    QString error;
    if (!LoadTemplate(path, &report, &error)) {
        ShowError(error);
        return 1;
    }
    PreparedReport prepared;
    if (!LayoutReport(report, data, &prepared, &error)) {
        ShowError(QStringLiteral("报表 %1 无法生成：%2").arg(QFileInfo(path).fileName(), error));
        return 1;
    }
    return mode == 0 ? Preview(report, data, std::move(prepared), switches, parentWindow)
                     : Print(prepared, printerName);
}

ORMAREPORT_EXPORT int32_t MClose() {
    session().data.Clear();
    return 0;
}
