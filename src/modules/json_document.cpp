#include "modules/json_document.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace json_document {

namespace {

// How far past its end an assignment may pad an array with nulls.
constexpr size_t kMaxPadding = size_t(1) << 20;

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

std::optional<size_t> IndexOf(const std::string &digits) {
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    size_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + size_t(c - '0');
    }
    return value;
}

std::string KeyOf(const Step &step) {
    return step.isIndex ? std::to_string(step.index) : step.name;
}

// The element an array step names: an [index], or a member name spelled as a number.
std::optional<size_t> ArrayIndexOf(const Step &step) {
    return step.isIndex ? std::optional<size_t>(step.index) : IndexOf(step.name);
}

void WriteNumber(std::string &out, double value) {
    out += NumberText(value).toStdString();
}

void WriteString(std::string &out, const std::string &text) {
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
                out += escape;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

void Write(std::string &out, const Json &value) {
    switch (value.type()) {
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(value.get<int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<uint64_t>()); break;
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        if (std::isfinite(number))
            WriteNumber(out, number);
        else
            out += "null";
        break;
    }
    case Json::value_t::string: WriteString(out, value.get_ref<const std::string &>()); break;
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json &item : value) {
            if (!first) out += ',';
            first = false;
            Write(out, item);
        }
        out += ']';
        break;
    }
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ',';
            first = false;
            WriteString(out, it.key());
            out += ':';
            Write(out, it.value());
        }
        out += '}';
        break;
    }
    default: out += "null"; break;
    }
}

// The byte offset where the text first nests deeper than the limit, or -1.
qsizetype TooDeepAt(const std::string &text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return qsizetype(i);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return -1;
}

void FillError(ParseError *error, const std::string &text, qsizetype offset, const QString &description) {
    if (!error) return;
    offset = std::clamp<qsizetype>(offset, 0, qsizetype(text.size()));
    qsizetype lineStart = 0;
    int line = 1;
    for (qsizetype i = 0; i < offset; ++i)
        if (text[size_t(i)] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    size_t lineEnd = text.find('\n', size_t(lineStart));
    if (lineEnd == std::string::npos) lineEnd = text.size();
    error->description = description;
    error->text = QString::fromUtf8(text.data() + lineStart, qsizetype(lineEnd) - lineStart);
    error->line = line;
    error->column = int(offset - lineStart) + 1;
}

QString WithoutPrefix(const char *what) {
    // nlohmann's messages begin with "[json.exception.parse_error.101] ".
    QString text = QString::fromUtf8(what);
    const qsizetype end = text.indexOf(u"] ");
    if (text.startsWith(u'[') && end > 0) text.remove(0, end + 2);
    return text;
}

} // namespace

std::optional<Path> ParsePath(const QString &text) {
    Path path;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool needName = n > 0 && text[0] != u'[';
    while (i < n) {
        const QChar c = text[i];
        if (needName) {
            const qsizetype start = i;
            while (i < n && text[i] != u'.' && text[i] != u'[') {
                if (text[i] == u']') return std::nullopt;
                ++i;
            }
            if (i == start) return std::nullopt;
            path.push_back({false, text.mid(start, i - start).toStdString(), 0});
            needName = false;
        } else if (c == u'.') {
            ++i;
            needName = true;
        } else if (c == u'[') {
            ++i;
            if (i < n && (text[i] == u'"' || text[i] == u'\'')) {
                const QChar quote = text[i++];
                QString name;
                while (i < n && text[i] != quote) {
                    if (text[i] == u'\\' && i + 1 < n) ++i;
                    name += text[i++];
                }
                if (i >= n) return std::nullopt;
                ++i; // the closing quote
                if (i >= n || text[i] != u']') return std::nullopt;
                ++i;
                path.push_back({false, name.toStdString(), 0});
            } else {
                const qsizetype start = i;
                while (i < n && IsDigit(text[i]))
                    ++i;
                if (i >= n || text[i] != u']') return std::nullopt;
                const auto index = IndexOf(text.mid(start, i - start).toStdString());
                if (!index) return std::nullopt;
                ++i;
                path.push_back({true, {}, *index});
            }
        } else {
            return std::nullopt;
        }
    }
    if (needName) return std::nullopt; // a trailing "."
    return path;
}

const Json *Find(const Json &root, const Path &path) {
    const Json *value = &root;
    for (const Step &step : path) {
        if (value->is_object()) {
            const auto it = value->find(KeyOf(step));
            if (it == value->end()) return nullptr;
            value = &*it;
        } else if (value->is_array()) {
            const auto index = ArrayIndexOf(step);
            if (!index || *index >= value->size()) return nullptr;
            value = &(*value)[*index];
        } else {
            return nullptr;
        }
    }
    return value;
}

