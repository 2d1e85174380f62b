// The update manifest: any envelope is read or refused with a reason; and a manifest text,
// signed here so that it passes the signature, gives a record only when every field is one the
// update may use.

#include "fuzz_support.h"

#include "admin/program_update.h"

#include <QRegularExpression>
#include <QUrl>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

// BIO_get_mem_data only points into the BIO's own buffer, so the bytes are copied into the
// QByteArray before BIO_free. No cipher is given, which leaves the private PEM unencrypted.
QByteArray Pem(EVP_PKEY *key, bool isPrivate) {
    BIO *bio = BIO_new(BIO_s_mem());
    if (isPrivate)
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

struct Keys {
    QByteArray privatePem, publicPem;
    Keys() {
        EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        privatePem = Pem(key, true);
        publicPem = Pem(key, false);
        EVP_PKEY_free(key);
    }
};

// The pair is generated once per process, on the first call, and reused for every input; signing
// and reading must use the same pair.
const Keys &TheKeys() {
    static const Keys keys;
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    // One first byte in four (0 to 63) sends the rest in as a raw envelope; the others have it
    // signed first, so that mutated text gets past the signature to the field checks.
    const bool asEnvelope = in.byte() < 64;
    const QByteArray rest = in.rest();
    const QByteArray envelope =
        asEnvelope ? rest : SignedManifestEnvelope(QString::fromUtf8(rest), TheKeys().privatePem);
    FUZZ_CHECK(asEnvelope || !envelope.isEmpty());
    const ManifestResult result = ReadSignedManifest(envelope, TheKeys().publicPem);
    // Exactly one of the two is present: a record, or the reason for refusing it.
    FUZZ_CHECK(result.info.has_value() == result.problem.isEmpty());
    if (!result.info) return 0;
    const UpdateInfo &info = *result.info;
    // One to four groups of digits: 10.2 matches, 1.2.3.4.5 does not.
    static const QRegularExpression version(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{64}$"));
    FUZZ_CHECK(version.match(info.newVersion).hasMatch());
    FUZZ_CHECK(digest.match(info.sha256).hasMatch());
    const QUrl link(info.link);
    FUZZ_CHECK(link.scheme() == QStringLiteral("http") || link.scheme() == QStringLiteral("https"));
    FUZZ_CHECK(!link.host().isEmpty());
    // The program name may be left out; otherwise it must be a bare file name that the archive
    // entry rules accept.
    FUZZ_CHECK(info.program.isEmpty() ||
               (!info.program.contains(u'/') && ArchiveEntryProblem(info.program, false).isEmpty()));
    return 0;
}
