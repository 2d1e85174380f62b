// HttpRequest over the loopback server: method, header text, cookies, the redirect target and
// the time-out rule; and DecodeUnicodeEscapes.
#include "modules/http_request.h"
#include "support/loopback_http_server.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Each test gets a server of its own with /x ready, so lastRequest() cannot be one left over from
// another test.
class HttpRequestTest : public ::testing::Test {
  protected:
    void SetUp() override { server.reply("/x", ServedReply::Text("reply")); }
    LoopbackHttpServer server;
};

TEST_F(HttpRequestTest, TheMethodIsUpperCasedAndEmptyMeansGet) {
    const std::vector<std::pair<QString, QByteArray>> cases = {
        {u"post"_s, "POST"}, {u""_s, "GET"}, {u"Head"_s, "HEAD"}, {u"delete"_s, "DELETE"}};
    for (const auto &[method, sent] : cases) {
        // Not empty on purpose: an empty text would bring in the default headers, which the next
        // test is about.
        QString headers = u"X-A: 1"_s;
        HttpRequest({.url = server.url(u"/x"_s), .method = method, .headerText = &headers});
        EXPECT_EQ(server.lastRequest().method, sent) << method.toStdString();
    }
}

TEST_F(HttpRequestTest, AnEmptyHeaderTextSendsTheDefaultsAndHandsThemBack) {
    // The header text goes both ways. It goes in empty, and the defaults that were sent in its
    // place come back in it.
    QString headers;
    const QString url = server.url(u"/x?q=1"_s);
    EXPECT_EQ(HttpRequest({.url = url, .headerText = &headers}), "reply");
    EXPECT_EQ(headers, DefaultRequestHeaderText(url));
    const ServedRequest seen = server.lastRequest();
    // The form's Content-Type is among the defaults even though this request is a GET without a
    // body.
    EXPECT_EQ(
        seen.headerNamesBesideTransport(),
        (std::vector<QByteArray>{"Referer", "Accept", "Accept-Language", "User-Agent", "Content-Type"}));
    // The address has colons of its own, after the scheme and before the port. Cutting at a later
    // one would lose part of the name or value.
    EXPECT_EQ(seen.header("Referer"), url.toUtf8()) << "split at the first colon only";
    EXPECT_EQ(seen.header("User-Agent"), "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)");
}

TEST_F(HttpRequestTest, AGivenHeaderTextSetsItsHeadersAndSkipsLinesWithoutAColon) {
    // No blank after the colon, and an empty line at the end. The value must still come out whole
    // and the empty line must not turn into a header.
    QString headers = u"Content-Type:multipart/form-data; boundary=----B\r\n\r\n"_s;
    // The body's length is given as 7 because its first byte is zero; without a length the
    // QByteArray would end there and be empty.
    HttpRequest({.url = server.url(u"/x"_s),
                 .method = u"POST"_s,
                 .cookies = u"a=1; b=2"_s,
                 .headerText = &headers,
                 .bodyBytes = QByteArray("\0\1bytes", 7)});
    const ServedRequest seen = server.lastRequest();
    // Cookie comes from the cookies parameter and goes ahead of the headers from the text.
    EXPECT_EQ(seen.headerNamesBesideTransport(), (std::vector<QByteArray>{"Cookie", "Content-Type"}))
        << "no user agent, referer or form type beside them";
    EXPECT_EQ(seen.header("Content-Type"), "multipart/form-data; boundary=----B");
    EXPECT_EQ(seen.header("Cookie"), "a=1; b=2");
    EXPECT_EQ(seen.body, QByteArray("\0\1bytes", 7)) << "the bytes as they are";
    EXPECT_EQ(headers, u"Content-Type:multipart/form-data; boundary=----B\r\n\r\n"_s) << "a given text stays";

    // One header is enough to keep all the defaults out, so this POST goes without a Content-Type
    // although it has a body.
    QString one = u"X-Only:1"_s;
    HttpRequest(
        {.url = server.url(u"/x"_s), .method = u"POST"_s, .bodyText = u"名=张三"_s, .headerText = &one});
    EXPECT_EQ(server.lastRequest().headerNamesBesideTransport(), (std::vector<QByteArray>{"X-Only"}));
    // Four characters become ten bytes: three for each Chinese one and one for the equals sign.
    EXPECT_EQ(server.lastRequest().body, u"名=张三"_s.toUtf8()) << "a text body goes as UTF-8";
}

TEST_F(HttpRequestTest, CookiesAndTheRedirectTargetComeFromTheReplyHeaders) {
    ServedReply cookies = ServedReply::Text("ok");
    // Assigned, not added, so the Content-Type from Text() is gone and the reply's header text
    // starts with the first cookie.
    cookies.headers = {{"Set-Cookie", "a=1; Path=/"},
                       {"Set-Cookie", "b=2; HttpOnly"},
                       {"Set-Cookie", "c=3"},
                       {"Content-Location", "/elsewhere"}};
    server.reply("/cookies", cookies);
    // The old values show that both parameters are overwritten and not appended to.
    QString received = u"old"_s, target = u"old"_s, replyHeaders;
    HttpRequest({.url = server.url(u"/cookies"_s),
                 .receivedCookies = &received,
                 .redirectTarget = &target,
                 .replyHeaders = &replyHeaders});
    // Each Set-Cookie value is cut at its first ";" and followed by "; ", so "a=1; Path=/" gives
    // "a=1; ". The separator stays after the last cookie too.
    EXPECT_EQ(received, u"a=1; b=2; c=3; "_s) << "a cookie without \";\" gives its whole value";
    EXPECT_TRUE(replyHeaders.startsWith(u"Set-Cookie: a=1; Path=/\r\n"_s));
    // The search for Location must match a whole header name and not the end of a longer one. When
    // there is none, the target falls back to all the header lines.
    EXPECT_EQ(target, replyHeaders) << "Content-Location is no Location: the whole header text";

    // The blanks around the address are there to be trimmed. With redirects off the address is
    // only reported and never requested.
    server.reply("/moved", ServedReply::Redirect(302, "  http://example.invalid/new?x=1  "));
    QString moved;
    const QByteArray body =
        HttpRequest({.url = server.url(u"/moved"_s), .redirectTarget = &moved, .noRedirects = true});
    EXPECT_EQ(moved, u"http://example.invalid/new?x=1"_s);
    EXPECT_EQ(body, "moved") << "the 302's own body";
}

