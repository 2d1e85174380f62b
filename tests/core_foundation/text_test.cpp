#include "platform/text.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(TextTest, ToTextGivesThirteenSignificantDigitsWithoutTrailingZeros) {
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {12.50, "12.5"},
        {100, "100"},
        {-3.25, "-3.25"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.3333333333333"},
        {2.0 / 3, "0.6666666666667"},
        {1234567.891, "1234567.891"},
        {19.99 * 3, "59.97"},
        {1e15, "1000000000000000"},
        {123456789012345678.0, "123456789012300000"},
        {0.000001, "0.000001"},
        {1e-8, "1e-8"},
        {1.5e21, "1.5e+21"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {std::numeric_limits<double>::infinity(), "0"},
    };
    for (const Case &c : cases) EXPECT_EQ(ToText(c.value), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(ToText(qint64(9007199254740993)), u"9007199254740993"_qs);
    EXPECT_EQ(ToText(-7), u"-7"_qs);
}

TEST(TextTest, ToNumberAndToIntReadTheLeadingNumberOrZero) {
    struct Case {
        QString text;
        double number;
        int integer;
    } cases[] = {
        {u"12.5"_qs, 12.5, 12},       {u"  12.5abc"_qs, 12.5, 12}, {u"abc"_qs, 0, 0},
        {u""_qs, 0, 0},               {u"-3.9"_qs, -3.9, -3},      {u"+4.5"_qs, 4.5, 4},
        {u".5"_qs, 0.5, 0},           {u"5."_qs, 5, 5},            {u"1e3"_qs, 1000, 1000},
        {u"1e"_qs, 1, 1},             {u"2E+x"_qs, 2, 2},          {u"--1"_qs, 0, 0},
        {u"1,234"_qs, 1, 1},          {u"10%"_qs, 10, 10},         {u"１２"_qs, 0, 0},
        {u"inf"_qs, 0, 0},            {u"nan"_qs, 0, 0},           {u"0x10"_qs, 0, 0},
        {u"1e999"_qs, 0, 0},          {u"99999999999"_qs, 99999999999.0, INT_MAX},
        {u"-99999999999"_qs, -99999999999.0, INT_MIN},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(ToNumber(c.text), c.number) << c.text.toStdString();
        EXPECT_EQ(ToInt(c.text), c.integer) << c.text.toStdString();
    }
    EXPECT_EQ(ToText(ToNumber(ToText(0.1 + 0.7))), u"0.8"_qs);
}

TEST(TextTest, GbkBytesCountAsTheOldProgramCountedThem) {
    struct Case {
        QString text;
        int length;
    } cases[] = {{u""_qs, 0}, {u"abc"_qs, 3}, {u"岚溪"_qs, 4}, {u"a岚"_qs, 3}, {u"１"_qs, 2}, {u"😀"_qs, 4}};
    for (const Case &c : cases) EXPECT_EQ(GbkByteLength(c.text), c.length) << c.text.toStdString();
    EXPECT_EQ(GbkBytes(u"岚溪"_qs), QByteArray("\xe1\xb0\xcf\xaa"));
    EXPECT_EQ(FromGbk(QByteArray("\xe1\xb0\xcf\xaa")), u"岚溪"_qs);
    EXPECT_EQ(FromGbk(GbkBytes(u"板蓝根颗粒 10g"_qs)), u"板蓝根颗粒 10g"_qs);
}

TEST(TextTest, Utf8CheckTellsUtf8FromGbk) {
    EXPECT_TRUE(IsValidUtf8(QByteArray()));
    EXPECT_TRUE(IsValidUtf8(u"岚溪 abc"_qs.toUtf8()));
    EXPECT_TRUE(IsValidUtf8("\xEF\xBB\xBF[A]"));
    EXPECT_FALSE(IsValidUtf8(GbkBytes(u"岚溪诊所"_qs)));
    EXPECT_FALSE(IsValidUtf8("abc\xe5\xb2"));  // cut inside a character
}

TEST(TextTest, ToHalfWidthTurnsOnlyLettersAndDigits) {
    EXPECT_EQ(ToHalfWidth(u"ＡＢｃｚ０１２９"_qs), u"ABcz0129"_qs);
    EXPECT_EQ(ToHalfWidth(u"！（）　，岚"_qs), u"！（）　，岚"_qs);
    EXPECT_EQ(ToHalfWidth(u"VC银翘片１０"_qs), u"VC银翘片10"_qs);
}

TEST(TextTest, MonthAndYearStepsClampTheDayToTheMonthsEnd) {
    const auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(10, 30, 0)); };
    struct Case {
        QDateTime from;
        TimeUnit unit;
        qint64 amount;
        QDateTime to;
    } cases[] = {
        {at(2023, 1, 31), TimeUnit::Month, 1, at(2023, 2, 28)},
        {at(2024, 1, 31), TimeUnit::Month, 1, at(2024, 2, 29)},
        {at(2023, 3, 31), TimeUnit::Month, -1, at(2023, 2, 28)},
        {at(2023, 8, 31), TimeUnit::Month, 13, at(2024, 9, 30)},
        {at(2024, 2, 29), TimeUnit::Year, 1, at(2025, 2, 28)},
        {at(2023, 12, 20), TimeUnit::Day, 30, at(2024, 1, 19)},
        {at(2023, 12, 20), TimeUnit::Week, -2, at(2023, 12, 6)},
        {at(2023, 12, 31), TimeUnit::Hour, 14, QDateTime(QDate(2024, 1, 1), QTime(0, 30, 0))},
        {at(2023, 12, 31), TimeUnit::Minute, -31, QDateTime(QDate(2023, 12, 31), QTime(9, 59, 0))},
        {at(2023, 12, 31), TimeUnit::Second, 5, QDateTime(QDate(2023, 12, 31), QTime(10, 30, 5))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddToTime(c.from, c.unit, c.amount), c.to) << c.from.toString(Qt::ISODate).toStdString();
}

TEST(TextTest, AStepOutOfTheCalendarIsAnErrorNotAWrappedTime) {
    const QDateTime first(QDate(1, 1, 1), QTime(0, 0, 0));
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59));
    const qint64 wholeRange = first.date().daysTo(last.date());
    struct Case {
        QDateTime from;
        TimeUnit unit;
        qint64 amount;
        QDateTime to; // invalid: refused
    } cases[] = {
        {first, TimeUnit::Day, wholeRange, QDateTime(last.date(), QTime(0, 0, 0))},
        {last, TimeUnit::Second, 1, {}},
        {first, TimeUnit::Minute, -1, {}},
        {last, TimeUnit::Year, -9998, QDateTime(QDate(1, 12, 31), last.time())},
        {last, TimeUnit::Month, 1, {}},
        {first, TimeUnit::Day, std::numeric_limits<qint64>::max(), {}},
        {first, TimeUnit::Week, std::numeric_limits<qint64>::max() / 3, {}},
        {last, TimeUnit::Hour, std::numeric_limits<qint64>::min(), {}},
        {first, TimeUnit::Second, std::numeric_limits<qint64>::max(), {}},
        {first, TimeUnit::Year, qint64(1) << 32, {}}, // not cut to an int
        {first, TimeUnit::Month, (qint64(1) << 32) + 1, {}},
        {QDateTime(), TimeUnit::Day, 1, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddToTime(c.from, c.unit, c.amount), c.to)
            << c.from.toString(Qt::ISODate).toStdString() << " + " << c.amount;
}
