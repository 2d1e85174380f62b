#pragma once
// How a cell's number format shows a number: as a date, a time, both, or a plain number.
// Both readers turn date cells into the same texts, so an .xls and an .xlsx of the same
// sheet read alike.

#include <QString>

enum class NumberFormatKind { Number, Date, Time, DateTime };

// The kind of a format code ("yyyy\-mm\-dd", "0.00", "[h]:mm", "yyyy\"年\"m\"月\"").
// Quoted and escaped text, colours and locale tags do not count; only the first section does.
NumberFormatKind ClassifyFormatCode(const QString &code);
// The kind of a built-in format number (14 m/d/yyyy, 22 m/d/yyyy h:mm, the zh-CN 27 to 58 ...).
NumberFormatKind BuiltInFormatKind(int formatId);

// A serial date of the 1900 or 1904 system as "YYYY-MM-DD", "HH:MM:SS" or
// "YYYY-MM-DD HH:MM:SS", rounded to the second. A serial outside the years 1900 to 9999
// has no date: it stays a number (ToText).
QString SerialDateText(double serial, NumberFormatKind kind, bool date1904);

// A number as ToText gives it (13 significant digits, no trailing zeros), faster for the
// integers and short decimals that fill most sheets.
QString SheetNumberText(double value);

// A cell number as text, as ToText gives it, or as a date when the format shows one.
QString CellNumberText(double value, NumberFormatKind kind, bool date1904);
