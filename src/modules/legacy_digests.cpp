/*
 * Computes MD2 and MD4 digests of data that arrives in pieces. In both classes update gathers
 * bytes in a buffer and hands each full one to block, which mixes it into the running state; final
 * pads what is left, runs the closing blocks and returns the state as bytes. How the input is
 * split between update calls does not change the digest. One object serves one message, as final
 * does not restore the starting state.
 */
#include "modules/legacy_digests.h"

#include <cstring>

namespace {

// RFC 1319's permutation of 0..255 built from the digits of pi.
constexpr uint8_t kPiSubst[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,   243,
    192, 199, 115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212, 224, 22,
    103, 66,  111, 24,  138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160, 251, 245, 142,
    187, 47,  238, 122, 169, 104, 121, 145, 21,  178, 7,   63,  148, 194, 16,  137, 11,  34,  95,  33,
    128, 127, 93,  154, 90,  144, 50,  39,  53,  62,  204, 231, 191, 247, 151, 3,   255, 25,  48,  179,
    72,  165, 181, 209, 215, 94,  146, 42,  172, 86,  170, 198, 79,  184, 56,  210, 150, 164, 125, 182,
    118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,  100, 113, 135, 32,  134, 91,  207, 101,
    230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246, 28,  70,  97,  105, 52,  64,  126, 15,
    85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249, 206, 186, 197, 234, 38,  44,  83,  13,  110,
    133, 40,  132, 9,   211, 223, 205, 244, 65,  129, 77,  82,  106, 220, 55,  200, 108, 193, 171, 250,
    36,  225, 123, 8,   12,  189, 177, 74,  120, 136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254,
    59,  0,   29,  57,  242, 239, 183, 14,  102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,
    49,  68,  80,  180, 143, 237, 31,  26,  219, 153, 141, 51,  159, 17,  131, 20};

// n must lie between 1 and 31, as a shift by 32 is undefined; the counts used here run from 3 to
// 19.
uint32_t Rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

} // namespace

void Md2::block(const uint8_t *m) {
    // The state has three parts of 16 bytes: the running value, the message block and the XOR of
    // the two. Only the first carries over to the next block, since the others are overwritten
    // here.
    for (int j = 0; j < 16; ++j) {
        state_[16 + j] = m[j];
        state_[32 + j] = uint8_t(state_[16 + j] ^ state_[j]);
    }
    uint8_t t = 0;
    // t runs on through all 48 bytes and from round to round, so each substitution depends on the
    // one before it. Adding the round number wraps at 256.
    for (int round = 0; round < 18; ++round) {
        for (uint8_t &x : state_)
            t = x ^= kPiSubst[t];
        t = uint8_t(t + round);
    }
    // The checksum chains over the blocks, each byte on the one before it.
    uint8_t last = checksum_[15];
    for (int j = 0; j < 16; ++j)
        last = checksum_[j] ^= kPiSubst[m[j] ^ last];
}

void Md2::update(QByteArrayView data) {
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    size_t n = size_t(data.size());
    while (n > 0) {
        // With 10 bytes buffered and 20 arriving, 6 complete a block and the other 14 stay in the
        // buffer.
        const size_t take = std::min(n, 16 - buffered_);
        std::memcpy(buffer_.data() + buffered_, p, take);
        buffered_ += take;
        p += take;
        n -= take;
        // A full buffer is processed at once, so between calls buffered_ is at most 15 and final
        // has room for at least one padding byte.
        if (buffered_ == 16) {
            block(buffer_.data());
            buffered_ = 0;
        }
    }
}

QByteArray Md2::final() {
    // Each padding byte holds the padding length: 10 buffered bytes are followed by six sixes, and
    // an empty buffer becomes a whole block of sixteens.
    const uint8_t pad = uint8_t(16 - buffered_); // always 1 to 16 bytes
    for (size_t i = buffered_; i < 16; ++i)
        buffer_[i] = pad;
    block(buffer_.data());
    // The checksum itself is the last block. It is copied because block changes checksum_ while
    // reading its input.
    const std::array<uint8_t, 16> sum = checksum_;
    block(sum.data());
    buffered_ = 0;
    return QByteArray(reinterpret_cast<const char *>(state_.data()), 16);
}

void Md4::block(const uint8_t *m) {
    uint32_t x[16];
    // Words are put together byte by byte, lowest first, so the result does not depend on the
    // machine's byte order: 01 02 00 00 gives 513.
    for (int i = 0; i < 16; ++i)
        x[i] = uint32_t(m[4 * i]) | uint32_t(m[4 * i + 1]) << 8 | uint32_t(m[4 * i + 2]) << 16 |
               uint32_t(m[4 * i + 3]) << 24;
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    // f picks each bit from y or z as x directs, g takes the majority of the three, and h their
    // parity.
    const auto f = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); };
    const auto g = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); };
    const auto h = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };
    constexpr int s1[4] = {3, 7, 11, 19}, s2[4] = {3, 5, 9, 13}, s3[4] = {3, 9, 11, 15};
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = Rotl(a + f(b, c, d) + x[i], s1[i % 4]);
        // The registers change roles instead of the formula; after four steps each is back in its
        // place.
        a = d, d = c, c = b, b = t;
    }
    for (int i = 0; i < 16; ++i) {
        // Reads the words by columns of a 4 by 4 grid: 0, 4, 8, 12, then 1, 5 and so on.
        const int k = (i % 4) * 4 + i / 4;
        const uint32_t t = Rotl(a + g(b, c, d) + x[k] + 0x5a827999u, s2[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    // The order is the 4-bit index with its bits reversed: 1 (0001) becomes 8 (1000).
    constexpr int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) {
        const uint32_t t = Rotl(a + h(b, c, d) + x[order3[i]] + 0x6ed9eba1u, s3[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    // The block's result is added to the earlier state, not stored over it; the sums wrap at 32
    // bits.
    state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d;
}

void Md4::update(QByteArrayView data) {
    const auto *p = reinterpret_cast<const uint8_t *>(data.data());
    size_t n = size_t(data.size());
    length_ += n;
    while (n > 0) {
        const size_t take = std::min(n, 64 - buffered_);
        std::memcpy(buffer_.data() + buffered_, p, take);
        buffered_ += take;
        p += take;
        n -= take;
        if (buffered_ == 64) {
            block(buffer_.data());
            buffered_ = 0;
        }
    }
}

QByteArray Md4::final() {
    // Taken before the padding goes through update, which would count it as message bytes.
    const uint64_t bits = length_ * 8;
    uint8_t tail[72] = {0x80};
    // Fills up to byte 56 of a block, leaving 8 for the length. With 10 bytes buffered it is 46;
    // with 56 there is no room left, so it is 64 and runs into a second block. That largest case
    // needs all 72 bytes of tail.
    const size_t padding = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int i = 0; i < 8; ++i)
        tail[padding + size_t(i)] = uint8_t(bits >> (8 * i));
    // This ends exactly on a block boundary, so the whole message is in state_ before the digest
    // is read, lowest byte of each word first.
    update(QByteArrayView(reinterpret_cast<const char *>(tail), qsizetype(padding + 8)));
    QByteArray digest(16, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            digest[4 * i + k] = char(uint8_t(state_[size_t(i)] >> (8 * k)));
    return digest;
}
