/*
 * Collects log lines in one list shared by the whole process, because the installed callback is a
 * plain function with no object to write to. The constructor saves the current sinks, empties the
 * list and installs the callback; the destructor puts the saved sinks back, while the list keeps
 * its lines until the next clear.
 */
#include "support/LogCapture.h"

#include <cstdarg>
#include <cwchar>

namespace testing_support {
namespace {

std::mutex capturedMutex;
std::vector<CapturedLine> captured;  // guarded by capturedMutex

}  // namespace

void LogCapture::hostLogFunction(uint32_t level, const wchar_t* module, const wchar_t* component,
                                 const wchar_t* /*extra1*/, const wchar_t* /*extra2*/, const wchar_t* format, ...) {
    std::wstring text;
    va_list args;
    va_start(args, format);
    // A plain %ls carries finished text, which is taken whole and so is not held to the 4096
    // characters of the buffer below.
    if (std::wcscmp(format, L"%ls") == 0) {
        text = va_arg(args, const wchar_t*);
    } else {
        wchar_t buffer[4096];
        vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
        text = buffer;
    }
    va_end(args);
    // Locked only after formatting, so threads that log at once wait just for the append.
    std::lock_guard lock(capturedMutex);
    captured.push_back({level, module ? module : L"", component ? component : L"", std::move(text)});
}

LogCapture::LogCapture()
    : previousHostLog_(orra::hostLog()),
      previousSinkFunction_(orra::utilitySinkFunction()),
      previousSinkLogger_(orra::utilitySinkLogger()) {
    clear();
    orra::setHostLog(&hostLogFunction);
    orra::setUtilitySink(&hostLogFunction, nullptr);
}

LogCapture::~LogCapture() {
    orra::setHostLog(previousHostLog_);
    orra::setUtilitySink(previousSinkFunction_, previousSinkLogger_);
}

std::vector<CapturedLine> LogCapture::lines() const {
    std::lock_guard lock(capturedMutex);
    return captured;
}

bool LogCapture::contains(std::wstring_view fragment) const {
    std::lock_guard lock(capturedMutex);
    for (const auto& line : captured) {
        if (line.text.find(fragment) != std::wstring::npos) return true;
    }
    return false;
}

size_t LogCapture::count() const {
    std::lock_guard lock(capturedMutex);
    return captured.size();
}

void LogCapture::clear() {
    std::lock_guard lock(capturedMutex);
    captured.clear();
}

}  // namespace testing_support
