#pragma once

// An HTTP or HTTPS server on 127.0.0.1 and a free port, run by the test process itself (cpp-httplib).
// Register handlers on routes() before start(); they run on the server's threads, so what they share
// with the test needs a lock or an atomic. A handler may hold a request open with holdUntilReleased();
// release() and the destructor end every hold, then the server stops and its thread is joined.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class TestCertificates;

// Unsets the proxy variables (both cases), LOBBY_CA_BUNDLE among them, for a test that must not meet
// the machine's own; each test runs in a process of its own, so nothing is restored.
void clearProxyEnvironment();

// A port on 127.0.0.1 that nothing listens on (bound and released again), for refused connections.
[[nodiscard]] int unusedPort();

class TestHttpServer {
  public:
    TestHttpServer();
    explicit TestHttpServer(const TestCertificates& certificates);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    [[nodiscard]] httplib::Server& routes() { return *server_; }
    [[nodiscard]] bool start();
    [[nodiscard]] int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (https:// for a TLS server).
    [[nodiscard]] std::string url(const std::string& path) const;

    // Waits until release() (true) or until `limit` passed (false).
    bool holdUntilReleased(std::chrono::milliseconds limit = std::chrono::seconds(30));
    void release();
    // Waits until a handler is holding (true) or until `limit` passed (false).
    bool waitForHold(std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
    std::unique_ptr<httplib::Server> server_;
    bool secure_ = false;
    int port_ = -1;
    std::thread thread_;

    std::mutex holdMutex_;
    std::condition_variable holdChanged_;
    bool released_ = false;  // guarded by holdMutex_
    int holding_ = 0;        // guarded by holdMutex_
};

}  // namespace testing_support
