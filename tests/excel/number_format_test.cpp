#include "platform/excel/number_format.h"

#include "platform/text.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

struct FormatCase {
    const char *code;
    NumberFormatKind kind;
};

TEST(NumberFormat, FormatCodesAreClassifiedByTheirDateAndTimeParts) {
    const FormatCase cases[] = {
        {"General", NumberFormatKind::Number},
        {"0.00", NumberFormatKind::Number},
        {"#,##0.00 \"元\"", NumberFormatKind::Number},
        {"0.00E+00", NumberFormatKind::Number},
        {"@", NumberFormatKind::Number},
        {"\"day\" 0", NumberFormatKind::Number}, // quoted letters are text
        {"0\\d", NumberFormatKind::Number},      // so is an escaped one
        {"[Red]0.00;[Blue]-0.00", NumberFormatKind::Number},
        {"yyyy\\-mm\\-dd", NumberFormatKind::Date},
        {"yyyy\"年\"m\"月\"d\"日\"", NumberFormatKind::Date},
        {"[$-804]yyyy年m月d日", NumberFormatKind::Date},
        {"mmm-yy", NumberFormatKind::Date}, // m alone is the month
        {"d/m/yy;@", NumberFormatKind::Date},
        {"yyyy\\-mm\\-dd\\ hh:mm:ss", NumberFormatKind::DateTime},
        {"m/d/yyyy h:mm", NumberFormatKind::DateTime},
        {"h:mm", NumberFormatKind::Time}, // m next to h is minutes
        {"mm:ss", NumberFormatKind::Time},
        {"[h]:mm:ss", NumberFormatKind::Time},
        {"[mm]", NumberFormatKind::Time},
        {"h\"时\"mm\"分\"", NumberFormatKind::Time},
    };
    for (const FormatCase &c : cases)
        EXPECT_EQ(ClassifyFormatCode(QString::fromUtf8(c.code)), c.kind) << c.code;
}

TEST(NumberFormat, BuiltInFormatsIncludeTheChineseDateAndTimeFormats) {
    EXPECT_EQ(BuiltInFormatKind(0), NumberFormatKind::Number);
    EXPECT_EQ(BuiltInFormatKind(2), NumberFormatKind::Number);
    EXPECT_EQ(BuiltInFormatKind(49), NumberFormatKind::Number); // "@"
    for (int id : {14, 15, 16, 17, 27, 28, 29, 30, 31, 36, 50, 51, 52, 53, 54, 57, 58})
        EXPECT_EQ(BuiltInFormatKind(id), NumberFormatKind::Date) << id;
    for (int id : {18, 19, 20, 21, 32, 33, 34, 35, 45, 46, 47, 55, 56})
        EXPECT_EQ(BuiltInFormatKind(id), NumberFormatKind::Time) << id;
    EXPECT_EQ(BuiltInFormatKind(22), NumberFormatKind::DateTime);
}

struct SerialCase {
    double serial;
    NumberFormatKind kind;
    bool date1904;
    const char *text;
};

TEST(NumberFormat, SerialDatesBecomeIsoTextRoundedToTheSecond) {
    const SerialCase cases[] = {
        {45118, NumberFormatKind::Date, false, "2023-07-11"},
        {45118.3771412037, NumberFormatKind::DateTime, false, "2023-07-11 09:03:05"},
        {45118.3771412037, NumberFormatKind::Date, false, "2023-07-11"}, // the format shows no time
        {45118.3771412037, NumberFormatKind::Time, false, "09:03:05"},
        {36585.9999884259, NumberFormatKind::DateTime, false, "2000-02-29 23:59:59"},
        {36585.999999, NumberFormatKind::DateTime, false, "2000-03-01 00:00:00"}, // rounds into the next day
        {61, NumberFormatKind::Date, false, "1900-03-01"},
        {60, NumberFormatKind::Date, false, "1900-02-29"}, // the 1900 system's own leap day
        {59, NumberFormatKind::Date, false, "1900-02-28"},
        {1, NumberFormatKind::Date, false, "1900-01-01"},
        {0, NumberFormatKind::Date, true, "1904-01-01"},
        {43656, NumberFormatKind::Date, true, "2023-07-11"},
        {-1, NumberFormatKind::Date, false, "-1"}, // no date: stays a number
        {3e6, NumberFormatKind::Date, false, "3000000"},
        {12.5, NumberFormatKind::Number, false, "12.5"},
    };
    for (const SerialCase &c : cases)
        EXPECT_EQ(CellNumberText(c.serial, c.kind, c.date1904), QString::fromUtf8(c.text)) << c.serial;
}

TEST(NumberFormat, SheetNumberTextAgreesWithToTextOnAnyValue) {
    std::vector<double> values = {0,
                                  -0.0,
                                  1,
                                  -1,
                                  0.1,
                                  0.3,
                                  12.5,
                                  1e-7,
                                  1.5e-7,
                                  9.99e-8,
                                  9999999999999,
                                  1e13,
                                  1e13 + 0.5,
                                  123456789012.5,
                                  0.30000000000000004,
                                  1.0 / 3,
                                  -2.0 / 3,
                                  -123.456,
                                  1e21,
                                  1e300,
                                  5e-324,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity()};
    std::mt19937_64 random(20230711);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(double(qint64(random() % 2000000000000) - 1000000000000) / 100); // amounts in cents
        values.push_back(double(random() % 100000000) / 1000000);                         // short decimals
        values.push_back(std::bit_cast<double>(random()));                                // any bits
    }
    for (double value : values) {
        if (SheetNumberText(value) != ToText(value)) {
            ADD_FAILURE() << "value " << value << ": " << SheetNumberText(value).toStdString() << " vs "
                          << ToText(value).toStdString();
            break;
        }
    }
}

} // namespace
