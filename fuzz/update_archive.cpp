// The downloaded update archive, unpacked into a staging folder as the update does: any archive
// is unpacked or refused with a reason, and what lands in the folder is only what the entry
// rules allow, nothing beside it.

#include "fuzz_support.h"

#include "admin/program_update.h"
#include "platform/zip/zip_reader.h"

#include <QDirIterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QByteArray bytes = fuzz::Bytes(data, size);
    if (!bytes.startsWith("PK")) bytes.prepend("PK\x03\x04");
    const QString archive = fuzz::WriteScratch("update.temp", bytes);
    const QString root = fuzz::ScratchFile("program");
    const QString staging = root + QStringLiteral("/update.staging");
    QDir(root).removeRecursively();
    QDir().mkpath(root);

    const UpdateStep step =
        UnpackUpdate(archive, staging, [](int percent) { FUZZ_CHECK(percent >= 0 && percent <= 100); });
    FUZZ_CHECK(step.ok == step.problem.isEmpty());
    // Nothing but the staging folder appears in the program folder.
    const QStringList top = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    FUZZ_CHECK(top.isEmpty() || top == QStringList{QStringLiteral("update.staging")});
    if (!step.ok) return 0;
    const QString files = staging + QStringLiteral("/files");
    QDirIterator it(files, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        FUZZ_CHECK(!info.isSymLink());
        FUZZ_CHECK(ArchiveEntryProblem(QDir(files).relativeFilePath(path), false).isEmpty());
    }
    ZipReader zip(archive);
    FUZZ_CHECK(zip.isOpen() && !zip.entries().empty());
    return 0;
}
