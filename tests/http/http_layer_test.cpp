// The HTTP layer against the loopback server: what goes out, what comes back, redirects,
// cookies, verified TLS and the failures.
#include "platform/http/http.h"
#include "support/loopback_http_server.h"

#include <QElapsedTimer>
#include <set>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using Names = std::vector<QByteArray>;

// One request and what the server must have seen of it. The expectations are taken at the
// receiving end, so a header the layer adds on its own shows up as an extra name and fails the
// case.
struct SendCase {
    const char *what;
    QByteArray method;
    std::vector<http::Header> headers;
    QByteArray body;
    QByteArray seenMethod;
    Names seenNames; // beside Host and Content-Length
    QByteArray seenBody;
};

TEST(HttpLayerTest, RequestsGoOutWithTheirMethodHeadersAndBodyAndNothingElse) {
    // Names are compared as a list, so their order counts as well. In the line-break case the
    // whole header is dropped, neither cut at the break nor split in two, and the header after it
    // still goes out.
    const std::vector<SendCase> cases = {
        {"a bare GET", "GET", {}, {}, "GET", {}, {}},
        {"a POST without a type gets none", "POST", {}, "a=1&b=2", "POST", {}, "a=1&b=2"},
        {"an empty POST", "POST", {}, {}, "POST", {}, {}},
        {"headers in order, values untrimmed",
         "POST",
         {{"Content-Type", "multipart/form-data; boundary=X"}, {"X-Two", " spaced"}, {"Accept", "*/*"}},
         "body",
         "POST",
         {"Content-Type", "X-Two", "Accept"},
         "body"},
        {"an empty value is still a header", "GET", {{"X-Empty", ""}}, {}, "GET", {"X-Empty"}, {}},
        {"a value with a line break is not sent",
         "GET",
         {{"X-Bad", "a\r\nX-Injected: 1"}, {"X-Good", "1"}},
         {},
         "GET",
         {"X-Good"},
         {}},
        {"other methods as given", "PUT", {}, "data", "PUT", {}, "data"},
        {"HEAD has no body", "HEAD", {}, {}, "HEAD", {}, {}},
    };
    // A new server for each case, so that its list of requests holds this case's alone. The count
    // of 1 then also rules out a second, repeated request.
    for (const SendCase &c : cases) {
        LoopbackHttpServer server;
        server.reply("/x", ServedReply::Text("fine"));
        const http::Reply reply = http::Send(
            {.url = server.url(u"/x"_s), .method = c.method, .headers = c.headers, .body = c.body});
        ASSERT_TRUE(reply.received) << c.what << ": " << reply.error.toStdString();
        // An ASSERT because the next line indexes the list, which must not be empty.
        ASSERT_EQ(server.requests().size(), 1u) << c.what;
        const ServedRequest seen = server.requests()[0];
        EXPECT_EQ(seen.method, c.seenMethod) << c.what;
        EXPECT_EQ(seen.version, "HTTP/1.1") << c.what;
        EXPECT_EQ(seen.headerNamesBesideTransport(), c.seenNames) << c.what;
        EXPECT_EQ(seen.body, c.seenBody) << c.what;
        // HEAD gets the same route and the same "fine" as the others, but a reply to HEAD carries
        // no body, so nothing may be handed back.
        EXPECT_EQ(reply.body, c.method == "HEAD" ? QByteArray() : QByteArray("fine")) << c.what;
    }
    // The cases above compare header names only, and this request looks at a value. HTTP does not
    // count blanks between the colon and the value as part of it, so " spaced" is read as "spaced"
    // on the server's side.
    LoopbackHttpServer server;
    http::Send({.url = server.url(), .headers = {{"X-Two", " spaced"}, {"Accept", "*/*"}}});
    EXPECT_EQ(server.requests().at(0).header("X-Two"), "spaced");
}

