/*
 * Performs blocking HTTP and HTTPS exchanges through libcurl, with one fresh easy handle per call.
 * Send checks the address and method, turns the request into curl options and runs the transfer;
 * meanwhile OnHeader, OnBody and OnProgress gather the reply in a Transfer on Send's stack, or
 * hand the body piece by piece to the caller's sink. These callbacks run on the thread that called
 * Send, and OnBody and OnProgress can stop the transfer through their return value. CanConnect
 * shares the address check and the common options but sends no request.
 */
#include "platform/http/http.h"

#include <QUrl>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <sys/socket.h>

namespace http {

namespace {

// Downloads run on threads of their own, so call_once lets the first user initialise libcurl while
// others wait; curl_global_init is not thread-safe in every build of the library.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView Trimmed(QByteArrayView text) {
    qsizetype from = 0, to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.sliced(from, to - from);
}

bool HasLineBreak(QByteArrayView text) {
    return text.contains('\r') || text.contains('\n');
}

// Applied to the method and to header names. Bytes above 127 are refused with either kind of char:
// signed ones are negative and fall under c <= ' ', unsigned ones under c >= 127.
bool IsToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (c <= ' ' || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == ';' || c == '"')
            return false;
    return true;
}

bool SameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool HasHeader(const std::vector<Header> &headers, QByteArrayView name) {
    for (const Header &h : headers)
        if (SameName(h.name, name)) return true;
    return false;
}

// The scheme in lower case, or empty when the address is no http or https address.
QByteArray SchemeOf(const QUrl &url) {
    const QByteArray scheme = url.scheme().toLower().toLatin1();
    if ((scheme != "http" && scheme != "https") || url.host().isEmpty()) return {};
    return scheme;
}

// Rounds up, as libcurl takes the stall time in whole seconds and 0 would switch the check off:
// 1500 ms gives 2, and 0 or less gives 1.
long Seconds(std::chrono::milliseconds time) {
    const auto ms = std::max<long long>(time.count(), 1);
    return long(std::min<long long>((ms + 999) / 1000, 1000000));
}

// What the callbacks of one transfer share. request and curl are borrowed and have to outlive
// curl_easy_perform.
struct Transfer {
    Reply reply;
    qint64 maxBody = 0;
    qint64 bodyBytes = 0;
    bool tooLong = false;
    const Request *request = nullptr;
    CURL *curl = nullptr;
};

size_t OnBody(char *data, size_t size, size_t count, void *user) {
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    // The limit is checked before a piece is stored: with 100 bytes allowed and 90 in, a piece of
    // 20 is refused whole, and tooLong lets Send name the reason.
    if (t->bodyBytes + qint64(bytes) > t->maxBody) {
        t->tooLong = true;
        return 0; // stops the transfer
    }
    t->bodyBytes += qint64(bytes);
    if (t->request->bodySink) {
        // The sink runs before Send has a reply to return, so it is given the status with each
        // piece and can tell a file from an error page. reply.body stays empty in this case.
        long status = 0;
        curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
        return t->request->bodySink(int(status), QByteArrayView(data, qsizetype(bytes))) ? bytes : 0;
    }
    t->reply.body.append(data, qsizetype(bytes));
    return bytes;
}

// Calls progress without testing it: Send installs this function only when the request has one.
// The 1 makes libcurl abort.
int OnProgress(void *user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t) {
    auto *t = static_cast<Transfer *>(user);
    return t->request->progress(qint64(received), qint64(total)) ? 0 : 1;
}

size_t OnHeader(char *data, size_t size, size_t count, void *user) {
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    QByteArrayView line(data, qsizetype(bytes));
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        // Each reply of a redirect chain (and a 100 Continue) starts with its status line.
        const QList<QByteArray> words = t->reply.statusLine.split(' ');
        // The status line still stored is the previous reply's. After "HTTP/1.1 302 Found" its
        // headers move to earlierHeaders; after "HTTP/1.1 100 Continue" they are dropped; before
        // the first reply the line is empty and splits into a single word.
        if (words.size() > 1 && !words[1].startsWith('1'))
            t->reply.earlierHeaders.insert(t->reply.earlierHeaders.end(), t->reply.headers.begin(),
                                           t->reply.headers.end());
        t->reply.statusLine = line.toByteArray();
        t->reply.headerText.clear();
        t->reply.headers.clear();
    } else if (!line.isEmpty()) {
        t->reply.headerText += line.toByteArray() + "\r\n";
        if (auto header = ParseHeaderLine(line)) t->reply.headers.push_back(std::move(*header));
    }
    return bytes;
}

struct CurlHandle {
    CURL *curl = nullptr;
    curl_slist *headers = nullptr;
    CurlHandle() {
        InitialiseCurlOnce();
        curl = curl_easy_init();
    }
    ~CurlHandle() {
        // The easy handle still points to the list, so it goes first.
        if (curl) curl_easy_cleanup(curl);
        if (headers) curl_slist_free_all(headers);
    }
    CurlHandle(const CurlHandle &) = delete;
    CurlHandle &operator=(const CurlHandle &) = delete;
    void add(const QByteArray &line) { headers = curl_slist_append(headers, line.constData()); }
};

// The settings every connection shares: protocols, HTTP/1.1, verified TLS.
void SetCommonOptions(CURL *curl, const QByteArray &scheme) {
    // Keeps libcurl's timeouts from using signals, since transfers also run on threads other than
    // the main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // An https address may not be redirected down to plain http.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caFile = qgetenv("CLINIC_CA_FILE");
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
}

} // namespace

std::optional<QByteArray> Reply::header(QByteArrayView name) const {
    for (const Header &h : headers)
        if (SameName(h.name, name)) return h.value;
    return std::nullopt;
}

