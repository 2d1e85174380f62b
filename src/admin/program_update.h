#pragma once
// The program update without its window: where the update record comes from, how it is
// checked, and how a downloaded archive is unpacked and put in place.
//
// The record is a signed manifest at the address of Config.ini [系统设置] 更新地址 (else the
// CLINIC_UPDATE_URL environment variable; there is no built-in address):
//     {"manifest": "<the manifest's JSON text>", "signature": "<base64 Ed25519 signature>"}
// The signature covers the UTF-8 bytes of the manifest text and is checked with the public key
// built into the program (CMake option CLINIC_UPDATE_PUBLIC_KEY). The manifest:
//     {"version": "1.1.0", "notice": "修复\n改进", "link": "https://.../clinic-1.1.0.zip",
//      "program": "clinic", "restart": 0, "sha256": "<64 hexadecimal digits of the archive>"}
// The archive is installed only when its SHA-256 is the manifest's. It is unpacked into a
// staging folder first; an entry that is absolute, holds "..", or would touch Config.ini or
// data/ refuses the whole archive. The files then move into the program folder, the new program
// "new.exe" under the program file's name; a failure puts every file back as it was.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

struct UpdateInfo {
    QString newVersion;
    QString notice;  // "\n" (a backslash and n) marks a line break
    QString link;    // the archive
    QString program; // a file name in the program folder started after the update; may be empty
    int restart = 0; // 1: the old program asked for the computer to restart
    QString sha256;  // of the archive, lower-case hexadecimal
};

// The program-wide record the update window reads; empty when no update is offered.
UpdateInfo &updateInfo();

// The manifest's address from the settings; empty when none is configured.
QString UpdateManifestUrl();

// The PEM public key updates must be signed with: the one built in, unless a test trusts
// another (an empty key puts the built-in one back).
QByteArray TrustedUpdateKey();
void TrustUpdateKeyForTests(const QByteArray &pem);

bool VerifyEd25519(const QByteArray &publicKeyPem, QByteArrayView message, QByteArrayView signature);
// The envelope of a manifest text signed with the Ed25519 private key (PEM): what the vendor
// publishes at the update address. Empty when the key is no Ed25519 private key.
QByteArray SignedManifestEnvelope(const QString &manifestText, const QByteArray &privateKeyPem);
// The SHA-256 of a file as lower-case hexadecimal; empty when it cannot be read.
QString FileSha256(const QString &path);

struct ManifestResult {
    std::optional<UpdateInfo> info;
    QString problem; // why there is no record, for the status line
};
// Reads a signed manifest (the envelope above) and checks its signature and its fields.
ManifestResult ReadSignedManifest(const QByteArray &envelope, const QByteArray &publicKeyPem);
// Fetches and reads the manifest at the configured address into updateInfo() (emptied first).
// The problem text tells why no update is offered when one could not be read; it is empty when
// none is configured.
QString CheckForUpdate();

// An update is offered when its version is not empty and differs from ours.
bool OffersNewVersion(const UpdateInfo &info, const QString &currentVersion);

// The files of the update, inside the program folder.
QString UpdateArchivePath(); // update.temp
QString UpdateStagingPath(); // update.staging: the unpacked files and the replaced ones

// Why an archive entry may not be installed, or empty when it may.
QString ArchiveEntryProblem(const QString &name, bool isLink);

struct UpdateStep {
    bool ok = false;
    QString problem;
};
// Unpacks the archive into the staging folder, reporting each entry's progress (0 to 100).
UpdateStep UnpackUpdate(const QString &archive, const QString &staging,
                        const std::function<void(int)> &progress);
// Moves the staged files into the program folder ("new.exe" as the program file, made
// executable) and writes Config.ini [System] Version. Anything failing puts back every file
// and folder as it was. The staging folder is removed afterwards either way.
UpdateStep InstallStagedUpdate(const QString &staging, const QString &programFolder,
                               const QString &executableName, const QString &newVersion);

// Tests fail a step half-way: the hook gets "move <file>" before each move and "version"
// before Config.ini is written; false fails that step.
void SetUpdateStepHook(std::function<bool(const QString &step)> hook);
