#pragma once
// How values cross into the databases: the kind of a bound value, its text form, and the one
// date form both databases store and compare ("YYYY-MM-DD HH:MM:SS").

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

enum class ValueClass { Null, Bool, Int, Real, Text, Bytes };

ValueClass ClassifyValue(const QVariant &value);
// The value as UTF-8 text: numbers in full precision, booleans "true"/"false", dates in the ISO
// form (a QDateTime is never handed to a database as such).
QByteArray ValueBytes(const QVariant &value);

// "YYYY-MM-DD HH:MM:SS", or "" for an invalid time.
QString IsoDateTimeText(const QDateTime &time);
// Reads "2023-07-01", "2023/7/1", "2023-7-1 9:3:5", "2023-07-01T08:05:09.000" and
// "2023年7月1日"; invalid for anything else.
QDateTime ParseDbDateTime(const QString &text);
