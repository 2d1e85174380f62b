#pragma once
// The query bar that the record windows share: 组合框_查询项目 (the column), 组合框_查询条件
// (the operator word), 编辑框_关键字 (the value, a date-time for the window's date column).

#include <QDateTime>
#include <QString>
#include <QStringList>

class QLineEdit;

// The operator words of 组合框_查询条件: 等于, 不等于, 大于或等于, 小于或等于.
const QStringList &QueryConditionWords();

// The keyword box's input: 0 any text, 11 a date-time ("2023-07-01" or "2023-07-01 08:30[:00]").
enum KeywordInputMode { NormalInput = 0, DateTimeInput = 11 };
void SetKeywordInputMode(QLineEdit *keyword, int mode);
int KeywordInputModeOf(const QLineEdit *keyword);

// After either list closed: date-time input for the date column; otherwise normal input,
// disabled while the operator is 大于或等于 or 小于或等于 (they only make sense for dates).
void UpdateKeywordBox(QLineEdit *keyword, bool dateColumn, const QString &conditionWord);

// The keyword read as a date-time; invalid when it is not one.
QDateTime ParseKeywordDate(const QString &text);
