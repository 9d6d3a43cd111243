#pragma once

// The request of one HTTPConnector::SendHTTPRequest call, made and destroyed by its user, and the header
// map type of requests and answers. Header names keep their spelling; the map orders and finds them
// without regard to case, so "content-type" and "Content-Type" name one entry. Plain values; no locking.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct HeaderNameLess {
    using is_transparent = void;
    [[nodiscard]] bool operator()(std::wstring_view left, std::wstring_view right) const;
};

using HTTPHeaderMap = std::map<std::wstring, std::wstring, HeaderNameLess>;

struct HTTPRequestData {
    std::wstring server;      // host name, optionally preceded by "https://" or "http://"; the scheme
                              // decides TLS, and a bare host name is https
    std::wstring objectName;  // path and query
    std::wstring verb;        // HTTP method, passed unchanged
    HTTPHeaderMap headers;    // added after the defaults
    std::wstring body;        // sent as UTF-8 unless the verb is "GET" or "HEAD"
    int32_t timeoutSeconds = 0;
    uint32_t port = 0;  // 0 means the scheme's port: 443, or 80 for "http://"
    bool acceptEncoding = false;
    bool collectRootCACertCN = false;
    // Redirects only to the server's own scheme, host and port, so its headers reach no other server.
    bool sameOriginRedirectsOnly = false;
};
