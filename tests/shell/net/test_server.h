// A small HTTP and HTTPS server on 127.0.0.1 for the download tests: fixed
// answers by path, with or without a length, with a pause in the body, held
// back until a gate opens, and every request target it was asked for. It
// stops (ending pauses and open connections) when destroyed.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

namespace morvane::shell::net::test {

// Holds answers back until opened.
class Gate {
public:
    void Open();
    void Wait();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

struct Reply {
    int status = 200;
    std::string body;
    // Content-Length is sent; without it the body ends with the connection.
    bool announceLength = true;
    // A Content-Length other than the body's (a body cut short).
    std::optional<size_t> announcedLength;
    // Extra header lines, e.g. "Location: /elsewhere".
    std::vector<std::string> headers;
    // After this many bytes of the body the server sends nothing for `pause`
    // (cut short when the server stops).
    size_t pauseAfter = std::string::npos;
    std::chrono::milliseconds pause{0};
    // When set, nothing of the answer is sent before the gate opens.
    std::shared_ptr<Gate> gate;
};

// A self-signed certificate and key for 127.0.0.1, made with the openssl
// command into FOLDER.
struct TestCertificate {
    std::string certificateFile;
    std::string keyFile;
    static TestCertificate Make(const std::string& folder);
};

class TestServer {
public:
    // Plain HTTP.
    TestServer();
    // HTTPS with this certificate.
    explicit TestServer(const TestCertificate& certificate);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Answers requests for TARGET (the path as requested) with REPLY; other
    // targets get 404.
    void Serve(const std::string& target, Reply reply);

    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
    std::string Base() const;
    std::string Address(const std::string& target) const { return Base() + target; }
    // The request targets received so far, in order.
    std::vector<std::string> Requests() const;
    // Waits until TARGET has been asked for COUNT times (or the server stops).
    void WaitForRequest(const std::string& target, size_t count = 1) const;

private:
    void Start();
    void AcceptLoop();
    void Handle(int fd);
    bool Send(int fd, SSL* ssl, const std::string& bytes);
    void PauseFor(std::chrono::milliseconds pause);

    SSL_CTX* tls_ = nullptr;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> requests_;
    std::set<int> open_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace morvane::shell::net::test
