#pragma once

// One HTTP or HTTPS request on behalf of the rest of the system. A caller makes a connector on its own
// stack, optionally hands it the container's proxy credentials, and calls SendHTTPRequest, which blocks
// until the answer is complete, the wait of (timeoutSeconds + 5) s runs out or the call is cancelled.
// The answer's body and headers land in caller-owned objects. One thread uses a connector; only cancel()
// may come from another. The transfer runs on a thread of the call's own, which is always stopped and
// joined before the call returns. Logs to the utility sink, component "HTTPConnector", and never logs a
// request header, a body, a response header's value or a credential.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/Event.h"
#include "platform/HttpHeaders.h"
#include "utils/HTTPRequestData.h"

// Results of SendHTTPRequest; an HTTP error answer returns its status (400-599) instead.
enum HTTPResult : int32_t {
    kHTTPSuccess = 0,
    kHTTPCancelled = 1,
    kHTTPTimedOut = 2,
    kHTTPInvalidArguments = 4,
    kHTTPLocalStepFailed = 5,
    kHTTPNetworkFailure = 68,
    kHTTPSecureChannelFailure = 70,
    kHTTPSystemError = 161,
    kHTTPOutOfMemory = 162,
    kHTTPInvalidURL = 177,
    kHTTPNameNotResolved = 178,
    kHTTPProxyAuthenticationRequired = 190,
    kHTTPProxyAuthenticationRefused = 191,
};

// The largest answer body taken; a larger one fails with kHTTPOutOfMemory, like an oversized gzip body.
inline constexpr size_t kMaxResponseBodySize = 64u * 1024 * 1024;

class HTTPConnector {
  public:
    HTTPConnector();
    ~HTTPConnector();
    HTTPConnector(const HTTPConnector&) = delete;
    HTTPConnector& operator=(const HTTPConnector&) = delete;

    // Both texts are UTF-8. False, with nothing stored, for an empty user name.
    bool setProxyCredentials(std::string_view userName, std::string_view password);

    // `responseHeaders` may be absent: then no header is parsed, no gzip body decoded and no root
    // certificate reported. `proxyAuthenticationScheme` is 0 from callers; the connector passes a scheme
    // bit when it answers a proxy's challenge itself.
    [[nodiscard]] int32_t SendHTTPRequest(const HTTPRequestData& request, HTTPHeaderMap* responseHeaders,
                                          std::wstring& responseBody, uint32_t proxyAuthenticationScheme = 0);

    // Ends the call under way, which then returns 1. A cancel that finds no call waiting for its answer
    // ends the next call instead, before it sends anything. Any thread.
    void cancel();

    // Adds "Name: value" lines of a raw CR LF header text; the first of repeated names wins and values
    // keep their leading blanks.
    static void createWinHttpResponseHeader(HTTPHeaderMap* map, const std::wstring& rawHeaders);
    static void addDefaultRequestHeaders(platform::HttpHeaderList& requestHeaders,
                                         const HTTPRequestData& request);
    // A later header whose name matches an earlier one without regard to case replaces it.
    static void addRequestHeader(platform::HttpHeaderList& requestHeaders, std::wstring_view name,
                                 std::wstring_view value);
    [[nodiscard]] static uint32_t chooseAuthScheme(uint32_t supportedSchemes);
    [[nodiscard]] static std::wstring authSchemeName(uint32_t scheme);
    [[nodiscard]] static int32_t mapWinHttpError(uint32_t error);

  private:
    std::wstring proxyUserName_;
    std::wstring proxyPassword_;
    std::wstring callIdentifier_;

    // Under cancelMutex_: a cancel event signalled after its call's wait ended is carried to the next call.
    void keepUnconsumedCancel();

    std::mutex cancelMutex_;
    std::shared_ptr<platform::Event> cancelEvent_;  // guarded by cancelMutex_; set during a call
    bool cancelPending_ = false;                    // guarded by cancelMutex_; ends the next call
};