TEST(HttpLayerTest, TheFinalReplyComesBackWithItsStatusHeadersAndBody) {
    LoopbackHttpServer server;
    ServedReply missing = ServedReply::Text("no such thing", 404);
    // Added after the type that Text() has set, and before the length and connection headers the
    // server puts at the end. The expected header text below depends on this order.
    missing.headers.push_back({"Set-Cookie", "a=1; Path=/"});
    server.reply("/missing", missing);
    const http::Reply reply = http::Send({.url = server.url(u"/missing"_s)});
    ASSERT_TRUE(reply.received) << "an error status is still a reply";
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 404 Status");
    // The header text is the lines as they came, each with its CRLF, without the status line in
    // front and without the blank line that ends the block. 13 is the length of "no such thing".
    EXPECT_EQ(reply.headerText, "Content-Type: text/plain; charset=utf-8\r\nSet-Cookie: a=1; Path=/\r\n"
                                "Content-Length: 13\r\nConnection: close\r\n");
    // Asked for in lower case although it was sent as "Set-Cookie": names are found whatever their
    // case.
    EXPECT_EQ(reply.header("set-cookie"), QByteArray("a=1; Path=/"));
    // Content-Type, Set-Cookie, Content-Length and Connection; the status line is not counted as a
    // header.
    EXPECT_EQ(reply.headers.size(), 4u);
    EXPECT_EQ(reply.body, "no such thing");
}

TEST(HttpLayerTest, RedirectsAreFollowedUnlessSwitchedOffAndNeverLeaveHttps) {
    LoopbackHttpServer server;
    server.reply("/old", ServedReply::Redirect(302, "/new"));
    server.reply("/new", ServedReply::Text("arrived"));

    const http::Reply followed = http::Send({.url = server.url(u"/old"_s), .method = "POST", .body = "x=1"});
    ASSERT_TRUE(followed.received);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");
    EXPECT_FALSE(followed.header("Location")) << "only the final reply's headers";
    // One request for /old and one for /new. The ASSERT guards the index in the next line.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].method, "GET") << "a POST becomes a GET after a 302";

    // With following switched off the redirect is itself the final reply. Its Location comes back
    // as sent, still relative and not joined to the request's address.
    const http::Reply kept = http::Send({.url = server.url(u"/old"_s), .followRedirects = false});
    EXPECT_EQ(kept.status, 302);
    EXPECT_EQ(kept.header("Location"), QByteArray("/new"));
    EXPECT_EQ(kept.body, "moved");

    // Needed before the request to the secure server. Without it the certificate would be refused
    // and the checks below would hold without the redirect ever being reached.
    TrustTestAuthority trust;
    LoopbackHttpServer secure(LoopbackHttpServer::Tls::TestAuthority);
    // A full http address, since a relative target such as "/new" would stay on https and leave
    // nothing to refuse.
    secure.reply("/down", ServedReply::Redirect(302, server.url(u"/new"_s).toUtf8()));
    // The plain server has already seen three requests, two for the followed redirect and one for
    // the kept one. An unchanged count shows that no request was sent to it, which a failed reply
    // alone would not prove.
    const int before = int(server.requests().size());
    const http::Reply downgraded = http::Send({.url = secure.url(u"/down?api_key=K"_s)});
    EXPECT_FALSE(downgraded.received) << "https does not go on over http";
    EXPECT_EQ(int(server.requests().size()), before);
}

TEST(HttpLayerTest, TheCookieEngineCarriesCookiesAcrossTheHopsOfOneRequest) {
    LoopbackHttpServer server;
    ServedReply login = ServedReply::Redirect(302, "/home");
    login.headers.push_back({"Set-Cookie", "session=abc; Path=/"});
    server.reply("/login", login);
    server.reply("/home", ServedReply::Text("home"));
    // Both runs use one server, so the last request it recorded is the /home hop of the current
    // run. The cookie was set by the reply to /login, so only the engine can have carried it over.
    for (const bool engine : {true, false}) {
        const http::Reply reply = http::Send({.url = server.url(u"/login"_s), .cookieEngine = engine});
        ASSERT_TRUE(reply.received);
        EXPECT_EQ(server.requests().back().header("Cookie"),
                  engine ? QByteArray("session=abc") : QByteArray())
            << "engine " << engine;
    }
}

