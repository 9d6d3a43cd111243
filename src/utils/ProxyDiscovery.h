#pragma once

// Which proxy leads to a server, from the user's proxy settings (on this platform the standard proxy
// environment; automatic detection and configuration scripts are not available and read as unset).
// Runs on the caller's thread; keeps no state. Log lines go to `logger` when given, else to the utility
// sink with the component "HTTPConnector".

#include <string>
#include <string_view>

#include "platform/ProxyEnvironment.h"

namespace orra {
class AbstractLogger;
}

inline constexpr size_t kProxyTextMaximum = 255;

// Fills `proxyText` with "host:port" (at most kProxyTextMaximum characters), or leaves it empty when no
// proxy applies or anything fails. `server` is UTF-8 and may begin with a scheme.
void GetIEProxyInfo(std::wstring* proxyText, std::string_view server, orra::AbstractLogger* logger);
// The same with the settings given, in place of the user's.
void GetIEProxyInfo(std::wstring* proxyText, std::string_view server, orra::AbstractLogger* logger,
                    const platform::UserProxySettings& settings);

// The address the automatic sources are asked about: "https://" + server unless the server text
// begins with "http://" or "https://".
[[nodiscard]] std::wstring proxyLookupAddress(std::wstring_view server);
// The HTTPS proxy of a static proxy text ("http=p1:80;https=p2:443", "p3:8080"), without its scheme;
// empty when the text names none that is usable.
[[nodiscard]] std::wstring staticProxyCandidate(std::wstring_view staticProxy);
