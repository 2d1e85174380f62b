#include "platform/chinese_numerals.h"

#include <cmath>
#include <cstdint>

namespace {

const char16_t digits[] = u"零壹贰叁肆伍陆柒捌玖";
const char16_t *const digitUnits[] = {u"", u"拾", u"佰", u"仟"};
const char16_t *const groupUnits[] = {u"", u"万", u"亿", u"万亿"};

// One group of four digits (1..9999): inner runs of zeros read as one 零, trailing ones as nothing.
QString GroupText(int group) {
    QString text;
    bool zero = false;
    for (int place = 3; place >= 0; --place) {
        const int d = group / int(std::pow(10, place)) % 10;
        if (d == 0) {
            zero = !text.isEmpty();
            continue;
        }
        if (zero) text += u'零';
        zero = false;
        text += digits[d];
        text += QString::fromUtf16(digitUnits[place]);
    }
    return text;
}

} // namespace

QString ChineseNumerals(double amount) {
    if (!std::isfinite(amount)) return {};
    // Cents, with the binary noise of values such as 0.285 taken off before rounding.
    double cents = std::round(std::fabs(amount) * 100.0 * 1e6) / 1e6;
    if (cents >= 1e14) return {};
    const int64_t total = std::llround(cents);
    const int64_t yuan = total / 100;
    const int jiao = int(total / 10 % 10);
    const int fen = int(total % 10);

    QString text;
    if (yuan > 0) {
        int groups[4];
        int64_t rest = yuan;
        for (int &g : groups) {
            g = int(rest % 10000);
            rest /= 10000;
        }
        bool zero = false;
        for (int i = 3; i >= 0; --i) {
            if (groups[i] == 0) {
                zero = !text.isEmpty();
                continue;
            }
            // A gap before this group (a zero group, or fewer than four digits in it) reads as 零.
            if (!text.isEmpty() && (zero || groups[i] < 1000)) text += u'零';
            zero = false;
            text += GroupText(groups[i]);
            text += QString::fromUtf16(groupUnits[i]);
        }
        text += u'元';
        if (jiao == 0 && fen == 0)
            text += u'整';
        else if (jiao == 0 || yuan % 10 == 0)
            text += u'零';
    }
    if (jiao != 0) {
        text += digits[jiao];
        text += u'角';
    }
    if (fen != 0) {
        text += digits[fen];
        text += u'分';
    }
    if (text.isEmpty()) return QStringLiteral("零元整");
    if (amount < 0) text.prepend(u'负');
    return text;
}
