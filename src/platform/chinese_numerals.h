#pragma once
#include <QString>

// An amount of money in capital Chinese numerals, as written on receipts and invoices ("大写"):
// rounded to the fen, "壹仟零伍元零柒分", "壹拾元整", "零元整", "伍分"; a negative amount gets
// "负" in front. An amount of a trillion yuan or more, or one that is not a number, gives "".
QString ChineseNumerals(double amount);
