/*
 * Builds what the update code reads, along two paths. A set of fields becomes JSON text, which is
 * then signed into an envelope, while a list of entries becomes a zip on disk. The digest joins
 * the two: Sha256Of over the archive's bytes goes into the sha256 field before signing. ReadAll
 * returns empty bytes for a file it cannot open, so a wrong path shows up only in the checks that
 * use the result.
 */
#pragma once
// What the update tests share: archives written entry by entry (with Unix modes and links),
// manifests signed with the tests' own key pair (tests/update/keys), and a program folder
// holding an old program with its Config.ini and data.

#include "admin/program_update.h"
#include "clinic_version.h"
#include "modules/json_object.h"
#include "support/program_folder.h"

#include <QCryptographicHash>
#include <QFile>
#include <minizip/zip.h>
#include <vector>

struct ArchiveEntry {
    QString name;
    QByteArray data;
    int mode = 0; // Unix permission bits; 0: made without them
    bool link = false;
};

inline bool WriteArchive(const QString &path, const std::vector<ArchiveEntry> &entries) {
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), 0);
    if (!zip) return false;
    bool ok = true;
    for (const ArchiveEntry &e : entries) {
        zip_fileinfo info{};
        // The low byte is the zip version, 20 for 2.0, and the high byte is the system that made
        // the entry. With Unix added the value is 0x0314; without it a reader has no reason to
        // look for Unix modes.
        int madeBy = 20;
        if (e.mode || e.link) {
            madeBy |= 3 << 8; // Unix
            // The Unix mode sits in the upper 16 bits, file type included: a plain file with 0755
            // gives 0100755, or 0x81ED0000 after the shift.
            info.external_fa = uLong((e.link ? 0120000 : 0100000) | e.mode) << 16;
        }
        // Bit 11 of the flags marks the name as UTF-8, which the Chinese names need.
        ok = ok &&
             zipOpenNewFileInZip4_64(zip, e.name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                     Z_DEFAULT_STRATEGY, nullptr, 0, uLong(madeBy), 1 << 11, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, e.data.constData(), unsigned(e.data.size())) == ZIP_OK;
        // The close call stands before ok so that it runs even after a failed write; the other
        // order would skip it. The final zipClose follows the same rule and releases the handle.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

inline QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray TestKey(const char *file) {
    return ReadAll(QStringLiteral(CLINIC_SOURCE_DIR "/tests/update/keys/") + QString::fromLatin1(file));
}
inline QByteArray TestPrivateKey() {
    return TestKey("test_update_key.pem");
}
inline QByteArray TestPublicKey() {
    return TestKey("test_update_key.pub.pem");
}

struct ManifestFields {
    QString version = QStringLiteral("1.1.0");
    QString notice = QStringLiteral("修复\\n改进");
    QString link;
    QString program;
    int restart = 0;
    QString sha256;
};

inline QString ManifestText(const ManifestFields &f) {
    JsonObject m;
    m.SetValue(QStringLiteral("version"), f.version);
    m.SetValue(QStringLiteral("notice"), f.notice);
    m.SetValue(QStringLiteral("link"), f.link);
    m.SetValue(QStringLiteral("program"), f.program);
    m.SetNumber(QStringLiteral("restart"), f.restart);
    m.SetValue(QStringLiteral("sha256"), f.sha256);
    return m.ToText();
}

inline QByteArray Signed(const ManifestFields &f) {
    return SignedManifestEnvelope(ManifestText(f), TestPrivateKey());
}

inline QString Sha256Of(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
