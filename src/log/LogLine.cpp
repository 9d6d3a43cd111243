#include "log/LogLine.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <chrono>
#include <cwchar>
#include <iterator>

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

namespace {

// The date and time text of the last second this thread formatted, reused until the calendar time
// changes (a new second, or a new time zone). A change of the C library's locale shows from the next
// second on.
struct CalendarText {
    std::tm calendar{};
    bool valid = false;
    wchar_t text[128] = {};
    size_t length = 0;
};

bool sameCalendarTime(const std::tm& a, const std::tm& b) {
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
           a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_isdst == b.tm_isdst &&
           a.tm_gmtoff == b.tm_gmtoff && a.tm_zone == b.tm_zone;
}

std::wstring_view calendarText(const std::tm& calendar) {
    thread_local CalendarText cached;
    if (!cached.valid || !sameCalendarTime(cached.calendar, calendar)) {
        cached.length = std::wcsftime(cached.text, std::size(cached.text), L"%x %X", &calendar);
        cached.calendar = calendar;
        cached.valid = true;
    }
    return {cached.text, cached.length};
}

}  // namespace

void formatLogTime(uint64_t timeMilliseconds, uint64_t& seconds, std::wstring& out) {
    if (timeMilliseconds == 0) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        timeMilliseconds =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    seconds = timeMilliseconds / 1000;
    out.assign(calendarText(platform::localCalendarTime(static_cast<int64_t>(seconds))));
    const auto milliseconds = static_cast<unsigned>(timeMilliseconds % 1000);
    const wchar_t digits[] = {L':', static_cast<wchar_t>(L'0' + milliseconds / 100),
                              static_cast<wchar_t>(L'0' + milliseconds / 10 % 10),
                              static_cast<wchar_t>(L'0' + milliseconds % 10)};
    out.append(digits, std::size(digits));
}

std::wstring formatLogTime(uint64_t timeMilliseconds, uint64_t& seconds) {
    std::wstring text;
    formatLogTime(timeMilliseconds, seconds, text);
    return text;
}

void composeLogLine(const LogLineFields& fields, std::wstring_view separator, std::wstring& line) {
    line.clear();
    auto field = [&](std::wstring_view text) {
        line += text;
        line += separator;
    };
    field(fields.time);
    line += L'[';
    line += levelName(fields.level);
    line += L']';
    line += separator;
    for (std::wstring_view column : fields.columns) field(column);
    field(fields.context1);
    field(fields.context2);
    fmt::format_to(std::back_inserter(line), L"{}", fields.threadId);
    line += separator;
    line += fields.message;
}

std::wstring composeLogLine(const LogLineFields& fields, std::wstring_view separator) {
    std::wstring line;
    line.reserve(fields.message.size() + 96);
    composeLogLine(fields, separator, line);
    return line;
}

void encodeUTF16LELine(std::wstring_view line, std::string& bytes) {
    // At most two units of two bytes a character, and the line end.
    bytes.resize(line.size() * 4 + 4);
    char* out = bytes.data();
    auto writeUnit = [](char* at, uint32_t unit) {
        at[0] = static_cast<char>(unit & 0xFF);
        at[1] = static_cast<char>(unit >> 8);
        return at + 2;
    };
    for (wchar_t character : line) {
        auto c = static_cast<char32_t>(character);
        if (c < 0xD800) {
            out = writeUnit(out, c);
            continue;
        }
        if (c > 0x10FFFF || c <= 0xDFFF) c = 0xFFFD;
        if (c < 0x10000) {
            out = writeUnit(out, c);
        } else {
            out = writeUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            out = writeUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    out = writeUnit(writeUnit(out, L'\r'), L'\n');
    bytes.resize(static_cast<size_t>(out - bytes.data()));
}

}  // namespace orra
