/*
 * Turns bound values into the text the databases receive, and reads date text back. ClassifyValue
 * sorts a value by its stored type, and ValueBytes writes it out, sending dates through
 * IsoDateTimeText so they share one sortable form. ParseDbDateTime walks its input with two small
 * helpers that share a position and move it only past what they accept.
 */
#include "platform/db/db_values.h"

#include <cmath>

using namespace Qt::StringLiterals;

ValueClass ClassifyValue(const QVariant &value) {
    if (!value.isValid() || value.isNull()) return ValueClass::Null;
    switch (value.typeId()) {
    case QMetaType::Bool: return ValueClass::Bool;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return ValueClass::Int;
    case QMetaType::Double:
    case QMetaType::Float: return ValueClass::Real;
    case QMetaType::QByteArray: return ValueClass::Bytes;
    // Dates and times land here as well: they travel as text.
    default: return ValueClass::Text;
    }
}

QByteArray ValueBytes(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? "true" : "false";
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isnan(d)) return "NaN";
        if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
        // 17 significant digits bring any double back unchanged; 0.1 is written as
        // 0.10000000000000001.
        return QByteArray::number(d, 'g', 17);
    }
    case QMetaType::QByteArray: return value.toByteArray();
    case QMetaType::QDateTime: return IsoDateTimeText(value.toDateTime()).toUtf8();
    // A bare date gets the time at which its day starts, normally 00:00:00.
    case QMetaType::QDate: return IsoDateTimeText(value.toDate().startOfDay()).toUtf8();
    case QMetaType::QTime: return value.toTime().toString(u"HH:mm:ss"_s).toUtf8();
    default: return value.toString().toUtf8();
    }
}

QString IsoDateTimeText(const QDateTime &time) {
    return time.isValid() ? time.toString(u"yyyy-MM-dd HH:mm:ss"_s) : QString();
}

namespace {

// Reads up to maxDigits ASCII digits at pos; -1 when there is none.
int ReadNumber(const QString &text, qsizetype &pos, int maxDigits) {
    int value = 0;
    int digits = 0;
    // The digit limit also keeps the int from overflowing: the callers ask for at most 9 digits.
    while (pos < text.size() && digits < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits ? value : -1;
}

bool Skip(const QString &text, qsizetype &pos, QStringView separators) {
    if (pos < text.size() && separators.contains(text[pos])) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

QDateTime ParseDbDateTime(const QString &input) {
    // "2023年7月1日" reads 2023, 7 and 1, each followed by its sign, and ends there with the time
    // left at 00:00:00. Once a time begins, hour and minute are required and seconds are optional.
    const QString text = input.trimmed();
    qsizetype pos = 0;
    const int year = ReadNumber(text, pos, 4);
    if (year < 0 || !Skip(text, pos, u"-/.年")) return {};
    const int month = ReadNumber(text, pos, 2);
    if (month < 0 || !Skip(text, pos, u"-/.月")) return {};
    const int day = ReadNumber(text, pos, 2);
    if (day < 0) return {};
    Skip(text, pos, u"日");
    int hour = 0, minute = 0, second = 0;
    if (pos < text.size()) {
        if (!Skip(text, pos, u" T")) return {};
        while (Skip(text, pos, u" ")) {}
        hour = ReadNumber(text, pos, 2);
        if (hour < 0 || !Skip(text, pos, u":时")) return {};
        minute = ReadNumber(text, pos, 2);
        if (minute < 0) return {};
        if (Skip(text, pos, u":分")) {
            second = ReadNumber(text, pos, 2);
            if (second < 0) return {};
            Skip(text, pos, u"秒");
            if (Skip(text, pos, u".")) {  // fractions are dropped, as timestamp(0) does
                if (ReadNumber(text, pos, 9) < 0) return {};
            }
        }
        // Text left over refuses the whole input instead of being ignored.
        if (pos != text.size()) return {};
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Catches numbers that read well but do not exist, such as February 30 or hour 24.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}
