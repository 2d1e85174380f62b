#include "modules/http_request.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool SameName(const QByteArray &a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString DefaultRequestHeaderText(const QString &url) {
    return u"Referer: "_s + url +
           u"\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/5.0 (compatible; MSIE 9.0; "
           u"Windows NT 6.1; Trident/5.0)\r\nContent-Type: application/x-www-form-urlencoded"_s;
}

std::vector<http::Header> ParseRequestHeaderText(const QString &text) {
    std::vector<http::Header> headers;
    for (const QString &line : text.split(u"\r\n"_s)) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue;
        headers.push_back({line.left(colon).toUtf8(), line.mid(colon + 1).toUtf8()});
    }
    return headers;
}

http::Timeouts HttpRequestTimeouts(int seconds) {
    if (seconds == -1) return http::Timeouts{};
    const std::chrono::milliseconds each = std::chrono::seconds(seconds > 0 ? seconds : 15);
    return http::Timeouts{each, each};
}

QString ReceivedCookieText(const std::vector<http::Header> &replyHeaders) {
    QString cookies;
    for (const http::Header &h : replyHeaders) {
        if (!SameName(h.name, "Set-Cookie")) continue;
        const qsizetype semicolon = h.value.indexOf(';');
        const QString pair = QString::fromUtf8(semicolon < 0 ? h.value : h.value.left(semicolon)).trimmed();
        if (!pair.isEmpty()) cookies += pair + u"; "_s;
    }
    return cookies;
}

QString RedirectTargetText(const std::vector<http::Header> &replyHeaders, const QString &replyHeaderText) {
    std::optional<QString> target;
    for (const http::Header &h : replyHeaders)
        if (SameName(h.name, "Location")) target = QString::fromUtf8(h.value).trimmed();
    return target.value_or(replyHeaderText);
}

QByteArray HttpRequest(const HttpRequestArguments &a) {
    const auto put = [](QString *out, const QString &value) {
        if (out) *out = value;
    };
    http::Request request;
    request.url = a.url;
    request.method = a.method.isEmpty() ? QByteArray("GET") : a.method.toUpper().toUtf8();
    request.timeouts = HttpRequestTimeouts(a.timeout);
    if (!a.proxy.isEmpty()) {
        request.proxy = a.proxy;
        if (!a.proxyUser.isEmpty()) {
            if (a.proxyCredentialTarget == 0) {
                request.serverUser = a.proxyUser;
                request.serverPassword = a.proxyPassword;
            } else {
                request.proxyUser = a.proxyUser;
                request.proxyPassword = a.proxyPassword;
            }
        }
    }
    request.followRedirects = !a.noRedirects;

    QString headerText = a.headerText ? *a.headerText : QString();
    if (headerText.isEmpty()) {
        headerText = DefaultRequestHeaderText(a.url);
        put(a.headerText, headerText);
    }
    if (!a.cookies.isEmpty()) request.headers.push_back({"Cookie", a.cookies.toUtf8()});
    for (http::Header &h : ParseRequestHeaderText(headerText))
        request.headers.push_back(std::move(h));
    request.body = a.bodyBytes.isEmpty() ? a.bodyText.toUtf8() : a.bodyBytes;

    const http::Reply reply = http::Send(request);
    if (!reply.received) {
        put(a.receivedCookies, {});
        put(a.redirectTarget, {});
        put(a.replyHeaders, {});
        return {};
    }
    const QString replyHeaderText = QString::fromUtf8(reply.headerText);
    put(a.replyHeaders, replyHeaderText);
    put(a.receivedCookies, ReceivedCookieText(reply.headers));
    put(a.redirectTarget, RedirectTargetText(reply.headers, replyHeaderText));
    return reply.body;
}

QString DecodeUnicodeEscapes(const QString &text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype at = text.indexOf(u"\\u"_s, i);
        if (at < 0) {
            out += QStringView(text).sliced(i);
            break;
        }
        out += QStringView(text).sliced(i, at - i);
        const qsizetype digits = at + 2;
        bool escape = digits + 4 <= text.size();
        for (qsizetype k = digits; escape && k < digits + 4; ++k)
            escape = IsHexDigit(text[k]);
        if (escape) {
            out += QChar(char16_t(QStringView(text).sliced(digits, 4).toUShort(nullptr, 16)));
            i = digits + 4;
        } else {
            out += u"\\u"_s;
            i = digits;
        }
    }
    return out;
}
