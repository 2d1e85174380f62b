/*
 * Checks ChineseNumerals against a table of amounts with the exact text each must give, then
 * against values for which it must return an empty text.
 */
#include "platform/chinese_numerals.h"

#include <gtest/gtest.h>
#include <limits>

struct NumeralCase {
    double amount;
    const char16_t *text;
};

// The table covers where 零 appears: between units (1001), before a lone 分 (100.05) and after a 元
// digit of zero (100.10), but not in front of amounts below one yuan (0.05).
TEST(ChineseNumeralsTest, WritesAmountsAsOnReceipts) {
    const NumeralCase cases[] = {
        {0, u"零元整"},
        {0.05, u"伍分"},
        {0.5, u"伍角"},
        {0.15, u"壹角伍分"},
        {10, u"壹拾元整"},
        {15, u"壹拾伍元整"},
        {100.10, u"壹佰元零壹角"},
        {100.05, u"壹佰元零伍分"},
        {123.45, u"壹佰贰拾叁元肆角伍分"},
        {1001, u"壹仟零壹元整"},
        {1005.07, u"壹仟零伍元零柒分"},
        {1010, u"壹仟零壹拾元整"},
        {1409.50, u"壹仟肆佰零玖元伍角"},
        {1680.32, u"壹仟陆佰捌拾元零叁角贰分"},
        {100000, u"壹拾万元整"},
        {107000.53, u"壹拾万柒仟元零伍角叁分"},
        {100010, u"壹拾万零壹拾元整"},
        {100000000, u"壹亿元整"},
        {100000001, u"壹亿零壹元整"},
        {100010000, u"壹亿零壹万元整"},
        {123456789.12, u"壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        {1000000000000.0 - 0.01, u"玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        // Rounded to the fen, half away from zero, without the binary noise of 0.285.
        {0.285, u"贰角玖分"},
        {2.004, u"贰元整"},
        {-25, u"负贰拾伍元整"},
        {-0.05, u"负伍分"},
        {-0.001, u"零元整"},
    };
    // The texts are compared whole, as UTF-16.
    for (const NumeralCase &c : cases)
        EXPECT_EQ(ChineseNumerals(c.amount).toStdU16String(), std::u16string(c.text)) << c.amount;
}

TEST(ChineseNumeralsTest, AmountsItCannotWriteGiveNothing) {
    EXPECT_TRUE(ChineseNumerals(std::numeric_limits<double>::quiet_NaN()).isEmpty());
    EXPECT_TRUE(ChineseNumerals(std::numeric_limits<double>::infinity()).isEmpty());
    // 1e12 is the first amount refused, one fen above the largest in the table.
    EXPECT_TRUE(ChineseNumerals(1e12).isEmpty());
}
