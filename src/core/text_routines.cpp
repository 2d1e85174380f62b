/*
 * Formats numbers and times, makes unused file names, cuts text between markers, and derives
 * pinyin initials and hanzi tests from characters. The pinyin part works on sorted tables included
 * at compile time: PinyinInitials walks the text, tries the longest phrase through
 * AppendPhraseInitials, and falls back to PinyinInitial for a single character. The lookups are
 * binary searches, so the tables must stay sorted by UTF-16 code unit. The functions share no
 * changing state.
 */
#include "core/text_routines.h"

#include "platform/host.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace {

// One character and its initial; PinyinInitial relies on the table being in ascending codePoint
// order.
struct PinyinEntry {
    char16_t codePoint;
    char initial;
};

// The phrases of one length, sorted and run together; the initials are stored only for the
// phrases whose initials differ from those of their single characters.
struct PinyinPhraseBucket {
    std::size_t length;
    // Phrase n starts at phrases + n * length, with no separator between phrases.
    const char16_t *phrases;
    // Counted in phrases, not characters.
    std::size_t count;
    const std::uint32_t *differing;  // sorted phrase indexes
    const char *differingInitials;   // length letters for each of them
    std::size_t differingCount;
};

#include "pinyin_table.inc"

// Returns 0 for a character the table lacks; callers then add nothing for it.
char PinyinInitial(char16_t codePoint) {
    const auto *end = std::end(kPinyinCharacters);
    const auto *it = std::lower_bound(std::begin(kPinyinCharacters), end, codePoint,
                                      [](const PinyinEntry &e, char16_t c) { return e.codePoint < c; });
    return it != end && it->codePoint == codePoint ? it->initial : 0;
}

const PinyinPhraseBucket *PhraseBucket(std::size_t length) {
    for (const PinyinPhraseBucket &bucket : kPinyinPhrases)
        if (bucket.length == length) return &bucket;
    return nullptr;
}

// Limits how far PinyinInitials looks ahead. It is computed at compile time, so a longer phrase
// bucket in the table raises it without a change here.
constexpr std::size_t kLongestPhrase = std::max_element(std::begin(kPinyinPhrases), std::end(kPinyinPhrases),
                                                        [](const PinyinPhraseBucket &a, const PinyinPhraseBucket &b) {
                                                            return a.length < b.length;
                                                        })->length;

// Appends the initials of the phrase of that length at the text's start; false when there is none.
bool AppendPhraseInitials(std::u16string_view text, std::size_t length, QString &out) {
    const PinyinPhraseBucket *bucket = PhraseBucket(length);
    if (!bucket || text.size() < length) return false;
    const std::u16string_view key = text.substr(0, length);
    // Finds the first phrase not less than key; low ends at count when all phrases are smaller.
    std::size_t low = 0, high = bucket->count;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        // With length 2, phrase 3 is read from characters 6 and 7.
        const std::u16string_view phrase(bucket->phrases + mid * length, length);
        if (phrase < key) low = mid + 1;
        else high = mid;
    }
    // low is compared with count first, because the phrase at count would lie beyond the table.
    if (low == bucket->count || std::u16string_view(bucket->phrases + low * length, length) != key) return false;
    const std::uint32_t *differingEnd = bucket->differing + bucket->differingCount;
    // Looks for this phrase among those with their own initials. If differing holds 4, 9, 15 and
    // low is 9, own is at position 1, and with length 2 the letters are read from offset 2.
    const std::uint32_t *own = std::lower_bound(bucket->differing, differingEnd, std::uint32_t(low));
    if (own != differingEnd && *own == low) {
        out += QLatin1StringView(bucket->differingInitials + (own - bucket->differing) * length, qsizetype(length));
    } else {
        // The phrase is known but has no entry of its own, so its characters' single initials are
        // right for it.
        for (const char16_t c : key)
            if (const char initial = PinyinInitial(c)) out += QChar(initial);
    }
    return true;
}

} // namespace

// Pads with zeros on the left, or keeps only the last digits when the number is too long: 7 at
// width 3 gives "007", 2023 at width 2 gives "23". A width of 0 or less gives an empty text.
QString PadNumber(qint64 number, int width) {
    const QString text = QString::number(number);
    if (width <= 0) return {};
    if (text.size() < width) return QString(width - text.size(), u'0') + text;
    return text.right(width);
}

// Each field has a fixed width, as in "2023-07-01 08:05:09", so for four-digit years comparing the
// texts also compares the times.
QString FormatDateTime(const QDateTime &time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return PadNumber(d.year(), 4) + u'-' + PadNumber(d.month(), 2) + u'-' + PadNumber(d.day(), 2) + u' ' +
           PadNumber(t.hour(), 2) + u':' + PadNumber(t.minute(), 2) + u':' + PadNumber(t.second(), 2);
}

QString FormatDateTime() { return FormatDateTime(Now()); }

