/*
 * Keeps a query bar's keyword box in step with the chosen column and operator, checks the typed
 * keyword, and places the parts of a record window. The current input mode is stored as a dynamic
 * property on the box itself, so these functions hold no state between calls. UpdateKeywordBox
 * drives the mode switch. Both that switch and KeywordProblem judge dates through
 * ParseKeywordDate, so they agree on what counts as a date.
 */
#include "core/record_query.h"

#include "platform/db/db_values.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const char *kModeProperty = "keywordInputMode";
}

const QStringList &QueryConditionWords() {
    static const QStringList words = {u"等于"_s, u"不等于"_s, u"大于或等于"_s, u"小于或等于"_s};
    return words;
}

void SetKeywordInputMode(QLineEdit *keyword, int mode) {
    if (!keyword) return;
    // A box that never had the property reads as 0, NormalInput. Leaving early on an unchanged
    // mode keeps the typed text and avoids adding another validator.
    if (mode == KeywordInputMode(KeywordInputModeOf(keyword))) return;
    keyword->setProperty(kModeProperty, mode);
    if (mode == DateTimeInput) {
        // Digits and the separators of a date-time only; the value is checked when it is used.
        static const QRegularExpression dateTime(
            uR"(\d{0,4}([-/]\d{0,2}([-/]\d{0,2}( \d{0,2}(:\d{0,2}(:\d{0,2})?)?)?)?)?)"_s);
        keyword->setValidator(new QRegularExpressionValidator(dateTime, keyword));
        keyword->setPlaceholderText(u"YYYY-MM-DD"_s);
        // Text typed in normal mode may not be a date; it is dropped here, while a keyword that
        // already parses survives the switch.
        if (!ParseKeywordDate(keyword->text()).isValid()) keyword->clear();
    } else {
        const QValidator *old = keyword->validator();
        // setValidator does not delete the previous validator, so it is detached first and then
        // deleted by hand.
        keyword->setValidator(nullptr);
        delete old;
        keyword->setPlaceholderText({});
    }
}

int KeywordInputModeOf(const QLineEdit *keyword) {
    return keyword ? keyword->property(kModeProperty).toInt() : NormalInput;
}

void UpdateKeywordBox(QLineEdit *keyword, bool dateColumn, const QString &conditionWord) {
    if (!keyword) return;
    SetKeywordInputMode(keyword, dateColumn ? DateTimeInput : NormalInput);
    const bool rangeWord = conditionWord == u"大于或等于"_s || conditionWord == u"小于或等于"_s;
    keyword->setEnabled(dateColumn || !rangeWord);
    keyword->setFocus();
}

QDateTime ParseKeywordDate(const QString &text) {
    return ParseDbDateTime(text.trimmed());
}

QString KeywordProblem(const QString &keyword, bool dateColumn) {
    if (keyword.isEmpty()) return u"关键字不能为空！"_s;
    if (dateColumn && !ParseKeywordDate(keyword).isValid()) return u"请输入正确的日期，如 2023-07-01！"_s;
    return {};
}

void LayOutRecordWindow(int width, int height, QWidget *title, QWidget *functionPanel, QWidget *grid) {
    if (title) title->setGeometry(0, 0, width, 60);
    if (functionPanel) functionPanel->move(width - functionPanel->width() - 10, 67);
    // A 1000 × 700 window gives a grid of 976 × 568; the clamp to 0 keeps a very small window from
    // producing a negative size.
    if (grid) grid->setGeometry(8, 96, std::max(0, width - 24), std::max(0, height - 132));
}