TEST(HttpRequestTimeoutTest, TheTimeOutParameterMapsToEachPhase) {
    struct Case {
        int seconds;
        http::Timeouts expected;
    };
    // -1 keeps the layer's defaults, while 0 and the other negative value give 15 seconds. A
    // positive number is used as it is for both the connect and the stall time: 20 gives 20 and
    // 20.
    const std::vector<Case> cases = {
        {-1, http::Timeouts{}}, // the layer's own
        {0, {15s, 15s}},        {20, {20s, 20s}}, {1, {1s, 1s}}, {-7, {15s, 15s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HttpRequestTimeouts(c.seconds), c.expected) << c.seconds;
    // States the defaults in figures, 60 seconds to connect and 30 of stall. The -1 case alone
    // would hold whatever they were.
    EXPECT_EQ(http::Timeouts{}, (http::Timeouts{60s, 30s}));
}

TEST_F(HttpRequestTest, ATimeOutOrNoServerGivesAnEmptyResultAndEmptyOutParameters) {
    ServedReply slow = ServedReply::Text("late");
    slow.delay = 4s;
    server.reply("/slow", slow);
    const QString closed = u"http://127.0.0.1:%1/"_s.arg(LoopbackHttpServer::ClosedPort());
    // Two ways to fail: a server that accepts the request and stays silent past the 1 second
    // allowed, and a port where nothing listens.
    for (const QString &url : {server.url(u"/slow"_s), closed}) {
        // Filled beforehand, so that empty afterwards means cleared and not merely untouched.
        QString received = u"x"_s, target = u"x"_s, replyHeaders = u"x"_s;
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(HttpRequest({.url = url,
                                 .receivedCookies = &received,
                                 .redirectTarget = &target,
                                 .timeout = 1,
                                 .replyHeaders = &replyHeaders})
                        .isEmpty());
        EXPECT_LT(clock.elapsed(), 3000) << url.toStdString();
        EXPECT_TRUE(received.isEmpty() && target.isEmpty() && replyHeaders.isEmpty()) << url.toStdString();
    }
}

TEST_F(HttpRequestTest, ProxyCredentialsGoToTheProxyOrTheServerWhenChallenged) {
    // The loopback server stands in for the proxy: it asks for credentials once, then answers.
    for (const int target : {1, 0}) {
        LoopbackHttpServer proxy;
        const QByteArray asked = target == 1 ? "Proxy-Authorization" : "Authorization";
        // A client puts the full address in the request line when it sends plain http through a
        // proxy, so the route is the whole address and not just /page.
        proxy.on("http://example.invalid/page", [&](const ServedRequest &r) {
            // The first request comes without credentials and gets the challenge. Only a repeat
            // that carries the expected header gets the page.
            if (!r.header(asked).isEmpty()) return ServedReply::Text("through");
            ServedReply challenge = ServedReply::Text("who?", target == 1 ? 407 : 401);
            challenge.headers.push_back(
                {target == 1 ? "Proxy-Authenticate" : "WWW-Authenticate", "Basic realm=\"p\""});
            return challenge;
        });
        const QByteArray body = HttpRequest({.url = u"http://example.invalid/page"_s,
                                             .proxy = u"127.0.0.1:%1"_s.arg(proxy.port()),
                                             .proxyUser = u"user"_s,
                                             .proxyPassword = u"pass"_s,
                                             .proxyCredentialTarget = target});
        EXPECT_EQ(body, "through") << "target " << target;
        ASSERT_FALSE(proxy.requests().empty());
        // The last request is the one sent after the challenge. Basic authentication joins user
        // and password with a colon and encodes them in Base64.
        EXPECT_EQ(proxy.requests().back().header(asked), "Basic dXNlcjpwYXNz") << "target " << target;
    }
}

TEST(DecodeUnicodeEscapesTest, EscapesBecomeCharactersAndEverythingElseStays) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u"\\u5f20\\u4e09abc"_s, u"张三abc"_s},
        {u"plain text"_s, u"plain text"_s},
        {u"\\uD83D\\uDE00!"_s, u"😀!"_s},
        {u"{\"name\": \"\\u674e\\u56db\"}"_s, u"{\"name\": \"李四\"}"_s},
        {u"\\u12"_s, u"\\u12"_s},
        {u"\\u12zz\\u0041"_s, u"\\u12zzA"_s},
        {u"end\\u"_s, u"end\\u"_s},
        {u""_s, u""_s},
    };
    for (const auto &[text, decoded] : cases)
        EXPECT_EQ(DecodeUnicodeEscapes(text), decoded) << text.toStdString();
}

} // namespace
