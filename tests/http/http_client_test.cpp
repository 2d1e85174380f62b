// HttpClient over the loopback server: its default headers, the cookie merge, redirects, the
// method codes and its failures.
#include "modules/http_client.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

class HttpClientTest : public ::testing::Test {
  protected:
    // The fixed reply for tests that look at the request more than at the answer.
    void SetUp() override { server.reply("/x", ServedReply::Text("reply")); }
    LoopbackHttpServer server;
};

TEST_F(HttpClientTest, AnEmptyHeaderTextSendsTheDefaultsAndTheUserAgent) {
    const QString url = server.url(u"/x?a=1"_s);
    // Starts at a value that no reply has, so the 200 must have been written by the call.
    int status = -1;
    QString replyHeaders;
    EXPECT_EQ(HttpClient::Request({.url = url, .replyHeaders = &replyHeaders, .status = &status}), "reply");
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(replyHeaders.startsWith(u"HTTP/1.1 200 OK\r\n"_s)) << replyHeaders.toStdString();
    EXPECT_TRUE(replyHeaders.contains(u"Content-Length: 5\r\n"_s));
    const ServedRequest seen = server.lastRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.version, "HTTP/1.1");
    // The comparison includes the order in which the headers are sent, so moving a default header
    // breaks this test.
    EXPECT_EQ(
        seen.headerNamesBesideTransport(),
        (std::vector<QByteArray>{"Accept", "Referer", "Accept-Language", "Content-Type", "User-Agent"}));
    EXPECT_EQ(seen.header("Accept"), "*/*");
    // With no Referer given, the request names its own address, query included.
    EXPECT_EQ(seen.header("Referer"), url.toUtf8());
    EXPECT_EQ(seen.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
}

TEST_F(HttpClientTest, HeadersTheTextGivesAreNotAddedAgain) {
    HttpClient::Request(
        {.url = server.url(u"/x"_s),
         .cookies = u"sid=7"_s,
         .headerText = u"user-agent: 诊所/1.0\r\nACCEPT: text/html\r\nX-Note: a:b:c\r\nno colon"_s});
    const ServedRequest seen = server.lastRequest();
    EXPECT_EQ(seen.headerCount("User-Agent"), 1);
    EXPECT_EQ(seen.header("User-Agent"), u"诊所/1.0"_s.toUtf8());
    EXPECT_EQ(seen.headerCount("Accept"), 1);
    EXPECT_EQ(seen.header("Accept"), "text/html");
    EXPECT_EQ(seen.header("X-Note"), "a:b:c");
    EXPECT_EQ(seen.header("Cookie"), "sid=7");
    EXPECT_EQ(seen.headerCount("Referer"), 1);
}

TEST_F(HttpClientTest, TheMethodCodeChoosesGetPostOrHead) {
    server.reply("/echo", ServedReply::Text("body"));
    struct Case {
        int code;
        QByteArray method, body;
    };
    // Codes other than 1 and 2 fall back to GET, negative ones included. A HEAD reply has a status
    // but no body.
    const Case cases[] = {
        {0, "GET", "body"}, {1, "POST", "body"}, {2, "HEAD", ""}, {7, "GET", "body"}, {-1, "GET", "body"}};
    for (const Case &c : cases) {
        int status = 0;
        const QByteArray body = HttpClient::Request({.url = server.url(u"/echo"_s),
                                                     .method = c.code,
                                                     .body = c.code == 1 ? "名=1" : "",
                                                     .status = &status});
        EXPECT_EQ(server.lastRequest().method, c.method) << c.code;
        EXPECT_EQ(body, c.body) << c.code;
        EXPECT_EQ(status, 200);
    }
    // The body is sent as given, without any encoding by the client.
    HttpClient::Request({.url = server.url(u"/echo"_s), .method = 1, .body = "a=1&b=2"});
    EXPECT_EQ(server.lastRequest().body, "a=1&b=2");
}

TEST_F(HttpClientTest, ReceivedCookiesMergeTheGivenOnesWithTheReply) {
    ServedReply reply = ServedReply::Text("ok");
    // Starting from a=1 and b=2, the reply replaces b, adds c and d and removes a, because the
    // value "deleted" stands for removal. Attributes after the first semicolon, such as Path, are
    // dropped, and the header's name matches in any case.
    reply.headers = {{"Set-Cookie", "b=3; Path=/"},
                     {"Set-Cookie", "c=4"},
                     {"Set-Cookie", "a=deleted; Path=/"},
                     {"set-cookie", "d=5; HttpOnly"}};
    server.reply("/login", reply);
    QString received = u"old"_s;
    HttpClient::Request(
        {.url = server.url(u"/login"_s), .cookies = u"a=1; b=2; "_s, .receivedCookies = &received});
    // The old content of the output is replaced. Each pair ends with "; ", the last one too, so
    // the text can be passed on as the cookies of another request.
    EXPECT_EQ(received, u"b=3; c=4; d=5; "_s);
    EXPECT_EQ(server.lastRequest().header("Cookie"), "a=1; b=2;") << "as given (the server trims the blank)";

    // The merge also takes a text without the closing separator: x keeps its place with the new
    // value and y goes behind it. With nothing to merge the result is empty.
    EXPECT_EQ(HttpClient::MergeCookies(u"x=1"_s, {{"Set-Cookie", "x=2"}, {"Set-Cookie", "y=1"}}),
              u"x=2; y=1; "_s);
    EXPECT_EQ(HttpClient::MergeCookies(u""_s, {}), u""_s);
}

