// clinic_update_sign: writes the signed update manifest of a release to standard output, for the
// address the clinics' Config.ini names as [系统设置] 更新地址.
//
//   clinic_update_sign --key vendor-update.pem --archive clinic-1.1.0.zip --version 1.1.0
//                      --link https://updates.example/clinic-1.1.0.zip [--program clinic]
//                      [--notice "修复\n改进"] > manifest.json
//
// The key is the vendor's Ed25519 private key (openssl genpkey -algorithm ed25519); the program
// checks the signature with the public key it was built with (CMake option
// CLINIC_UPDATE_PUBLIC_KEY). The archive's SHA-256 goes into the manifest. The manifest is
// checked the way the program reads it before it is written.
#include "admin/program_update.h"
#include "modules/json_object.h"
#include "platform/text.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// The public half of the private key, as PEM.
QByteArray PublicKeyOf(const QByteArray &privatePem) {
    BIO *in = BIO_new_mem_buf(privatePem.constData(), int(privatePem.size()));
    EVP_PKEY *key = in ? PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(in);
    QByteArray pem;
    BIO *out = BIO_new(BIO_s_mem());
    if (key && out && PEM_write_bio_PUBKEY(out, key) == 1) {
        char *data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        pem = QByteArray(data, int(size));
    }
    BIO_free(out);
    EVP_PKEY_free(key);
    return pem;
}

int Fail(const QString &why) {
    std::fprintf(stderr, "clinic_update_sign: %s\n", why.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Signs the update manifest of a release."));
    parser.addHelpOption();
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Ed25519 private key (PEM)."),
                                 QStringLiteral("file"));
    const QCommandLineOption archive(QStringLiteral("archive"), QStringLiteral("The release's zip archive."),
                                     QStringLiteral("file"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("The new version."),
                                     QStringLiteral("text"));
    const QCommandLineOption link(QStringLiteral("link"), QStringLiteral("Where the archive is published."),
                                  QStringLiteral("url"));
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("Program in the program folder to start afterwards."),
                                     QStringLiteral("name"));
    const QCommandLineOption notice(
        QStringLiteral("notice"), QStringLiteral("What changed; \\n breaks lines."), QStringLiteral("text"));
    parser.addOptions({key, archive, version, link, program, notice});
    parser.process(app);
    for (const auto *required : {&key, &archive, &version, &link})
        if (!parser.isSet(*required))
            return Fail(QStringLiteral("--%1 is needed").arg(required->names().first()));

    QFile keyFile(parser.value(key));
    if (!keyFile.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read the key"));
    const QByteArray privatePem = keyFile.readAll();
    const QString digest = FileSha256(parser.value(archive));
    if (digest.isEmpty()) return Fail(QStringLiteral("cannot read the archive"));

    JsonObject manifest;
    manifest.SetValue(QStringLiteral("version"), parser.value(version));
    manifest.SetValue(QStringLiteral("notice"), parser.value(notice));
    manifest.SetValue(QStringLiteral("link"), parser.value(link));
    manifest.SetValue(QStringLiteral("program"), parser.value(program));
    manifest.SetNumber(QStringLiteral("restart"), 0);
    manifest.SetValue(QStringLiteral("sha256"), digest);
    const QByteArray envelope = SignedManifestEnvelope(manifest.ToText(), privatePem);
    if (envelope.isEmpty()) return Fail(QStringLiteral("the key is no Ed25519 private key"));
    const ManifestResult check = ReadSignedManifest(envelope, PublicKeyOf(privatePem));
    if (!check.info) return Fail(check.problem);
    std::fwrite(envelope.constData(), 1, size_t(envelope.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}
