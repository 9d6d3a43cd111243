#pragma once

// The process's identity and the user's desktop: opening a web page in the user's browser, telling
// whether the process runs as the system account, letting the calling thread act as the signed-in user
// and undoing that, and the active session. No state between calls; any thread. A caller that got true
// from changeThreadContextToExplorerContext calls revertThreadContextToProcessContext on the same thread.
// Log lines go to `logger` when given, else to the utility sink (component "ProcessUtils").

#include <cstdint>
#include <string>

namespace orra {
class AbstractLogger;
}

// Opens only http and https addresses; the address gets "mv=product&mv2=qslc" in its query (before any
// "#" fragment) and reaches the browser as one argument. True once an address is accepted and handed to
// the browser program, whether or not that program starts.
bool openURLInDefaultBrowser(const std::wstring& address);

[[nodiscard]] bool IsSystemProcess(orra::AbstractLogger* logger = nullptr);
[[nodiscard]] bool changeThreadContextToExplorerContext(orra::AbstractLogger* logger = nullptr);
bool revertThreadContextToProcessContext(orra::AbstractLogger* logger = nullptr);

namespace ProcessUtils {

// 0 when there is no active session or the sessions cannot be listed.
[[nodiscard]] uint32_t GetActiveUserSessionID(orra::AbstractLogger* logger = nullptr);

// The address openURLInDefaultBrowser hands to the browser, or empty when it refuses the address.
[[nodiscard]] std::wstring browserAddressFor(const std::wstring& address);

}  // namespace ProcessUtils
