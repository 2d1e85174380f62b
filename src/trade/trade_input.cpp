/*
 * Turns text typed into amount boxes into numbers. Both parsers fold full-width characters, trim
 * blanks and convert the whole text under one C locale. The validator only limits typing: it lets
 * a lone "." through, which ParseAmount then answers with an empty result.
 */
#include "trade/trade_input.h"

#include "platform/text.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {
QLocale Plain() {
    QLocale c = QLocale::c();
    // Makes text with group separators, such as "1,234", fail to convert.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    return c;
}
}  // namespace

std::optional<double> ParseAmount(const QString &text) {
    const QString plain = ToHalfWidth(text).trimmed();
    if (plain.isEmpty()) return std::nullopt;
    bool ok = false;
    const double value = Plain().toDouble(plain, &ok);
    // The conversion can accept words such as "inf" and "nan", so success alone does not prove a
    // finite number.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> ParseWholeNumber(const QString &text) {
    const QString plain = ToHalfWidth(text).trimmed();
    bool ok = false;
    const int value = Plain().toInt(plain, &ok);
    if (!ok) return std::nullopt;
    return value;
}

void MakeDecimalInput(QLineEdit *box) {
    static const QRegularExpression decimal(QStringLiteral("[0-9]*\\.?[0-9]*"));
    // setValidator takes no ownership; the box frees the validator because it is its parent.
    box->setValidator(new QRegularExpressionValidator(decimal, box));
}
