#pragma once

// A place where `orra::Logger` lines end up. The owner configures a target, registers it (which opens
// it) and deletes it after the unregistration that closed it. While it is registered any thread may log
// through it; a target serialises its own writes. Only the reference count has a lock of its own.

#include <fmt/printf.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "log/LogHeader.h"
#include "log/LogLine.h"
#include "platform/CriticalSection.h"
#include "platform/File.h"
#include "utils/LogLevel.h"

namespace orra {

// Whether a log call takes the log file's mutex or runs inside a caller that holds it already.
enum class MutexUse { Acquire, AlreadyHeld };

class LogTargetBase {
  public:
    virtual ~LogTargetBase();
    LogTargetBase(const LogTargetBase&) = delete;
    LogTargetBase& operator=(const LogTargetBase&) = delete;

    // Opens (creating when missing) the log file into `handle`.
    virtual bool open(platform::File& handle) = 0;
    // Makes the target ready to write; false leaves it unusable.
    virtual bool init() = 0;
    virtual bool close() = 0;
    // One line. Without `arguments` the format text is the message; with them it is expanded. A time of 0
    // means now. Lines below the target's level are skipped. Always true: write errors are ignored.
    virtual bool logNarrow(LogLevel level, const LogColumns& columns, std::string_view context1,
                           std::string_view context2, std::string_view format,
                           const fmt::printf_args* arguments, uint64_t timeMilliseconds, MutexUse mutex) = 0;
    virtual bool logWide(LogLevel level, const LogColumns& columns, std::wstring_view context1,
                         std::wstring_view context2, std::wstring_view format,
                         const fmt::wprintf_args* arguments, uint64_t timeMilliseconds, MutexUse mutex) = 0;
    // The header block; without a header the target's default one.
    virtual void writeHeader(LogLevel level, const LogColumns& columns, const LogHeader* header,
                             MutexUse mutex) = 0;

    [[nodiscard]] const std::wstring& moduleName() const { return moduleName_; }
    [[nodiscard]] const std::wstring& fileName() const { return fileName_; }
    [[nodiscard]] const std::wstring& logFilePath() const { return logFilePath_; }
    [[nodiscard]] LogLevel level() const {
        return static_cast<LogLevel>(level_.load(std::memory_order_relaxed));
    }
    [[nodiscard]] bool accepts(LogLevel level) const {
        return static_cast<uint32_t>(level) >= level_.load(std::memory_order_relaxed);
    }

    // UTF-16LE (the default) or UTF-8 lines; chosen before the file is first opened.
    void setUTF16Mode(bool enabled) { utf16Mode_ = enabled; }

    // Registrations (counted by the registry).
    uint32_t addReference();
    uint32_t releaseReference();
    [[nodiscard]] uint32_t referenceCount() const;

  protected:
    explicit LogTargetBase(std::wstring moduleName);

    // Configuration: set by the owner before registering; read by the logging threads afterwards.
    const std::wstring moduleName_;
    std::wstring separator_ = L" | ";
    std::wstring fileName_ = L"Orra.log";
    std::wstring logFilePath_;
    std::atomic<uint32_t> level_{static_cast<uint32_t>(LogLevel::Info)};
    bool configured_ = true;
    bool keepOpen_ = false;
    bool utf16Mode_ = true;  // false writes UTF-8

    // Used by the writers that hold the log file's mutex.
    platform::File fileHandle_;

  private:
    mutable platform::CriticalSection referenceLock_;
    uint32_t referenceCount_ = 0;  // guarded by referenceLock_
};

}  // namespace orra
