// The named periods of the statistics: their dates seen from a fixed day.

#include "platform/scripted_host.h"
#include "trade/statistics.h"

#include <QDateTimeEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct PeriodCase {
    QDate now;
    int period;
    QDate from;
    QDate to;
};

// The reference days: Wednesday 31 January, Sunday 31 March and Thursday 29 February of the
// leap year 2024, Monday 1 January, Saturday 6 January, and 31 March of the common year 2023.
const QDate kWed(2024, 1, 31), kSun(2024, 3, 31), kLeap(2024, 2, 29), kMon(2024, 1, 1), kSat(2024, 1, 6),
    kCommon(2023, 3, 31);

const PeriodCase kPeriodCases[] = {
    {kWed, LastSevenDays, {2024, 1, 24}, kWed},
    {kWed, ThisWeek, {2024, 1, 29}, kWed},
    {kWed, LastWeek, {2024, 1, 22}, {2024, 1, 28}},
    {kWed, LastMonthSpan, {2023, 12, 31}, kWed},
    {kWed, ThisMonth, {2024, 1, 1}, {2024, 1, 31}},
    {kWed, LastMonth, {2023, 12, 1}, {2023, 12, 31}},
    {kWed, LastQuarterSpan, {2023, 10, 31}, kWed},
    {kWed, ThisQuarter, {2024, 1, 1}, {2024, 3, 31}},
    {kWed, LastQuarter, {2023, 10, 1}, {2023, 12, 31}},
    {kWed, LastYearSpan, {2023, 1, 31}, kWed},
    {kWed, ThisYear, {2024, 1, 1}, {2024, 12, 31}},
    {kWed, LastYear, {2023, 1, 1}, {2023, 12, 31}},
    {kWed, Today, kWed, kWed},
    {kWed, Everything, {1949, 10, 1}, kWed},
    // A Sunday is a week of its own; last week seen from it is the Sunday before.
    {kSun, ThisWeek, kSun, kSun},
    {kSun, LastWeek, {2024, 3, 24}, {2024, 3, 24}},
    {kSun, LastMonthSpan, {2024, 2, 29}, kSun},
    {kSun, LastMonth, {2024, 2, 1}, {2024, 2, 29}},
    {kSun, LastQuarterSpan, {2023, 12, 31}, kSun},
    {kSun, ThisQuarter, {2024, 1, 1}, {2024, 3, 31}},
    {kSun, LastYearSpan, {2023, 3, 31}, kSun},
    {kCommon, LastMonth, {2023, 2, 1}, {2023, 2, 28}},
    {kLeap, LastMonthSpan, {2024, 1, 29}, kLeap},
    {kLeap, ThisMonth, {2024, 2, 1}, {2024, 2, 29}},
    {kLeap, LastMonth, {2024, 1, 1}, {2024, 1, 31}},
    {kLeap, LastQuarterSpan, {2023, 11, 29}, kLeap},
    {kLeap, LastQuarter, {2023, 10, 1}, {2023, 12, 31}},
    {kLeap, LastYearSpan, {2023, 2, 28}, kLeap},
    {kMon, ThisWeek, kMon, kMon},
    {kMon, LastWeek, {2023, 12, 25}, {2023, 12, 31}},
    {kMon, LastMonth, {2023, 12, 1}, {2023, 12, 31}},
    {kSat, ThisWeek, {2024, 1, 1}, kSat},
    {kSat, LastWeek, {2023, 12, 25}, {2023, 12, 31}},
    {{2024, 8, 15}, ThisQuarter, {2024, 7, 1}, {2024, 9, 30}},
    {{2024, 8, 15}, LastQuarter, {2024, 4, 1}, {2024, 6, 30}},
    {{2024, 11, 30}, LastQuarter, {2024, 7, 1}, {2024, 9, 30}},
    {kWed, -1, {1899, 12, 30}, {1899, 12, 30}},  // no item chosen
};

// The spans and 本日 keep the time of day of now; the named months, quarters and years, and the
// start of 全部, begin at midnight.
bool KeepsTimeOfDay(int period, bool from) {
    switch (period) {
    case LastSevenDays: case ThisWeek: case LastWeek: case LastMonthSpan: case LastQuarterSpan: case LastYearSpan:
    case Today: return true;
    case Everything: return !from;
    default: return false;
    }
}

}  // namespace

TEST(PeriodTest, EachPeriodRunsFromItsFirstToItsLastDay) {
    const QTime time(15, 20, 5);
    for (const PeriodCase &c : kPeriodCases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString() + " period " + std::to_string(c.period));
        const PeriodDates dates = DatesOfPeriod(c.period, QDateTime(c.now, time));
        EXPECT_EQ(dates.from.date(), c.from);
        EXPECT_EQ(dates.to.date(), c.to);
        if (c.period < 0) continue;
        EXPECT_EQ(dates.from.time(), KeepsTimeOfDay(c.period, true) ? time : QTime(0, 0));
        EXPECT_EQ(dates.to.time(), KeepsTimeOfDay(c.period, false) ? time : QTime(0, 0));
    }
}

TEST(PeriodTest, TheListHasFourteenNamedPeriodsAndTheBoxesFollowTheClock) {
    EXPECT_EQ(PeriodList().size(), 14);
    EXPECT_EQ(PeriodList().at(Today), u"本日"_s);
    EXPECT_EQ(PeriodList().at(LastQuarter), u"上季度"_s);
    EXPECT_EQ(PeriodList().at(Everything), u"全部"_s);

    ScriptedHost ui;
    ui.setNow(QDateTime(kSun, QTime(9, 30)));
    QDateTimeEdit from, to;
    ApplyPeriodToDateBoxes(LastWeek, &from, &to);
    EXPECT_EQ(from.date(), QDate(2024, 3, 24));
    EXPECT_EQ(to.date(), QDate(2024, 3, 24));
    ApplyPeriodToDateBoxes(ThisMonth, &from, &to, QDateTime(kLeap, QTime(8, 0)));
    EXPECT_EQ(from.date(), QDate(2024, 2, 1));
    EXPECT_EQ(to.date(), QDate(2024, 2, 29));
}
