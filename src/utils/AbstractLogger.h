#pragma once

// The logging front end that utility operations accept in place of the host's log function.
// Implementations must accept calls from any thread. Formatting is printf-style through
// fmt::sprintf (type-safe; `%s` takes any string); a format error never throws out of a log call.

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <string_view>

#include "utils/LogLevel.h"
#include "utils/StringUtils.h"

namespace orra {

class AbstractLogger {
public:
    virtual ~AbstractLogger() = default;

    // Receives one finished line. `name` is the column that the named variants replace; empty otherwise.
    virtual void write(LogLevel level, std::wstring_view name, std::wstring_view context1,
                       std::wstring_view context2, std::wstring_view message) = 0;

    // Lets a logger skip the formatting of lines nobody would write.
    [[nodiscard]] virtual bool accepts(LogLevel /*level*/) const { return true; }

    template <typename... Args>
    void trace(std::wstring_view format, const Args&... args) {
        emit(LogLevel::Trace, {}, {}, {}, format, args...);
    }
    template <typename... Args>
    void debug(std::wstring_view format, const Args&... args) {
        emit(LogLevel::Debug, {}, {}, {}, format, args...);
    }
    template <typename... Args>
    void info(std::wstring_view format, const Args&... args) {
        emit(LogLevel::Info, {}, {}, {}, format, args...);
    }
    template <typename... Args>
    void warn(std::wstring_view context, std::wstring_view format, const Args&... args) {
        emit(LogLevel::Warn, {}, context, {}, format, args...);
    }
    template <typename... Args>
    void error(std::wstring_view context, std::wstring_view format, const Args&... args) {
        emit(LogLevel::Error, {}, context, {}, format, args...);
    }
    template <typename... Args>
    void fatal(std::wstring_view context, std::wstring_view format, const Args&... args) {
        emit(LogLevel::Fatal, {}, context, {}, format, args...);
    }
    template <typename... Args>
    void log(LogLevel level, std::wstring_view context1, std::wstring_view context2, std::wstring_view format,
             const Args&... args) {
        emit(level, {}, context1, context2, format, args...);
    }
    template <typename... Args>
    void traceNamed(std::wstring_view name, std::wstring_view format, const Args&... args) {
        emit(LogLevel::Trace, name, {}, {}, format, args...);
    }
    template <typename... Args>
    void debugNamed(std::wstring_view name, std::wstring_view format, const Args&... args) {
        emit(LogLevel::Debug, name, {}, {}, format, args...);
    }
    template <typename... Args>
    void infoNamed(std::wstring_view name, std::wstring_view format, const Args&... args) {
        emit(LogLevel::Info, name, {}, {}, format, args...);
    }
    template <typename... Args>
    void warnNamed(std::wstring_view name, std::wstring_view context, std::wstring_view format,
                   const Args&... args) {
        emit(LogLevel::Warn, name, context, {}, format, args...);
    }
    template <typename... Args>
    void errorNamed(std::wstring_view name, std::wstring_view context, std::wstring_view format,
                    const Args&... args) {
        emit(LogLevel::Error, name, context, {}, format, args...);
    }
    template <typename... Args>
    void fatalNamed(std::wstring_view name, std::wstring_view context, std::wstring_view format,
                    const Args&... args) {
        emit(LogLevel::Fatal, name, context, {}, format, args...);
    }

    // Narrow (UTF-8) formats, for code that builds its lines from byte strings. The same levels and
    // columns as the wide operations; the texts reach `writeNarrow` still in UTF-8.
    template <typename... Args>
    void trace(std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Trace, {}, {}, {}, format, args...);
    }
    template <typename... Args>
    void debug(std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Debug, {}, {}, {}, format, args...);
    }
    template <typename... Args>
    void info(std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Info, {}, {}, {}, format, args...);
    }
    template <typename... Args>
    void warn(std::string_view context, std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Warn, {}, context, {}, format, args...);
    }
    template <typename... Args>
    void error(std::string_view context, std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Error, {}, context, {}, format, args...);
    }
    template <typename... Args>
    void fatal(std::string_view context, std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Fatal, {}, context, {}, format, args...);
    }
    template <typename... Args>
    void logNarrow(LogLevel level, std::string_view context1, std::string_view context2,
                   std::string_view format, const Args&... args) {
        emitNarrow(level, {}, context1, context2, format, args...);
    }
    template <typename... Args>
    void traceNamed(std::string_view name, std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Trace, name, {}, {}, format, args...);
    }
    template <typename... Args>
    void debugNamed(std::string_view name, std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Debug, name, {}, {}, format, args...);
    }
    template <typename... Args>
    void infoNamed(std::string_view name, std::string_view format, const Args&... args) {
        emitNarrow(LogLevel::Info, name, {}, {}, format, args...);
    }
    template <typename... Args>
    void warnNamed(std::string_view name, std::string_view context, std::string_view format,
                   const Args&... args) {
        emitNarrow(LogLevel::Warn, name, context, {}, format, args...);
    }
    template <typename... Args>
    void errorNamed(std::string_view name, std::string_view context, std::string_view format,
                    const Args&... args) {
        emitNarrow(LogLevel::Error, name, context, {}, format, args...);
    }
    template <typename... Args>
    void fatalNamed(std::string_view name, std::string_view context, std::string_view format,
                    const Args&... args) {
        emitNarrow(LogLevel::Fatal, name, context, {}, format, args...);
    }

    // Receives one finished line whose contexts and message are UTF-8. By default they are converted and
    // handed to `write`; a logger that keeps narrow lines narrow overrides it.
    virtual void writeNarrow(LogLevel level, std::wstring_view name, std::string_view context1,
                             std::string_view context2, std::string_view message) {
        write(level, name, StringUtils::fromUTF8(context1), StringUtils::fromUTF8(context2),
              StringUtils::fromUTF8(message));
    }

protected:
    template <typename... Args>
    void emit(LogLevel level, std::wstring_view name, std::wstring_view context1, std::wstring_view context2,
              std::wstring_view format, const Args&... args) {
        if (!accepts(level)) return;
        write(level, name, context1, context2, formatLine(format, args...));
    }

    // The narrow name is converted here; contexts and message stay UTF-8.
    template <typename... Args>
    void emitNarrow(LogLevel level, std::string_view name, std::string_view context1,
                    std::string_view context2, std::string_view format, const Args&... args) {
        if (!accepts(level)) return;
        writeNarrow(level, StringUtils::fromUTF8(name), context1, context2,
                    formatNarrowLine(format, args...));
    }

public:
    // printf-style formatting shared by every sink; a malformed format yields the format itself.
    template <typename... Args>
    static std::wstring formatLine(std::wstring_view format, const Args&... args) {
        try {
            return fmt::sprintf(fmt::basic_string_view<wchar_t>(format.data(), format.size()), args...);
        } catch (const std::exception&) {
            return std::wstring(format);
        }
    }
    template <typename... Args>
    static std::string formatNarrowLine(std::string_view format, const Args&... args) {
        try {
            return fmt::sprintf(fmt::string_view(format.data(), format.size()), args...);
        } catch (const std::exception&) {
            return std::string(format);
        }
    }
};

}  // namespace orra
