#pragma once
// HttpClient: one synchronous GET, POST or HEAD with the old Internet client's defaults
// (user agent, Accept, Referer, Accept-Language, form Content-Type, each only when the caller's
// header text lacks it), cookies sent and merged back, redirects followed unless switched off,
// and the reply body as bytes. Carried by the program's HTTP layer (platform/http): HTTP/1.1,
// TLS always verified.

#include "platform/http/http.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct HttpClientArguments {
    QString url{};  // "http://..." or "https://..."; an address without a scheme is http
    int method = 0; // 0 GET, 1 POST, 2 HEAD; any other value GET
    QByteArray body{};
    QString cookies{}; // "name=value; ..." sent as the Cookie header
    // Off (the default): cookies a redirect hop sets go with the next hops of this request.
    bool noCookies = false;
    // Out: the cookies given, merged with the Set-Cookie headers of the reply (and its
    // redirect hops), each "name=value; ".
    QString *receivedCookies = nullptr;
    QString headerText{};            // "Name: value" lines joined by "\r\n"
    QString *replyHeaders = nullptr; // out: the status line and header lines of the reply
    bool noRedirect = false;         // a 3xx reply comes back as it is
    int *status = nullptr;           // out: the reply's status code, 0 when none came
    QString proxy{};                 // "host:port"; empty: direct
    http::Timeouts timeouts{};
};

class HttpClient {
  public:
    static constexpr const char *kDefaultUserAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

    // The reply body; empty when the request failed (and then the out-parameters are empty, the
    // status 0), and for HEAD.
    static QByteArray Request(const HttpClientArguments &arguments);

    // The request headers for the caller's header text: its lines, then the defaults it lacks,
    // the user agent unless it gives one, and the Cookie header.
    static std::vector<http::Header> RequestHeaders(const QString &url, const QString &headerText,
                                                    const QString &cookies);
    // The cookies merged with the Set-Cookie values (name=value up to the first ";"): a later
    // value replaces an earlier one of the same name in its place, a value "deleted" removes
    // it, a new name joins at the end. Each pair followed by "; ".
    static QString MergeCookies(const QString &cookies, const std::vector<http::Header> &replyHeaders);
};
