/*
 * Turns variants into report text and reads numbers and dates back out of variants. FormatValue
 * picks the path by format name: money and number go through ReadNumber, the other formats through
 * ReadDateTime, and a value that cannot be read that way falls back to PlainText. ReportNumberText
 * writes the reals for both the number format and the plain fallback, so the two look alike.
 */
#include "reportlib/report_format.h"

#include <cmath>

QString ReportNumberText(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    if (value == 0) return QStringLiteral("0");
    // Zero has to be gone before the logarithm. For 123456.75 the magnitude is 5, so 7 decimals
    // are written, 123456.7500000, and the zeros are then cut; from magnitude 12 up no decimals
    // are left.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(12 - magnitude, 0, 15);
    QString text = QString::number(value, 'f', decimals);
    // Without a decimal point the trailing zeros belong to the number, as in 1000000000000000.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
    }
    if (text == u"-0") text = QStringLiteral("0");
    return text;
}

namespace {

bool ReadNumber(const QVariant &value, double *number) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: *number = value.toDouble(); return std::isfinite(*number);
    case QMetaType::QString: {
        bool ok = false;
        *number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(*number);
    }
    default: return false;
    }
}

QString PlainText(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return ReportNumberText(value.toDouble());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return value.toString();
    }
}

} // namespace

bool ReadDateTime(const QVariant &value, QDateTime *time) {
    if (value.typeId() == QMetaType::QDateTime) {
        *time = value.toDateTime();
        return time->isValid();
    }
    if (value.typeId() == QMetaType::QDate) {
        *time = QDateTime(value.toDate(), QTime(0, 0));
        return time->isValid();
    }
    if (value.typeId() != QMetaType::QString) return false;
    const QString text = value.toString().trimmed();
    for (const char *pattern : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                                "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/M/d H:mm:ss", "yyyy/M/d"}) {
        // The whole text has to fit the pattern, and *time keeps its old value when none fits.
        const QDateTime t = QDateTime::fromString(text, QLatin1String(pattern));
        if (t.isValid()) {
            *time = t;
            return true;
        }
    }
    return false;
}

QString FormatValue(const QVariant &value, const QString &format) {
    if (!value.isValid() || value.isNull()) return {};
    if (format.isEmpty()) return PlainText(value);
    if (format == u"money" || format == u"number") {
        double number = 0;
        if (!ReadNumber(value, &number)) return PlainText(value);
        if (format == u"number") return ReportNumberText(number);
        // Half away from zero on the cent, with the binary noise of x.xx5 taken off first.
        const double cents = std::round(std::round(number * 100.0 * 1e6) / 1e6);
        // 1.005 times 100 comes out just under 100.5; the inner rounding restores 100.5, the outer
        // one gives 101 cents, and the text is 1.01.
        QString text = QString::number(cents / 100.0, 'f', 2);
        // -0.004 rounds to a negative zero.
        if (text == u"-0.00") text = QStringLiteral("0.00");
        return text;
    }
    QDateTime time;
    if (!ReadDateTime(value, &time)) return PlainText(value);
    if (format == u"date") return time.toString(QStringLiteral("yyyy-MM-dd"));
    if (format == u"datetime") return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (format == u"time") return time.toString(QStringLiteral("HH:mm"));
    return time.toString(format.mid(5));
}