TEST_F(HttpClientTest, RedirectsAreFollowedWithTheirCookiesUnlessSwitchedOff) {
    ServedReply hop = ServedReply::Redirect(302, "/final");
    hop.headers.push_back({"Set-Cookie", "session=abc; Path=/"});
    hop.body = "moved";
    server.reply("/start", hop);
    server.reply("/final", ServedReply::Text("landed"));

    int status = 0;
    QString received;
    // The body and the status belong to the last hop, while the received cookies include the one
    // set by the redirect itself.
    EXPECT_EQ(HttpClient::Request(
                  {.url = server.url(u"/start"_s), .receivedCookies = &received, .status = &status}),
              "landed");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(server.lastRequest().path, "/final");
    EXPECT_EQ(server.lastRequest().header("Cookie"), "session=abc") << "the hop's cookie goes with the next hop";
    EXPECT_EQ(received, u"session=abc; "_s);

    // Without cookies the redirect is still followed, but the cookie set on the way is not sent
    // along.
    HttpClient::Request({.url = server.url(u"/start"_s), .noCookies = true});
    EXPECT_EQ(server.lastRequest().path, "/final");
    EXPECT_EQ(server.lastRequest().headerCount("Cookie"), 0) << "no cookie engine";

    const size_t before = server.requests().size();
    QString headers;
    // With redirects off, the 302 itself is the result, with its own body and its Location header,
    // and exactly one request reaches the server.
    EXPECT_EQ(HttpClient::Request({.url = server.url(u"/start"_s),
                                   .replyHeaders = &headers,
                                   .noRedirect = true,
                                   .status = &status}),
              "moved");
    EXPECT_EQ(status, 302);
    EXPECT_EQ(server.requests().size(), before + 1);
    EXPECT_TRUE(headers.contains(u"Location: /final\r\n"_s));
}

TEST_F(HttpClientTest, AFailedRequestGivesNoBodyNoStatusAndEmptyOutputs) {
    // One address where nothing listens and one whose scheme is not HTTP: both must fail in the
    // same way.
    const QString urls[] = {u"http://127.0.0.1:"_s + QString::number(LoopbackHttpServer::ClosedPort()) +
                                u"/x"_s,
                            u"ftp://127.0.0.1/x"_s};
    for (const QString &url : urls) {
        int status = -1;
        // The outputs start with old values to show that a failure clears them. The cookies passed
        // in do not come back either.
        QString received = u"old"_s, headers = u"old"_s;
        EXPECT_TRUE(HttpClient::Request({.url = url,
                                         .cookies = u"a=1"_s,
                                         .receivedCookies = &received,
                                         .replyHeaders = &headers,
                                         .status = &status})
                        .isEmpty());
        EXPECT_EQ(status, 0);
        EXPECT_EQ(received, u""_s);
        EXPECT_EQ(headers, u""_s);
    }
    // An address without a scheme is plain http.
    EXPECT_EQ(HttpClient::Request({.url = server.url(u"/x"_s).mid(7)}), "reply");
}

TEST(HttpClientTlsTest, HttpsIsVerifiedAgainstTrustedAuthoritiesOnly) {
    LoopbackHttpServer selfSigned(LoopbackHttpServer::Tls::SelfSigned);
    selfSigned.reply("/x", ServedReply::Text("secret"));
    LoopbackHttpServer trusted(LoopbackHttpServer::Tls::TestAuthority);
    trusted.reply("/x", ServedReply::Text("fine"));
    // Named, so that it lives until the end of the test and covers both requests. The self-signed
    // server must be refused even while the test authority is trusted.
    TrustTestAuthority trust;
    int status = -1;
    // The refusal looks like any other failure: an empty body and status 0.
    EXPECT_TRUE(HttpClient::Request({.url = selfSigned.url(u"/x"_s), .status = &status}).isEmpty());
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(selfSigned.requests().empty()) << "nothing is sent before the certificate checks out";
    EXPECT_EQ(HttpClient::Request({.url = trusted.url(u"/x"_s), .status = &status}), "fine");
    EXPECT_EQ(status, 200);
}

} // namespace
