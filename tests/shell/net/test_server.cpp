#include "tests/shell/net/test_server.h"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/process/process.h"

namespace morvane::shell::net::test {

namespace {

// Handle stops reading a request head at 16 KB even without a blank line, and AcceptLoop returns
// after 200 accepted connections.
constexpr size_t kMaxRequestHead = 16 * 1024;
constexpr int kMaxConnections = 200;

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Codes that are not listed still get a reason phrase, so the status line stays well
        // formed.
        return "Status";
    }
}

// The target of "GET /a b HTTP/1.1": between the first space and the last
// " HTTP/" (a raw space in the target stays part of it).
std::string TargetOf(const std::string& head) {
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t first = line.find(' ');
    const size_t version = line.rfind(" HTTP/");
    // A line with no space, or no " HTTP/" after the first space, yields an empty target. Handle
    // still records it, and it matches no reply unless "" was served.
    if (first == std::string::npos || version == std::string::npos || version <= first)
        return {};
    return line.substr(first + 1, version - first - 1);
}

} // namespace

void Gate::Open() {
    {
        const std::lock_guard lock(mutex_);
        // The flag is set under the lock before notifying, so a Wait that checks it cannot miss
        // the wake-up. Once open, a gate stays open.
        open_ = true;
    }
    opened_.notify_all();
}

void Gate::Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
}

TestCertificate TestCertificate::Make(const std::string& folder) {
    TestCertificate made{folder + "/server.crt", folder + "/server.key"};
    process::SpawnOptions options;
    options.argv = {"openssl",
                    "req",
                    "-x509",
                    "-newkey",
                    "ec",
                    "-pkeyopt",
                    "ec_paramgen_curve:prime256v1",
                    "-nodes",
                    "-keyout",
                    made.keyFile,
                    "-out",
                    made.certificateFile,
                    "-days",
                    "36500",
                    "-subj",
                    "/CN=127.0.0.1",
                    "-addext",
                    "subjectAltName=IP:127.0.0.1"};
    options.stdIn = process::Redirect::Null();
    const auto run = process::RunAndCapture(options);
    if (!run || !run->status.Success())
        throw std::runtime_error("openssl could not make a certificate: " +
                                 (run ? run->output : std::string("not started")));
    return made;
}

TestServer::TestServer() {
    Start();
}

TestServer::TestServer(const TestCertificate& certificate) {
    tls_ = SSL_CTX_new(TLS_server_method());
    // Any failure to create the context or to load the certificate or key throws before a port is
    // opened.
    if (!tls_ ||
        SSL_CTX_use_certificate_file(tls_, certificate.certificateFile.c_str(), SSL_FILETYPE_PEM) !=
            1 ||
        SSL_CTX_use_PrivateKey_file(tls_, certificate.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("cannot load the test certificate");
    Start();
}

void TestServer::Start() {
    // A client that goes away mid-answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address means port 0, so the kernel picks a free port, and getsockname then reads
    // back which one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestServer::~TestServer() {
    std::vector<std::shared_ptr<Gate>> gates;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const int fd : open_)
            ::shutdown(fd, SHUT_RDWR);
        for (const auto& [target, reply] : replies_)
            if (reply.gate)
                gates.push_back(reply.gate);
    }
    changed_.notify_all();
    // Opening every gate releases handlers blocked in Gate::Wait; without this, joining them would
    // never return.
    for (const auto& gate : gates)
        gate->Open();
    (void)!::write(wake_[1], "x", 1);
    // The acceptor is joined first, so connections_ no longer grows while it is iterated and
    // joined.
    acceptor_.join();
    for (auto& connection : connections_)
        connection.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    if (tls_)
        SSL_CTX_free(tls_);
}

// A later call for the same target replaces the earlier reply. Connections that already copied a
// reply keep the old one.
void TestServer::Serve(const std::string& target, Reply reply) {
    const std::lock_guard lock(mutex_);
    replies_[target] = std::move(reply);
}

