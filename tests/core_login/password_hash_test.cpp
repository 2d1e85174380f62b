/*
 * Checks the stored form of a password, the digest inside it and the verdict CheckPassword gives
 * for an entered text. A stored value is either a hash of four fields joined by "$" or a
 * clear-text row, and the verdict tells which kind matched.
 */
#include "core/password_hash.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One hash per test program: each costs a full PBKDF2 run.
const QString &Hash123() {
    static const QString hash = HashPassword(u"123"_s);
    return hash;
}

} // namespace

TEST(PasswordHashTest, AHashIsSelfDescribingAndSaltedFreshEachTime) {
    const QString hash = Hash123();
    const QStringList parts = hash.split(u'$');
    ASSERT_EQ(parts.size(), 4) << hash.toStdString();
    EXPECT_EQ(parts[0], u"pbkdf2-sha256"_s);
    // A lower bound, so HashPassword may use more rounds without breaking this test.
    EXPECT_GE(parts[1].toInt(), 600000);
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_TRUE(IsPasswordHash(hash));

    // The new salt changes the text, yet the check succeeds because salt and rounds are read from
    // the stored value.
    const QString again = HashPassword(u"123"_s);
    EXPECT_NE(again, hash);
    EXPECT_EQ(CheckPassword(u"123"_s, again), PasswordMatch::Hashed);
}

TEST(PasswordHashTest, TheDigestIsPbkdf2HmacSha256) {
    // The published vector for "password", salt "salt", 4096 rounds, 32 bytes.
    const QString stored = u"pbkdf2-sha256$4096$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o="_s;
    // 4096 is far below the 600000 asked of new hashes: the stored count decides, so values with
    // fewer rounds still verify.
    EXPECT_EQ(CheckPassword(u"password"_s, stored), PasswordMatch::Hashed);
    EXPECT_EQ(CheckPassword(u"passwore"_s, stored), PasswordMatch::Wrong);
}

TEST(PasswordHashTest, EnteredTextsAgainstStoredValues) {
    struct Case {
        const char *what;
        QString stored;
        QString entered;
        PasswordMatch expected;
    };
    // A value with the hash prefix must not fall back to a clear-text comparison:
    // "pbkdf2-sha256$x" typed against itself is Wrong. The last row carries the digest that
    // matches at 4096 rounds, but its count of 999999999 is refused.
    const Case cases[] = {
        {"right password on a hash", Hash123(), u"123"_s, PasswordMatch::Hashed},
        {"wrong password on a hash", Hash123(), u"124"_s, PasswordMatch::Wrong},
        {"the stored hash typed in", Hash123(), Hash123(), PasswordMatch::Wrong},
        {"empty text on a hash", Hash123(), u""_s, PasswordMatch::Wrong},
        {"clear-text row, same text", u"abc"_s, u"abc"_s, PasswordMatch::ClearText},
        {"clear-text row, other case", u"abc"_s, u"ABC"_s, PasswordMatch::Wrong},
        {"clear-text row, prefix only", u"abc"_s, u"ab"_s, PasswordMatch::Wrong},
        {"clear-text row in Chinese", u"密码一"_s, u"密码一"_s, PasswordMatch::ClearText},
        {"damaged hash typed in", u"pbkdf2-sha256$x"_s, u"pbkdf2-sha256$x"_s, PasswordMatch::Wrong},
        {"hash with absurd rounds",
         u"pbkdf2-sha256$999999999$c2FsdA==$xeR41ZKIyEGqUw22hFxMjZYok6ABzk4RpJY4c6qYE0o="_s, u"password"_s,
         PasswordMatch::Wrong},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CheckPassword(c.entered, c.stored), c.expected) << c.what;
        // The yes/no form is true for Hashed and ClearText alike.
        EXPECT_EQ(PasswordMatches(c.entered, c.stored), c.expected != PasswordMatch::Wrong) << c.what;
    }
}