TEST(HttpLayerTest, TlsCertificatesAreAlwaysVerified) {
    LoopbackHttpServer signedServer(LoopbackHttpServer::Tls::TestAuthority);
    LoopbackHttpServer selfSigned(LoopbackHttpServer::Tls::SelfSigned);
    signedServer.reply("/", ServedReply::Text("secure"));
    selfSigned.reply("/", ServedReply::Text("anyone"));

    // This request has to come before the authority is trusted below; the order of the two is what
    // the test rests on.
    const http::Reply unknownAuthority = http::Send({.url = signedServer.url()});
    EXPECT_FALSE(unknownAuthority.received) << "the tests' authority is not in the system's store";
    EXPECT_FALSE(unknownAuthority.error.isEmpty());

    TrustTestAuthority trust;
    const http::Reply trusted = http::Send({.url = signedServer.url()});
    ASSERT_TRUE(trusted.received) << trusted.error.toStdString();
    EXPECT_EQ(trusted.body, "secure");
    // Trusting the test authority must not help here, since this certificate was not issued by it.
    const http::Reply self = http::Send({.url = selfSigned.url()});
    EXPECT_FALSE(self.received) << "a self-signed certificate is refused";
    EXPECT_TRUE(self.body.isEmpty());
    EXPECT_TRUE(selfSigned.requests().empty()) << "no request got through the handshake";
    // The port does accept connections, so a false here means that CanConnect checks the
    // certificate too and does not stop at the open port.
    EXPECT_FALSE(http::CanConnect(selfSigned.url(), 2s));
    EXPECT_TRUE(http::CanConnect(signedServer.url(), 2s));
}

TEST(HttpLayerTest, FailuresComeBackWithoutAReplyAndWithAReason) {
    LoopbackHttpServer server;
    server.reply("/big", ServedReply::Text(QByteArray(5000, 'x')));
    const QString closed = u"http://127.0.0.1:%1/"_s.arg(LoopbackHttpServer::ClosedPort());
    struct Case {
        const char *what;
        http::Request request;
    };
    // Failures from different stages: no connection, a scheme that is not accepted, an empty
    // address, a method whose blank would break the request line apart, and a reply of 5000 bytes
    // against a limit of 4096.
    const std::vector<Case> cases = {
        {"a closed port", {.url = closed}},
        {"not a web address", {.url = u"ftp://127.0.0.1/file"_s}},
        {"no address", {.url = {}}},
        {"a method with a blank", {.url = server.url(), .method = "GE T"}},
        {"a body longer than allowed", {.url = server.url(u"/big"_s), .maxBodyBytes = 4096}},
    };
    for (const Case &c : cases) {
        const http::Reply reply = http::Send(c.request);
        EXPECT_FALSE(reply.received) << c.what;
        // In the case of the long body the server did answer with a status. It must not show
        // through: a request that failed gives status 0 and none of the bytes that had already
        // come.
        EXPECT_EQ(reply.status, 0) << c.what;
        EXPECT_TRUE(reply.body.isEmpty()) << c.what;
        EXPECT_FALSE(reply.error.isEmpty()) << c.what;
    }
    EXPECT_FALSE(http::CanConnect(closed, 2s));
    EXPECT_TRUE(http::CanConnect(server.url(), 2s));
}

TEST(HttpLayerTest, AReplyThatStallsLongerThanTheStallTimeEndsTheRequest) {
    LoopbackHttpServer server;
    ServedReply slow = ServedReply::Text("late");
    // The reply is held back for 4 seconds against a stall time of 1. The bound of 3000 ms leaves
    // a slow machine 2 seconds to spare and is still too short for a request that waited for the
    // reply.
    slow.delay = 4s;
    server.reply("/slow", slow);
    QElapsedTimer clock;
    clock.start();
    const http::Reply reply =
        http::Send({.url = server.url(u"/slow"_s), .timeouts = {.connect = 1s, .stall = 1s}});
    EXPECT_FALSE(reply.received);
    EXPECT_LT(clock.elapsed(), 3000) << "gave up long before the reply came";
}

