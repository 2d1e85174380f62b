/*
 * Runs an HTTP server inside the test process on plain sockets and threads, with OpenSSL for the
 * TLS modes. One thread accepts connections and gives each to a new thread, which does the
 * handshake, reads one request, records it, runs the handler found for its path and writes one
 * reply. Handlers, recorded requests and the list of connection threads are shared under one
 * mutex. To stop, the destructor sets an atomic flag that the loops look at between short polls,
 * then joins the threads before it frees what they use. The certificates are written as PEM files
 * at their first use.
 */
#include "support/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The longest a poll waits before its loop looks at the stop flag again.
constexpr auto Tick = std::chrono::milliseconds(20);

bool SameName(const QByteArray &a, const QByteArray &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The tests' certificates, made once per test program: an authority, a server certificate for
// 127.0.0.1 signed by it, and a self-signed server certificate.
struct Certificates {
    // QTemporaryDir deletes the folder with the PEM files when the struct is destroyed, so the
    // paths below are good only while it lives.
    QTemporaryDir dir;
    QString authority, signedCert, signedKey, selfCert, selfKey;
};

// The caller owns the key and frees it with EVP_PKEY_free.
EVP_PKEY *NewKey() {
    return EVP_EC_gen("P-256");
}

// The context names both certificates because some values are computed from them: "hash" from the
// subject's public key, "keyid" from the issuer's subject key identifier.
void AddExtension(X509 *cert, X509 *issuer, int nid, const char *value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension");
    // X509_add_ext appends (-1) a copy, so the extension made here is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// With a null issuer the certificate becomes its own issuer, and a null issuerKey makes it sign
// with its own key; the authority and the self-signed certificate are made this way. The caller
// frees the result with X509_free.
X509 *NewCertificate(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey, bool authority,
                     long serial) {
    X509 *cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // The validity starts a day back, so the certificate is valid at once even if a clock is a
    // little off, and ends 30 days ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30L * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName),
                               -1, -1, 0);
    // For a self-signed certificate the issuer name is read from the certificate itself, so its
    // subject name has to be set before this.
    X509 *signer = issuer ? issuer : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    // The subject key identifier goes first: when a certificate is its own issuer, the authority
    // key identifier on the next line is taken from it.
    AddExtension(cert, signer, NID_subject_key_identifier, "hash");
    AddExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        AddExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    }
    // The signature covers everything set above, so it comes last; a field changed afterwards
    // would make it invalid.
    X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
    return cert;
}

// Writes the parts that are not null. The key goes out without a cipher or password, so OpenSSL
// can load it without asking for one.
void WritePem(const QString &path, X509 *cert, EVP_PKEY *key) {
    FILE *f = fopen(QFile::encodeName(path).constData(), "w");
    if (!f) throw std::runtime_error("certificate file");
    if (cert) PEM_write_X509(f, cert);
    if (key) PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
}

const Certificates &TestCertificates() {
    // A static local is initialised once even when several threads arrive together; later calls
    // get the same files.
    static const std::unique_ptr<Certificates> made = [] {
        auto c = std::make_unique<Certificates>();
        const QString d = c->dir.path();
        c->authority = d + QStringLiteral("/authority.pem");
        c->signedCert = d + QStringLiteral("/server.pem");
        c->signedKey = d + QStringLiteral("/server.key");
        c->selfCert = d + QStringLiteral("/self.pem");
        c->selfKey = d + QStringLiteral("/self.key");
        EVP_PKEY *caKey = NewKey(), *serverKey = NewKey(), *selfKey = NewKey();
        // The authority comes first, as the server certificate takes its issuer name and key
        // identifier from it and is signed with its key.
        X509 *ca = NewCertificate(caKey, "clinic tests authority", nullptr, nullptr, true, 1);
        X509 *server = NewCertificate(serverKey, "127.0.0.1", ca, caKey, false, 2);
        X509 *self = NewCertificate(selfKey, "127.0.0.1", nullptr, nullptr, false, 3);
        WritePem(c->authority, ca, nullptr);
        WritePem(c->signedCert, server, nullptr);
        WritePem(c->signedKey, nullptr, serverKey);
        WritePem(c->selfCert, self, nullptr);
        WritePem(c->selfKey, nullptr, selfKey);
        X509_free(ca);
        X509_free(server);
        X509_free(self);
        EVP_PKEY_free(caKey);
        EVP_PKEY_free(serverKey);
        EVP_PKEY_free(selfKey);
        return c;
    }();
    return *made;
}

