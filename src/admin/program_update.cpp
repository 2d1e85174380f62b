/*
 * Fetches a signed manifest over HTTP, checks it, and later turns a downloaded zip into replaced
 * files in the program folder. CheckForUpdate sends the reply through ReadSignedManifest and keeps
 * the accepted record in updateInfo(). UnpackUpdate has to succeed before InstallStagedUpdate
 * runs, because the second moves whatever the first left in the staging folder's "files"
 * subfolder. Neither compares the archive with the manifest's digest; the caller does that with
 * FileSha256 beforehand. Refusals come back as texts meant for the user.
 */
#include "admin/program_update.h"

#include "core/config.h"
#include "modules/json_object.h"
#include "platform/http/http.h"
#include "platform/ini.h"
#include "platform/run_directory.h"
#include "platform/zip/zip_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <vector>

using namespace Qt::StringLiterals;

// The key built in by the build (empty when the build names none).
extern const char *const kBuiltInUpdateKey;

namespace {

constexpr qint64 kMaxManifestBytes = 256 * 1024;
// 4 GiB, or 4294967296 bytes. The cast must come before the shift, since 4 << 30 does not fit a
// 32-bit int. UnpackUpdate applies it to the sum of the declared sizes and again to each
// extraction.
constexpr qint64 kMaxUnpackedBytes = qint64(4) << 30;
// Matched exactly and only at the top of the archive: "bin/new.exe" is installed under its own
// name.
const QString kNewProgram = u"new.exe"_s;

// A static inside a function is built on first use, so callers do not depend on the initialisation
// order of other globals.
QByteArray &TestKey() {
    static QByteArray key;
    return key;
}

std::function<bool(const QString &)> &StepHook() {
    static std::function<bool(const QString &)> hook;
    return hook;
}

// With no hook set, every step passes.
bool StepAllowed(const QString &step) {
    return !StepHook() || StepHook()(step);
}

ManifestResult Refused(const QString &problem) {
    return {std::nullopt, problem};
}

// Accepts a single path component only: "clinic" passes, "tools/clinic" and ".." do not.
bool IsPlainFileName(const QString &name) {
    if (name.isEmpty() || name == u"."_s || name == u".."_s || name.contains(u'/') || name.contains(u'\\'))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    return true;
}

// A missing path counts as success, so callers can clear a folder without testing for it first. A
// link to a folder is removed as a link and the folder behind it stays.
bool RemoveTree(const QString &path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second question.
    if (!info.exists() && !info.isSymLink()) return true;
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// A move within one file system: rename, never a copy.
bool Move(const QString &from, const QString &to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

UpdateInfo &updateInfo() {
    static UpdateInfo info;
    return info;
}

// The setting wins over the environment variable, which is read only when the setting is empty.
QString UpdateManifestUrl() {
    const QString fromConfig = ReadIniValue(ConfigPath(), u"系统设置"_s, u"更新地址"_s);
    return fromConfig.isEmpty() ? qEnvironmentVariable("CLINIC_UPDATE_URL") : fromConfig;
}

// May return an empty array; ReadSignedManifest then refuses every manifest.
QByteArray TrustedUpdateKey() {
    return TestKey().isEmpty() ? QByteArray(kBuiltInUpdateKey) : TestKey();
}

void TrustUpdateKeyForTests(const QByteArray &pem) {
    TestKey() = pem;
}

// Every failure gives false alike: an unreadable PEM, a key of another type, a signature that is
// not 64 bytes long, or a mismatch.
bool VerifyEd25519(const QByteArray &publicKeyPem, QByteArrayView message, QByteArrayView signature) {
    if (publicKeyPem.isEmpty() || signature.size() != 64) return false;
    // The BIO reads the caller's bytes in place without copying them. It can be freed once the PEM
    // is parsed, because the key holds its own data.
    BIO *bio = BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size()));
    EVP_PKEY *key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    bool ok = false;
    if (key && EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519) {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        // Ed25519 does its own hashing, so the digest argument stays null and the message goes
        // through in one call. Only 1 means a match; 0 and negative results are failures, so the
        // result must not be used as a plain bool.
        ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
             EVP_DigestVerify(
                 ctx, reinterpret_cast<const unsigned char *>(signature.data()), size_t(signature.size()),
                 reinterpret_cast<const unsigned char *>(message.data()), size_t(message.size())) == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    return ok;
}

QByteArray SignedManifestEnvelope(const QString &manifestText, const QByteArray &privateKeyPem) {
    BIO *bio = BIO_new_mem_buf(privateKeyPem.constData(), int(privateKeyPem.size()));
    EVP_PKEY *key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    const QByteArray message = manifestText.toUtf8();
    QByteArray signature(64, '\0');
    // Goes in as the size of the buffer and comes back as the length of the signature.
    size_t length = size_t(signature.size());
    bool ok = false;
    if (key && EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519) {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key) == 1 &&
             EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(key);
    if (!ok) return {};
    JsonObject envelope;
    // The manifest is embedded as a string, not as a nested object. The signature covers its exact
    // bytes, and writing an object out again could change spacing or key order.
    envelope.SetValue(u"manifest"_s, manifestText);
    envelope.SetValue(u"signature"_s, QString::fromLatin1(signature.toBase64()));
    return envelope.ToText().toUtf8();
}

// The empty result for an unreadable file can never equal a manifest digest, which must have 64
// digits.
QString FileSha256(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

// Checks the envelope's shape, then the signature, and only then parses the manifest text, so no
// field of an unsigned manifest is looked at. The first problem found is the one reported.
ManifestResult ReadSignedManifest(const QByteArray &envelope, const QByteArray &publicKeyPem) {
    JsonObject outer;
    if (!outer.Parse(QString::fromUtf8(envelope)) || outer.GetType(u"manifest"_s) != JsonObject::Text ||
        outer.GetType(u"signature"_s) != JsonObject::Text)
        return Refused(u"更新信息格式不对"_s);
    if (publicKeyPem.isEmpty()) return Refused(u"程序没有内置更新公钥，无法校验更新"_s);
    const QString manifestText = outer.GetText(u"manifest"_s);
    // A stray character makes the decoded signature empty, and VerifyEd25519 then rejects it by
    // its length.
    const QByteArray signature = QByteArray::fromBase64(outer.GetText(u"signature"_s).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!VerifyEd25519(publicKeyPem, manifestText.toUtf8(), signature))
        return Refused(u"更新信息的签名无效，已拒绝"_s);

    JsonObject manifest;
    if (!manifest.Parse(manifestText) || manifest.GetType(u""_s) != JsonObject::Object)
        return Refused(u"更新信息格式不对"_s);
    const auto text = [&](const QString &key) { return manifest.GetText(key); };
    UpdateInfo info;
    info.newVersion = text(u"version"_s).trimmed();
    info.notice = text(u"notice"_s);
    info.link = text(u"link"_s).trimmed();
    info.program = text(u"program"_s).trimmed();
    info.restart = int(manifest.GetNumber(u"restart"_s));
    info.sha256 = text(u"sha256"_s).trimmed().toLower();
    // One to four groups of one to nine digits: "2" and "1.1.0" pass, "v1.1", "1." and "1.2.3.4.5"
    // do not.
    static const QRegularExpression version(u"^\\d{1,9}(\\.\\d{1,9}){0,3}$"_s);
    // The digest was lower-cased above, so a manifest may write it in capitals.
    static const QRegularExpression digest(u"^[0-9a-f]{64}$"_s);
    const QUrl link(info.link);
    // A version written as a JSON number is refused even if its digits would match the pattern.
    if (manifest.GetType(u"version"_s) != JsonObject::Text || !version.match(info.newVersion).hasMatch())
        return Refused(u"更新信息中的版本号不对"_s);
    if (!link.isValid() || (link.scheme() != u"http"_s && link.scheme() != u"https"_s) ||
        link.host().isEmpty())
        return Refused(u"更新信息中的下载地址不对"_s);
    if (!digest.match(info.sha256).hasMatch()) return Refused(u"更新信息中没有更新文件的校验值"_s);
    // The program is optional. When named, it must also pass the archive's own rules, which rule
    // out names such as "Config.ini" or "C:clinic".
    if (!info.program.isEmpty() &&
        (!IsPlainFileName(info.program) || !ArchiveEntryProblem(info.program, false).isEmpty()))
        return Refused(u"更新信息中要启动的程序不在程序目录中"_s);
    return {info, {}};
}

QString CheckForUpdate() {
    // Emptied before anything can fail, so after an error OffersNewVersion says no instead of
    // judging an older record.
    updateInfo() = UpdateInfo();
    const QString url = UpdateManifestUrl();
    if (url.isEmpty()) return {};
    http::Request request;
    request.url = url;
    request.timeouts = {std::chrono::seconds(5), std::chrono::seconds(8)};
    request.maxBodyBytes = kMaxManifestBytes;
    const http::Reply reply = http::Send(request);
    if (!reply.received || reply.status != 200) return u"无法取得更新信息"_s;
    ManifestResult result = ReadSignedManifest(reply.body, TrustedUpdateKey());
    if (!result.info) return result.problem;
    updateInfo() = *result.info;
    return {};
}

// Compares the texts, not the numbers: "1.1" and "1.1.0" count as different versions.
bool OffersNewVersion(const UpdateInfo &info, const QString &currentVersion) {
    return !info.newVersion.isEmpty() && info.newVersion != currentVersion;
}

QString UpdateArchivePath() {
    return ProgramPath(u"update.temp"_s);
}

// Lies in the program folder so that installing can rename files, which does not work across file
// systems. ArchiveEntryProblem repeats this name and the archive's; change them together.
QString UpdateStagingPath() {
    return ProgramPath(u"update.staging"_s);
}

// Judges the name alone and does not look at the disk, so it can run over the whole archive before
// anything is written.
QString ArchiveEntryProblem(const QString &name, bool isLink) {
    QString path = name;
    // Folder entries end in a slash: "docs/" is judged as "docs", and a lone "/" becomes empty and
    // is refused.
    if (path.endsWith(u'/')) path.chop(1);
    if (path.isEmpty()) return u"空的文件名"_s;
    if (isLink) return u"符号链接 "_s + name;
    if (path.startsWith(u'/') || path.contains(u'\\') ||
        QRegularExpression(u"^[A-Za-z]:"_s).match(path).hasMatch())
        return u"绝对路径或 Windows 路径 "_s + name;
    // Empty parts are kept by the split, so "a//b" is refused as well.
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts) {
        if (part.isEmpty() || part == u"."_s || part == u".."_s) return u"不允许的路径 "_s + name;
        for (QChar c : part)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) return u"不允许的文件名 "_s + name;
    }
    // Config.ini is barred only at the top, so "sub/Config.ini" passes, while the other names bar
    // everything below them too: "DATA/x.db" is refused.
    const QString first = parts.first();
    // The clinic's settings and data, and the update's own files, are never replaced.
    if ((parts.size() == 1 && first.compare(u"Config.ini"_s, Qt::CaseInsensitive) == 0) ||
        first.compare(u"data"_s, Qt::CaseInsensitive) == 0 ||
        first.compare(u"update.temp"_s, Qt::CaseInsensitive) == 0 ||
        first.compare(u"update.staging"_s, Qt::CaseInsensitive) == 0)
        return u"会覆盖设置或数据 "_s + name;
    return {};
}

// Goes over all entries first and writes only when every one is acceptable, so an archive refused
// there leaves the disk untouched.
UpdateStep UnpackUpdate(const QString &archive, const QString &staging,
                        const std::function<void(int)> &progress) {
    ZipReader zip(archive);
    if (!zip.isOpen()) return {false, u"更新文件不是有效的压缩包"_s};
    const auto &entries = zip.entries();
    if (entries.empty()) return {false, u"更新文件是空的"_s};
    qint64 total = 0;
    for (const ZipEntryInfo &entry : entries) {
        const QString problem = ArchiveEntryProblem(entry.name, entry.isLink);
        if (!problem.isEmpty()) return {false, u"更新文件含有不允许的内容："_s + problem};
        if (entry.encrypted) return {false, u"更新文件含有加密的内容："_s + entry.name};
        total += entry.size;
        if (total > kMaxUnpackedBytes) return {false, u"更新文件解压后太大"_s};
    }
    const QString files = staging + u"/files"_s;
    // Leftovers of an earlier run must go, because InstallStagedUpdate installs every file it
    // finds under "files".
    RemoveTree(staging);
    // A refusal half-way leaves no unpacked file behind.
    const auto fail = [&staging](const QString &problem) {
        RemoveTree(staging);
        return UpdateStep{false, problem};
    };
    if (!QDir().mkpath(files)) return fail(u"无法建立解压目录"_s);
    for (size_t i = 0; i < entries.size(); ++i) {
        const ZipEntryInfo &entry = entries[i];
        const QString target = files + u'/' + entry.name;
        if (entry.isFolder) {
            if (!QDir().mkpath(target)) return fail(u"无法解压 "_s + entry.name);
        } else {
            QString error;
            // An archive need not list its folders, so each file's parent is made here. The isDir
            // test catches a file named like a folder already unpacked, such as "a/b" followed by
            // "a".
            if (!QDir().mkpath(QFileInfo(target).absolutePath()) || QFileInfo(target).isDir() ||
                !zip.extract(i, target, kMaxUnpackedBytes, &error))
                return fail(u"无法解压 "_s + entry.name);
            // Octal 0111 covers the execute bits of owner, group and others. Any one of them gives
            // the file mode 0755, otherwise it gets 0644.
            const bool executable = entry.unixMode & 0111;
            QFile::setPermissions(target,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther |
                                      (executable ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                                  : QFile::Permissions()));
        }
        // With three entries this reports 33, 66 and 100.
        if (progress) progress(int((i + 1) * 100 / entries.size()));
    }
    return {true, {}};
}

// Each existing target is renamed into "previous" before the staged file takes its place, so the
// old files remain available until the last step has succeeded.
UpdateStep InstallStagedUpdate(const QString &staging, const QString &programFolder,
                               const QString &executableName, const QString &newVersion) {
    const QString files = staging + u"/files"_s, previous = staging + u"/previous"_s;
    QStringList staged;
    // Hidden files are skipped unless asked for. Only files are listed, so an empty folder in the
    // archive is not created. The list is complete before the first move, since the moves empty
    // the folder being read.
    QDirIterator it(files, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        staged << QDir(files).relativeFilePath(it.next());
    staged.sort();
    // Both would land on the same target, and the second would displace the first.
    if (staged.contains(kNewProgram) && staged.contains(executableName)) {
        RemoveTree(staging);
        return {false, u"更新文件中有两个主程序"_s};
    }

    struct Placed {
        QString target;
        QString backup; // empty: the file was new
    };
    std::vector<Placed> placed;
    QStringList madeFolders;
    // Works backwards: files go first, then the folders made for them, deepest first. rmdir
    // removes only empty folders, so one that has gained other content stays.
    const auto rollBack = [&] {
        for (auto p = placed.rbegin(); p != placed.rend(); ++p) {
            QFile::remove(p->target);
            if (!p->backup.isEmpty()) Move(p->backup, p->target);
        }
        for (auto f = madeFolders.rbegin(); f != madeFolders.rend(); ++f)
            QDir().rmdir(*f);
    };
    const auto fail = [&](const QString &problem) {
        // Must come before the staging folder is removed, because the backups lie inside it.
        rollBack();
        RemoveTree(staging);
        return UpdateStep{false, problem};
    };
    const auto makeFolders = [&](const QString &folder) {
        // Walks up to the first folder that exists. With only /app present, /app/a/b gives /app/a
        // and then /app/a/b. They are made one by one so that rollBack knows exactly which are
        // new.
        QStringList missing;
        for (QString f = folder; !QFileInfo(f).exists(); f = QFileInfo(f).absolutePath())
            missing.prepend(f);
        for (const QString &f : missing) {
            if (!QDir().mkdir(f)) return false;
            madeFolders << f;
        }
        return QFileInfo(folder).isDir();
    };

    for (const QString &relative : staged) {
        const bool isProgram = relative == kNewProgram;
        const QString target = programFolder + u'/' + (isProgram ? executableName : relative);
        if (!StepAllowed(u"move "_s + relative) || !makeFolders(QFileInfo(target).absolutePath()))
            return fail(u"无法更新 "_s + relative);
        const QFileInfo existing(target);
        Placed p{target, {}};
        // A dangling link does not exist for exists() but still occupies the name, so it is moved
        // aside too.
        if (existing.exists() || existing.isSymLink()) {
            if (existing.isDir() && !existing.isSymLink())
                return fail(u"无法更新 "_s + relative + u"（同名目录）"_s);
            // Kept under the staged name: the old program file becomes "previous/new.exe".
            p.backup = previous + u'/' + relative;
            if (!QDir().mkpath(QFileInfo(p.backup).absolutePath()) || !Move(target, p.backup))
                return fail(u"无法更新 "_s + relative);
        }
        if (!Move(files + u'/' + relative, target)) {
            // This file is not in placed yet, so rollBack would not restore it.
            if (!p.backup.isEmpty()) Move(p.backup, target);
            return fail(u"无法更新 "_s + relative);
        }
        placed.push_back(p);
        if (isProgram)
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::ExeOther);
    }
    // Comes last on purpose: nothing after it can fail, so rollBack never has to restore
    // Config.ini, and the new version is recorded only with all files in place.
    if (!StepAllowed(u"version"_s) ||
        !WriteIniValue(programFolder + u"/Config.ini"_s, u"System"_s, u"Version"_s, newVersion))
        return fail(u"无法写入 Config.ini"_s);
    RemoveTree(staging);
    return {true, {}};
}

// An empty function lets every step pass again.
void SetUpdateStepHook(std::function<bool(const QString &step)> hook) {
    StepHook() = std::move(hook);
}
