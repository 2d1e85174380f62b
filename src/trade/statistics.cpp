/*
 * Turns a chosen period or search item into SQL conditions and fills the statistics grids with
 * them. Detail lists read the line tables directly, with the condition spliced in before the
 * joins. Drug summaries take two steps: SummariseDrugLines stores sums per drug in _Temp under the
 * operator's name, then a summary list reads them back under the same name. The service summary
 * needs no such preparation and groups its lines in one query.
 */
#include "trade/statistics.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/record_query.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"
#include "platform/text.h"

#include <QDateTimeEdit>

using namespace Qt::StringLiterals;

namespace {

// The hook is a local static, created empty on first use and shared by Step and
// SetStatisticsStepHook.
StatisticsStepHook &StepHook() {
    static StatisticsStepHook hook;
    return hook;
}

// Without a hook each step goes on; a hook that returns false makes SummariseDrugLines stop before
// its commit.
bool Step(int step) {
    const StatisticsStepHook &hook = StepHook();
    return !hook || hook(step);
}

QDateTime Midnight(const QDate &date) { return QDateTime(date, QTime(0, 0)); }

// 1 = Sunday ... 7 = Saturday.
int Weekday(const QDateTime &time) { return time.date().dayOfWeek() % 7 + 1; }

QDateTime FirstDayOfMonth(const QDateTime &time) {
    const QDate d = time.date();
    return Midnight(QDate(d.year(), d.month(), 1));
}

// Gives the start of the last day, not its end; BuildPeriodCondition adds the day that makes the
// whole of it count.
QDateTime LastDayOfMonth(const QDateTime &time) {
    const QDate d = time.date();
    return Midnight(QDate(d.year(), d.month(), d.daysInMonth()));
}

// From the Monday of the time's week (a Sunday is its own week) up to the time.
PeriodDates WeekUpTo(const QDateTime &time) {
    const int weekday = Weekday(time);
    if (weekday == 1) return {time, time};
    // Monday is weekday 2, so a Wednesday (4) goes back 2 days and a Saturday (7) goes back 5. The
    // time of day is kept.
    return {time.addDays(2 - weekday), time};
}

// Quarter 2 starts in month 2*3+1 = 7 and ends in month 9, giving 1 July to 30 September.
PeriodDates Quarter(int year, int quarter) {  // quarter 0..3
    const QDate first(year, quarter * 3 + 1, 1);
    const QDate lastMonth(year, quarter * 3 + 3, 1);
    return {Midnight(first), Midnight(QDate(year, lastMonth.month(), lastMonth.daysInMonth()))};
}

// Picked by fixed index: 0 for drug sales, 1 for services, 2 for drug profit. Each text has one
// width per selected column (9, 7 and 12), so a change to a select list needs a change here.
const QString kDetailWidths[] = {u"40,150,150,80,80,80,100,80,100"_s, u"40,150,150,80,80,80,100"_s,
                                 u"40,150,150,80,80,80,100,100,80,100,100,80"_s};

}  // namespace

// The texts stand in the same order as the cases of DatesOfPeriod; moving or inserting one here
// alone would give a choice the dates of another period.
const QStringList &PeriodList() {
    static const QStringList items = {u"最近一周"_s, u"本周"_s,   u"上周"_s,     u"最近一月"_s, u"本月"_s,
                                      u"上月"_s,     u"最近季度"_s, u"本季度"_s, u"上季度"_s,   u"最近一年"_s,
                                      u"本年"_s,     u"上年"_s,   u"本日"_s,     u"全部"_s};
    return items;
}

