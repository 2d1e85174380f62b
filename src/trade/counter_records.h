#pragma once
// What the record windows of the counter (零售记录, 服务收费记录) share: the condition of their
// query bar over YD_Zd a, and the way they show the day's records.

#include <QString>

class QComboBox;
class QLineEdit;
class SqlDialect;

// The items of 组合框_查询项目.
inline const QString kRecordNameItem = QStringLiteral("姓名");
inline const QString kRecordTimeItem = QStringLiteral("时间");
inline const QString kRecordCashierItem = QStringLiteral("收费");

struct CounterRecordCondition {
    bool ok = false;
    QString condition;  // " and ..." to append to "where ... a.处方类别='...'"
    QString message;    // what to tell the user when not ok
};

// 姓名 matches the patients of the records, 时间 their 就诊时间 (a date), 收费 the cashier.
CounterRecordCondition BuildCounterRecordCondition(const QString &item, const QString &word, const QString &keyword,
                                                   const SqlDialect &dialect);

// Fills the two lists of the query bar (items 姓名, 时间, 收费; the four operator words).
void FillCounterRecordQueryBar(QComboBox &item, QComboBox &condition);
// Puts the bar on today's date: item 时间, operator 等于, date input, today in the keyword box.
void ShowTodayInQueryBar(QComboBox &item, QComboBox &condition, QLineEdit &keyword);
// After either list closed: date input for 时间, otherwise text (disabled for the range words).
void UpdateCounterKeywordBox(QComboBox &item, QComboBox &condition, QLineEdit &keyword);
