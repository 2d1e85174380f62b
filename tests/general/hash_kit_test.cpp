#include "modules/hash_kit.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

namespace {

struct DigestCase {
    const char *input;
    const char *md5;
    const char *md4;
    const char *md2;
};

// The test suites of RFC 1321, 1320 and 1319.
const DigestCase kRfcVectors[] = {
    {"", "D41D8CD98F00B204E9800998ECF8427E", "31D6CFE0D16AE931B73C59D7E0C089C0",
     "8350E5A3E24C153DF2275C9F80692773"},
    {"a", "0CC175B9C0F1B6A831C399E269772661", "BDE52CB31DE33E46245E05FBDBD6FB24",
     "32EC01EC4A6DAC72C0AB96FB34C0B5D1"},
    {"abc", "900150983CD24FB0D6963F7D28E17F72", "A448017AAF21D8525FC10AE87AA6729D",
     "DA853B0D3F88D99B30283A69E6DED6BB"},
    {"message digest", "F96B697D7CB7938D525A2F31AAF161D0", "D9130A8164549FE818874806E1C7014B",
     "AB4F496BFB2A530B219FF33031FE06B0"},
    {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B", "D79E1C308AA5BBCDEEA8ED63DF412DA9",
     "4E8DDFF3650292AB5A4108C3AA47940B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F",
     "043F8582F241DB351CE627E153E7F0E4", "DA33DEF2A42DF13975352846C30338CD"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57EDF4A22BE3C955AC49DA2E2107B67A", "E33B4DDC9C38F2199C3E7B164FCC0536",
     "D5976F79D83D3A0DC9806C3C66F3EFD8"},
};

TEST(HashKitTest, DigestsGiveTheRfcTestVectors) {
    const HashKit &kit = hashKit();
    for (const DigestCase &c : kRfcVectors) {
        SCOPED_TRACE(c.input);
        const QByteArray input(c.input);
        EXPECT_EQ(kit.Md5(input), QString::fromLatin1(c.md5));
        EXPECT_EQ(kit.Md4(input), QString::fromLatin1(c.md4));
        EXPECT_EQ(kit.Md2(input), QString::fromLatin1(c.md2));
    }
}

TEST(HashKitTest, DigestsFedInPiecesEqualTheWholeOnes) {
    // Pieces that straddle the 16- and 64-byte blocks.
    QByteArray input;
    for (int i = 0; i < 1000; ++i)
        input += char(i * 7);
    for (int id : {HashKit::kMd2, HashKit::kMd4, HashKit::kMd5, HashKit::kSha1}) {
        std::unique_ptr<DigestContext> hash;
        ASSERT_TRUE(hashKit().AcquireProvider(id, hash)) << id;
        qsizetype at = 0;
        for (qsizetype step = 1; at < input.size(); step = step * 3 % 71 + 1) {
            hash->update(QByteArrayView(input).sliced(at, std::min(step, input.size() - at)));
            at += step;
        }
        EXPECT_EQ(hash->final(), hashKit().DigestBytes(input, id)) << id;
    }
}

TEST(HashKitTest, Md4AgreesWithOpenSslsLegacyMd4AtEveryPaddingLength) {
    // The default provider loads itself at the first fetch, unless another one was loaded by hand
    // before: fetch once, then add the legacy one.
    EVP_MD_free(EVP_MD_fetch(nullptr, "MD5", nullptr));
    OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    ASSERT_NE(legacy, nullptr);
    EVP_MD *md4 = EVP_MD_fetch(nullptr, "MD4", nullptr);
    ASSERT_NE(md4, nullptr);
    for (int length = 0; length <= 130; ++length) {
        const QByteArray input(length, char('a' + length % 26));
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        ASSERT_EQ(EVP_Digest(input.constData(), size_t(length), out, &size, md4, nullptr), 1);
        EXPECT_EQ(hashKit().DigestBytes(input, HashKit::kMd4),
                  QByteArray(reinterpret_cast<char *>(out), int(size)))
            << length;
    }
    EVP_MD_free(md4);
    OSSL_PROVIDER_unload(legacy);
}

TEST(HashKitTest, HexCaseAlgorithmIdsAndDigestLength) {
    const HashKit &kit = hashKit();
    EXPECT_EQ(kit.Crc32("123456789"), u"CBF43926");
    EXPECT_EQ(kit.Crc32("123456789", true), u"cbf43926");
    EXPECT_EQ(kit.Crc32(""), u"00000000");
    EXPECT_EQ(kit.Md5("abc", true), u"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(kit.DigestHex("abc", HashKit::kSha1, 20), u"A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(kit.DigestHex("abc", HashKit::kSha1, 16), u"") << "a buffer too short for the digest";
    EXPECT_EQ(kit.DigestHex("abc", 32780, 32), u"") << "an id the class does not offer";
    EXPECT_TRUE(kit.DigestBytes("abc", 1).isEmpty());
    std::unique_ptr<DigestContext> hash;
    EXPECT_FALSE(kit.AcquireProvider(0, hash));
    EXPECT_EQ(hash, nullptr);
}

TEST(HashKitTest, StreamTransformIsRc4AndItsOwnInverse) {
    const HashKit &kit = hashKit();
    struct Case {
        QByteArray key, plain, cipherHex;
    };
    // The well-known RC4 vectors.
    const Case cases[] = {{"Key", "Plaintext", "bbf316e8d940af0ad3"},
                          {"Wiki", "pedia", "1021bf0420"},
                          {"Secret", "Attack at dawn", "45a01f645fc35b383552544b9bf5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.constData());
        const QByteArray cipher = kit.StreamTransform(c.plain, c.key);
        EXPECT_EQ(cipher.toHex(), c.cipherHex);
        EXPECT_EQ(kit.StreamTransform(cipher, c.key), c.plain);
    }
    EXPECT_TRUE(kit.StreamTransform("abc", "").isEmpty());
}

TEST(HashKitTest, AlphabetShiftsRoundTripToTheUpperCasedText) {
    const HashKit &kit = hashKit();
    struct Case {
        QString text, key;
    };
    const Case cases[] = {{u"abc123"_qs, u"K"_qs},
                          {u"Hello World 2026"_qs, u"clinic"_qs},
                          {u"zz99"_qs, u"中药"_qs},
                          {u"中-药 x"_qs, u"key"_qs}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString one = kit.AlphabetShiftEncode(c.text, c.key);
        const QString two = kit.AlphabetShiftEncode2(c.text, c.key);
        EXPECT_NE(one, c.text.toUpper());
        EXPECT_NE(one, two) << "the two alphabets are different orders";
        EXPECT_EQ(kit.AlphabetShiftDecode(one, c.key), c.text.toUpper());
        EXPECT_EQ(kit.AlphabetShiftDecode2(two, c.key), c.text.toUpper());
    }
    // "a" is 97: every letter and digit moves 98 places, 26 round the 36 of the first alphabet.
    EXPECT_EQ(kit.AlphabetShiftEncode(u"az09"_qs, u"a"_qs), u"0PQZ"_qs);
    EXPECT_EQ(kit.AlphabetShiftEncode(u"中-"_qs, u"key"_qs), u"中-"_qs);
    EXPECT_EQ(kit.AlphabetShiftEncode(u"abc"_qs, QString()), u"ABC"_qs) << "an empty key only upper-cases";
}

} // namespace