// Both dates are meant as whole days, the last one included. Calendar periods return midnights,
// while those reaching up to now keep its time of day.
PeriodDates DatesOfPeriod(int index, const QDateTime &now) {
    const int year = now.date().year();
    // Quarters count from 0: May gives (5-1)/3 = 1, the second quarter.
    const int quarter = (now.date().month() - 1) / 3;
    switch (index) {
    case LastSevenDays: return {AddToTime(now, TimeUnit::Week, -1), now};
    case ThisWeek: return WeekUpTo(now);
    case LastWeek: {
        const QDateTime past = AddToTime(now, TimeUnit::Week, -1);
        const PeriodDates week = WeekUpTo(past);
        if (Weekday(past) == 1) return week;
        // WeekUpTo stops at the day a week ago, so the end is set again from its Monday: on
        // Wednesday the 15th, past is the 8th, and the result runs from Monday the 6th to Sunday
        // the 12th.
        return {week.from, week.from.addDays(6)};
    }
    case LastMonthSpan: return {AddToTime(now, TimeUnit::Month, -1), now};
    case ThisMonth: return {FirstDayOfMonth(now), LastDayOfMonth(now)};
    case LastMonth: {
        const QDateTime month = AddToTime(now, TimeUnit::Month, -1);
        return {FirstDayOfMonth(month), LastDayOfMonth(month)};
    }
    case LastQuarterSpan: return {AddToTime(now, TimeUnit::Month, -3), now};
    case ThisQuarter: return Quarter(year, quarter);
    // The first quarter has no earlier one in its year, so it goes back to October to December of
    // the year before.
    case LastQuarter: return quarter == 0 ? Quarter(year - 1, 3) : Quarter(year, quarter - 1);
    case LastYearSpan: return {AddToTime(now, TimeUnit::Year, -1), now};
    case ThisYear: return {Midnight(QDate(year, 1, 1)), Midnight(QDate(year, 12, 31))};
    case LastYear: return {Midnight(QDate(year - 1, 1, 1)), Midnight(QDate(year - 1, 12, 31))};
    case Today: return {now, now};
    case Everything: return {Midnight(QDate(1949, 10, 1)), now};
    // Reached by an index that names no period, such as -1 for an empty choice.
    default: {
        // The forms runtime's date 0.
        const QDateTime zero = Midnight(QDate(1899, 12, 30));
        return {zero, zero};
    }
    }
}

// An invalid reference stands for the current time, and either box may be null.
void ApplyPeriodToDateBoxes(int index, QDateTimeEdit *fromBox, QDateTimeEdit *toBox, const QDateTime &reference) {
    const PeriodDates dates = DatesOfPeriod(index, reference.isValid() ? reference : Now());
    if (fromBox) fromBox->setDateTime(dates.from);
    if (toBox) toBox->setDateTime(dates.to);
}

QString BuildPeriodCondition(int index, const QDateTime &from, const QDateTime &to, const QString &field,
                             const SqlDialect &dialect) {
    const QString fromText = FormatDateTime(from);
    // A single day is compared by equality with the from date alone; the to date plays no part.
    if (index == Today) return BuildQueryCondition({}, field, u"等于"_s, fromText, DateValue, dialect);
    // The upper bound is "before the day after", so lines written during the last day count: with
    // to at 31 January, a line of 15:00 that day is still below 1 February. The leading blank
    // matters because the summaries append this text directly after "and".
    return u" ("_s + BuildQueryCondition({}, field, u"大于或等于"_s, fromText, DateValue, dialect)
           + BuildQueryCondition(u"and"_s, field, u"小于"_s, FormatDateTime(to.addDays(1)), DateValue, dialect)
           + u")"_s;
}

QStringList StatisticsQueryItems(StatisticsKind kind) {
    if (kind == StatisticsKind::Services) return {kStatisticsDateItem, u"名称"_s, u"姓名"_s};
    return {kStatisticsDateItem, u"药品名称"_s, u"姓名"_s, u"类别"_s};
}

const QStringList &StatisticsConditionWords() {
    static const QStringList words = QueryConditionWords() + QStringList{u"包含"_s};
    return words;
}

// Builds a fragment that ends in "and", since the detail lists put it in front of their join
// conditions. Its aliases must fit those lists: a is the line table in all three, but b is the
// drug in the drug lists and the patient in the service list, so the kind decides which items are
// accepted.
StatisticsCondition BuildStatisticsDetailCondition(StatisticsKind kind, const QString &item, const QString &word,
                                                   const QString &keyword, const SqlDialect &dialect) {
    StatisticsCondition result;
    result.message = KeywordProblem(keyword, item == kStatisticsDateItem);
    // A rejected keyword returns here with the message and no condition, before ok is set.
    if (!result.message.isEmpty()) return result;
    const bool drugs = kind != StatisticsKind::Services;
    auto on = [&](const QString &field, int valueKind) {
        return BuildQueryCondition({}, field, word, keyword, valueKind, dialect);
    };
    if (item == kStatisticsDateItem) {
        result.condition = on(u"a.日期"_s, DateValue) + u" and "_s;
    } else if (item == u"姓名"_s) {
        // The records of the matching patients as a sub-select, not a written-out list of ids.
        result.condition = u"a.对应ID in (select z.编号 from YD_Zd z where z.患者ID in (select h.编号 from YD_Hz h where"_s
                           + on(u"h.姓名"_s, TextValue) + u")) and "_s;
    } else if (drugs && item == u"药品名称"_s) {
        result.condition = on(u"b.药品名称"_s, TextValue) + u" and a.药品ID=b.编号 and "_s;
    } else if (drugs && item == u"类别"_s) {
        result.condition = on(u"a.类别"_s, TextValue) + u" and "_s;
    } else if (!drugs && item == u"名称"_s) {
        result.condition = on(u"a.名称"_s, TextValue) + u" and "_s;
    } else {
        // An item unknown to this kind matches no line, so the list comes out empty instead of
        // unfiltered.
        result.condition = u"1=0 and "_s;
    }
    result.ok = true;
    return result;
}

