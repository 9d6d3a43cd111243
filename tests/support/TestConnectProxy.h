#pragma once

// A proxy for TLS tests on 127.0.0.1 and a free port: it answers CONNECT, optionally insisting on one
// Proxy-Authorization value (407 with a Basic challenge otherwise), and tunnels every accepted CONNECT
// to 127.0.0.1:<tunnelPort>, whatever host it names. One connection at a time, on a thread of its own
// that the destructor stops and joins.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class TestConnectProxy {
  public:
    TestConnectProxy(int tunnelPort, std::string requiredAuthorization);
    ~TestConnectProxy();
    TestConnectProxy(const TestConnectProxy&) = delete;
    TestConnectProxy& operator=(const TestConnectProxy&) = delete;

    [[nodiscard]] bool start();
    [[nodiscard]] int port() const { return port_; }
    // The Proxy-Authorization value of each CONNECT received ("" when it had none).
    [[nodiscard]] std::vector<std::string> authorizations() const;

  private:
    void serve();
    void handle(int client);
    void tunnel(int client, int target);

    const int tunnelPort_;
    const std::string requiredAuthorization_;
    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = -1;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::vector<std::string> authorizations_;  // guarded by mutex_
};

}  // namespace testing_support
