#pragma once
// MD2 (RFC 1319) and MD4 (RFC 1320): Debian's OpenSSL has no MD2 and keeps MD4 in its legacy
// provider, so both are our own. They are offered for old checksums only, never for secrets.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

class Md2 {
  public:
    void update(QByteArrayView data);
    QByteArray final(); // 16 bytes; the object is spent afterwards

  private:
    void block(const uint8_t *m);
    std::array<uint8_t, 48> state_{};
    std::array<uint8_t, 16> checksum_{};
    std::array<uint8_t, 16> buffer_{};
    size_t buffered_ = 0;
};

class Md4 {
  public:
    void update(QByteArrayView data);
    QByteArray final(); // 16 bytes; the object is spent afterwards

  private:
    void block(const uint8_t *m);
    std::array<uint32_t, 4> state_{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0; // bytes seen
};
