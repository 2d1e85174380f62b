#pragma once
// Printing for real in a test's program folder: the program's own bridge, report library and
// shipped templates, a preview that exports itself to PDF, and the PDF read back as text.
// Link clinic_printing_test.

#include "platform/scripted_host.h"
#include "support/program_folder.h"

#include <QString>

namespace printing {

// The bridge as data/Fr/Ormalink.fr3, the shipped templates in data/Fr and the data/报表 folder.
void InstallBridgeAndTemplates(const ProgramFolder &folder);
// The above and the real report library as libOrmareport.so.
void InstallPrinting(const ProgramFolder &folder);
// The next report preview exports itself to data/报表/<name>.pdf and closes; returns that path.
QString ExportNextPreview(const ProgramFolder &folder, ScriptedHost &ui, const QString &name);
// Text of a PDF by pdftotext -layout; empty when it cannot be read.
QString PdfText(const QString &path);
// The same with every blank removed (pdftotext spaces words as it likes).
QString PdfTextWithoutBlanks(const QString &path);

} // namespace printing