// Fields are not padded: 2023-07-01 08:05:09 gives "2023-7-1 8:5:9", or "202371859" when compact.
// Different moments can share one compact text, so it is not unique by itself.
QString TimeStampText(bool compact) {
    const QDateTime now = Now();
    const QDate d = now.date();
    const QTime t = now.time();
    const auto n = [](int v) { return QString::number(v); };
    if (compact) return n(d.year()) + n(d.month()) + n(d.day()) + n(t.hour()) + n(t.minute()) + n(t.second());
    return n(d.year()) + u'-' + n(d.month()) + u'-' + n(d.day()) + u' ' + n(t.hour()) + u':' + n(t.minute()) +
           u':' + n(t.second());
}

// Returns the bare file name without the folder, and leaves an empty file of that name behind,
// which reserves it. An empty result means the folder is missing, refuses new files, or had no
// free name among 100000 tries.
QString UniqueStampedName(const QString &folder, const QString &extension) {
    if (!QFileInfo(folder).isDir()) return {};
    // Leading dots are stripped so that "txt" and ".txt" give the same name.
    QString ext = extension;
    while (ext.startsWith(u'.')) ext.remove(0, 1);
    const QString suffix = ext.isEmpty() ? QString() : u'.' + ext;
    const QString stamp = TimeStampText(true);
    for (int i = 0; i < 100000; ++i) {
        const QString name = i == 0 ? stamp + suffix : stamp + u'_' + QString::number(i) + suffix;
        const QString path = folder + u'/' + name;
        QFile file(path);
        // NewOnly makes the open fail if the file exists, so checking and creating are one step
        // and two callers cannot get the same name.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
        if (!QFileInfo::exists(path)) return {};  // not taken, yet not creatable: the folder refuses
    }
    return {};
}

// Finds the first start marker at or after the 1-based position and returns what lies before the
// next end marker: "a=[x];" with "[" and "]" gives "x". Within the markers #引号 stands for a double
// quote. A missing marker gives an empty text, just as two adjacent markers do.
QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker, int startPosition,
                    bool caseSensitive) {
    const QString quote = QStringLiteral("\"");
    const QString start = QString(startMarker).replace(u"#引号"_qs, quote);
    const QString end = QString(endMarker).replace(u"#引号"_qs, quote);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Turns the 1-based position into an index; 0 and negative positions count as 1.
    const qsizetype from = qMax(startPosition, 1) - 1;
    if (from > text.size()) return {};
    const qsizetype at = text.indexOf(start, from, cs);
    if (at < 0) return {};
    const QString rest = text.mid(at + start.size());
    // The end marker is searched from the start of the rest, whatever the start position was.
    const qsizetype stop = rest.indexOf(end, 0, cs);
    if (stop < 0) return {};
    return rest.left(stop);
}

QString PinyinInitials(const QString &text) {
    const QString half = ToHalfWidth(text);
    // The view points into half's buffer, so half must stay alive and unchanged while the loop
    // runs.
    const std::u16string_view view(reinterpret_cast<const char16_t *>(half.utf16()), std::size_t(half.size()));
    QString out;
    out.reserve(half.size());
    std::size_t i = 0;
    while (i < view.size()) {
        const char16_t u = view[i];
        // ASCII characters are copied unchanged, so digits and Latin letters stay in the result.
        if (u < 0x80) {
            out += QChar(u);
            ++i;
            continue;
        }
        // The longest phrase first: its readings beat those of its characters one by one.
        std::size_t run = 1;
        while (run < kLongestPhrase && i + run < view.size() && view[i + run] >= 0x80) ++run;
        bool matched = false;
        // A run of 4 tries lengths 4, 3 and 2; a run of 1 skips the loop. A match moves i past the
        // whole phrase.
        for (std::size_t length = run; length >= 2 && !matched; --length) {
            matched = AppendPhraseInitials(view.substr(i), length, out);
            if (matched) i += length;
        }
        if (matched) continue;
        // A character without a reading, such as a punctuation mark the table lacks, is left out,
        // so the result can be shorter than the text.
        if (const char initial = PinyinInitial(u)) out += QChar(initial);
        ++i;
    }
    return out;
}

// Removes spaces and then judges only the first two bytes: the lead byte must be 176 to 247 and
// the trail byte 161 to 254, the range of the GB2312 hanzi. 啊, bytes 176 and 161, passes; a GBK
// character with a trail byte below 161 does not.
bool IsGbHanzi(const QByteArray &gbkBytes) {
    QByteArray bytes = gbkBytes;
    bytes.replace(' ', QByteArray());
    if (bytes.size() <= 1) return false;
    const auto first = uchar(bytes[0]), second = uchar(bytes[1]);
    return first >= 176 && first <= 247 && second > 160 && second != 255;
}

bool IsGbHanzi(QChar character) {
    // ASCII cannot be a hanzi, and half of a surrogate pair is no character by itself, so both are
    // refused before the conversion.
    if (character.unicode() < 0x80 || character.isSurrogate()) return false;
    return IsGbHanzi(GbkBytes(QString(character)));
}
