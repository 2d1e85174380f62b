#pragma once
// The query bar that the record windows share: 组合框_查询项目 (the column), 组合框_查询条件
// (the operator word), 编辑框_关键字 (the value, a date-time for the window's date column).

#include <QDateTime>
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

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

// Why the keyword cannot be queried, or "" when it can: an empty one ("关键字不能为空！"), or for
// the date column one that is not a date.
QString KeywordProblem(const QString &keyword, bool dateColumn);

// The layout of a record window of size width × height: the title across the top (60 high),
// the function panel at the right of the bar at 67, the grid below from (8, 96) to 24 short of
// the width and 132 of the height. The query panels stay where the caller puts them.
void LayOutRecordWindow(int width, int height, QWidget *title, QWidget *functionPanel, QWidget *grid);
