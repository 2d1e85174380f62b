#include "core/record_query.h"

#include "platform/db/db_values.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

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
    if (mode == KeywordInputMode(KeywordInputModeOf(keyword))) return;
    keyword->setProperty(kModeProperty, mode);
    if (mode == DateTimeInput) {
        // Digits and the separators of a date-time only; the value is checked when it is used.
        static const QRegularExpression dateTime(
            uR"(\d{0,4}([-/]\d{0,2}([-/]\d{0,2}( \d{0,2}(:\d{0,2}(:\d{0,2})?)?)?)?)?)"_s);
        keyword->setValidator(new QRegularExpressionValidator(dateTime, keyword));
        keyword->setPlaceholderText(u"YYYY-MM-DD"_s);
        if (!ParseKeywordDate(keyword->text()).isValid()) keyword->clear();
    } else {
        const QValidator *old = keyword->validator();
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
