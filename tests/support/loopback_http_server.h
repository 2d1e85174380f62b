#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests that talk to a web service: it records every
// request byte for byte (request line, headers in their order, body) and answers from handlers
// the test registers per path. A reply can wait before its first byte (a slow service). With
// TLS it presents a certificate signed by the tests' own authority (trusted while a
// TrustTestAuthority lives) or a self-signed one (never trusted).
//
//   LoopbackHttpServer server;
//   server.on("/ocr", [](const ServedRequest &r) { return ServedReply::Json(R"({"a":1})"); });
//   http::Send({.url = server.url("/ocr")});
//   EXPECT_EQ(server.requests().at(0).method, "GET");
//
// Each connection is served on a thread of its own and closed after one reply. Link
// clinic_loopback_http.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using ServedHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

struct ServedRequest {
    QByteArray method;     // as sent
    QByteArray target;     // "/path?query"
    QByteArray path;       // before "?"
    QByteArray query;      // after "?", as sent
    QByteArray version;    // "HTTP/1.1"
    ServedHeaders headers; // in their order; values without the blanks around them
    QByteArray body;
    // The first value of the header (name compared without case); empty when missing.
    QByteArray header(const QByteArray &name) const;
    int headerCount(const QByteArray &name) const;
    // The header names in order, without Host and Content-Length, which every request carries.
    std::vector<QByteArray> headerNamesBesideTransport() const;
};

struct ServedReply {
    int status = 200;
    QByteArray reason = "OK";
    ServedHeaders headers; // Content-Length and "Connection: close" are added after them
    QByteArray body;
    std::chrono::milliseconds delay{0}; // the wait before the reply's first byte

    static ServedReply Text(const QByteArray &body, int status = 200);
    static ServedReply Json(const QByteArray &body);
    static ServedReply Redirect(int status, const QByteArray &location);
};

class LoopbackHttpServer {
  public:
    enum class Tls { Off, TestAuthority, SelfSigned };
    using Handler = std::function<ServedReply(const ServedRequest &)>;

    explicit LoopbackHttpServer(Tls tls = Tls::Off);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (https with TLS) followed by the path and query.
    QString url(const QString &pathAndQuery = QStringLiteral("/")) const;

    // Requests for the path (the target before "?") go to the handler; an unknown path gets 404.
    void on(const QByteArray &path, Handler handler);
    void reply(const QByteArray &path, ServedReply reply);
    // Every request read so far, in the order they arrived.
    std::vector<ServedRequest> requests() const;
    // The last request read, or an empty one when none came.
    ServedRequest lastRequest() const;

    // A port on 127.0.0.1 where nothing listens (bound and closed again).
    static int ClosedPort();
    // The PEM file of the tests' certificate authority.
    static QString AuthorityFile();

  private:
    void acceptLoop();
    void serve(int socket);
    bool waitOrStop(std::chrono::milliseconds delay);

    Tls tls_;
    int listener_ = -1;
    int port_ = 0;
    void *sslContext_ = nullptr;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<QByteArray, Handler> handlers_;
    std::vector<ServedRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// CLINIC_CA_FILE names the tests' authority while this lives, so the layer trusts the
// TestAuthority server; the variable's previous value comes back afterwards.
class TrustTestAuthority {
  public:
    TrustTestAuthority();
    ~TrustTestAuthority();

  private:
    QByteArray previous_;
    bool had_ = false;
};
