#pragma once
// Texts the system writes into the database, file names and search keys: the log's time
// stamp, the export stamp, the pinyin initials of the 简拼 columns, and cutting a text
// between two markers.

#include <QByteArray>
#include <QDateTime>
#include <QString>

// "YYYY-MM-DD HH:MM:SS"; without an argument, the host's current time.
QString FormatDateTime(const QDateTime &time);
QString FormatDateTime();

// The number in decimal, left-padded with "0" to the width, or its rightmost width characters
// when longer: (7, 2) "07", (2023, 2) "23".
QString PadNumber(qint64 number, int width);

// The host's current time without zero padding: compact "2023711935" for 2023-07-11 09:03:05,
// otherwise "2023-7-11 9:3:5". Not unique: name files with UniqueStampedName.
QString TimeStampText(bool compact);

// A new file name in the folder from the compact stamp: "<stamp>.<ext>", or "<stamp>_1.<ext>",
// "<stamp>_2.<ext>" ... when that name is taken (two files in one second, or two times with the
// same unpadded digits). The name is reserved by creating the file empty, so two calls never
// return the same name; the caller writes over it (CopyFile, WriteFileBytes) or deletes it.
// Returns the bare file name, or "" when the folder cannot take a file.
QString UniqueStampedName(const QString &folder, const QString &extension);

// The part of the text between the first start marker (searched from the 1-based start
// position) and the next end marker after it; "" when either is missing. "#引号" in a marker
// stands for a double quote. Without caseSensitive the search ignores letter case.
QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker,
                    int startPosition = 1, bool caseSensitive = false);

// Search initials: full-width letters and digits become ASCII, ASCII stays as it is, each
// GB2312 hanzi becomes the lower-case first letter of its pinyin, any other character goes.
QString PinyinInitials(const QString &text);

// True for the GBK bytes of a GB2312 hanzi: after removing spaces, at least two bytes, the
// first 176 to 247, the second above 160 and not 255.
bool IsGbHanzi(const QByteArray &gbkBytes);
// The same for one character of our UTF-8 text.
bool IsGbHanzi(QChar character);
