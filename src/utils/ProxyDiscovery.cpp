#include "utils/ProxyDiscovery.h"

#include "utils/LogSink.h"
#include "utils/ProcessUtils.h"
#include "utils/StringUtils.h"

namespace {

constexpr std::wstring_view kComponent = L"HTTPConnector";

bool isBlank(wchar_t character) {
    return character == L' ' || character == L'\t';
}

// A proxy text as it may be logged: credentials in it ("user:password@host") are masked.
std::wstring loggable(const std::wstring& proxy) {
    const size_t at = proxy.rfind(L'@');
    return at == std::wstring::npos ? proxy : L"****" + proxy.substr(at);
}

void copyFound(std::wstring& proxyText, const std::wstring& found, orra::AbstractLogger* logger) {
    if (found.size() <= kProxyTextMaximum) proxyText = found;
    orra::logUtility(logger, orra::LogLevel::Info, kComponent, L"Proxy Url: %s", loggable(proxyText));
}

void findProxy(std::wstring& proxyText, const std::wstring& lookupAddress,
               const platform::UserProxySettings& settings, orra::AbstractLogger* logger) {
    if (settings.autoDetect || !settings.autoConfigUrl.empty()) {
        // Automatic detection wins; the configuration script and the static proxy are then not consulted.
        orra::logUtility(logger, orra::LogLevel::Info, kComponent,
                         settings.autoDetect ? L"Proxy detected: WPAD" : L"Proxy detected: PAC");
        std::string found;
        const uint32_t error = platform::automaticProxyForUrl(
            StringUtils::toUTF8(lookupAddress), settings.autoDetect ? std::string() : settings.autoConfigUrl,
            found);
        if (error != 0) {
            orra::logUtility(logger, orra::LogLevel::Warn, kComponent,
                             L"GetIEProxyInfo - Failed to get proxy for the url, error:%d", error);
            return;
        }
        copyFound(proxyText, StringUtils::fromUTF8(found), logger);
        return;
    }
    if (!settings.proxy.empty()) {
        orra::logUtility(logger, orra::LogLevel::Info, kComponent, L"Proxy detected: Direct");
        copyFound(proxyText, staticProxyCandidate(StringUtils::fromUTF8(settings.proxy)), logger);
        return;
    }
    orra::logUtility(logger, orra::LogLevel::Info, kComponent,
                     L"No default proxy present on the user machine");
}

}  // namespace

std::wstring proxyLookupAddress(std::wstring_view server) {
    if (server.starts_with(L"http://") || server.starts_with(L"https://")) return std::wstring(server);
    return L"https://" + std::wstring(server);
}

std::wstring staticProxyCandidate(std::wstring_view staticProxy) {
    std::wstring_view candidate;
    const size_t https = staticProxy.find(L"https=");
    if (https != std::wstring_view::npos) {
        candidate = staticProxy.substr(https + 6);
        while (!candidate.empty() && isBlank(candidate.front())) candidate.remove_prefix(1);
        // The entry ends where the next one begins.
        candidate = candidate.substr(0, candidate.find_first_of(L"; \t"));
    } else if (staticProxy.find(L'=') != std::wstring_view::npos) {
        return {};  // a per-scheme list without an HTTPS entry
    } else {
        candidate = staticProxy;
    }
    if (const size_t scheme = candidate.find(L"://"); scheme != std::wstring_view::npos) {
        candidate.remove_prefix(scheme + 3);
    }
    while (!candidate.empty() && isBlank(candidate.front())) candidate.remove_prefix(1);
    if (candidate.empty() || candidate.front() == L':' || candidate.size() > kProxyTextMaximum) return {};
    return std::wstring(candidate);
}

void GetIEProxyInfo(std::wstring* proxyText, std::string_view server, orra::AbstractLogger* logger) {
    GetIEProxyInfo(proxyText, server, logger, platform::currentUserProxySettings());
}

void GetIEProxyInfo(std::wstring* proxyText, std::string_view server, orra::AbstractLogger* logger,
                    const platform::UserProxySettings& settings) {
    if (!proxyText) {
        orra::logUtility(logger, orra::LogLevel::Warn, kComponent, L"GetIEProxyInfo - invalid arguments");
        return;
    }
    const bool impersonating = changeThreadContextToExplorerContext(logger);
    proxyText->clear();
    std::wstring wideServer;
    if (StringUtils::convertUTF8ToNative(server, wideServer)) {
        findProxy(*proxyText, proxyLookupAddress(wideServer), settings, logger);
    }
    if (impersonating) revertThreadContextToProcessContext(logger);
}
