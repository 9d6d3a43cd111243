#pragma once

// An in-process HTTP/1.1 server on 127.0.0.1 that serves one file with exact faults for the download
// engine's tests: ranges ignored, answers that end early, stalls, error statuses with Retry-After, a file
// that changes between requests. A rule decides each GET; everything else is plain HTTP with keep-alive.
// Each connection has a thread of its own; the destructor closes every connection and joins them all.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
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
    uint32_t number = 0;  // 1 for the first GET, counting every GET
};

enum class FaultKind {
    Normal,
    Status,       // `status` with an empty body (and Retry-After when given)
    IgnoreRange,  // 200 with the whole file
    ShortBody,    // the announced length, then `shortBy` bytes fewer and the connection closed
    Stall,        // headers and half the body, then nothing until the server stops
};

struct FaultReply {
    FaultReply() = default;
    FaultReply(FaultKind kind, int status = 0, std::string retryAfter = {}) // NOLINT: brace-built in tables
        : kind(kind), status(status), retryAfter(std::move(retryAfter)) {}
    FaultKind kind = FaultKind::Normal;
    int status = 0;
    std::string retryAfter;
    uint64_t shortBy = 1;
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
    // A new version of the file (and its ETag); an empty ETag sends none.
    void setContent(std::string content, std::string eTag);
    // Paces each GET body to about this many bytes per second (0: as fast as possible).
    void setBytesPerSecond(uint64_t rate);

    [[nodiscard]] uint32_t getCount() const { return getCount_.load(); }
    [[nodiscard]] uint64_t bodyBytesSent() const { return bodyBytesSent_.load(); }
    [[nodiscard]] std::vector<FaultRequest> requests() const;

private:
    void acceptLoop();
    void serve(int connection);
    bool answer(int connection, const FaultRequest& request);

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<uint32_t> getCount_{0};
    std::atomic<uint64_t> bodyBytesSent_{0};
    std::atomic<uint64_t> bytesPerSecond_{0};
    std::thread acceptor_;

    mutable std::mutex lock_;
    // Guarded by lock_.
    std::string content_;
    std::string eTag_;
    FaultRule rule_;
    std::vector<FaultRequest> requests_;
    std::vector<int> connections_;
    std::vector<std::thread> workers_;
};

}  // namespace testing_support
