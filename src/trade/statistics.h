#pragma once
// The statistics of drug sales, service charges and drug profit without their windows: the named
// periods and their date conditions, the detail lists with the condition of a query item, and
// the summaries. The drug summaries are kept in _Temp, one set of rows per operator, replaced in
// one transaction: the new rows or, on any failure, the old ones.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;
class GridControl;
class QDateTimeEdit;
class RecordSet;
class SqlDialect;

enum class StatisticsKind { DrugSales, Services, DrugProfit };

// The items of 组合框_时间段, index 0 最近一周 to 13 全部.
const QStringList &PeriodList();
enum Period { LastSevenDays = 0, ThisWeek, LastWeek, LastMonthSpan, ThisMonth, LastMonth, LastQuarterSpan,
              ThisQuarter, LastQuarter, LastYearSpan, ThisYear, LastYear, Today, Everything };

struct PeriodDates {
    QDateTime from;
    QDateTime to;
};
// The from and to dates of a period seen from now; weeks start on Monday (a Sunday's 本周 is
// that Sunday alone). The spans (最近…) and 本日 keep now's time of day, the named months,
// quarters and years start at midnight. An index outside the list gives 1899-12-30 twice.
PeriodDates DatesOfPeriod(int index, const QDateTime &now);
// Writes the period's dates into the two boxes; the reference is the host's now unless given.
void ApplyPeriodToDateBoxes(int index, QDateTimeEdit *fromBox, QDateTimeEdit *toBox,
                            const QDateTime &reference = {});
// The condition on the date field that a summary of the period uses: from the start of the
// from date up to, not including, the start of the day after the to date, whatever their
// times of day; 本日 is the whole from date alone.
QString BuildPeriodCondition(int index, const QDateTime &from, const QDateTime &to, const QString &field,
                             const SqlDialect &dialect);

// The items of 组合框_查询项目: 日期, 药品名称 (名称 for services), 姓名, 类别 (drugs only).
QStringList StatisticsQueryItems(StatisticsKind kind);
// The operator words of 组合框_查询条件: the record windows' four and 包含.
const QStringList &StatisticsConditionWords();
inline const QString kStatisticsDateItem = QStringLiteral("日期");

struct StatisticsCondition {
    bool ok = false;
    QString condition;  // ends with "and", to stand before the join terms of the detail list
    QString message;    // what to tell the user when not ok
};
StatisticsCondition BuildStatisticsDetailCondition(StatisticsKind kind, const QString &item, const QString &word,
                                                   const QString &keyword, const SqlDialect &dialect);

// The detail lists: drug lines that left stock (增减 -1) of any category, or bound service lines,
// matching the condition (empty: every line).
void ListDrugSalesDetail(RecordSet &records, GridControl &grid, const QString &condition);
void ListServiceStatisticsDetail(RecordSet &records, GridControl &grid, const QString &condition);
void ListDrugProfitDetail(RecordSet &records, GridControl &grid, const QString &condition);
void ListStatisticsDetail(StatisticsKind kind, RecordSet &records, GridControl &grid, const QString &condition);

// Replaces the operator's _Temp rows by one row per drug sold in the period (prescription and
// retail lines of a saved record): val1 药品ID, val2 quantity, val3 sales, val4 cost. A doctor
// name counts only the lines whose 医师 equals it. False, with the old rows kept, on a failure.
bool SummariseDrugLines(DbConnection &connection, const QString &operatorName, const QString &periodCondition,
                        const QString &doctor = {});
// Fills the grid from the operator's _Temp rows, the best-selling drug first. False, with the
// grid as it was, when the rows cannot be read.
bool ListDrugSalesSummary(RecordSet &records, GridControl &grid, const QString &operatorName);
bool ListDrugProfitSummary(RecordSet &records, GridControl &grid, const QString &operatorName);
// Fills the grid with the charges per service name in the period, the fewest charged first.
// False, with the grid as it was, when the query fails.
bool ListServiceSummary(RecordSet &records, GridControl &grid, const QString &periodCondition);

// Called after each statement of SummariseDrugLines (1 the sums read, 2 the old rows deleted,
// 3 the new rows written); returning false fails that step. Returns the previous hook.
using StatisticsStepHook = std::function<bool(int step)>;
StatisticsStepHook SetStatisticsStepHook(StatisticsStepHook hook);