std::optional<Header> ParseHeaderLine(QByteArrayView line) {
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    const qsizetype colon = line.indexOf(':');
    // The first colon splits, so "Host: a:80" keeps a:80 as its value. A line without a colon or
    // with nothing before it yields no header, nor does a name that contains a blank.
    if (colon <= 0) return std::nullopt;
    const QByteArrayView name = line.first(colon);
    for (char c : name)
        if (IsBlank(c)) return std::nullopt;
    return Header{name.toByteArray(), Trimmed(line.sliced(colon + 1)).toByteArray()};
}

std::vector<Header> ParseHeaderBlock(QByteArrayView text) {
    std::vector<Header> headers;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = text.indexOf('\n', from);
        // The last line may lack its line feed; from then passes the end and the loop stops.
        if (end < 0) end = text.size();
        if (auto header = ParseHeaderLine(text.sliced(from, end - from)))
            headers.push_back(std::move(*header));
        from = end + 1;
    }
    return headers;
}

Reply Send(const Request &request) {
    Transfer t;
    t.request = &request;
    t.maxBody = std::max<qint64>(request.maxBodyBytes, 0);
    const QUrl url(request.url);
    const QByteArray scheme = SchemeOf(url);
    if (!url.isValid() || scheme.isEmpty()) {
        t.reply.error = QStringLiteral("not an http or https address");
        return t.reply;
    }
    const QByteArray method = request.method.isEmpty() ? QByteArray("GET") : request.method;
    if (!IsToken(method)) {
        t.reply.error = QStringLiteral("not a request method");
        return t.reply;
    }
    CurlHandle handle;
    CURL *curl = handle.curl;
    t.curl = curl;
    if (!curl) {
        t.reply.error = QStringLiteral("libcurl could not start a transfer");
        return t.reply;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    SetCommonOptions(curl, scheme);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     long(std::max<long long>(request.timeouts.connect.count(), 1)));
    // A phase that moves no byte for the stall time ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, Seconds(request.timeouts.stall));
    // Refuses early a reply that announces too great a length; OnBody counts the bytes of one that
    // announces none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.maxBody));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    if (request.progress) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    }

    // A POST counts as sending a body even when it is empty: without POSTFIELDS libcurl would ask
    // its read callback for the data, which reads stdin by default.
    const bool sendsBody = method != "HEAD" && (!request.body.isEmpty() || method == "POST");
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else if (method == "GET" && request.body.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    if (sendsBody) {
        // The size is given because the body may contain zero bytes. libcurl keeps the pointer
        // without copying, so request.body must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
    }

    for (const Header &h : request.headers) {
        // A line break would start a header or a request of its own.
        if (!IsToken(h.name) || HasLineBreak(h.value)) continue;
        if (h.value.isEmpty())
            handle.add(h.name + ';'); // libcurl's form for a header with an empty value
        else if (IsBlank(h.value.front()))
            handle.add(h.name + ':' + h.value);
        else
            handle.add(h.name + ": " + h.value);
    }
    // libcurl's own additions, unless the caller sends them.
    if (!HasHeader(request.headers, "Accept")) handle.add("Accept:");
    // A bare name and colon makes libcurl leave the header out, unlike the semicolon form above,
    // which sends it empty.
    if (!HasHeader(request.headers, "Expect")) handle.add("Expect:");
    if (sendsBody && !HasHeader(request.headers, "Content-Type")) handle.add("Content-Type:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle.headers);

    if (request.cookieEngine) curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    const QByteArray proxy = request.proxy.toUtf8(), proxyUser = request.proxyUser.toUtf8(),
                     proxyPassword = request.proxyPassword.toUtf8();
    if (!proxy.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        // Without this the proxy's answer to CONNECT would reach OnHeader, and its headers would
        // end up in earlierHeaders.
        curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        }
    }
    const QByteArray serverUser = request.serverUser.toUtf8(),
                     serverPassword = request.serverPassword.toUtf8();
    if (!serverUser.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, serverUser.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, serverPassword.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }

    const CURLcode result = curl_easy_perform(curl);
    // Headers and body gathered so far are dropped on failure, so the caller gets the error
    // without half a reply; pieces already given to a sink stay with it.
    if (result != CURLE_OK) {
        Reply failed;
        failed.error = t.tooLong      ? QStringLiteral("the reply is longer than allowed")
                       : errorText[0] ? QString::fromUtf8(errorText)
                                      : QString::fromUtf8(curl_easy_strerror(result));
        return failed;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    t.reply.status = int(status);
    // An HTTP error such as 404 is no failure to libcurl with these options: it arrives here, with
    // received true and its status.
    t.reply.received = true;
    return t.reply;
}

bool CanConnect(const QString &url, std::chrono::milliseconds timeout) {
    const QUrl parsed(url);
    const QByteArray scheme = SchemeOf(parsed);
    if (!parsed.isValid() || scheme.isEmpty()) return false;
    CurlHandle handle;
    if (!handle.curl) return false;
    const QByteArray address = parsed.toEncoded();
    curl_easy_setopt(handle.curl, CURLOPT_URL, address.constData());
    SetCommonOptions(handle.curl, scheme);
    // Ends once the connection is made, for https including the TLS handshake, so a certificate
    // that fails verification also gives false.
    curl_easy_setopt(handle.curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(handle.curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::max<long long>(timeout.count(), 1)));
    return curl_easy_perform(handle.curl) == CURLE_OK;
}

bool HasNetworkInterface() {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs *a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
            !(a->ifa_flags & IFF_RUNNING))
            continue;
        // An interface that is up but has only a link-layer address does not count; the first
        // entry with an IPv4 or IPv6 address ends the loop.
        found = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}

} // namespace http
