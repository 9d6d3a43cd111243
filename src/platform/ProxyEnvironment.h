#pragma once

// The user's proxy settings on this platform: the standard environment variables `http_proxy`,
// `https_proxy` and `no_proxy` (lower case first, then upper case), read afresh on every call so a
// change applies to the next request. Automatic detection and configuration scripts do not exist here
// and always read as unset. Safe from any thread that does not change the environment meanwhile.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct EnvironmentProxies {
    std::string http;     // proxy for http:// addresses, as written ("http://host:3128")
    std::string https;    // proxy for https:// addresses
    std::string noProxy;  // hosts reached directly, comma-separated
};
[[nodiscard]] EnvironmentProxies readEnvironmentProxies();

// The user's settings in the shape the system's proxy discovery reads: the static proxy is a per-scheme
// list "http=<http_proxy>;https=<https_proxy>" of the entries that are set; the bypass list is no_proxy.
struct UserProxySettings {
    bool autoDetect = false;
    std::string autoConfigUrl;
    std::string proxy;
    std::string bypass;
};
[[nodiscard]] UserProxySettings currentUserProxySettings();

// The proxy that automatic detection (empty `configurationScript`) or a configuration script picks for
// `url`. Neither exists on this platform: the result is always kHttpErrorAutodetectionFailed or
// kHttpErrorUnableToDownloadScript, with `proxy` left empty.
[[nodiscard]] uint32_t automaticProxyForUrl(std::string_view url, std::string_view configurationScript,
                                            std::string& proxy);

// From a proxy list, either one "host:port" for every scheme or "scheme=host:port" entries separated
// by ';' or blanks, the entry for `scheme` ("http" or "https"); empty when none applies.
[[nodiscard]] std::string proxyForScheme(std::string_view list, std::string_view scheme);

}  // namespace platform
