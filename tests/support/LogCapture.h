#pragma once

// Stands in for the host's log function during a test: installs itself as `hostLog` and as the utility
// sink, records every line, and restores the previous pointers when it goes. One at a time.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "utils/LogSink.h"

namespace testing_support {

struct CapturedLine {
    uint32_t level;
    std::wstring module;
    std::wstring component;
    std::wstring text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<CapturedLine> lines() const;
    [[nodiscard]] bool contains(std::wstring_view fragment) const;
    [[nodiscard]] size_t count() const;
    void clear();

    static void hostLogFunction(uint32_t level, const wchar_t* module, const wchar_t* component,
                                const wchar_t* extra1, const wchar_t* extra2, const wchar_t* format, ...);

private:
    orra::HostLogFunction previousHostLog_;
    orra::HostLogFunction previousSinkFunction_;
    orra::AbstractLogger* previousSinkLogger_;
};

}  // namespace testing_support
