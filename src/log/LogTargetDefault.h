#pragma once

// The log file target: one UTF-16LE file (byte-order mark FF FE, CR LF line ends) whose writers in all
// threads and processes are serialised by a mutex named after the file, held from the maintenance check
// to the end of the line. Access tokens and credentials never reach the file. Configure it (level, file
// and folder) on one thread, then register it; afterwards any thread may log through it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log/LogTargetBase.h"
#include "platform/InterProcessMutex.h"

namespace orra {

class LogTargetDefault : public LogTargetBase {
  public:
    explicit LogTargetDefault(std::string_view moduleName);
    ~LogTargetDefault() override;

    // The level, lowered by marker files in the user's temporary folder: "<log name>.trace" or
    // "kvt.trace" give TRACE, "<log name>.debug" or "kvt.debug" at most DEBUG.
    void setLogLevel(LogLevel level);
    // An empty name keeps the current one, an empty folder means <temp>/Skyloft/QSL. A name that is not
    // a bare file name fails and leaves the target unconfigured.
    [[nodiscard]] bool setFileAndFolder(std::wstring_view name, std::wstring_view folder);

    bool open(platform::File& handle) override;
    bool init() override;
    bool close() override;
    bool logNarrow(LogLevel level, const LogColumns& columns, std::string_view context1,
                   std::string_view context2, std::string_view format, const fmt::printf_args* arguments,
                   uint64_t timeMilliseconds, MutexUse mutex) override;
    bool logWide(LogLevel level, const LogColumns& columns, std::wstring_view context1,
                 std::wstring_view context2, std::wstring_view format, const fmt::wprintf_args* arguments,
                 uint64_t timeMilliseconds, MutexUse mutex) override;
    void writeHeader(LogLevel level, const LogColumns& columns, const LogHeader* header,
                     MutexUse mutex) override;
    virtual void writeNarrowLine(std::string_view bytes);
    virtual void writeWideLine(std::wstring_view text);

    // With the mutex held: past the level's size the log is copied to a dated backup and emptied, the
    // next line gets the header block, and old backups are purged. False when the log cannot be
    // measured or reopened.
    [[nodiscard]] bool maintainLogFile();
    void purgeOldBackups();

    // Where a file that was not a log of ours was moved; empty when none was.
    [[nodiscard]] const std::wstring& movedAsidePath() const { return movedAsidePath_; }

  private:
    bool writeEntry(LogLevel level, const LogColumns& columns, std::wstring_view context1,
                    std::wstring_view context2, std::wstring message, uint64_t timeMilliseconds,
                    MutexUse mutex);
    [[nodiscard]] std::string_view byteOrderMark() const;
    // Anything at the log's name that is not a log of ours: a link, a device, a file without our mark.
    [[nodiscard]] bool isForeignFile(const std::string& path) const;
    [[nodiscard]] std::wstring logFolder() const;
    // The file whose lock is the log's cross-process mutex, beside the log.
    [[nodiscard]] std::string lockFilePath() const;

    // Set up by init, dropped by close; the mutex object serialises everything below it.
    std::unique_ptr<platform::InterProcessMutex> mutex_;
    // Guarded by the mutex while the target is registered.
    LogHeader header_;
    bool headerPending_ = false;
    std::wstring movedAsidePath_;
    uint64_t lastMaintenanceTime_ = 0;  // seconds since 1970
    uint64_t lastLineTime_ = 0;
    // The line being written, kept so that their storage is reused.
    std::wstring timeText_;
    std::wstring lineText_;
    std::string lineBytes_;
    // Constant after construction.
    const std::vector<std::wstring> redactionKeys_;
};

}  // namespace orra