// Lists only lines with 增减 -1, whose goods have left. The quantity is 次数*剂量, so 3 times 2 at a
// price of 1.5 shows 6 and a charge of 9. The joins drop a line whose drug, record or patient is
// missing.
void ListDrugSalesDetail(RecordSet &records, GridControl &grid, const QString &condition) {
    FillGridFromSql(records,
                    u"select a.编号,b.药品名称,a.日期,b.单位,(a.次数*a.剂量) as 数量,a.单价,(a.次数*a.剂量*a.单价) as 收费,"
                    "a.类别,d.姓名 from YD_Zdypmx a,YD_Yp b,YD_Zd c,YD_Hz d where a.增减=-1 and "_s
                        + condition + u" b.编号=a.药品ID and c.编号=a.对应ID and d.编号=c.患者ID order by a.编号"_s,
                    grid, kDetailWidths[0], u"1,1,1,1,2,2,2,1,1"_s, u"7"_s, {});
}

// 对应ID>0 keeps out the pending lines of the counter window, which carry 0 until they are charged.
void ListServiceStatisticsDetail(RecordSet &records, GridControl &grid, const QString &condition) {
    FillGridFromSql(records,
                    u"select a.编号,a.名称,a.日期,a.次数,a.单价,(a.次数*a.单价) as 收费,b.姓名 from YD_Zdfwmx a,YD_Hz b,"
                    "YD_Zd c where a.对应ID>0 and "_s
                        + condition + u" c.编号=a.对应ID and b.编号=c.患者ID order by a.编号"_s,
                    grid, kDetailWidths[1], u"1,1,1,2,2,2,1"_s, u"6"_s, {});
}

// Profit is worked out per line from the purchase price stored on it: 6 units sold at 5 and bought
// at 3 give 30, 18 and 12. Those three columns are the ones totalled, counted from 1 as 7, 9 and
// 10.
void ListDrugProfitDetail(RecordSet &records, GridControl &grid, const QString &condition) {
    FillGridFromSql(records,
                    u"select a.编号,b.药品名称,a.日期,a.单位,(a.次数*a.剂量) as 数量,(a.单价) as 售价,"
                    "(a.次数*a.剂量*a.单价) as 收费小计,a.进价,(a.次数*a.剂量*a.进价) as 成本小计,"
                    "(a.次数*a.剂量*(a.单价-a.进价)) as 利润合计,a.类别,d.姓名 from YD_Zdypmx a,YD_Yp b,YD_Zd c,YD_Hz d "
                    "where a.增减=-1 and "_s
                        + condition + u" b.编号=a.药品ID and c.编号=a.对应ID and d.编号=c.患者ID order by a.编号"_s,
                    grid, kDetailWidths[2], u"1,1,1,1,2,2,2,2,2,2,1,1"_s, u"7,9,10"_s, {});
}

// The condition must have been built for the same kind, because the queries use their aliases
// differently.
void ListStatisticsDetail(StatisticsKind kind, RecordSet &records, GridControl &grid, const QString &condition) {
    switch (kind) {
    case StatisticsKind::DrugSales: ListDrugSalesDetail(records, grid, condition); break;
    case StatisticsKind::Services: ListServiceStatisticsDetail(records, grid, condition); break;
    case StatisticsKind::DrugProfit: ListDrugProfitDetail(records, grid, condition); break;
    }
}

