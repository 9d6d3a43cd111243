#pragma once

// How one line of the log file reads: time, level, the logger's four columns, two contexts, the
// thread id and the message, each field followed by the separator. Stateless; safe from any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "utils/LogLevel.h"

namespace orra {

// The four columns a logger puts before the contexts; the named operations fill the fourth.
using LogColumns = std::array<std::wstring_view, 4>;

// "TRACE" ... "NONE" for the known levels, "ALL" for any other number.
[[nodiscard]] const wchar_t* levelName(LogLevel level);

// Local date and time as the C library's locale writes them ("%x %X"), a colon and three digits of
// milliseconds. A time of 0 means now. `seconds` receives the moment in seconds since 1970.
[[nodiscard]] std::wstring formatLogTime(uint64_t timeMilliseconds, uint64_t& seconds);
// The same into `out`, whose storage is reused.
void formatLogTime(uint64_t timeMilliseconds, uint64_t& seconds, std::wstring& out);

struct LogLineFields {
    std::wstring_view time;
    LogLevel level;
    const LogColumns& columns;
    std::wstring_view context1;
    std::wstring_view context2;
    uint64_t threadId;
    std::wstring_view message;
};

[[nodiscard]] std::wstring composeLogLine(const LogLineFields& fields, std::wstring_view separator);
// The same into `out`, whose storage is reused.
void composeLogLine(const LogLineFields& fields, std::wstring_view separator, std::wstring& out);

// The line as the UTF-16 log file holds it: UTF-16LE with CR LF, U+FFFD for a value that is no
// character. Written into `bytes`, whose storage is reused.
void encodeUTF16LELine(std::wstring_view line, std::string& bytes);

}  // namespace orra
