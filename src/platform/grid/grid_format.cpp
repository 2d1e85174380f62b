/*
 * Turns stored cell text into what a cell shows, and the colour and font values of the grid calls
 * into ones Qt can use. FormatGridCell picks a formatter by cell kind; a formatter either builds a
 * complete new text or hands its input back untouched, so text it cannot read stays visible. Font
 * names are looked up once and then answered from a cache that lasts as long as the program.
 */
#include "platform/grid/grid_format.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads 1 to maxDigits digits at text[i]; -1 when there are none.
int ReadNumber(const QString &text, qsizetype &i, int maxDigits) {
    int value = 0, digits = 0;
    while (i < text.size() && digits < maxDigits && IsDigit(text[i])) {
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
        ++digits;
    }
    // Zero is a valid result, so a missing number needs its own value: "00" gives 0, "x" gives -1
    // and leaves i where it was.
    return digits ? value : -1;
}

// Only the leading date counts: "2024/3/5 10:30" shows as "2024-03-05". Both separators must be
// the same character.
QString FormatDate(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    const qsizetype start = i;
    const int year = ReadNumber(text, i, 4);
    // The year needs all four digits, so "24-3-5" stays as stored.
    if (year < 0 || i - start != 4 || i >= text.size() || (text[i] != u'-' && text[i] != u'/')) return text;
    const QChar separator = text[i++];
    const int month = ReadNumber(text, i, 2);
    if (month < 1 || month > 12 || i >= text.size() || text[i] != separator) return text;
    ++i;
    const int day = ReadNumber(text, i, 2);
    // ReadNumber stops after two digits, so a digit still waiting means a longer number:
    // "2024-03-051" is not cut to day 5.
    if (day < 1 || day > 31 || (i < text.size() && IsDigit(text[i]))) return text;
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString FormatTwoDecimals(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) return text;
    QString shown = QString::number(value, 'f', 2);
    // Rounding can leave a bare minus sign: -0.001 becomes "-0.00".
    if (shown == QLatin1String("-0.00")) shown = QStringLiteral("0.00");
    return shown;
}

const QStringList &SerifCandidates() {
    static const QStringList list{u"Noto Serif CJK SC"_qs, u"Source Han Serif SC"_qs, u"AR PL UMing CN"_qs,
                                  u"AR PL SungtiL GB"_qs};
    return list;
}

const QStringList &SansCandidates() {
    static const QStringList list{u"Noto Sans CJK SC"_qs, u"Source Han Sans SC"_qs, u"WenQuanYi Zen Hei"_qs,
                                  u"WenQuanYi Micro Hei"_qs, u"Droid Sans Fallback"_qs};
    return list;
}

QString FirstInstalled(const QStringList &first, const QStringList &second) {
    const QStringList installed = QFontDatabase::families();
    for (const QStringList *list : {&first, &second})
        for (const QString &family : *list)
            if (installed.contains(family, Qt::CaseInsensitive)) return family;
    return {};
}

} // namespace

QString FormatGridCell(int kind, const QString &text) {
    switch (kind) {
    case GridKind::TwoDecimals:
    case GridKind::Decimal: return FormatTwoDecimals(text);
    case GridKind::Date: return FormatDate(text);
    default: return text;
    }
}

bool GridCheckTicked(const QString &text) {
    const QString t = text.trimmed();
    return t == QLatin1String("1") || t == QLatin1String("-1") || t.compare(u"true", Qt::CaseInsensitive) == 0;
}

// Red is the lowest byte: 0xC06000 gives red 0x00, green 0x60 and blue 0xC0.
QColor ColourFromBgr(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QString ResolveFontFamily(const QString &family) {
    static QHash<QString, QString> cache;
    auto it = cache.constFind(family);
    if (it != cache.constEnd()) return *it;

    static const QStringList serifNames{u"宋体"_qs, u"新宋体"_qs, u"仿宋"_qs, u"楷体"_qs, u"SimSun"_qs,
                                        u"NSimSun"_qs};
    static const QStringList sansNames{u"黑体"_qs, u"微软雅黑"_qs, u"SimHei"_qs, u"Microsoft YaHei"_qs};
    QString resolved = family;
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive)) {
        QString cjk;
        if (serifNames.contains(family, Qt::CaseInsensitive)) cjk = FirstInstalled(SerifCandidates(), SansCandidates());
        else if (sansNames.contains(family, Qt::CaseInsensitive))
            cjk = FirstInstalled(SansCandidates(), SerifCandidates());
        // With no candidate installed the requested name is kept, and Qt's own font matching
        // decides.
        if (!cjk.isEmpty()) resolved = cjk;
    }
    cache.insert(family, resolved);
    return resolved;
}
