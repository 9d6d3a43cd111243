#pragma once

// An in-process HTTP/1.1 server on 127.0.0.1 that serves one file, at any path, with exact faults for the
// download tests: ranges ignored or answered wrongly, answers that end early, stalls, error statuses with
// Retry-After, a file that changes between requests. A rule decides each request (GET and HEAD); the
// rest is plain HTTP with keep-alive. It records every request with its headers and the client's port
// (the same port means the same connection). Each connection has a thread of its own; the destructor
// closes every connection and joins them all. Any thread may call it; a rule runs on a server thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

struct FaultRequest {
    std::string method;
    std::string path;
    std::string range;  // the Range header, empty when none
    std::string ifRange;
    uint64_t rangeStart = 0;
    uint64_t rangeEnd = 0;  // inclusive
    bool hasRange = false;
    uint32_t number = 0;  // 1 for the first GET, counting every GET; 0 for any other method
    std::vector<std::pair<std::string, std::string>> headers;
    int remotePort = 0;

    // The value of a header, its name compared without regard to case; empty when absent.
    [[nodiscard]] std::string header(const std::string& name) const;
};

enum class FaultKind {
    Normal,
    Status,             // `status` with an empty body (and Retry-After when given)
    IgnoreRange,        // 200 with the whole file
    WrongContentRange,  // 206 whose Content-Range names other bytes
    ShortRange,         // the right Content-Range (when ranged) but half the length, announced and sent
    ShortRangeChunked,  // the right Content-Range (when ranged), chunked, ending after half
    ShortBody,          // the announced length, then `shortBy` bytes fewer and the connection closed
    Stall,              // headers and half the body (a HEAD: nothing), then nothing until released
};

struct FaultReply {
    FaultReply() = default;
    FaultReply(FaultKind kind, int status = 0, std::string retryAfter = {}) // NOLINT: brace-built in tables
        : kind(kind), status(status), retryAfter(std::move(retryAfter)) {}
    FaultKind kind = FaultKind::Normal;
    int status = 0;
    std::string retryAfter;
    uint64_t shortBy = 1;
    // Each replaces the server's own header of that name (compared without regard to case) or is added.
    std::vector<std::pair<std::string, std::string>> headers;
};

using FaultRule = std::function<FaultReply(const FaultRequest&)>;

class DownloadFaultServer {
public:
    explicit DownloadFaultServer(std::string content, std::string eTag = "\"v1\"");
    ~DownloadFaultServer();
    DownloadFaultServer(const DownloadFaultServer&) = delete;
    DownloadFaultServer& operator=(const DownloadFaultServer&) = delete;

    [[nodiscard]] bool started() const { return listener_ >= 0; }
    [[nodiscard]] uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT/file.bin" by default.
    [[nodiscard]] std::wstring url(const std::string& path = "/file.bin") const;

    void setRule(FaultRule rule);
    // Every request gets this reply (FaultReply{} for none).
    void setFault(FaultReply reply);
    // A new version of the file (and its ETag); an empty ETag sends none.
    void setContent(std::string content, std::string eTag);
    // Paces each GET body to about this many bytes per second (0: as fast as possible).
    void setBytesPerSecond(uint64_t rate);

    [[nodiscard]] uint32_t getCount() const { return getCount_.load(); }
    [[nodiscard]] uint64_t bodyBytesSent() const { return bodyBytesSent_.load(); }
    [[nodiscard]] std::vector<FaultRequest> requests() const;
    [[nodiscard]] size_t requestCount() const;

    // True once a request is stalled; false when none is within `limit`.
    [[nodiscard]] bool waitForStall(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Ends every stall, now and later, by closing its connection.
    void releaseStalls();

private:
    void acceptLoop();
    void serve(int connection, int remotePort);
    bool answer(int connection, const FaultRequest& request);
    void stall(int connection);

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<uint32_t> getCount_{0};
    std::atomic<uint64_t> bodyBytesSent_{0};
    std::atomic<uint64_t> bytesPerSecond_{0};
    std::atomic<bool> stallsReleased_{false};
    std::thread acceptor_;

    mutable std::mutex lock_;
    // Guarded by lock_.
    std::string content_;
    std::string eTag_;
    FaultRule rule_;
    std::vector<FaultRequest> requests_;
    std::vector<int> connections_;
    std::vector<std::thread> workers_;
    uint32_t stalled_ = 0;
    std::condition_variable stallChanged_;  // with lock_: stalled_ or stallsReleased_ changed
};

}  // namespace testing_support