// One connection, plain or TLS, with reads that give up when the server stops.
class Connection {
  public:
    // Takes over the socket, which the destructor closes. A null context means a plain connection,
    // and ssl_ then stays null.
    Connection(int socket, SSL_CTX *context) : socket_(socket) {
        if (context) {
            ssl_ = SSL_new(context);
            SSL_set_fd(ssl_, socket_);
        }
    }
    ~Connection() {
        if (ssl_) {
            // The TLS goodbye needs the socket still open. SSL_free does not close a descriptor
            // given by SSL_set_fd, hence the close below.
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        close(socket_);
    }
    bool handshake(const std::atomic<bool> &stopping) {
        if (!ssl_) return true;
        // SSL_accept is called again as long as OpenSSL only wants more traffic. The wait lasts
        // one tick at most, so a wanted write is also retried soon.
        while (!stopping) {
            const int r = SSL_accept(ssl_);
            if (r == 1) return true;
            const int e = SSL_get_error(ssl_, r);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return false; // the client refused us
            waitReadable(stopping);
        }
        return false;
    }
    // Some bytes, or false at the end of the stream, on an error or when the server stops.
    bool read(QByteArray &into, const std::atomic<bool> &stopping) {
        char buffer[16384];
        while (!stopping) {
            // Bytes OpenSSL has already decrypted no longer show up in poll. Without the
            // SSL_pending check, the rest of a record larger than the buffer could wait for socket
            // data that never comes.
            if (!(ssl_ && SSL_pending(ssl_)) && !waitReadable(stopping)) continue;
            const long n =
                ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : ::read(socket_, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, qsizetype(n));
                return true;
            }
            // More TLS traffic is needed before there is data for the caller, so this is not the
            // end of the stream.
            if (ssl_ && SSL_get_error(ssl_, int(n)) == SSL_ERROR_WANT_READ) continue;
            return false;
        }
        return false;
    }
    // Repeats until all bytes are sent, since one call may take only a part. An error ends it
    // quietly, as the client is gone. MSG_NOSIGNAL covers plain sockets only; TLS writes rely on
    // the constructor ignoring SIGPIPE.
    void write(const QByteArray &bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const long n =
                ssl_ ? SSL_write(ssl_, bytes.constData() + sent, int(bytes.size() - sent))
                     : ::send(socket_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += n;
        }
    }

  private:
    bool waitReadable(const std::atomic<bool> &stopping) {
        pollfd p{socket_, POLLIN, 0};
        // A closed connection also counts as readable, so the following read sees the end of the
        // stream. A timeout and a poll error both give false.
        return !stopping && poll(&p, 1, int(Tick.count())) > 0;
    }
    int socket_;
    SSL *ssl_ = nullptr;
};

// Reads one request; false when the client went away first.
bool ReadRequest(Connection &c, const std::atomic<bool> &stopping, ServedRequest &request) {
    QByteArray data;
    qsizetype end = -1;
    // The headers end at the first empty line. A client that sends more than 1 MiB without one is
    // given up.
    while ((end = data.indexOf("\r\n\r\n")) < 0) {
        if (data.size() > 1024 * 1024 || !c.read(data, stopping)) return false;
    }
    const QList<QByteArray> lines = data.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    // "GET /ocr?x=1 HTTP/1.1" gives three parts; its target then splits into path "/ocr" and query
    // "x=1".
    if (first.size() != 3) return false;
    request.method = first[0];
    request.target = first[1];
    request.version = first[2];
    const qsizetype mark = request.target.indexOf('?');
    request.path = mark < 0 ? request.target : request.target.left(mark);
    request.query = mark < 0 ? QByteArray() : request.target.mid(mark + 1);
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        request.headers.emplace_back(line.left(colon), line.mid(colon + 1).trimmed());
        if (SameName(line.left(colon), "Content-Length")) length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The reads above may already have brought part of the body; 4 is the length of the empty
    // line's "\r\n\r\n".
    request.body = data.mid(end + 4);
    while (request.body.size() < length)
        if (!c.read(request.body, stopping)) return false;
    // Bytes past Content-Length are dropped; without that header the length is 0 and the recorded
    // body empty.
    request.body.truncate(qsizetype(length));
    return true;
}

} // namespace

QByteArray ServedRequest::header(const QByteArray &name) const {
    for (const auto &[n, v] : headers)
        if (SameName(n, name)) return v;
    return {};
}

int ServedRequest::headerCount(const QByteArray &name) const {
    int count = 0;
    for (const auto &h : headers)
        if (SameName(h.first, name)) ++count;
    return count;
}

std::vector<QByteArray> ServedRequest::headerNamesBesideTransport() const {
    std::vector<QByteArray> names;
    for (const auto &h : headers)
        if (!SameName(h.first, "Host") && !SameName(h.first, "Content-Length")) names.push_back(h.first);
    return names;
}

ServedReply ServedReply::Text(const QByteArray &body, int status) {
    ServedReply r;
    r.status = status;
    // Any status but 200 gets the same phrase: Text("not found", 404) goes out as "HTTP/1.1 404
    // Status".
    r.reason = status == 200 ? QByteArray("OK") : QByteArray("Status");
    r.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    r.body = body;
    return r;
}

ServedReply ServedReply::Json(const QByteArray &body) {
    ServedReply r;
    r.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    r.body = body;
    return r;
}

