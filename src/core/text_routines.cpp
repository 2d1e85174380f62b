#include "core/text_routines.h"

#include "platform/host.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <iterator>

namespace {

struct PinyinEntry {
    char16_t codePoint;
    char initial;
};

constexpr PinyinEntry kPinyinTable[] = {
#include "pinyin_table.inc"
};

char PinyinInitial(char16_t codePoint) {
    const auto *end = std::end(kPinyinTable);
    const auto *it = std::lower_bound(std::begin(kPinyinTable), end, codePoint,
                                      [](const PinyinEntry &e, char16_t c) { return e.codePoint < c; });
    return it != end && it->codePoint == codePoint ? it->initial : 0;
}

} // namespace

QString PadNumber(qint64 number, int width) {
    const QString text = QString::number(number);
    if (width <= 0) return {};
    if (text.size() < width) return QString(width - text.size(), u'0') + text;
    return text.right(width);
}

QString FormatDateTime(const QDateTime &time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return PadNumber(d.year(), 4) + u'-' + PadNumber(d.month(), 2) + u'-' + PadNumber(d.day(), 2) + u' ' +
           PadNumber(t.hour(), 2) + u':' + PadNumber(t.minute(), 2) + u':' + PadNumber(t.second(), 2);
}

QString FormatDateTime() { return FormatDateTime(Now()); }

QString TimeStampText(bool compact) {
    const QDateTime now = Now();
    const QDate d = now.date();
    const QTime t = now.time();
    const auto n = [](int v) { return QString::number(v); };
    if (compact) return n(d.year()) + n(d.month()) + n(d.day()) + n(t.hour()) + n(t.minute()) + n(t.second());
    return n(d.year()) + u'-' + n(d.month()) + u'-' + n(d.day()) + u' ' + n(t.hour()) + u':' + n(t.minute()) +
           u':' + n(t.second());
}

QString UniqueStampedName(const QString &folder, const QString &extension) {
    if (!QFileInfo(folder).isDir()) return {};
    QString ext = extension;
    while (ext.startsWith(u'.')) ext.remove(0, 1);
    const QString suffix = ext.isEmpty() ? QString() : u'.' + ext;
    const QString stamp = TimeStampText(true);
    for (int i = 0; i < 100000; ++i) {
        const QString name = i == 0 ? stamp + suffix : stamp + u'_' + QString::number(i) + suffix;
        const QString path = folder + u'/' + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return name;
        if (!QFileInfo::exists(path)) return {};  // not taken, yet not creatable: the folder refuses
    }
    return {};
}

QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker, int startPosition,
                    bool caseSensitive) {
    const QString quote = QStringLiteral("\"");
    const QString start = QString(startMarker).replace(u"#引号"_qs, quote);
    const QString end = QString(endMarker).replace(u"#引号"_qs, quote);
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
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
    QString out;
    out.reserve(half.size());
    for (QChar c : half) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out += c;
        } else if (const char initial = PinyinInitial(u)) {
            out += QChar(initial);
        }
    }
    return out;
}

bool IsGbHanzi(const QByteArray &gbkBytes) {
    QByteArray bytes = gbkBytes;
    bytes.replace(' ', QByteArray());
    if (bytes.size() <= 1) return false;
    const auto first = uchar(bytes[0]), second = uchar(bytes[1]);
    return first >= 176 && first <= 247 && second > 160 && second != 255;
}

bool IsGbHanzi(QChar character) {
    if (character.unicode() < 0x80 || character.isSurrogate()) return false;
    return IsGbHanzi(GbkBytes(QString(character)));
}
