// The Config.ini cipher: any text deciphers without harm, and every text comes back from its
// enciphered form.

#include "fuzz_support.h"

#include "core/cipher.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    RotationNumbers rotations;
    for (int &n : rotations)
        n = 10 + in.byte() % 39;
    const QString key = in.byte() < 128 ? ConfigKey() : in.text(20);
    const QString text = in.text(200);

    const QString alphabet = WorkingAlphabet(key, rotations);
    FUZZ_CHECK(alphabet.size() == 64 && QSet<QChar>(alphabet.begin(), alphabet.end()).size() == 64);

    const QString enciphered = EncipherConfigValue(text, key, rotations);
    // The deciphered bytes end at the first zero byte.
    FUZZ_CHECK(DecipherConfigValue(enciphered, key) == text.left(text.indexOf(QChar(0))));

    DecipherConfigValue(QString::fromUtf8(in.rest()), key);
    return 0;
}