ServedReply ServedReply::Redirect(int status, const QByteArray &location) {
    ServedReply r;
    r.status = status;
    r.reason = "Moved";
    r.headers = {{"Location", location}};
    r.body = "moved";
    return r;
}

LoopbackHttpServer::LoopbackHttpServer(Tls tls) : tls_(tls) {
    // A client that drops the connection (a refused certificate) must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls_ != Tls::Off) {
        const Certificates &c = TestCertificates();
        SSL_CTX *context = SSL_CTX_new(TLS_server_method());
        const bool self = tls_ == Tls::SelfSigned;
        if (SSL_CTX_use_certificate_file(context, QFile::encodeName(self ? c.selfCert : c.signedCert),
                                         SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, QFile::encodeName(self ? c.selfKey : c.signedKey),
                                        SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("test server certificate");
        sslContext_ = context;
    }
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so test programs can run side by side; getsockname
    // then reads back which one it is.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        throw std::runtime_error("test server socket");
    port_ = ntohs(address.sin_port);
    // Started last, because the threads read listener_ and sslContext_ without a lock. Clients can
    // connect once the constructor returns: the socket is already listening.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // The flag changes under the mutex so that waitOrStop cannot miss the wake-up between
        // testing the flag and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Once the acceptor has ended nothing is added to connections_, so the loop below needs no
    // lock. The listener and the TLS context go last, after their users.
    acceptor_.join();
    for (std::thread &t : connections_)
        t.join();
    close(listener_);
    if (sslContext_) SSL_CTX_free(static_cast<SSL_CTX *>(sslContext_));
}

QString LoopbackHttpServer::url(const QString &pathAndQuery) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(tls_ == Tls::Off ? QStringLiteral("http") : QStringLiteral("https"))
        .arg(port_)
        .arg(pathAndQuery);
}

void LoopbackHttpServer::on(const QByteArray &path, Handler handler) {
    std::lock_guard lock(mutex_);
    // Registering a path again replaces its handler for later requests.
    handlers_[path] = std::move(handler);
}

void LoopbackHttpServer::reply(const QByteArray &path, ServedReply reply) {
    on(path, [reply](const ServedRequest &) { return reply; });
}

std::vector<ServedRequest> LoopbackHttpServer::requests() const {
    // The caller gets a copy, which stays valid while the connection threads add more requests.
    std::lock_guard lock(mutex_);
    return requests_;
}

ServedRequest LoopbackHttpServer::lastRequest() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? ServedRequest{} : requests_.back();
}

int LoopbackHttpServer::ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
    // The port has to be read before the socket closes. No listen is ever called on it.
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

QString LoopbackHttpServer::AuthorityFile() {
    return TestCertificates().authority;
}

void LoopbackHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // Polling with a timeout keeps the thread from blocking in accept, where it would not see
        // the stop flag.
        if (poll(&p, 1, int(Tick.count())) <= 0) continue;
        const int s = accept(listener_, nullptr, nullptr);
        if (s < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, s] { serve(s); });
    }
}

bool LoopbackHttpServer::waitOrStop(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // True when the whole delay has passed, false when the server stopped. The mutex is released
    // during the wait, so other connections go on.
    return !wake_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

void LoopbackHttpServer::serve(int socket) {
    Connection c(socket, static_cast<SSL_CTX *>(sslContext_));
    if (!c.handshake(stopping_)) return;
    ServedRequest request;
    if (!ReadRequest(c, stopping_, request)) return;
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so a client that has its reply will find its request
        // in requests().
        requests_.push_back(request);
        if (auto it = handlers_.find(request.path); it != handlers_.end()) handler = it->second;
    }
    // The handler runs on a copy and without the mutex: it may call on() or requests() itself,
    // which would otherwise deadlock, and a slow one holds up no other connection.
    const ServedReply reply = handler ? handler(request) : ServedReply::Text("not found", 404);
    if (reply.delay.count() > 0 && !waitOrStop(reply.delay)) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        hasLength = hasLength || SameName(name, "Content-Length");
    }
    // A handler that sets its own Content-Length keeps it, even if it differs from the body's
    // size.
    if (!hasLength) out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // A HEAD reply carries the length of the body but not the body.
    if (request.method != "HEAD") out += reply.body;
    c.write(out);
}

TrustTestAuthority::TrustTestAuthority() {
    // Kept apart from the value, because qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    had_ = qEnvironmentVariableIsSet("CLINIC_CA_FILE");
    previous_ = qgetenv("CLINIC_CA_FILE");
    qputenv("CLINIC_CA_FILE", QFile::encodeName(LoopbackHttpServer::AuthorityFile()));
}

TrustTestAuthority::~TrustTestAuthority() {
    if (had_)
        qputenv("CLINIC_CA_FILE", previous_);
    else
        qunsetenv("CLINIC_CA_FILE");
}
