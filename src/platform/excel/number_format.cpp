#include "platform/excel/number_format.h"

#include "platform/text.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <cmath>

NumberFormatKind ClassifyFormatCode(const QString &code) {
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char16_t c = code[i].toLower().unicode();
        if (c == u';') break; // later sections are for negatives, zero and text
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0) break;
            continue;
        }
        // An escaped character, or the character after a padding or fill mark, is shown as is.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0) break;
            // [h], [mm], [ss] are elapsed times; [Red], [$-804], [DBNum1] only decorate.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            bool elapsed = !inner.isEmpty();
            for (QChar ch : inner)
                elapsed = elapsed && (ch == u'h' || ch == u'm' || ch == u's');
            if (elapsed) time = true;
            i = end;
            continue;
        }
        if (c == u'y' || c == u'd')
            date = true;
        else if (c == u'h' || c == u's')
            time = true;
        else if (c == u'm')
            month = true;
    }
    // "m" next to hours or seconds is minutes; on its own it is the month.
    if (month && !time) date = true;
    if (date && time) return NumberFormatKind::DateTime;
    if (date) return NumberFormatKind::Date;
    if (time) return NumberFormatKind::Time;
    return NumberFormatKind::Number;
}

NumberFormatKind BuiltInFormatKind(int formatId) {
    // 27 to 36 and 50 to 58 are the zh-CN ones: yyyy"年"m"月", m"月"d"日", h"时"mm"分" ...
    static constexpr int dates[] = {14, 15, 16, 17, 27, 28, 29, 30, 31, 36, 50, 51, 52, 53, 54, 57, 58};
    static constexpr int times[] = {18, 19, 20, 21, 32, 33, 34, 35, 45, 46, 47, 55, 56};
    if (formatId == 22) return NumberFormatKind::DateTime;
    if (std::find(std::begin(dates), std::end(dates), formatId) != std::end(dates))
        return NumberFormatKind::Date;
    if (std::find(std::begin(times), std::end(times), formatId) != std::end(times))
        return NumberFormatKind::Time;
    return NumberFormatKind::Number;
}

QString SerialDateText(double serial, NumberFormatKind kind, bool date1904) {
    // 2958466 is 10000-01-01 in the 1900 system.
    if (kind == NumberFormatKind::Number || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return SheetNumberText(serial);
    const qint64 totalSeconds = std::llround(serial * 86400.0);
    const qint64 days = totalSeconds / 86400;
    const int seconds = int(totalSeconds % 86400);
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (kind == NumberFormatKind::Time) return clock;

    QString day;
    if (date1904) {
        day = QDate(1904, 1, 1).addDays(days).toString(u"yyyy-MM-dd");
    } else if (days == 60) {
        day = QStringLiteral("1900-02-29"); // the day that the 1900 system counts and the calendar lacks
    } else {
        day = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(u"yyyy-MM-dd");
    }
    if (day.size() != 10) return SheetNumberText(serial); // past 9999 in the 1904 system
    return kind == NumberFormatKind::DateTime ? day + u' ' + clock : day;
}

QString SheetNumberText(double value) {
    if (std::isfinite(value) && std::fabs(value) < 1e13) {
        if (value == std::trunc(value)) return QString::number(qint64(value));
        // The shortest text that reads back as the value: when it has 13 significant digits or
        // fewer, rounding to 13 digits gives the same digits, so it is what ToText would give.
        if (std::fabs(value) >= 1e-7) {
            char buffer[64];
            const auto [end, ec] =
                std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
            if (ec == std::errc()) {
                int significant = 0;
                bool leading = true;
                for (const char *p = buffer; p < end; ++p) {
                    if (*p < '0' || *p > '9') continue;
                    if (leading && *p == '0') continue;
                    leading = false;
                    ++significant;
                }
                if (significant <= 13) return QString::fromLatin1(buffer, end - buffer);
            }
        }
    }
    return ToText(value);
}

QString CellNumberText(double value, NumberFormatKind kind, bool date1904) {
    return kind == NumberFormatKind::Number ? SheetNumberText(value) : SerialDateText(value, kind, date1904);
}