// Replaces the operator's rows in _Temp with one row per drug. The period condition follows an
// "and", so it must not be empty, and its field must be a column of YD_Zdypmx.
bool SummariseDrugLines(DbConnection &connection, const QString &operatorName, const QString &periodCondition,
                        const QString &doctor) {
    // A blank doctor means no filter, so the lines of all doctors are summed.
    const QString doctorFilter =
        doctor.trimmed().isEmpty()
            ? QString()
            : BuildQueryCondition(u"and"_s, u"医师"_s, u"等于"_s, doctor.trimmed(), TextValue, connection.dialect());
    // Every early return below skips the commit, so a failed or stopped run does not replace the
    // operator's earlier sums with half a result.
    Transaction tx(connection);
    if (!tx.ok()) return false;
    // The sums go through a temporary table: PostgreSQL groups in parallel for a new table, not
    // for an insert into an existing one. 增减 × -1 counts a line whose goods left (-1) once and
    // one that has not left (0) not at all.
    if (!connection.Execute(u"create temp table statistics_sums as select 药品ID,sum(次数*剂量*增减*-1) as 销量,"
                            "sum(单价*次数*剂量*增减*-1) as 销售额,sum(进价*次数*剂量*增减*-1) as 成本 from YD_Zdypmx "
                            "where 类别 in ('处方','药品零售') and 对应ID>0 and"_s
                            + periodCondition + doctorFilter + u" group by 药品ID"_s)
        || !Step(1))
        return false;
    // Only this operator's rows are removed; those stored under other names stay.
    if (!connection.Execute(u"delete from _Temp where txt1=?"_s, {operatorName}) || !Step(2)) return false;
    // val1 to val4 become drug id, quantity, sales and cost, the order in which both drug
    // summaries read them. The cast gives the parameter a type inside the select list.
    if (!connection.Execute(u"insert into _Temp(val1,val2,val3,val4,txt1) select 药品ID,销量,销售额,成本,cast(? as text) "
                            "from statistics_sums"_s,
                            {operatorName})
        || !Step(3))
        return false;
    // A temporary table lasts as long as the session by default, so without the drop the next run
    // on this connection would fail to create it again.
    return connection.Execute(u"drop table statistics_sums"_s) && tx.commit();
}

namespace {

bool FillSummary(RecordSet &records, GridControl &grid, const QString &sql, const QVariantList &params,
                 const QString &widths, const QString &kinds, const QString &sums) {
    // A failed query returns before the grid is touched, leaving its previous rows in place.
    if (!records.Open(sql, params)) return false;
    FillGridFromRecordSet(records, grid, widths, kinds, sums, {});
    return true;
}

}  // namespace

// Shows what SummariseDrugLines last stored for this operator, so that call has to succeed first.
// Best sellers come first, and the drug id settles ties.
bool ListDrugSalesSummary(RecordSet &records, GridControl &grid, const QString &operatorName) {
    return FillSummary(records, grid,
                       u"select b.编号,b.药品名称,b.单位,b.规格,b.产地,(a.val2) as 销量,(a.val3) as 销售额 from _Temp a,"
                       "YD_Yp b where a.txt1=? and b.编号=a.val1 order by a.val2 desc,b.编号"_s,
                       {operatorName}, u"60,150,80,100,300,100,100"_s, u"1,1,1,1,1,2,2"_s, u"7"_s);
}

bool ListDrugProfitSummary(RecordSet &records, GridControl &grid, const QString &operatorName) {
    return FillSummary(records, grid,
                       u"select b.编号,b.药品名称,b.单位,b.规格,b.产地,(a.val2) as 销量,(a.val3) as 销售额,(a.val4) as 成本,"
                       "(a.val3-a.val4) as 利润 from _Temp a,YD_Yp b where a.txt1=? and b.编号=a.val1 "
                       "order by a.val2 desc,b.编号"_s,
                       {operatorName}, u"60,150,80,100,300,100,100,100,100"_s, u"1,1,1,1,1,2,2,2,2"_s, u"7,9"_s);
}

// Groups by the name stored on the line, so differently priced lines of one service merge: 2 at 10
// and 3 at 12 give a count of 5 and a charge of 56. The least used service comes first, unlike in
// the drug summaries.
bool ListServiceSummary(RecordSet &records, GridControl &grid, const QString &periodCondition) {
    return FillSummary(records, grid,
                       u"select 名称,sum(次数) as 总次数,sum(次数*单价) as 收费 from YD_Zdfwmx where 对应ID>0 and"_s
                           + periodCondition + u" group by 名称 order by 总次数,名称"_s,
                       {}, u"200,150,150"_s, u"1,2,2"_s, u"3"_s);
}

// Hands back the replaced hook so that a caller can put it back afterwards; an empty one turns
// stepping off.
StatisticsStepHook SetStatisticsStepHook(StatisticsStepHook hook) {
    StatisticsStepHook previous = std::move(StepHook());
    StepHook() = std::move(hook);
    return previous;
}