std::string TestServer::Base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> TestServer::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void TestServer::WaitForRequest(const std::string& target, size_t count) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        size_t seen = 0;
        for (const auto& request : requests_)
            seen += request == target ? 1 : 0;
        // stopping_ also ends the wait, so a test waiting for a request that never comes returns
        // when the server is destroyed.
        return seen >= count || stopping_;
    });
}

void TestServer::AcceptLoop() {
    for (int accepted = 0; accepted < kMaxConnections; ++accepted) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // An interrupted poll falls through to the revents checks; any other error ends the loop.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Any event on the wake pipe means the destructor is running.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const std::lock_guard lock(mutex_);
        // stopping_ is checked under the same lock the destructor sets it in, so a connection
        // accepted during shutdown is closed instead of getting a thread that is never joined.
        if (stopping_) {
            ::close(fd);
            return;
        }
        open_.insert(fd);
        connections_.emplace_back([this, fd] { Handle(fd); });
    }
}

bool TestServer::Send(int fd, SSL* ssl, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const size_t left = bytes.size() - sent;
        if (ssl) {
            // SSL_write takes an int length. A partial count is added and the loop writes the
            // rest.
            const int n = SSL_write(ssl, bytes.data() + sent, static_cast<int>(left));
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
            continue;
        }
        // Plain sends retry on EINTR and after partial writes; zero or an error means the peer is
        // gone.
        const ssize_t n = ::send(fd, bytes.data() + sent, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void TestServer::PauseFor(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    // Returns early when the server stops, so a long pause does not hold up the destructor.
    changed_.wait_for(lock, pause, [this] { return stopping_; });
}

void TestServer::Handle(int fd) {
    // Ten-second receive and send timeouts keep a silent or stalled client from blocking the
    // handler thread indefinitely.
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = nullptr;
    auto finish = [&] {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        const std::lock_guard lock(mutex_);
        // The fd leaves open_ and is closed under the same lock, so the destructor never shuts
        // down a descriptor number that was closed and reused.
        open_.erase(fd);
        ::close(fd);
    };
    if (tls_) {
        ssl = SSL_new(tls_);
        // A failed handshake ends the connection before anything is read or recorded.
        if (!ssl || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
            // The client refused the certificate (or went away).
            if (ssl) {
                SSL_free(ssl);
                ssl = nullptr;
            }
            finish();
            return;
        }
    }

    std::string head;
    // Reads until the blank line that ends the head, the size cap, or a read error, timeout or
    // close. Any body bytes after the head are ignored.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
        char chunk[2048];
        const int n = ssl ? SSL_read(ssl, chunk, sizeof chunk)
                          : static_cast<int>(::recv(fd, chunk, sizeof chunk, 0));
        if (n <= 0)
            break;
        head.append(chunk, static_cast<size_t>(n));
    }
    const std::string target = TargetOf(head);
    Reply reply{404, "Not found"};
    {
        const std::lock_guard lock(mutex_);
        // The target is recorded before the reply is chosen and before any gate wait, so
        // WaitForRequest can return while the answer is still held back.
        requests_.push_back(target);
        if (auto it = replies_.find(target); it != replies_.end())
            reply = it->second;
    }
    changed_.notify_all();
    if (reply.gate)
        reply.gate->Wait();

    std::string answer =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    if (reply.announceLength)
        answer +=
            "Content-Length: " + std::to_string(reply.announcedLength.value_or(reply.body.size())) +
            "\r\n";
    answer += "Connection: close\r\n";
    for (const auto& header : reply.headers)
        answer += header + "\r\n";
    answer += "\r\n";
    // The body is split at pauseAfter, clamped to the body's size. With pauseAfter 10 and a 4-byte
    // body, all 4 bytes go first and the second part is empty.
    const size_t first = std::min(reply.pauseAfter, reply.body.size());
    if (Send(fd, ssl, answer) && Send(fd, ssl, reply.body.substr(0, first))) {
        if (reply.pause.count() > 0)
            PauseFor(reply.pause);
        // The rest is sent only if the head and first part went through; a failed send skips it
        // and just closes.
        Send(fd, ssl, reply.body.substr(first));
    }
    finish();
}

} // namespace morvane::shell::net::test