Json *Find(Json &root, const Path &path) {
    return const_cast<Json *>(Find(static_cast<const Json &>(root), path));
}

bool Assign(Json &root, const Path &path, Json value) {
    if (path.empty()) {
        root = std::move(value);
        return true;
    }
    Json *parent = Find(root, Path(path.begin(), path.end() - 1));
    if (!parent) return false;
    const Step &last = path.back();
    if (parent->is_object()) {
        (*parent)[KeyOf(last)] = std::move(value);
        return true;
    }
    if (parent->is_array()) {
        const auto index = ArrayIndexOf(last);
        if (!index || *index > parent->size() + kMaxPadding) return false;
        while (parent->size() <= *index)
            parent->push_back(nullptr);
        (*parent)[*index] = std::move(value);
        return true;
    }
    return false;
}

bool Erase(Json &root, const Path &path) {
    if (path.empty()) return false;
    Json *parent = Find(root, Path(path.begin(), path.end() - 1));
    if (!parent) return false;
    const Step &last = path.back();
    if (parent->is_object()) return parent->erase(KeyOf(last)) > 0;
    if (parent->is_array()) {
        const auto index = ArrayIndexOf(last);
        if (!index || *index >= parent->size()) return false;
        (*parent)[*index] = nullptr;
        return true;
    }
    return false;
}

std::optional<Json> Parse(const QString &text, ParseError *error) {
    const std::string bytes = text.toStdString();
    const qsizetype deep = TooDeepAt(bytes);
    if (deep >= 0) {
        FillError(error, bytes, deep, QStringLiteral("nested deeper than %1 levels").arg(kMaxDepth));
        return std::nullopt;
    }
    try {
        return Json::parse(bytes);
    } catch (const Json::parse_error &e) {
        FillError(error, bytes, qsizetype(e.byte) - 1, WithoutPrefix(e.what()));
    } catch (const Json::exception &e) {
        FillError(error, bytes, qsizetype(bytes.size()), WithoutPrefix(e.what()));
    }
    return std::nullopt;
}

QString ToJsonText(const Json &value) {
    std::string out;
    Write(out, value);
    return QString::fromStdString(out);
}

QString NumberText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == 0) return QStringLiteral("0");
    QString sign;
    if (value < 0) {
        sign = QStringLiteral("-");
        value = -value;
    }
    // The shortest round-trip digits d.ddd and their exponent, laid out by the script rules.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int k = int(digits.size());
    const int n = std::stoi(scientific.substr(e + 1)) + 1; // where the decimal point goes
    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, size_t(n)) + '.' + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(size_t(-n), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1) out += '.' + digits.substr(1);
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return sign + QString::fromLatin1(out);
}

QString ToPlainText(const Json &value) {
    switch (value.type()) {
    case Json::value_t::string: return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer: return QString::number(value.get<int64_t>());
    case Json::value_t::number_unsigned: return QString::number(value.get<uint64_t>());
    case Json::value_t::number_float: return NumberText(value.get<double>());
    case Json::value_t::array: {
        QStringList items;
        for (const Json &item : value)
            items << ToPlainText(item);
        return items.join(u',');
    }
    case Json::value_t::object: return QStringLiteral("[object Object]");
    default: return {};
    }
}

double ToNumber(const Json &value) {
    double number = 0;
    switch (value.type()) {
    case Json::value_t::boolean: return value.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer: return double(value.get<int64_t>());
    case Json::value_t::number_unsigned: return double(value.get<uint64_t>());
    case Json::value_t::number_float: number = value.get<double>(); break;
    case Json::value_t::string: {
        const QString text = QString::fromStdString(value.get_ref<const std::string &>()).trimmed();
        bool ok = text.isEmpty();
        if (text.startsWith(u"0x", Qt::CaseInsensitive))
            number = double(text.mid(2).toULongLong(&ok, 16));
        else if (!ok)
            number = text.toDouble(&ok);
        if (!ok) return 0;
        break;
    }
    default: return 0;
    }
    return std::isfinite(number) ? number : 0;
}

QStringList MemberNames(const Json &value) {
    QStringList names;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            names << QString::fromStdString(it.key());
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            names << QString::number(i);
    }
    return names;
}

int MemberCount(const Json &value) {
    return value.is_object() || value.is_array() ? int(std::min<size_t>(value.size(), INT_MAX)) : 0;
}

void Merge(Json &target, const Json &source) {
    if (!target.is_object() || !source.is_object()) {
        target = source;
        return;
    }
    for (auto it = source.begin(); it != source.end(); ++it) {
        auto existing = target.find(it.key());
        if (existing != target.end() && existing->is_object() && it.value().is_object())
            Merge(*existing, it.value());
        else
            target[it.key()] = it.value();
    }
}

} // namespace json_document
