// The text and time routines that read or write the texts of the database, files and boxes:
// numbers as text and back, GBK, full-width letters, time steps, padded numbers, stamps, text
// between markers and pinyin initials.

#include "fuzz_support.h"

#include "core/text_routines.h"
#include "platform/db/db_values.h"
#include "platform/text.h"

#include <QRegularExpression>
#include <cmath>
#include <cstring>

namespace {

// Julian day numbers count days without gaps, so InRange needs only two integer comparisons.
const qint64 kFirstDay = QDate(1, 1, 1).toJulianDay();
const qint64 kLastDay = QDate(9999, 12, 31).toJulianDay();

bool InRange(qint64 julianDay) {
    return julianDay >= kFirstDay && julianDay <= kLastDay;
}

// The eight bytes are taken as a raw bit pattern, so NaN, infinities and subnormals reach ToText
// too; those must still give some text, but only finite values are read back.
void CheckNumbers(fuzz::Input &in) {
    const uint64_t bits = in.u64();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    const QString text = ToText(value);
    FUZZ_CHECK(!text.isEmpty());
    if (std::isfinite(value) && (value == 0 || std::fabs(value) >= 1e-300)) {
        // 13 significant digits: the text reads back within half a unit of the 13th digit.
        const double back = ToNumber(text);
        // The tolerance is relative, so for a value of 0 it is 0 and the text must read back as
        // exactly zero.
        FUZZ_CHECK(std::fabs(back - value) <= std::fabs(value) * 1e-12);
    }
    FUZZ_CHECK(std::isfinite(ToNumber(in.text(40))));
    ToInt(in.text(40));
}

// The start day runs from 400 days before year 1 to 399 days after the end of 9999, so steps also
// begin outside the range that a valid result must lie in.
void CheckTimeStep(fuzz::Input &in) {
    const qint64 day = kFirstDay - 400 + qint64(in.u32() % uint32_t(kLastDay - kFirstDay + 800));
    const int second = int(in.u32() % 86400);
    const QDateTime time(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(second * 1000), Qt::UTC);
    const TimeUnit unit = TimeUnit(in.byte() % 7);
    qint64 amount = qint64(in.u64());
    if (in.byte() < 128) amount %= 100000; // small steps too, not only huge ones
    const QDateTime result = AddToTime(time, unit, amount);
    if (!result.isValid()) return;
    FUZZ_CHECK(InRange(result.date().toJulianDay()));

    // Indexed by the numeric value of TimeUnit, so the order here must follow the enum.
    static const qint64 secondsOf[] = {0, 0, 7 * 86400, 86400, 3600, 60, 1};
    if (unit == TimeUnit::Year || unit == TimeUnit::Month) {
        // Months are counted from zero: 2023-11 plus 3 months is 2023*12+10+3 = 24289 = 2024*12+1,
        // February 2024. The sum is 128 bits wide because a huge amount times 12 overflows 64.
        const __int128 months = __int128(time.date().year()) * 12 + time.date().month() - 1 +
                                __int128(amount) * (unit == TimeUnit::Year ? 12 : 1);
        FUZZ_CHECK(__int128(result.date().year()) * 12 + result.date().month() - 1 == months ||
                   time.date().year() < 1); // Qt's calendar has no year 0
        // A month step may only shorten the day, as when January 31 becomes the last day of
        // February.
        FUZZ_CHECK(result.date().day() <= time.date().day() && result.time() == time.time());
    } else {
        const __int128 expected = __int128(time.toSecsSinceEpoch()) + __int128(amount) * secondsOf[int(unit)];
        FUZZ_CHECK(__int128(result.toSecsSinceEpoch()) == expected);
    }
    const QString text = FormatDateTime(result);
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    FUZZ_CHECK(form.match(text).hasMatch());
    FUZZ_CHECK(ParseDbDateTime(text).isValid());
}

void CheckTexts(fuzz::Input &in) {
    const QString text = in.text(80);
    const QByteArray gbk = GbkBytes(text);
    FUZZ_CHECK(GbkByteLength(text) == gbk.size());
    FUZZ_CHECK(FromGbk(gbk) == text);
    FUZZ_CHECK(ToHalfWidth(text).size() == text.size());
    for (QChar c : PinyinInitials(text))
        FUZZ_CHECK(c.unicode() < 0x80);

    const QString start = in.text(6), end = in.text(6);
    // Gives -8 to 247, so positions before the start and past the end are tried.
    const int position = int(in.byte()) - 8;
    const QString between = TextBetween(text, start, end, position, in.byte() & 1);
    FUZZ_CHECK(text.contains(between));

    // The size must equal the width exactly, so a number longer than the width has to be cut;
    // width 0 asks for an empty text.
    const int width = in.byte() % 24;
    const QString padded = PadNumber(qint64(in.u64()), width);
    FUZZ_CHECK(padded.size() == width);

    ParseDbDateTime(in.text(30));
    IsValidUtf8(in.text(30).toUtf8() + in.rest());
}

} // namespace

// The three checks draw from one Input in turn, so changing their order or their reads changes
// what a saved corpus file means.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::Input in(data, size);
    CheckNumbers(in);
    CheckTimeStep(in);
    CheckTexts(in);
    return 0;
}
