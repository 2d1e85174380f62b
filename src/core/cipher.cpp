#include "core/cipher.h"

#include <QRandomGenerator>

namespace {

// Fixed once: values already written are readable only with this order.
constexpr char16_t kBaseAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char kDefaultKey[] = "kqe52906283847";

bool IsAlphanumeric(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

QString ConfigKey() {
    const QString key = qEnvironmentVariable("CLINIC_CONFIG_KEY");
    return key.isEmpty() ? QString::fromLatin1(kDefaultKey) : key;
}

QString WorkingAlphabet(const QString &key, const RotationNumbers &rotations) {
    QString w;
    for (QChar c : key)
        if (IsAlphanumeric(c)) w += c;
    w += QString::fromUtf16(kBaseAlphabet);
    for (int n : rotations) {
        const qsizetype k = qMax(0, n);
        w = w.right(k) + w + w.left(k);
    }
    QString alphabet;
    alphabet.reserve(64);
    bool seen[128] = {};
    for (QChar c : w) {
        const char16_t u = c.unicode();
        if (!seen[u]) {
            seen[u] = true;
            alphabet += c;
        }
    }
    return alphabet + QStringLiteral("+/");
}

QString EncipherConfigValue(const QString &text, const QString &key) {
    RotationNumbers rotations;
    for (int &n : rotations) n = int(QRandomGenerator::global()->bounded(10, 49));
    return EncipherConfigValue(text, key, rotations);
}

QString EncipherConfigValue(const QString &text, const QString &key, const RotationNumbers &rotations) {
    if (text.isEmpty()) return {};
    QByteArray bytes = text.toUtf8();
    const qsizetype r = bytes.size() % 3;
    if (r > 0) bytes.append(3 - r, '\0');
    const QString w = WorkingAlphabet(key, rotations);
    QString body;
    body.reserve(bytes.size() / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const auto b1 = uchar(bytes[i]), b2 = uchar(bytes[i + 1]), b3 = uchar(bytes[i + 2]);
        body += w[b1 >> 2];
        body += w[((b1 & 3) << 4) + (b2 >> 4)];
        body += w[((b2 & 15) << 2) + (b3 >> 6)];
        body += w[b3 & 63];
    }
    if (r == 1) body.replace(body.size() - 2, 2, QStringLiteral("=="));
    else if (r == 2) body.replace(body.size() - 1, 1, QStringLiteral("="));
    QString head;
    for (int n : rotations) head += QString::number(n).rightJustified(2, u'0');
    return head + body;
}

QString DecipherConfigValue(const QString &text, const QString &key) {
    if (text.size() < 10) return {};
    RotationNumbers rotations;
    for (int i = 0; i < 5; ++i) {
        const QChar hi = text[2 * i], lo = text[2 * i + 1];
        if (!hi.isDigit() || !lo.isDigit() || hi.unicode() > u'9' || lo.unicode() > u'9') return {};
        rotations[size_t(i)] = (hi.unicode() - u'0') * 10 + (lo.unicode() - u'0');
    }
    const QString w = WorkingAlphabet(key, rotations);
    int position[128];
    std::fill(std::begin(position), std::end(position), -1);
    for (qsizetype i = 0; i < w.size(); ++i) position[w[i].unicode()] = int(i);

    QString body;
    for (QChar c : QStringView(text).mid(10))
        if (c != u' ' && c != u'\r' && c != u'\n') body += c;

    QByteArray out;
    out.reserve(body.size() / 4 * 3 + 3);
    for (qsizetype g = 0; g < body.size(); g += 4) {
        int s[4] = {0, 0, 0, 0};
        int stop = 0;  // 1-based place of the character that ended the group, 0 when none did
        for (int j = 0; j < 4; ++j) {
            // The end of the text stops the group like a character outside the alphabet, so a
            // truncated last group keeps only the bytes its characters really carry.
            if (g + j >= body.size()) {
                stop = j + 1;
                break;
            }
            const char16_t u = body[g + j].unicode();
            const int p = u < 128 ? position[u] : -1;
            if (p < 0) {
                stop = j + 1;
                break;
            }
            s[j] = p;
        }
        out += char(((s[0] << 2) | (s[1] >> 4)) & 0xFF);
        out += char(((s[1] << 4) | (s[2] >> 2)) & 0xFF);
        out += char(((s[2] << 6) | s[3]) & 0xFF);
        const bool last = g + 4 >= body.size();
        // Only the last group's stop drops bytes, and never more than the group added.
        if (last && stop > 0) out.chop(qMin(5 - stop, 3));
    }
    const qsizetype zero = out.indexOf('\0');
    if (zero >= 0) out.truncate(zero);
    return QString::fromUtf8(out);
}
