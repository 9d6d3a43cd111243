#pragma once

// One HTTP/1.1 connection that carries one request at a time, in a pull model: `send` returns once the
// answer's final head has arrived (status and headers), then `read` hands out the body as it comes,
// returning as soon as any bytes are there; while much of a body of announced length is still to come, a
// read with room for it first lets up to 256 KiB gather in the socket, for at most half a second, so a
// slow sender costs fewer wake-ups (its last bytes are never waited for). Consecutive requests on one
// object reuse its connection when the server keeps it open. The body is passed on exactly as received
// (never decoded); at most a bounded amount is buffered ahead of the reader.
//
// Threads: one owner thread calls everything except `cancel`, which any thread may call while the object
// lives; it wakes the owner's wait at once and makes the request under way, and every later one, fail
// with kHttpErrorOperationCancelled. Failures are native error numbers (platform/HttpErrors.h).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/HttpClient.h"
#include "platform/HttpHeaders.h"

namespace platform {

// The proxy schemes the layer answers, each with the user name and password given. Negotiate and
// Passport are not among them: libcurl answers Negotiate with the signed-in user's own login, whatever
// credentials it is given.
inline constexpr uint32_t kHttpProxyAuthSchemesAnswered = kHttpAuthBasic | kHttpAuthNtlm | kHttpAuthDigest;

struct HttpProxyCredentials {
    std::string userName;  // empty: none
    std::string password;
    uint32_t scheme = 0;  // one bit of kHttpProxyAuthSchemesAnswered (another fails the send); 0 takes Basic
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;  // absolute http:// or https:// address, UTF-8
    // Sent in order; the layer adds Host and Content-Length, and User-Agent from the client unless set here.
    HttpHeaderList headers;
    std::optional<std::string> body;  // never sent with HEAD
    HttpProxyCredentials proxyCredentials;
    std::optional<HttpTimeouts> timeouts;  // replaces the client's
    bool collectCertificates = false;      // keep the server's chain for rootCertificateName
};

enum class HttpReadResult { Data, End, Failed };

class HttpConnection {
  public:
    explicit HttpConnection(const HttpClient& client);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Sends `request` (ending a previous one first) and waits for the final head. False on failure,
    // with error() set; a refused proxy CONNECT with 407 counts as an answer with status 407.
    [[nodiscard]] bool send(const HttpRequest& request);

    // The next body bytes, at most buffer.size(). End once the body is complete; Failed with error().
    [[nodiscard]] HttpReadResult read(std::span<char> buffer, size_t& bytesRead);

    // Ends the current request; an unread body costs the connection, a finished one keeps it.
    void close();

    void cancel();

    // Of the last request. error() is 0 while nothing failed.
    [[nodiscard]] uint32_t error() const { return error_; }
    // The transfer library's own words for that failure; empty when it gave none.
    [[nodiscard]] const std::string& errorText() const { return errorText_; }
    [[nodiscard]] int32_t statusCode() const { return head_.statusCode; }  // -1 before a head arrived
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const {
        return head_.headers.find(name);
    }
    [[nodiscard]] const HttpHeaderList& headers() const { return head_.headers; }
    // The final head as received: status line and header lines, each ending in CR LF, then CR LF.
    [[nodiscard]] const std::string& rawHeaders() const { return rawHead_; }
    [[nodiscard]] uint32_t offeredProxyAuthSchemes() const;
    // Set after a secure failure (SecureFailureFlag bits), else 0.
    [[nodiscard]] uint32_t secureFailureFlags() const { return secureFailureFlags_; }
    // With collectCertificates, after a TLS handshake on a new connection; UTF-8.
    [[nodiscard]] std::optional<std::string> rootCertificateName() const { return rootCertificateName_; }

  private:
    struct Transfer;

    // Runs the transfer until `satisfied`, the end or a failure; performFirst steps it before the first wait.
    bool pumpUntil(bool (*satisfied)(const HttpConnection&), bool performFirst);
    void finishTransfer(int curlCode);
    void publishHead(std::string rawHead);
    void publishHead(std::string rawHead, HttpResponseHead parsed);  // parsed by the caller already
    void abortTransfer(uint32_t error);
    void detachTransfer();
    // Raises the socket's low-water mark while much of the body is still to come and the waiting read has
    // room for it, else lowers it; true while raised.
    bool gatherArrivals();
    void setLowWater(int bytes);
    void collectCertificateNames();
    [[nodiscard]] std::chrono::milliseconds stallLimit() const;

    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static int onProgress(void* self, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                          int64_t uploaded);
    static int onCloseSocket(void* self, int socket);
    static int onRequestStart(void* self, char* connectedIp, char* localIp, int remotePort, int localPort);

    const HttpClient& client_;
    std::unique_ptr<Transfer> transfer_;  // libcurl handles and per-request state; owner thread

    // Results of the last request; owner thread.
    uint32_t error_ = 0;
    std::string errorText_;
    HttpResponseHead head_;
    std::string rawHead_;
    uint32_t secureFailureFlags_ = 0;
    std::optional<std::string> rootCertificateName_;

    // Shared with cancel() on other threads.
    std::atomic<bool> cancelled_{false};
    std::mutex wakeMutex_;  // guards the use of the multi handle by cancel() against its destruction
};

}  // namespace platform