TEST(HttpLayerTest, ABodySinkGetsTheFinalBodyInPiecesWithItsStatusAndCanStopIt) {
    LoopbackHttpServer server;
    const QByteArray big(300000, 'z');
    server.reply("/big", ServedReply::Text(big));
    server.reply("/hop", ServedReply::Redirect(302, "/big"));
    server.reply("/gone", ServedReply::Text("not here", 404));
    QByteArray sunk;
    std::set<int> statuses;
    qint64 lastReceived = 0, announced = 0;
    // One request object serves all the sends below, so a callback or limit set for one step stays
    // in force until it is replaced or cleared.
    http::Request request{.url = server.url(u"/hop"_s)};
    // The pieces are appended as they come, so the test does not depend on how many there are or
    // on their sizes. The piece is only a view, and its bytes are copied here.
    request.bodySink = [&](int status, QByteArrayView piece) {
        statuses.insert(status);
        sunk += piece;
        return true;
    };
    request.progress = [&](qint64 received, qint64 total) {
        // The redirect has a small body of its own, yet the count must not fall back when the
        // request moves on from /hop to /big.
        EXPECT_GE(received, lastReceived);
        lastReceived = received;
        // Keeps the largest total reported, so that a call made with a smaller one, such as before
        // the length is known, does not fail the test.
        announced = std::max(announced, total);
        return true;
    };
    http::Reply reply = http::Send(request);
    ASSERT_TRUE(reply.received) << reply.error.toStdString();
    EXPECT_TRUE(reply.body.isEmpty()) << "the body went to the sink";
    EXPECT_EQ(sunk, big);
    EXPECT_EQ(statuses, std::set<int>{200}) << "the redirect's own body is not the reply's";
    EXPECT_EQ(lastReceived, big.size());
    EXPECT_EQ(announced, big.size());
    // The headers of the replies passed on the way are kept here, apart from those of the final
    // reply.
    EXPECT_EQ(reply.earlierHeaders.front().name, "Location");

    request.url = server.url(u"/gone"_s);
    // Cleared because the lambda still remembers 300000 bytes received; the 8 bytes of "not here"
    // would count as a step back.
    request.progress = {};
    // Otherwise the 200 of the first request would still be in the set.
    statuses.clear();
    EXPECT_TRUE(http::Send(request).received);
    EXPECT_EQ(statuses, std::set<int>{404});

    request.url = server.url(u"/big"_s);
    // Refuses the first piece. The request then counts as not received, although the server
    // answered it properly.
    request.bodySink = [](int, QByteArrayView) { return false; };
    reply = http::Send(request);
    EXPECT_FALSE(reply.received);
    // Without a sink only the progress call can stop this request, which it does once 1000 of the
    // 300000 bytes are in.
    request.bodySink = {};
    request.progress = [](qint64 received, qint64) { return received < 1000; };
    EXPECT_FALSE(http::Send(request).received) << "the progress call stopped it";
    request.progress = {};
    request.maxBodyBytes = 1000;
    // A sink that accepts everything, with progress cleared, so that only the limit of 1000 bytes
    // can end the request.
    request.bodySink = [](int, QByteArrayView) { return true; };
    EXPECT_FALSE(http::Send(request).received) << "the limit holds for a sink too";
}

TEST(HttpLayerTest, HeaderLinesSplitAtTheFirstColon) {
    struct Case {
        QByteArray line;
        std::optional<http::Header> header;
    };
    // Blanks and tabs around the value go, and so does the line end. A header with nothing after
    // the colon has an empty value, which is different from no header. A status line is refused
    // even if its reason has a colon in it, and so is a line with no name before the colon.
    const std::vector<Case> cases = {
        {"Location: http://a:8080/x\r\n", http::Header{"Location", "http://a:8080/x"}},
        {"Set-Cookie:\ta=1 ", http::Header{"Set-Cookie", "a=1"}},
        {"X-Empty:", http::Header{"X-Empty", ""}},
        {"HTTP/1.1 200 OK", std::nullopt},
        {"HTTP/1.1 302 Moved: here", std::nullopt},
        {": no name", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(http::ParseHeaderLine(c.line), c.header) << c.line.toStdString();
    // In a block the status line, the blank line and "broken" are passed over without ending the
    // parse. A bare line feed ends a line as well as CRLF does, and the last line needs no ending.
    EXPECT_EQ(http::ParseHeaderBlock("HTTP/1.1 200 OK\r\nA: 1\r\n\r\nbroken\nB:2"),
              (std::vector<http::Header>{{"A", "1"}, {"B", "2"}}));
}

} // namespace
