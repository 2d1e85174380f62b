/*
 * Pins down the text form of enciphered configuration values: ten digits holding five rotation
 * numbers, then a body in groups of four characters that carry three bytes each, written in an
 * alphabet made from the key and those numbers. EncipherConfigValue picks the rotation numbers
 * itself unless a test passes them. DecipherConfigValue needs only the text and the key, because
 * the numbers travel in the head. Checks on self-chosen numbers therefore test shape and round
 * trip, while exact enciphered texts are compared only where the numbers are fixed.
 */
#include "core/cipher.h"
#include "foundation_fixture.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Must stay equal to the key ConfigKey falls back on, which the last test compares. The known
// texts below depend on it too, since the working alphabet is built from the key.
const QString kKey = u"kqe52906283847"_qs;

QString Body(const QString &enciphered) { return enciphered.mid(10); }

} // namespace

TEST(CipherTest, EveryTextDeciphersToItselfWhateverTheRotationNumbers) {
    const QString texts[] = {u""_qs, u"a"_qs, u"ab"_qs, u"abc"_qs, u"data/data.db|||"_qs, u"岚溪"_qs,
                             QString(200, u'x') + u"末"_qs, u"127.0.0.1:5432"_qs};
    for (const QString &text : texts)
        for (int round = 0; round < 20; ++round) {
            // The rotation numbers are chosen anew for each call, so a mistake that shows only for
            // some of them needs several rounds to appear.
            const QString enciphered = EncipherConfigValue(text, kKey);
            EXPECT_EQ(DecipherConfigValue(enciphered, kKey), text) << enciphered.toStdString();
        }
}

TEST(CipherTest, TheHeadIsFiveRotationNumbersAndPaddingFollowsTheLength) {
    struct Case {
        QString text;
        int bodyLength;
        QString ending;
    } cases[] = {{u"a"_qs, 4, u"=="_qs}, {u"ab"_qs, 4, u"="_qs}, {u"abc"_qs, 4, u""_qs},
                 {u"abcd"_qs, 8, u"=="_qs}};
    for (const Case &c : cases)
        for (int round = 0; round < 20; ++round) {
            const QString enciphered = EncipherConfigValue(c.text, kKey);
            // A started group of three bytes is filled up to four characters: "abcd" is 3 + 1
            // bytes, so its body has 8 characters and ends in "==".
            ASSERT_EQ(enciphered.size(), 10 + c.bodyLength) << enciphered.toStdString();
            for (int i = 0; i < 5; ++i) {
                bool ok = false;
                const int n = enciphered.mid(2 * i, 2).toInt(&ok);
                EXPECT_TRUE(ok && n >= 10 && n <= 48) << enciphered.toStdString();
            }
            const QString body = Body(enciphered);
            EXPECT_TRUE(body.endsWith(c.ending)) << enciphered.toStdString();
            // The ending alone does not settle it: "ab" must end in "=", which "==" would satisfy
            // too. The count rules that out and keeps "=" from the middle of the body.
            EXPECT_EQ(body.count(u'='), c.ending.size()) << enciphered.toStdString();
        }
    EXPECT_EQ(EncipherConfigValue(QString(), kKey), QString());
}

TEST(CipherTest, FixedRotationNumbersGiveTheKnownTexts) {
    const RotationNumbers tens{10, 10, 10, 10, 10};
    EXPECT_EQ(WorkingAlphabet(kKey, tens), u"0123456789kqeABCDEFGHIJKLMNOPQRSTUVWXYZabcdfghijlmnoprstuvwxyz+/"_qs);
    // Traced with the alphabet above: "a" is 0x61, which splits into the six-bit values 24 and,
    // filled up with zero bits, 16; these index L and D. "ab" gives 24, 22 and 8, hence LJ8 and
    // one "=".
    struct Case {
        RotationNumbers n;
        QString plain;
        QString enciphered;
    } cases[] = {{tens, u"a"_qs, u"1010101010LD=="_qs},
                 {tens, u"ab"_qs, u"1010101010LJ8="_qs},
                 {tens, u"abc"_qs, u"1010101010LJ9W"_qs},
                 {{48, 10, 23, 37, 11}, u"sa"_qs, u"4810233711qGf="_qs}};
    for (const Case &c : cases) {
        EXPECT_EQ(EncipherConfigValue(c.plain, kKey, c.n), c.enciphered);
        EXPECT_EQ(DecipherConfigValue(c.enciphered, kKey), c.plain);
    }
}

TEST(CipherTest, EncipheringTwiceGivesDifferentTextsThatBothDecipher) {
    const QString text = u"data/data.db|||"_qs;
    const QString first = EncipherConfigValue(text, kKey);
    const QString second = EncipherConfigValue(text, kKey);
    EXPECT_NE(first, second);
    EXPECT_EQ(DecipherConfigValue(first, kKey), text);
    EXPECT_EQ(DecipherConfigValue(second, kKey), text);
}

TEST(CipherTest, SpacesAndLineBreaksInTheBodyAreIgnored) {
    const QString text = u"sa|||岚溪"_qs;
    const QString enciphered = EncipherConfigValue(text, kKey, {48, 10, 23, 37, 11});
    QString spread = enciphered.left(10);
    const QString body = Body(enciphered);
    // The breaks fall inside groups of four as well as between them: a space follows the first
    // character and a line break the second. Only the body is spread; the head stays whole.
    for (qsizetype i = 0; i < body.size(); ++i) {
        spread += body[i];
        if (i % 3 == 0) spread += u' ';
        if (i % 5 == 1) spread += u"\r\n"_qs;
    }
    EXPECT_EQ(DecipherConfigValue(spread, kKey), text);
}

