/*
 * Turns the query bar's item, operator and keyword into one SQL condition, and sets the bar's
 * controls to fit the chosen item. Nothing here runs a query: the caller gets either a condition
 * to append or a message to show.
 */
#include "trade/counter_records.h"

#include "core/db_routines.h"
#include "core/record_query.h"
#include "platform/db/sql_dialect.h"
#include "platform/host.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

CounterRecordCondition BuildCounterRecordCondition(const QString &item, const QString &word, const QString &keyword,
                                                   const SqlDialect &dialect) {
    CounterRecordCondition result;
    if (keyword.isEmpty()) {
        result.message = u"关键字不能为空！"_s;
        return result;
    }
    // The inner condition gets no leading "and", because it directly follows the "where" of the
    // sub-select.
    if (item == kRecordNameItem) {
        // A sub-select gives the rows of an id list without writing every id into the SQL.
        result.condition = u" and a.患者ID in (select 编号 from YD_Hz where"_s
                           + BuildQueryCondition({}, u"姓名"_s, word, keyword, TextValue, dialect) + u")"_s;
    } else if (item == kRecordTimeItem) {
        // The date is checked first, so that a mistyped one ends in a message and not in an SQL
        // condition.
        if (!ParseKeywordDate(keyword).isValid()) {
            result.message = u"请输入正确的日期，如 2023-07-01！"_s;
            return result;
        }
        result.condition = BuildQueryCondition(u"and"_s, u"a.就诊时间"_s, word, keyword, DateValue, dialect);
    } else {
        // The item's text itself becomes the column name: 收费 gives a.收费. An item added to the list
        // needs its own branch unless it is named exactly like a column of YD_Zd.
        result.condition = BuildQueryCondition(u"and"_s, u"a."_s + item, word, keyword, TextValue, dialect);
    }
    result.ok = true;
    return result;
}

// Both lists are emptied first, so a second call does not double the entries.
void FillCounterRecordQueryBar(QComboBox &item, QComboBox &condition) {
    item.clear();
    item.addItems({kRecordNameItem, kRecordTimeItem, kRecordCashierItem});
    condition.clear();
    condition.addItems(QueryConditionWords());
    item.setCurrentIndex(0);
    condition.setCurrentIndex(0);
}

void ShowTodayInQueryBar(QComboBox &item, QComboBox &condition, QLineEdit &keyword) {
    item.setCurrentIndex(item.findText(kRecordTimeItem));
    // "Today" whatever operator the last query used.
    condition.setCurrentIndex(0);
    // Changing a list from code does not emit activated, so the keyword box has to be switched to
    // date input here.
    SetKeywordInputMode(&keyword, DateTimeInput);
    keyword.setEnabled(true);
    keyword.setText(Now().date().toString(u"yyyy-MM-dd"_s));
}

void UpdateCounterKeywordBox(QComboBox &item, QComboBox &condition, QLineEdit &keyword) {
    UpdateKeywordBox(&keyword, item.currentText() == kRecordTimeItem, condition.currentText());
}
