/*
 * Fills a test's program folder with what printing needs and reads printed PDFs back as text.
 * ExportNextPreview prints nothing itself: it queues the file name and a modal handler on the
 * ScriptedHost, so call it before the step that opens the preview and read the returned path after
 * it.
 */
#include "support/printing_fixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace printing {

void InstallBridgeAndTemplates(const ProgramFolder &folder) {
    QDir().mkpath(folder.file(u"data/Fr"_s));
    QDir().mkpath(folder.file(u"data/报表"_s));
    // Linked, not copied: every case then loads the one bridge already in the process.
    ASSERT_TRUE(QFile::link(QStringLiteral(ORMALINK_FILE), folder.file(u"data/Fr/Ormalink.fr3"_s)));
    // Copies, so a case can change its templates without touching the shipped ones.
    for (const QString &name : QDir(QStringLiteral(TEMPLATE_DIR)).entryList({u"*.fr3"_s}, QDir::Files))
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEMPLATE_DIR) + u'/' + name, folder.file(u"data/Fr/"_s + name)));
}

void InstallPrinting(const ProgramFolder &folder) {
    InstallBridgeAndTemplates(folder);
    ASSERT_TRUE(QFile::link(QStringLiteral(ORMAREPORT_FILE), folder.file(u"libOrmareport.so"_s)));
}

QString ExportNextPreview(const ProgramFolder &folder, ScriptedHost &ui, const QString &name) {
    const QString pdf = folder.file(u"data/报表/"_s + name + u".pdf"_s);
    ui.queueFile(pdf);
    ui.onModal(u"报表预览"_s, [](QDialog &window) {
        auto *action = window.findChild<QAction *>(u"动作_导出PDF"_s);
        // Without the export action the window is closed as rejected and no export is triggered.
        if (!action) return int(QDialog::Rejected);
        action->trigger();
        return int(QDialog::Accepted);
    });
    return pdf;
}

QString PdfText(const QString &path) {
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    // A program that is missing, fails or takes over 30 seconds gives empty text.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfTextWithoutBlanks(const QString &path) { return PdfText(path).remove(u' '); }

} // namespace printing