TEST(CipherTest, ATruncatedTextYieldsAPrefixAndNothingPastTheEnd) {
    const QString text = u"data/data.db|||abcdef"_qs;
    const QString enciphered = EncipherConfigValue(text, kKey, {12, 34, 45, 23, 11});
    // The shortest body left is one character, whose six bits make no byte; the empty result still
    // counts as a prefix.
    for (qsizetype cut = 1; cut < Body(enciphered).size(); ++cut) {
        const QString deciphered = DecipherConfigValue(enciphered.left(enciphered.size() - cut), kKey);
        EXPECT_TRUE(text.startsWith(deciphered)) << cut << " " << deciphered.toStdString();
        // Six bits per remaining character: every whole byte they carry comes back.
        const qsizetype left = Body(enciphered).size() - cut;
        // The 21 bytes fill 28 characters, so cutting one leaves 27 * 6 / 8 = 20 bytes.
        // Multiplying first matters, as the division drops the bits of an unfinished byte.
        EXPECT_EQ(deciphered.size(), qMin(text.size(), left * 6 / 8)) << cut;
    }
}

TEST(CipherTest, AStrayCharacterSpoilsOnlyItsGroup) {
    const QString text = u"abcdefghijkl"_qs;  // four groups of three bytes
    QString enciphered = EncipherConfigValue(text, kKey, {10, 20, 30, 40, 48});
    // 'f' is 0x66: its top two bits sit in the third character of the group, its low six in the
    // spoiled fourth. Those six become zero, leaving 0x40, which is '@'. The stray character still
    // takes up its place, unlike a space, so the later groups stay aligned.
    enciphered[10 + 7] = u'*';  // the last character of the second group: 'f' keeps only its top bits
    EXPECT_EQ(DecipherConfigValue(enciphered, kKey), u"abcde@ghijkl"_qs);
    // A lone "=" or stray character after a complete last group drops nothing of the text.
    EXPECT_EQ(DecipherConfigValue(u"1010101010LJ9W="_qs, kKey), u"abc"_qs);
    EXPECT_EQ(DecipherConfigValue(u"1010101010LJ9W*"_qs, kKey), u"abc"_qs);
}

TEST(CipherTest, AHeadThatIsNotTenDigitsDeciphersToNothing) {
    // The last entry begins with two full-width digits, which QChar::isDigit would accept; the
    // head counts only ASCII digits.
    for (const QString &bad : {u""_qs, u"123"_qs, u"10101010"_qs, u"10a0101010LD=="_qs, u"data/data.db"_qs,
                               u"１０10101010LD=="_qs})
        EXPECT_EQ(DecipherConfigValue(bad, kKey), QString()) << bad.toStdString();
}

TEST(CipherTest, EveryWorkingAlphabetIsAPermutationOfTheBaseAlphabet) {
    // Besides the usual key, these bring in characters outside the base alphabet, the two fixed
    // final ones, and a repeated letter; none may add, drop or double a character.
    const QString keys[] = {kKey, u""_qs, u"k+q/=é岚 9"_qs, u"ZZZZ"_qs};
    const QString base = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"_qs;
    for (const QString &key : keys)
        for (const RotationNumbers &n : {RotationNumbers{10, 10, 10, 10, 10}, RotationNumbers{48, 47, 11, 29, 33}}) {
            const QString w = WorkingAlphabet(key, n);
            ASSERT_EQ(w.size(), 64) << key.toStdString();
            EXPECT_TRUE(w.endsWith(u"+/"_qs));
            // Sorting both sides compares the characters regardless of order. A doubled or lost
            // one would leave some six-bit value without a character of its own, and texts could
            // no longer be read back.
            QString sorted = w.left(62);
            std::sort(sorted.begin(), sorted.end());
            QString sortedBase = base;
            std::sort(sortedBase.begin(), sortedBase.end());
            EXPECT_EQ(sorted, sortedBase) << key.toStdString();
            EXPECT_EQ(DecipherConfigValue(EncipherConfigValue(u"x|||y"_qs, key, n), key), u"x|||y"_qs);
        }
}

TEST(CipherTest, AValueWrittenWithOneKeyDoesNotDecipherWithAnother) {
    const QString enciphered = EncipherConfigValue(u"data/data.db|||"_qs, kKey, {10, 11, 12, 13, 14});
    // The head gives the rotation numbers in plain digits, so the key is all that differs here.
    // The result need only be another text, not an empty one.
    EXPECT_NE(DecipherConfigValue(enciphered, u"anotherKey1"_qs), u"data/data.db|||"_qs);
}

TEST(CipherTest, TheConfigurationKeyComesFromTheEnvironmentWhenSet) {
    {
        // Both halves run in one process, so ConfigKey has to look at the environment on each
        // call; a key remembered from the first would fail the second.
        ScopedEnv unset("CLINIC_CONFIG_KEY", std::nullopt);
        EXPECT_EQ(ConfigKey(), kKey);
    }
    {
        ScopedEnv set("CLINIC_CONFIG_KEY", QByteArray("siteKey42"));
        EXPECT_EQ(ConfigKey(), u"siteKey42"_qs);
    }
}
