#pragma once

// The engine's log calls on an optional logger: without one the line is dropped. Every call passes an
// empty context text, as the engine's lines carry none. Safe from any thread when the logger is.

#include <string_view>

#include "utils/AbstractLogger.h"
#include "utils/LogLevel.h"

namespace download {

template <typename... Args>
void engineLog(orra::AbstractLogger* logger, orra::LogLevel level, std::wstring_view format,
               const Args&... args) {
    if (logger) logger->log(level, L"", L"", format, args...);
}
template <typename... Args>
void logTrace(orra::AbstractLogger* logger, std::wstring_view format, const Args&... args) {
    engineLog(logger, orra::LogLevel::Trace, format, args...);
}
template <typename... Args>
void logDebug(orra::AbstractLogger* logger, std::wstring_view format, const Args&... args) {
    engineLog(logger, orra::LogLevel::Debug, format, args...);
}
template <typename... Args>
void logInfo(orra::AbstractLogger* logger, std::wstring_view format, const Args&... args) {
    engineLog(logger, orra::LogLevel::Info, format, args...);
}
template <typename... Args>
void logWarn(orra::AbstractLogger* logger, std::wstring_view format, const Args&... args) {
    engineLog(logger, orra::LogLevel::Warn, format, args...);
}
template <typename... Args>
void logError(orra::AbstractLogger* logger, std::wstring_view format, const Args&... args) {
    engineLog(logger, orra::LogLevel::Error, format, args...);
}

}  // namespace download
