#pragma once
// HashKit: checksums, message digests and two keyed transforms as plain methods. CRC-32 comes
// from zlib, MD5 and SHA-1 from OpenSSL, MD2 and MD4 from our own code. The old algorithm ids
// of the Windows crypto provider select the digest. None of this is fit for secrets: passwords
// go through the password module.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

// One digest being computed.
class DigestContext {
  public:
    virtual ~DigestContext() = default;
    virtual void update(QByteArrayView data) = 0;
    virtual QByteArray final() = 0; // the context is spent afterwards
};

class HashKit {
  public:
    static constexpr int kMd2 = 32769;
    static constexpr int kMd4 = 32770;
    static constexpr int kMd5 = 32771;
    static constexpr int kSha1 = 32772;

    // A fresh digest for the algorithm id; false (and hash empty) for an id the class lacks.
    bool AcquireProvider(int algorithmId, std::unique_ptr<DigestContext> &hash) const;

    // CRC-32 (reflected 0xEDB88320, all ones in and out) as eight hexadecimal digits.
    QString Crc32(QByteArrayView bytes, bool lowerCase = false) const;
    // RC4: the key schedules a 256-entry state over a 256-entry key table, the bytes are
    // combined with the stream it yields. Applying it twice with one key gives the input back.
    // An empty key gives an empty result.
    QByteArray StreamTransform(QByteArrayView bytes, QByteArrayView key) const;
    // The digest as hexadecimal text; empty for an unknown id or when digestLength is shorter
    // than the digest.
    QString DigestHex(QByteArrayView bytes, int algorithmId, int digestLength, bool lowerCase = false) const;
    QString Md5(QByteArrayView bytes, bool lowerCase = false) const;
    QString Md4(QByteArrayView bytes, bool lowerCase = false) const;
    QString Md2(QByteArrayView bytes, bool lowerCase = false) const;
    // The digest as bytes; empty for an unknown id.
    QByteArray DigestBytes(QByteArrayView bytes, int algorithmId) const;

    // The text upper-cased; each character of the alphabet moves forward by (key byte + 1) for
    // every GBK byte of the key, round the alphabet; other characters pass unchanged.
    QString AlphabetShiftEncode(const QString &text, const QString &key) const;
    QString AlphabetShiftDecode(const QString &text, const QString &key) const;
    // The same over the second alphabet.
    QString AlphabetShiftEncode2(const QString &text, const QString &key) const;
    QString AlphabetShiftDecode2(const QString &text, const QString &key) const;
};

// The program's one instance.
HashKit &hashKit();
