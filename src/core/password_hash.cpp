#include "core/password_hash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256$");
// OWASP's current figure for PBKDF2-HMAC-SHA256; stored with each hash, so it can grow later.
constexpr int kIterations = 600000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Bounds for a stored count: a tampered row must not make a login spin for hours.
constexpr qint64 kMinIterations = 1000;
constexpr qint64 kMaxIterations = 10000000;

QByteArray Derive(const QByteArray &password, const QByteArray &salt, int iterations) {
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        return {};
    return out;
}

bool SameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size() || a.isEmpty()) return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool ParseHash(const QString &stored, ParsedHash &parsed) {
    const QStringList parts = stored.mid(kPrefix.size()).split(u'$');
    if (parts.size() != 3) return false;
    bool ok = false;
    const qint64 iterations = parts[0].toLongLong(&ok);
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations) return false;
    const auto salt =
        QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes) return false;
    parsed.iterations = int(iterations);
    parsed.salt = salt.decoded;
    parsed.hash = hash.decoded;
    return true;
}

} // namespace

QString HashPassword(const QString &password) {
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1) return {};
    const QByteArray hash = Derive(password.toUtf8(), salt, kIterations);
    if (hash.isEmpty()) return {};
    return kPrefix + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
           QString::fromLatin1(hash.toBase64());
}

bool IsPasswordHash(const QString &stored) {
    return stored.startsWith(kPrefix);
}

PasswordMatch CheckPassword(const QString &entered, const QString &stored) {
    if (IsPasswordHash(stored)) {
        ParsedHash parsed;
        if (!ParseHash(stored, parsed)) return PasswordMatch::Wrong;
        const QByteArray hash = Derive(entered.toUtf8(), parsed.salt, parsed.iterations);
        return SameBytes(hash, parsed.hash) ? PasswordMatch::Hashed : PasswordMatch::Wrong;
    }
    // A clear-text row: compare digests so the time does not tell how much of the text matched.
    const QByteArray a = Derive(entered.toUtf8(), QByteArrayLiteral("clear-text-row"), int(kMinIterations));
    const QByteArray b = Derive(stored.toUtf8(), QByteArrayLiteral("clear-text-row"), int(kMinIterations));
    return SameBytes(a, b) ? PasswordMatch::ClearText : PasswordMatch::Wrong;
}
