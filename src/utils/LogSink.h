#pragma once

// Process-wide log pointers. `hostLog` is the host's log function, stored once by `initialize` and read by
// every subsystem; the utility sink is what the utility library logs through when an operation is given no
// logger of its own. Both are safe to read from any thread. A line is formatted only when a sink exists,
// and reaches the host as the finished text with the format L"%ls", so a '%' in a payload is never read
// as a conversion.

#include <cstdint>
#include <string>
#include <string_view>

#include "utils/AbstractLogger.h"
#include "utils/LogLevel.h"

namespace orra {

// The host's log function: level, module, component, two further texts, printf-style format, arguments.
using HostLogFunction = void (*)(uint32_t level, const wchar_t* module, const wchar_t* component,
                                 const wchar_t* extra1, const wchar_t* extra2, const wchar_t* format, ...);

inline constexpr const wchar_t* kPanelModule = L"LobbyPanelBL";
inline constexpr const wchar_t* kUtilityModule = L"OrraUtils";

void setHostLog(HostLogFunction function);
[[nodiscard]] HostLogFunction hostLog();

void setUtilitySink(HostLogFunction function, AbstractLogger* logger);
[[nodiscard]] HostLogFunction utilitySinkFunction();
[[nodiscard]] AbstractLogger* utilitySinkLogger();

// Hands a finished line to a host log function, with its secrets masked.
void writeToHost(HostLogFunction function, LogLevel level, const wchar_t* module, std::wstring_view component,
                 const std::wstring& text);

// The panel's own code: through `hostLog` with the module "LobbyPanelBL"; skipped while it is unset.
template <typename... Args>
void logPanel(LogLevel level, std::wstring_view component, std::wstring_view format, const Args&... args) {
    if (HostLogFunction function = hostLog()) {
        writeToHost(function, level, kPanelModule, component, AbstractLogger::formatLine(format, args...));
    }
}

// The utility library: the operation's own logger first, else the sink's host function with the module
// "OrraUtils", else the sink's logger; with none of them the line is dropped.
template <typename... Args>
void logUtility(AbstractLogger* logger, LogLevel level, std::wstring_view component, std::wstring_view format,
                const Args&... args) {
    if (logger) {
        logger->log(level, L"", component, format, args...);
    } else if (HostLogFunction function = utilitySinkFunction()) {
        writeToHost(function, level, kUtilityModule, component, AbstractLogger::formatLine(format, args...));
    } else if (AbstractLogger* sinkLogger = utilitySinkLogger()) {
        sinkLogger->log(level, L"", component, format, args...);
    }
}

}  // namespace orra
