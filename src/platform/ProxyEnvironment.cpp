#include "platform/ProxyEnvironment.h"

#include <cstdlib>

#include "platform/HttpErrors.h"
#include "platform/HttpHeaders.h"

namespace platform {
namespace {

std::string environmentValue(const char* lowerName, const char* upperName) {
    if (const char* value = std::getenv(lowerName); value && *value) return value;
    if (const char* value = std::getenv(upperName); value && *value) return value;
    return {};
}

}  // namespace

EnvironmentProxies readEnvironmentProxies() {
    return {environmentValue("http_proxy", "HTTP_PROXY"), environmentValue("https_proxy", "HTTPS_PROXY"),
            environmentValue("no_proxy", "NO_PROXY")};
}

UserProxySettings currentUserProxySettings() {
    const EnvironmentProxies proxies = readEnvironmentProxies();
    UserProxySettings settings;
    if (!proxies.http.empty()) settings.proxy = "http=" + proxies.http;
    if (!proxies.https.empty()) {
        if (!settings.proxy.empty()) settings.proxy += ';';
        settings.proxy += "https=" + proxies.https;
    }
    settings.bypass = proxies.noProxy;
    return settings;
}

uint32_t automaticProxyForUrl(std::string_view /*url*/, std::string_view configurationScript,
                              std::string& proxy) {
    proxy.clear();
    return configurationScript.empty() ? kHttpErrorAutodetectionFailed : kHttpErrorUnableToDownloadScript;
}

std::string proxyForScheme(std::string_view list, std::string_view scheme) {
    std::string_view rest = list;
    while (!rest.empty()) {
        const size_t end = rest.find_first_of("; ");
        const std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (entry.empty()) continue;
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos) return std::string(entry);
        if (equalsIgnoringCase(entry.substr(0, equals), scheme)) return std::string(entry.substr(equals + 1));
    }
    return {};
}

}  // namespace platform
