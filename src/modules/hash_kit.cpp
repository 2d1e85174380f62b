/*
 * Computes digests and checksums as hex text, and transforms bytes or text with a key. The digest
 * methods share one path: AcquireProvider picks a DigestContext for the algorithm, DigestBytes
 * feeds it and takes the result, and DigestHex turns that into text. Failures travel along this
 * path as an empty result, without a message. The checksum, the stream transform and the alphabet
 * shifts work on their own and keep nothing between calls.
 */
#include "modules/hash_kit.h"

#include "modules/legacy_digests.h"
#include "platform/text.h"

#include <openssl/evp.h>
#include <zlib.h>

namespace {

// Letters and digits in two orders of the class's own.
const QString kAlphabet1 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
const QString kAlphabet2 = QStringLiteral("Q7W2E9R4T1Y6U3I8O5P0ASDFGHJKLZXCVBNM");

QString Hex(const QByteArray &bytes, bool lowerCase) {
    const QString hex = QString::fromLatin1(bytes.toHex());
    return lowerCase ? hex : hex.toUpper();
}

// Puts a digest class with update and final behind the DigestContext interface, so DigestBytes
// need not know which implementation it uses.
template <typename Digest> class OwnDigest : public DigestContext {
  public:
    void update(QByteArrayView data) override { digest_.update(data); }
    QByteArray final() override { return digest_.final(); }

  private:
    Digest digest_;
};

class EvpDigest : public DigestContext {
  public:
    explicit EvpDigest(const char *name) {
        EVP_MD *md = EVP_MD_fetch(nullptr, name, nullptr);
        // ctx_ already exists here, since its member initializer runs before the constructor body.
        // An algorithm that OpenSSL does not offer leaves ready_ false.
        if (md && ctx_ && EVP_DigestInit_ex(ctx_, md, nullptr) == 1) ready_ = true;
        // The initialised context holds its own reference to the algorithm, and freeing null does
        // nothing.
        EVP_MD_free(md);
    }
    ~EvpDigest() override { EVP_MD_CTX_free(ctx_); }
    EvpDigest(const EvpDigest &) = delete;
    EvpDigest &operator=(const EvpDigest &) = delete;
    bool ready() const { return ready_; }
    void update(QByteArrayView data) override {
        if (ready_) ready_ = EVP_DigestUpdate(ctx_, data.data(), size_t(data.size())) == 1;
    }
    QByteArray final() override {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (!ready_ || EVP_DigestFinal_ex(ctx_, out, &length) != 1) return {};
        // A finished context cannot go on, so a second call returns empty bytes.
        ready_ = false;
        return QByteArray(reinterpret_cast<const char *>(out), int(length));
    }

  private:
    EVP_MD_CTX *ctx_ = EVP_MD_CTX_new();
    bool ready_ = false;
};

// Moves each letter or digit by a step derived from the key; other characters stay. Key "A" is
// byte 65, so the step is (0 + 65 + 1) % 36 = 30, and "B" at 1 in kAlphabet1 becomes "5" at 31.
// Backwards, (31 - 30 + 36) % 36 = 1 gives "B" again. The text is upper-cased, so its letter case
// does not come back. An empty key gives step 0.
QString Shift(const QString &text, const QString &key, const QString &alphabet, int direction) {
    const int length = int(alphabet.size());
    int step = 0;
    for (char byte : GbkBytes(key))
        step = (step + int(uint8_t(byte)) + 1) % length;
    QString out = text.toUpper();
    for (QChar &c : out) {
        const int at = int(alphabet.indexOf(c));
        if (at >= 0) c = alphabet[(at + direction * step + length) % length];
    }
    return out;
}

} // namespace

