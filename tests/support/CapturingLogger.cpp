/*
 * Keeps the level and text of each logged message in memory so that a test can search, count or
 * print them afterwards. Writers and readers take the same mutex, so code under test may log from
 * other threads during a search.
 */
#include "support/CapturingLogger.h"

#include "utils/StringUtils.h"

namespace testing_support {

void CapturingLogger::write(orra::LogLevel level, std::wstring_view /*name*/, std::wstring_view /*context1*/,
                            std::wstring_view /*context2*/, std::wstring_view message) {
    std::lock_guard lock(mutex_);
    // The view may not outlive this call, so the text is copied; name and contexts are dropped and
    // cannot be searched.
    lines_.push_back({level, std::wstring(message)});
}

std::vector<LoggedLine> CapturingLogger::lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, which stays valid while other threads append or clear() runs.
    return lines_;
}

size_t CapturingLogger::count(std::wstring_view fragment) const {
    std::lock_guard lock(mutex_);
    size_t matches = 0;
    for (const LoggedLine& line : lines_) {
        if (line.text.find(fragment) != std::wstring::npos) ++matches;
    }
    return matches;
}

bool CapturingLogger::contains(orra::LogLevel level, std::wstring_view fragment) const {
    std::lock_guard lock(mutex_);
    for (const LoggedLine& line : lines_) {
        if (line.level == level && line.text.find(fragment) != std::wstring::npos) return true;
    }
    return false;
}

std::string CapturingLogger::dump() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const LoggedLine& line : lines_) {
        text +=
            std::to_string(static_cast<uint32_t>(line.level)) + " " + StringUtils::toUTF8(line.text) + "\n";
    }
    return text;
}

void CapturingLogger::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace testing_support
