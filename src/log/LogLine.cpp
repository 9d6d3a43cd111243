#include "log/LogLine.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <chrono>
#include <cwchar>

#include "platform/LocalTime.h"

namespace orra {

const wchar_t* levelName(LogLevel level) {
    static constexpr struct {
        LogLevel level;
        const wchar_t* name;
    } kNames[] = {
        {LogLevel::Trace, L"TRACE"}, {LogLevel::Debug, L"DEBUG"}, {LogLevel::Info, L"INFO"},
        {LogLevel::Warn, L"WARN"},   {LogLevel::Error, L"ERROR"}, {LogLevel::Fatal, L"FATAL"},
        {LogLevel::None, L"NONE"},
    };
    for (const auto& entry : kNames) {
        if (entry.level == level) return entry.name;
    }
    return L"ALL";
}

std::wstring formatLogTime(uint64_t timeMilliseconds, uint64_t& seconds) {
    if (timeMilliseconds == 0) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        timeMilliseconds =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    seconds = timeMilliseconds / 1000;
    const std::tm calendar = platform::localCalendarTime(static_cast<int64_t>(seconds));
    wchar_t text[128];
    if (std::wcsftime(text, sizeof text / sizeof text[0], L"%x %X", &calendar) == 0) text[0] = L'\0';
    return fmt::sprintf(L"%s:%.3d", text, static_cast<int>(timeMilliseconds % 1000));
}

std::wstring composeLogLine(const LogLineFields& fields, std::wstring_view separator) {
    std::wstring line;
    line.reserve(fields.message.size() + 96);
    auto field = [&](std::wstring_view text) {
        line += text;
        line += separator;
    };
    line += fields.time;
    line += separator;
    line += L'[';
    line += levelName(fields.level);
    line += L']';
    line += separator;
    for (std::wstring_view column : fields.columns) field(column);
    field(fields.context1);
    field(fields.context2);
    field(std::to_wstring(fields.threadId));
    line += fields.message;
    return line;
}

}  // namespace orra