bool HashKit::AcquireProvider(int algorithmId, std::unique_ptr<DigestContext> &hash) const {
    hash.reset();
    switch (algorithmId) {
    // The leading "::" is needed because inside HashKit the plain names Md2 and Md4 mean its
    // methods.
    case kMd2: hash = std::make_unique<OwnDigest<::Md2>>(); break;
    case kMd4: hash = std::make_unique<OwnDigest<::Md4>>(); break;
    case kMd5:
    case kSha1: {
        auto evp = std::make_unique<EvpDigest>(algorithmId == kMd5 ? "MD5" : "SHA1");
        if (evp->ready()) hash = std::move(evp);
        break;
    }
    default: break;
    }
    return hash != nullptr;
}

QString HashKit::Crc32(QByteArrayView bytes, bool lowerCase) const {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *p = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    while (left > 0) {
        // zlib takes the length as uInt, which can be narrower than qsizetype, so long input goes
        // in pieces of at most 1 GiB.
        const uInt chunk = uInt(std::min<qsizetype>(left, 1 << 30));
        crc = crc32(crc, p, chunk);
        p += chunk;
        left -= chunk;
    }
    // Padded to eight digits: empty input has checksum 0 and gives "00000000".
    const QString hex = QStringLiteral("%1").arg(qulonglong(crc), 8, 16, QLatin1Char('0'));
    return lowerCase ? hex : hex.toUpper();
}

// This is RC4: the key shuffles the state table, and the bytes are XORed with the stream drawn
// from it. The same call with the same key therefore restores the input. A short key is repeated,
// and bytes after the 256th have no effect.
QByteArray HashKit::StreamTransform(QByteArrayView bytes, QByteArrayView key) const {
    if (key.isEmpty()) return {};
    uint8_t state[256], keyTable[256];
    for (int i = 0; i < 256; ++i) {
        state[i] = uint8_t(i);
        keyTable[i] = uint8_t(key[i % key.size()]);
    }
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + keyTable[i]) & 0xff;
        std::swap(state[i], state[j]);
    }
    QByteArray out(bytes.size(), Qt::Uninitialized);
    int i = 0, j = 0;
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + state[i]) & 0xff;
        std::swap(state[i], state[j]);
        out[n] = char(uint8_t(bytes[n]) ^ state[(state[i] + state[j]) & 0xff]);
    }
    return out;
}

QByteArray HashKit::DigestBytes(QByteArrayView bytes, int algorithmId) const {
    std::unique_ptr<DigestContext> hash;
    if (!AcquireProvider(algorithmId, hash)) return {};
    hash->update(bytes);
    return hash->final();
}

QString HashKit::DigestHex(QByteArrayView bytes, int algorithmId, int digestLength, bool lowerCase) const {
    const QByteArray digest = DigestBytes(bytes, algorithmId);
    // digestLength is the room the caller allows, not a length to cut to: SHA-1 with 16 gives an
    // empty text because its digest has 20 bytes.
    if (digest.isEmpty() || digestLength < digest.size()) return {};
    return Hex(digest, lowerCase);
}

QString HashKit::Md5(QByteArrayView bytes, bool lowerCase) const {
    return DigestHex(bytes, kMd5, 16, lowerCase);
}

QString HashKit::Md4(QByteArrayView bytes, bool lowerCase) const {
    return DigestHex(bytes, kMd4, 16, lowerCase);
}

QString HashKit::Md2(QByteArrayView bytes, bool lowerCase) const {
    return DigestHex(bytes, kMd2, 16, lowerCase);
}

QString HashKit::AlphabetShiftEncode(const QString &text, const QString &key) const {
    return Shift(text, key, kAlphabet1, 1);
}

QString HashKit::AlphabetShiftDecode(const QString &text, const QString &key) const {
    return Shift(text, key, kAlphabet1, -1);
}

QString HashKit::AlphabetShiftEncode2(const QString &text, const QString &key) const {
    return Shift(text, key, kAlphabet2, 1);
}

QString HashKit::AlphabetShiftDecode2(const QString &text, const QString &key) const {
    return Shift(text, key, kAlphabet2, -1);
}

HashKit &hashKit() {
    static HashKit kit;
    return kit;
}
