#pragma once
// The program's one HTTP stack: synchronous HTTP/1.1 requests over libcurl. Everything that
// talks to a web server goes through http::Send, so the rules below hold for all of them:
//
// - HTTP/1.1 only (reply header names arrive as the server spells them).
// - TLS certificates and host names are always verified, against the system's certificate
//   store, or against the PEM bundle named by CLINIC_CA_FILE when that is set (a site with its
//   own certificate authority; the tests' loopback server). There is no switch to turn it off.
// - Only http:// and https:// are spoken; a redirect from https never goes on over http, so a
//   secret in an https address is never sent in the clear.
// - Headers go out exactly as given, in order, untrimmed. Beside them the request carries only
//   Host, Content-Length when there is a body, and Cookie from the cookie engine when it is on:
//   libcurl's own Accept, Expect and form Content-Type are suppressed unless the caller sends
//   them.
// - Nothing is logged here: the address may hold keys in its query.
//
// A request runs on the calling thread and blocks it until the reply is in or a time-out hits.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace http {

struct Header {
    QByteArray name{};
    QByteArray value{};
    friend bool operator==(const Header &, const Header &) = default;
};

// How long each phase may take. connect covers the name look-up and the TCP and TLS handshakes;
// stall is the longest time the transfer may go without a byte moving either way (sending the
// request, waiting for the reply, reading it). There is no limit on the whole transfer.
struct Timeouts {
    std::chrono::milliseconds connect{60000};
    std::chrono::milliseconds stall{30000};
    friend bool operator==(const Timeouts &, const Timeouts &) = default;
};

struct Request {
    QString url{};             // "http://..." or "https://..."
    QByteArray method = "GET"; // sent as given; GET, POST and HEAD keep their meaning on redirects
    std::vector<Header> headers{};
    QByteArray body{};           // sent as it is, with any method
    bool followRedirects = true; // at most 10 hops; POST becomes GET after a 301, 302 or 303
    Timeouts timeouts{};
    // "host:port" of an HTTP proxy for both schemes; empty: the environment's proxy settings.
    QString proxy{};
    QString proxyUser{}; // proxy credentials, sent only when the user is not empty
    QString proxyPassword{};
    QString serverUser{}; // HTTP authentication at the server, only when the user is not empty
    QString serverPassword{};
    // On: cookies that one hop of a redirect sets go with the next hops of this request. Off:
    // only the Cookie header the caller gives is sent.
    bool cookieEngine = false;
    qint64 maxBodyBytes = 64 * 1024 * 1024; // a longer reply body fails the request
    // When set, the final reply's body goes here piece by piece (with the reply's status)
    // instead of into Reply::body; false stops the transfer, which then fails. The limit above
    // still holds.
    std::function<bool(int status, QByteArrayView piece)> bodySink{};
    // When set, called as bytes move and at least once a second: the body bytes received so
    // far and the length the reply announced (0 while unknown); false stops the transfer.
    std::function<bool(qint64 received, qint64 total)> progress{};
};

struct Reply {
    bool received = false;   // a whole reply came back, whatever its status
    int status = 0;          // the final reply's status code; 0 when none came
    QByteArray statusLine{}; // "HTTP/1.1 200 OK"
    // The final reply's header lines as they came, each ending in "\r\n", without the status
    // line and the blank line. Replies of earlier redirect hops and 1xx replies are not kept.
    QByteArray headerText{};
    std::vector<Header> headers{}; // the same lines parsed (ParseHeaderLine)
    // The headers of the replies before the final one in this request (redirect hops,
    // authentication rounds), in order; 1xx replies left out.
    std::vector<Header> earlierHeaders{};
    QByteArray body{};
    QString error{}; // why no whole reply came: curl's reason, which never holds the query
    // The value of the first header of that name, compared without letter case.
    std::optional<QByteArray> header(QByteArrayView name) const;
};

Reply Send(const Request &request);

// True when a TCP connection (and, for https, a verified TLS handshake) to the address's host
// and port succeeds within the time-out. Sends no request.
bool CanConnect(const QString &url, std::chrono::milliseconds timeout);

// True when the machine has a network interface other than loopback that is up and has an
// address: the closest Linux has to "connected to a network".
bool HasNetworkInterface();

// One reply header line (its "\r\n" may be there or not): the name is the text before the first
// ":", the value the rest with blanks and tabs trimmed at both ends. Empty when the line has no
// ":" or the name is empty or holds a blank.
std::optional<Header> ParseHeaderLine(QByteArrayView line);
// Every header of a header block: the lines split at "\n" (a "\r" before it dropped); a status
// line and lines that are no header are skipped.
std::vector<Header> ParseHeaderBlock(QByteArrayView text);

} // namespace http
