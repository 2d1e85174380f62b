#pragma once
// How a grid cell's stored text is shown, by the column's cell kind, and the colour and font
// vocabulary of the grid calls.

#include <QColor>
#include <QString>

// Cell kinds as the grid calls pass them; any other value is plain text.
namespace GridKind {
constexpr int Text = 1;
constexpr int TwoDecimals = 2;
constexpr int Date = 3;
constexpr int Check = 5;
constexpr int Decimal = 7;  // shown as TwoDecimals
// Kinds of this program's own windows, not of the layout lists: a link cell shows its text
// underlined in blue; a picture cell shows its column's picture (SetColumnPicture) and no text.
constexpr int Link = 101;
constexpr int Picture = 102;
} // namespace GridKind

// The text a cell of that kind shows: two decimals for numbers in kinds 2 and 7, "YYYY-MM-DD"
// for dates in kind 3; a text that does not read as a number or a date is shown as it is.
QString FormatGridCell(int kind, const QString &text);
// The tick of a check cell: "TRUE"/"true", "1" and "-1" (what the drivers give for yes).
bool GridCheckTicked(const QString &text);

// A Windows colour value (0x00BBGGRR) as a colour: 255 is red, 0xC06000 is blue.
QColor ColourFromBgr(quint32 bgr);

// A font family that this machine has for a family named in the grid calls. The Windows
// Chinese fonts ("宋体", "新宋体", "黑体") become an installed CJK font; a family that is
// installed stays as it is.
QString ResolveFontFamily(const QString &family);
