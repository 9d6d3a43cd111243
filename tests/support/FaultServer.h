#pragma once

// An in-process HTTP server on 127.0.0.1 that serves one file at "/file" the way a test asks: properly
// (HEAD, ETag, Last-Modified, byte ranges), or with one exact fault. It records every request it gets,
// with its headers and the client's port (the same port means the same connection). Built on
// TestHttpServer; handlers run on the server's threads, everything here is guarded for that.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/TestHttpServer.h"

namespace testing_support {

enum class Fault {
    None,
    IgnoreRange,        // 200 with the whole body to a range request
    WrongContentRange,  // 206 whose Content-Range names other bytes
    ShortRange,         // 206 with the right Content-Range but a shorter Content-Length and body
    ShortRangeChunked,  // 206 with the right Content-Range, chunked, ending early
    CloseMidBody,       // announces the whole length, sends half, closes the connection
    Stall,              // sends the head and a little body, then nothing until released
    Status,             // answers `status`, with Retry-After when given
};

struct FaultPlan {
    FaultPlan() = default;
    FaultPlan(Fault fault, int status = 0, std::string retryAfter = {}, int times = -1)
        : fault(fault), status(status), retryAfter(std::move(retryAfter)), times(times) {}

    Fault fault = Fault::None;
    int status = 0;
    std::string retryAfter;  // sent with Fault::Status when not empty
    int times = -1;          // how many requests get the fault; -1: all
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    int remotePort = 0;

    [[nodiscard]] std::string header(const std::string& name) const;
};

class FaultServer {
  public:
    FaultServer();
    ~FaultServer();

    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] std::string url(const std::string& path = "/file") const { return server_.url(path); }
    [[nodiscard]] std::wstring wideUrl(const std::string& path = "/file") const;
    [[nodiscard]] int port() const { return server_.port(); }

    void setBody(std::string body);
    void setETag(std::string eTag);  // empty: no ETag header
    void setLastModified(std::string lastModified);
    void setFault(FaultPlan plan);

    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    [[nodiscard]] size_t requestCount() const;
    // Ends every stall at once.
    void releaseStalls() { server_.release(); }
    [[nodiscard]] bool waitForStall() { return server_.waitForHold(); }
    // For routes of a test's own, registered before the first request.
    [[nodiscard]] httplib::Server& routes() { return server_.routes(); }

  private:
    void handle(const httplib::Request& request, httplib::Response& response);
    [[nodiscard]] FaultPlan takeFault();

    TestHttpServer server_;
    bool started_ = false;

    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::string body_;
    std::string eTag_ = "\"fault-server-1\"";
    std::string lastModified_ = "Tue, 01 Oct 2024 10:00:00 GMT";
    FaultPlan plan_;
    std::vector<RecordedRequest> requests_;
};

// Parses "bytes=S-E" of a Range header; false for anything else.
[[nodiscard]] bool parseByteRange(const std::string& header, uint64_t& start, uint64_t& end);

}  // namespace testing_support
