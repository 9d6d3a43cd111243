#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/TestCertificates.h"

// The packaged cpp-httplib is built without ThreadSanitizer, so the race run cannot see the
// synchronisation inside it and reports its own threads. Our code's races are still reported.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\n";
}

namespace testing_support {

void clearProxyEnvironment() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY",
                             "all_proxy", "ALL_PROXY", "LOBBY_CA_BUNDLE"}) {
        unsetenv(name);
    }
}

int unusedPort() {
    const int socketHandle = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socketHandle < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(socketHandle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socketHandle, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(socketHandle);
    return port;
}

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {}

TestHttpServer::TestHttpServer(const TestCertificates& certificates)
    : server_(std::make_unique<httplib::SSLServer>(certificates.chainPath().c_str(),
                                                   certificates.keyPath().c_str())),
      secure_(true) {}

TestHttpServer::~TestHttpServer() {
    release();
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

bool TestHttpServer::start() {
    if (!server_->is_valid()) return false;
    server_->set_keep_alive_timeout(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is lost on a server whose loop has not begun yet, and its thread would never end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return server_->is_running();
}

std::string TestHttpServer::url(const std::string& path) const {
    return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

bool TestHttpServer::holdUntilReleased(std::chrono::milliseconds limit) {
    std::unique_lock lock(holdMutex_);
    ++holding_;
    holdChanged_.notify_all();
    const bool released = holdChanged_.wait_for(lock, limit, [this] { return released_; });
    --holding_;
    return released;
}

void TestHttpServer::release() {
    std::lock_guard lock(holdMutex_);
    released_ = true;
    holdChanged_.notify_all();
}

bool TestHttpServer::waitForHold(std::chrono::milliseconds limit) {
    std::unique_lock lock(holdMutex_);
    return holdChanged_.wait_for(lock, limit, [this] { return holding_ > 0; });
}

}  // namespace testing_support
