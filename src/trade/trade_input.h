#pragma once
// Reading what the user typed into the amount boxes of the trade windows.

#include <QString>
#include <optional>

class QLineEdit;

// The whole text as a finite number (blanks around it and full-width digits allowed); empty
// when anything else is in the box, so "12abc" or "1e999" never becomes an amount.
std::optional<double> ParseAmount(const QString &text);

// The whole text as an integer, empty otherwise.
std::optional<int> ParseWholeNumber(const QString &text);

// The box takes digits and one decimal point only.
void MakeDecimalInput(QLineEdit *box);
