#include "modules/http_client.h"

#include <QStringList>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool SameName(const QByteArray &a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool Has(const std::vector<http::Header> &headers, QByteArrayView name) {
    for (const http::Header &h : headers)
        if (SameName(h.name, name)) return true;
    return false;
}

QString WithScheme(const QString &url) {
    const QString lower = url.left(8).toLower();
    return lower.startsWith(u"http://"_s) || lower.startsWith(u"https://"_s) ? url : u"http://"_s + url;
}

} // namespace

std::vector<http::Header> HttpClient::RequestHeaders(const QString &url, const QString &headerText,
                                                     const QString &cookies) {
    std::vector<http::Header> headers;
    for (const QString &line : headerText.split(u'\n')) {
        if (auto header = http::ParseHeaderLine(line.toUtf8())) headers.push_back(std::move(*header));
    }
    const std::pair<QByteArrayView, QByteArray> defaults[] = {
        {"Accept", "*/*"},
        {"Referer", url.toUtf8()},
        {"Accept-Language", "zh-cn"},
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"User-Agent", kDefaultUserAgent},
    };
    for (const auto &[name, value] : defaults)
        if (!Has(headers, name)) headers.push_back({name.toByteArray(), value});
    if (!cookies.isEmpty()) headers.push_back({"Cookie", cookies.toUtf8()});
    return headers;
}

QString HttpClient::MergeCookies(const QString &cookies, const std::vector<http::Header> &replyHeaders) {
    std::vector<std::pair<QString, QString>> jar; // name, value in their order
    const auto put = [&jar](const QString &pair) {
        const QString trimmed = pair.trimmed();
        const qsizetype equals = trimmed.indexOf(u'=');
        const QString name = (equals < 0 ? trimmed : trimmed.left(equals)).trimmed();
        if (name.isEmpty()) return;
        const QString value = equals < 0 ? QString() : trimmed.mid(equals + 1).trimmed();
        auto it = std::find_if(jar.begin(), jar.end(), [&](const auto &c) { return c.first == name; });
        if (value == u"deleted"_s) {
            if (it != jar.end()) jar.erase(it);
        } else if (it != jar.end()) {
            it->second = value;
        } else {
            jar.emplace_back(name, value);
        }
    };
    for (const QString &pair : cookies.split(u';', Qt::SkipEmptyParts))
        put(pair);
    for (const http::Header &h : replyHeaders)
        if (SameName(h.name, "Set-Cookie")) put(QString::fromUtf8(h.value).section(u';', 0, 0));
    QString text;
    for (const auto &[name, value] : jar)
        text += name + u'=' + value + u"; "_s;
    return text;
}

QByteArray HttpClient::Request(const HttpClientArguments &a) {
    const QString url = WithScheme(a.url);
    http::Request request;
    request.url = url;
    request.method = a.method == 1 ? "POST" : a.method == 2 ? "HEAD" : "GET";
    request.headers = RequestHeaders(url, a.headerText, a.cookies);
    request.body = a.body;
    request.followRedirects = !a.noRedirect;
    request.cookieEngine = !a.noCookies;
    request.proxy = a.proxy;
    request.timeouts = a.timeouts;

    const http::Reply reply = http::Send(request);
    if (a.status) *a.status = reply.received ? reply.status : 0;
    if (!reply.received) {
        if (a.receivedCookies) a.receivedCookies->clear();
        if (a.replyHeaders) a.replyHeaders->clear();
        return {};
    }
    if (a.replyHeaders) *a.replyHeaders = QString::fromUtf8(reply.statusLine + "\r\n" + reply.headerText);
    if (a.receivedCookies) {
        std::vector<http::Header> all = reply.earlierHeaders;
        all.insert(all.end(), reply.headers.begin(), reply.headers.end());
        *a.receivedCookies = MergeCookies(a.cookies, all);
    }
    return reply.body;
}
