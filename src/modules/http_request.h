#pragma once
// HttpRequest: one synchronous web request with the old request object's conventions (the
// default header text, header lines split at ":", cookies and the redirect target handed back
// as texts, the time-out in seconds), carried by the program's HTTP layer (platform/http).
// DecodeUnicodeEscapes turns the "\uXXXX" escapes of a reply into characters.

#include "platform/http/http.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The parameters in their customary order, so a call can name only those it sets:
//   HttpRequest({.url = address, .method = u"POST"_s, .headerText = &headers, .bodyBytes = body});
struct HttpRequestArguments {
    QString url{};      // "http://..." or "https://..."
    QString method{};   // upper-cased before use; empty: "GET"
    QString bodyText{}; // sent as UTF-8 when bodyBytes is empty
    QString cookies{};  // sent as the Cookie header when not empty
    // Out: "name=value; " for each Set-Cookie header of the reply, in order.
    QString *receivedCookies = nullptr;
    // In and out: the request headers, "Name: value" lines joined by "\r\n". An empty (or
    // absent) text becomes DefaultRequestHeaderText, which the caller's variable receives.
    QString *headerText = nullptr;
    // Out: the trimmed value of the reply's last Location header; without one, the whole reply
    // header text.
    QString *redirectTarget = nullptr;
    bool noRedirects = false;
    // Seconds for each phase: -1 keeps the layer's own time-outs, 0 means 15, other values are
    // taken as they are (a negative one as 0).
    int timeout = 0;
    QString proxy{};     // "host:port"; empty: none set
    QString proxyUser{}; // with a proxy: credentials are set only when the user is not empty
    QString proxyPassword{};
    int proxyCredentialTarget = 1;   // 1 for the proxy, 0 for the server
    QString *replyHeaders = nullptr; // out: the reply's header lines as one text
    QByteArray bodyBytes{};          // when not empty, sent instead of bodyText
};

// The reply body; empty when the request failed (no connection, a bad address, a time-out),
// and then the out-parameters are empty too.
QByteArray HttpRequest(const HttpRequestArguments &arguments);

// The header text sent when the caller gives none.
QString DefaultRequestHeaderText(const QString &url);
// The headers of a header text: lines without ":" (empty ones included) are skipped; a line
// is split at its first ":" and neither part is trimmed.
std::vector<http::Header> ParseRequestHeaderText(const QString &text);
// The layer's time-outs for the time-out parameter.
http::Timeouts HttpRequestTimeouts(int seconds);
// The received-cookie text of a reply: the value of each Set-Cookie header up to its first ";"
// (the whole value when it has none), trimmed, each followed by "; ".
QString ReceivedCookieText(const std::vector<http::Header> &replyHeaders);
// The redirect target of a reply (see HttpRequestArguments::redirectTarget).
QString RedirectTargetText(const std::vector<http::Header> &replyHeaders, const QString &replyHeaderText);

// Each "\u" followed by four hexadecimal digits becomes that UTF-16 unit (two escapes of a
// surrogate pair become one character); a "\u" without four digits after it stays as it is.
QString DecodeUnicodeEscapes(const QString &text);
