#include "platform/ini.h"

#include "platform/run_directory.h"
#include "platform/text.h"

#include <optional>
#include <vector>

namespace {

struct IniLine {
    QString text;  // without its line end
    QString end;   // "\n", "\r\n" or "" for a last line without one
};

struct IniText {
    bool bom = false;
    QString newline = QStringLiteral("\n");
    std::vector<IniLine> lines;
};

bool SameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

IniText ParseIni(const QByteArray &raw) {
    IniText ini;
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        ini.bom = true;
        bytes.remove(0, 3);
    }
    const QString text = IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : FromGbk(bytes);
    const qsizetype firstBreak = text.indexOf(u'\n');
    if (firstBreak > 0 && text[firstBreak - 1] == u'\r') ini.newline = QStringLiteral("\r\n");
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype brk = text.indexOf(u'\n', pos);
        if (brk < 0) {
            ini.lines.push_back({text.mid(pos), QString()});
            break;
        }
        qsizetype contentEnd = brk;
        if (contentEnd > pos && text[contentEnd - 1] == u'\r') --contentEnd;
        ini.lines.push_back({text.mid(pos, contentEnd - pos), text.mid(contentEnd, brk + 1 - contentEnd)});
        pos = brk + 1;
    }
    return ini;
}

// The section name of a "[name]" line, or an empty optional for any other line.
std::optional<QStringView> SectionName(const QString &line) {
    const QStringView trimmed = QStringView(line).trimmed();
    if (!trimmed.startsWith(u'[')) return std::nullopt;
    QStringView name = trimmed.mid(1);
    const qsizetype close = name.indexOf(u']');
    if (close >= 0) name = name.left(close);
    return name.trimmed();
}

// The key of a "key=value" line, or an empty optional.
std::optional<QStringView> KeyName(const QString &line) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    const QStringView key = QStringView(line).left(eq).trimmed();
    if (key.startsWith(u';')) return std::nullopt;
    return key;
}

struct Found {
    qsizetype section = -1;  // index of the section's header line
    qsizetype sectionEnd = -1;  // one past the section's last line
    qsizetype key = -1;
};

Found Find(const IniText &ini, const QString &section, const QString &key) {
    Found found;
    const QString wantSection = section.trimmed();
    const QString wantKey = key.trimmed();
    const qsizetype count = qsizetype(ini.lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        const auto name = SectionName(ini.lines[size_t(i)].text);
        if (!name) continue;
        if (found.section >= 0) {
            found.sectionEnd = i;
            break;
        }
        if (SameName(*name, wantSection)) found.section = i;
    }
    if (found.section < 0) return found;
    if (found.sectionEnd < 0) found.sectionEnd = count;
    for (qsizetype i = found.section + 1; i < found.sectionEnd; ++i) {
        const auto name = KeyName(ini.lines[size_t(i)].text);
        if (name && SameName(*name, wantKey)) {
            found.key = i;
            break;
        }
    }
    return found;
}

bool UsableName(const QString &name) {
    return !name.trimmed().isEmpty() && !name.contains(u'\n') && !name.contains(u'\r');
}

} // namespace

QString ReadIniValue(const QString &path, const QString &section, const QString &key) {
    bool ok = false;
    const QByteArray bytes = ReadFileBytes(path, &ok);
    if (!ok) return {};
    const IniText ini = ParseIni(bytes);
    const Found found = Find(ini, section, key);
    if (found.key < 0) return {};
    const QString &line = ini.lines[size_t(found.key)].text;
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

bool WriteIniValue(const QString &path, const QString &section, const QString &key, const QString &value) {
    if (!UsableName(section) || section.contains(u']') || !UsableName(key) || key.contains(u'=') ||
        key.trimmed().startsWith(u'[') || key.trimmed().startsWith(u';'))
        return false;
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    clean = clean.trimmed();

    const bool exists = FileExists(path);
    bool ok = true;
    const QByteArray bytes = exists ? ReadFileBytes(path, &ok) : QByteArray();
    if (!ok) return false;
    IniText ini = ParseIni(bytes);
    const Found found = Find(ini, section, key);

    if (found.key >= 0) {
        IniLine &line = ini.lines[size_t(found.key)];
        const QString spelled = line.text.left(line.text.indexOf(u'=')).trimmed();
        line.text = spelled + u'=' + clean;
    } else {
        std::vector<IniLine> added;
        qsizetype at = qsizetype(ini.lines.size());
        if (found.section >= 0) {
            // After the section's last non-blank line, so blank lines before the next section stay.
            at = found.sectionEnd;
            while (at - 1 > found.section && ini.lines[size_t(at - 1)].text.trimmed().isEmpty()) --at;
        } else {
            added.push_back({u'[' + section.trimmed() + u']', ini.newline});
        }
        added.push_back({key.trimmed() + u'=' + clean, ini.newline});
        if (at > 0 && ini.lines[size_t(at - 1)].end.isEmpty()) ini.lines[size_t(at - 1)].end = ini.newline;
        ini.lines.insert(ini.lines.begin() + at, added.begin(), added.end());
    }

    QString text;
    for (const IniLine &line : ini.lines) text += line.text + line.end;
    QByteArray out = text.toUtf8();
    if (ini.bom) out.prepend("\xEF\xBB\xBF");
    return WriteFileBytes(path, out, exists ? -1 : 0600);
}
