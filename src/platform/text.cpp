/*
 * Converts between text and numbers, measures and decodes GBK bytes, and steps dates within a
 * bounded calendar. The functions share no state and signal bad input through their results, such
 * as 0 or an invalid QDateTime, instead of throwing. ToInt builds on ToNumber, and GbkByteLength
 * on GbkBytes, so a change to the parsing or encoding reaches both.
 */
#include "platform/text.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsAscii(const QString &text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

} // namespace

QString ToText(double value) {
    // Zero of either sign ends here, so a negative zero does not become "-0".
    if (!std::isfinite(value) || value == 0) return QStringLiteral("0");
    // "%.12e" rounds to 13 significant digits: d.dddddddddddde±XX.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.12e", value);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    QByteArray digits;
    // Collects the bare digits without the point: 1234.5 prints as 1.234500000000e+03, giving
    // "12345" after trimming and exponent 3.
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.endsWith('0')) digits.chop(1);
    if (digits == "0") return QStringLiteral("0");

    QByteArray out;
    if (negative) out += '-';
    if (exponent < -7 || exponent >= 21) {
        // Far from ordinary amounts: keep the exponent form, which SQL reads as well.
        out += digits.left(1);
        if (digits.size() > 1) out += '.' + digits.mid(1);
        out += exponent < 0 ? "e-" : "e+";
        out += QByteArray::number(std::abs(exponent));
    } else if (exponent < 0) {
        // 0.05 has digits "5" and exponent -2, so one zero goes between "0." and the 5.
        out += "0." + QByteArray(-exponent - 1, '0') + digits;
    } else if (digits.size() <= exponent + 1) {
        // The digits end at or before the units place: 1500 has digits "15" and exponent 3, so two
        // zeros are appended.
        out += digits + QByteArray(exponent + 1 - digits.size(), '0');
    } else {
        // The integer part has exponent + 1 digits: "12345" with exponent 3 splits into "1234" and
        // "5".
        out += digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
    }
    return QString::fromLatin1(out);
}

QString ToText(qint64 value) { return QString::number(value); }

double ToNumber(const QString &text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < n && IsAsciiDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsAsciiDigit(text[i])) ++i, ++digits;
    }
    // A sign or point without a digit, such as "-" or ".", is no number.
    if (digits == 0) return 0;
    // The exponent is taken only if a digit follows it, so "12e" and "12e+x" both read as 12.
    qsizetype end = i;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
        qsizetype expDigits = 0;
        while (j < n && IsAsciiDigit(text[j])) ++j, ++expDigits;
        if (expDigits > 0) end = j;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toLatin1().toDouble(&ok);
    // A number too large for a double, such as "1e999", gives 0 rather than infinity.
    return ok && std::isfinite(value) ? value : 0;
}

int ToInt(const QString &text) {
    const double value = std::trunc(ToNumber(text));
    // Clamped before the cast, because converting an out-of-range double to int is undefined.
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    return int(value);
}

QByteArray GbkBytes(const QString &text) {
    // ASCII has the same bytes in GB18030, so no encoder is needed.
    if (IsAscii(text)) return text.toLatin1();
    QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

int GbkByteLength(const QString &text) {
    if (IsAscii(text)) return int(text.size());
    return int(GbkBytes(text).size());
}

QString FromGbk(const QByteArray &bytes) {
    QStringDecoder decoder("GB18030", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool IsValidUtf8(const QByteArray &bytes) {
    // Stateless makes a sequence cut off at the end an error instead of leaving it pending for a
    // next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);  // decodes only when turned into a QString
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString ToHalfWidth(const QString &text) {
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // The three ranges lie 0xFEE0 above their ASCII forms: U+FF21 becomes U+0041, "A".
        // Full-width punctuation falls outside them and is kept.
        if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A))
            c = QChar(char16_t(u - 0xFEE0));
    }
    return out;
}

QDateTime AddToTime(const QDateTime &time, TimeUnit unit, qint64 amount) {
    if (!time.isValid()) return {};
    // No step longer than the calendar's whole range can land in it; the bound also keeps the
    // multiplications below from overflowing.
    static const qint64 kDays = QDate(1, 1, 1).daysTo(QDate(9999, 12, 31));
    // Indexed by TimeUnit, so the order must match the enum. Year and Month have no fixed length;
    // their zeros must never be used as divisors, which the limit below ensures by choosing those
    // units first.
    static constexpr qint64 kSecondsPerUnit[] = {0, 0, 7 * 86400, 86400, 3600, 60, 1};
    const qint64 limit = unit == TimeUnit::Year    ? 9999
                         : unit == TimeUnit::Month ? 9999 * 12
                                                   : kDays * 86400 / kSecondsPerUnit[int(unit)];
    if (amount > limit || amount < -limit) return {};
    QDateTime result;
    switch (unit) {
    case TimeUnit::Year: result = time.addYears(int(amount)); break;
    case TimeUnit::Month: result = time.addMonths(int(amount)); break;
    case TimeUnit::Week:
    // Whole days go through addDays, two weeks being 14 days, which keeps the clock time where a
    // daylight-saving change would shift a step in seconds.
    case TimeUnit::Day: result = time.addDays(amount * (kSecondsPerUnit[int(unit)] / 86400)); break;
    case TimeUnit::Hour:
    case TimeUnit::Minute:
    case TimeUnit::Second: result = time.addSecs(amount * kSecondsPerUnit[int(unit)]); break;
    }
    const int year = result.date().year();
    if (!result.isValid() || year < 1 || year > 9999) return {};
    return result;
}
