#pragma once
// Numbers as text, forgiving number parsing, GBK byte counts and date steps: the runtime's
// text vocabulary. Text is UTF-8 inside; GBK appears only where bytes are counted or read.

#include <QByteArray>
#include <QDateTime>
#include <QString>

// A real as text: 13 significant digits, no trailing zeros, "." as the decimal point, no
// exponent for ordinary magnitudes. This is the form numbers take in SQL text and grid cells.
// A value that is not finite (a division by zero) becomes "0".
QString ToText(double value);
QString ToText(qint64 value);
inline QString ToText(int value) { return ToText(qint64(value)); }

// The leading number of a text, as the runtime reads it: blanks skipped, then an optional
// sign, digits, a decimal point and an exponent; the rest is ignored. "12.5abc" is 12.5,
// "abc" or "" is 0.
double ToNumber(const QString &text);
// ToNumber cut towards zero to an int (clamped to the int range).
int ToInt(const QString &text);

// The text's bytes in GBK (GB18030 for the few characters that GBK lacks).
QByteArray GbkBytes(const QString &text);
// The number of GBK bytes of the text: the lengths and positions of the runtime's texts.
int GbkByteLength(const QString &text);
// Bytes from an old Windows file or export: GBK, read as GB18030 (its superset).
QString FromGbk(const QByteArray &bytes);
// True when the bytes are well-formed UTF-8 (a leading byte-order mark is allowed).
bool IsValidUtf8(const QByteArray &bytes);

// Full-width letters and digits (Ａ-Ｚ, ａ-ｚ, ０-９) become their ASCII forms; the rest stays.
QString ToHalfWidth(const QString &text);

enum class TimeUnit { Year, Month, Week, Day, Hour, Minute, Second };
// Adds amount units to the time; a month or year step clamps the day to the target month's end
// (31 January plus one month is 28 or 29 February). A result outside the years 1 to 9999, or
// an invalid time, gives an invalid QDateTime: an error, never a wrapped-around time.
QDateTime AddToTime(const QDateTime &time, TimeUnit unit, qint64 amount);
