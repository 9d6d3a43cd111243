#pragma once

// An orra::AbstractLogger that keeps every line it is given, for tests of code that takes a logger.
// Safe to log into from any thread; read it once the threads are done or while they run.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "utils/AbstractLogger.h"

namespace testing_support {

struct LoggedLine {
    orra::LogLevel level;
    std::wstring text;
};

class CapturingLogger : public orra::AbstractLogger {
  public:
    void write(orra::LogLevel level, std::wstring_view name, std::wstring_view context1,
               std::wstring_view context2, std::wstring_view message) override;

    [[nodiscard]] std::vector<LoggedLine> lines() const;
    // Lines that contain the fragment.
    [[nodiscard]] size_t count(std::wstring_view fragment) const;
    [[nodiscard]] bool contains(std::wstring_view fragment) const { return count(fragment) > 0; }
    // True when a line at `level` contains the fragment.
    [[nodiscard]] bool contains(orra::LogLevel level, std::wstring_view fragment) const;
    // Every line, one per row, for failure messages.
    [[nodiscard]] std::string dump() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<LoggedLine> lines_;  // guarded by mutex_
};

}  // namespace testing_support
