#pragma once

// The process-wide registry of log targets by module name. Logging takes its lock shared, so any number
// of threads log at once; registering and unregistering take it exclusively (ahead of new log calls), so
// a target is never closed while a line is being written to it. A log call made from inside the
// registry's own work (a target that logs while it writes) is dropped rather than deadlocking.

#include <fmt/printf.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "log/LogLine.h"
#include "platform/ReadersWriterLock.h"
#include "utils/LogLevel.h"

namespace orra {

class LogTargetBase;

class LoggerRegistry {
  public:
    LoggerRegistry() = default;
    LoggerRegistry(const LoggerRegistry&) = delete;
    LoggerRegistry& operator=(const LoggerRegistry&) = delete;

    // Initialises the target (opening its file) and lists it under its module name once; false, with
    // nothing registered, when the initialisation fails.
    [[nodiscard]] bool registerTarget(LogTargetBase* target);
    // Unlists the target; the registration that brings its count to 0 closes it. False for a target that
    // its module's entry does not list.
    bool unregisterTarget(LogTargetBase* target);

    // Hands one line to every target of the module, in registration order, with the mutex to be taken.
    void dispatchWide(std::wstring_view module, LogLevel level, const LogColumns& columns,
                      std::wstring_view context1, std::wstring_view context2, std::wstring_view format,
                      const fmt::wprintf_args* arguments);
    void dispatchNarrow(std::wstring_view module, LogLevel level, const LogColumns& columns,
                        std::string_view context1, std::string_view context2, std::string_view format,
                        const fmt::printf_args* arguments);

    // Whether any target of the module would write a line of that level.
    [[nodiscard]] bool accepts(std::wstring_view module, LogLevel level) const;
    // The module's targets in registration order.
    [[nodiscard]] std::vector<LogTargetBase*> targets(std::wstring_view module) const;

  private:
    // Calls `visit` with each target of the module under the shared lock.
    template <typename Visit>
    void forEachTarget(std::wstring_view module, Visit visit) const;

    mutable platform::ReadersWriterLock mutex_;
    std::map<std::wstring, std::vector<LogTargetBase*>, std::less<>> targets_;  // guarded by mutex_
};

// Created on first use (thread-safe) and kept to the end of the process, so that it outlives every
// target, also one that a static object unregisters at exit.
[[nodiscard]] LoggerRegistry& getLoggerRegistry();

}  // namespace orra
