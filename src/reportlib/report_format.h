#pragma once
// How values of variables and fields become text on a report.

#include <QDateTime>
#include <QString>
#include <QVariant>

// A real with 13 significant digits and no trailing zeros ("2", "0.1", "123456.75").
QString ReportNumberText(double value);
// The value as text in the object's format: "money" two decimals, "number" as ReportNumberText,
// "date" yyyy-MM-dd, "datetime" yyyy-MM-dd HH:mm, "time" HH:mm, "date:<pattern>" a Qt date
// pattern. A value that is no number (or no date) for its format is shown as it is.
QString FormatValue(const QVariant &value, const QString &format);
// A date-time read from a value: a date variant, or the ISO texts the databases give.
bool ReadDateTime(const QVariant &value, QDateTime *time);
