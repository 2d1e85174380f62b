#include "platform/excel/xlsx_text.h"

#include <QStringDecoder>

namespace {

// A character that goes into the XML as it is.
bool Plain(char16_t c) {
    if (c < 0x20) return c == u'\t' || c == u'\n';
    return c != 0xFFFE && c != 0xFFFF;
}

bool IsHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "_x" and four hex digits at i.
bool CodeStartAt(const QString &text, qsizetype i) {
    if (i + 6 > text.size() || text[i] != u'_' || text[i + 1] != u'x') return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!IsHex(text[k])) return false;
    return true;
}

// "_xHHHH_" at i.
bool CodeAt(const QString &text, qsizetype i) {
    return CodeStartAt(text, i) && i + 6 < text.size() && text[i + 6] == u'_';
}

// The character at i is written as its code: not plain, or half of a pair that is not there.
bool Escaped(const QString &text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate()) return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !text[i - 1].isHighSurrogate();
    return !Plain(c.unicode());
}

// An underscore that the reader would take for the start of a code: followed by "x", four hex
// digits and an underscore, or a character that is written as a code (which starts with one).
bool EscapedUnderscore(const QString &text, qsizetype i) {
    return CodeStartAt(text, i) && i + 6 < text.size() && (text[i + 6] == u'_' || Escaped(text, i + 6));
}

void AppendCode(QString &out, char16_t code) {
    out += QStringLiteral("_x") + QString::number(uint(code), 16).rightJustified(4, u'0').toUpper() + u'_';
}

} // namespace

QString EscapeXlsxText(const QString &text) {
    qsizetype i = 0;
    while (i < text.size() && !Escaped(text, i) && !EscapedUnderscore(text, i))
        ++i;
    if (i == text.size()) return text;
    QString out = text.left(i);
    out.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        if (Escaped(text, i) || EscapedUnderscore(text, i))
            AppendCode(out, text[i].unicode());
        else
            out += text[i];
    }
    return out;
}

QString UnescapeXlsxText(const QString &text) {
    if (!text.contains(u"_x")) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (CodeAt(text, i)) {
            out += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 6;
            continue;
        }
        out += text[i];
    }
    return out;
}

QString CellTextFromXml(QByteArrayView utf8) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return UnescapeXlsxText(decoder.decode(utf8));
}
