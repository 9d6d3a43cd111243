/*
 * Appends log lines to one file that several threads and processes share, and moves its content to
 * a backup when it outgrows the size for its level. logWide and logNarrow check the level, expand
 * the format and meet in writeEntry, which takes the cross-process mutex, runs maintenance when it
 * is due, writes a pending header, screens the message and appends the composed line. A failed
 * setFileAndFolder makes init fail; init opens the file and the mutex that writeEntry needs, and
 * close drops both. Lines share their buffers, times and header flag, so each must be written with
 * the mutex held, by writeEntry or its caller.
 */
#include "log/LogTargetDefault.h"

#include <fmt/xchar.h>

#include <chrono>
#include <optional>
#include <type_traits>

#include "log/LogBackupNames.h"
#include "log/LogFileRotation.h"
#include "log/LogRedaction.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/ThreadId.h"
#include "utils/FileUtils.h"
#include "utils/StringUtils.h"

namespace orra {
namespace {

using namespace std::chrono_literals;

// Limits each single wait on the cross-process mutex, in open, init and writeEntry alike, so that
// a process holding it cannot stall such a wait for good.
constexpr auto kMutexWait = 2000ms;
constexpr uint64_t kMaintenanceInterval = 900;  // seconds
constexpr size_t kMaxMessageLength = 4095;
constexpr std::string_view kUTF16Mark = "\xFF\xFE";
constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";
constexpr wchar_t kDefaultFolder[] = L"Skyloft/QSL";
constexpr wchar_t kLockSuffix[] = L".lock";

uint64_t nowSeconds() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

std::tm localNow() {
    return platform::localCalendarTime(static_cast<int64_t>(nowSeconds()));
}

// Keeps a log name from leading out of its folder. An empty name passes; setFileAndFolder gives it
// a meaning of its own.
bool isBareFileName(std::wstring_view name) {
    return name.find_first_of(L"/\\") == std::wstring_view::npos && name != L"." && name != L"..";
}

// The logger hands a finished message over as the lone argument of "%s", which needs no expansion.
template <typename Char, typename Context>
std::optional<std::basic_string_view<Char>> loneString(std::basic_string_view<Char> format,
                                                       const fmt::basic_format_args<Context>& arguments) {
    if (format.size() != 2 || format[0] != Char('%') || format[1] != Char('s')) return std::nullopt;
    return fmt::visit_format_arg(
        [](auto value) -> std::optional<std::basic_string_view<Char>> {
            // A missing argument or one of another type gives nullopt, and the caller falls back
            // to vsprintf. The view points into the caller's argument, so the text has to be
            // copied while that argument lives.
            if constexpr (std::is_same_v<decltype(value), fmt::basic_string_view<Char>>) {
                return std::basic_string_view<Char>(value.data(), value.size());
            } else {
                return std::nullopt;
            }
        },
        arguments.get(0));
}

// A format that does not fit its arguments must not cost the line: fmt reports it by an exception,
// and the raw format then becomes the message.
std::wstring expandWide(std::wstring_view format, const fmt::wprintf_args& arguments) {
    std::wstring message;
    try {
        if (const auto text = loneString(format, arguments)) {
            message.assign(*text);
        } else {
            message = fmt::vsprintf(fmt::basic_string_view<wchar_t>(format.data(), format.size()), arguments);
        }
    } catch (const std::exception&) {
        message.assign(format);
    }
    if (message.size() > kMaxMessageLength) message.resize(kMaxMessageLength);
    return message;
}

std::string expandNarrow(std::string_view format, const fmt::printf_args& arguments) {
    std::string message;
    try {
        if (const auto text = loneString(format, arguments)) {
            message.assign(*text);
        } else {
            message = fmt::vsprintf(fmt::string_view(format.data(), format.size()), arguments);
        }
    } catch (const std::exception&) {
        message.assign(format);
    }
    // The limit counts bytes here, so it can fall inside a UTF-8 character. If a three-byte
    // character fills bytes 4094 to 4096, byte 4095 is a continuation byte (10xxxxxx), cut steps
    // back to the lead byte at 4094, and 4094 bytes remain.
    if (message.size() > kMaxMessageLength) {
        // Cut before a character, never inside one.
        size_t cut = kMaxMessageLength;
        while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
        message.resize(cut);
    }
    return message;
}

}  // namespace

LogTargetDefault::LogTargetDefault(std::string_view moduleName)
    : LogTargetBase(StringUtils::fromUTF8(moduleName)),
      header_(makeDefaultLogHeader()),
      redactionKeys_(defaultRedactionKeys()) {}

LogTargetDefault::~LogTargetDefault() {
    close();
}

std::string_view LogTargetDefault::byteOrderMark() const {
    return utf16Mode_ ? kUTF16Mark : kUTF8Mark;
}

std::wstring LogTargetDefault::logFolder() const {
    const size_t separator = logFilePath_.find_last_of(L'/');
    return separator == std::wstring::npos ? std::wstring(L".") : logFilePath_.substr(0, separator);
}

// The first marker found decides, and the log's own markers come before the general ones: with
// both "<log name>.debug" and "kvt.trace" present, the result is at most DEBUG, not TRACE. The
// markers are looked up once, under the current file name, so a name set later does not change the
// level until this is called again.
void LogTargetDefault::setLogLevel(LogLevel level) {
    uint32_t value = static_cast<uint32_t>(level);
    std::wstring temp;
    if (FileUtils::getTempPath(temp)) {
        auto markerExists = [&temp](const std::wstring& name) {
            bool isDirectory = false;
            return FileUtils::pathExists(temp + name, isDirectory);
        };
        const std::wstring stem = splitExtension(fileName_).stem;
        const uint32_t trace = static_cast<uint32_t>(LogLevel::Trace);
        const uint32_t debug = static_cast<uint32_t>(LogLevel::Debug);
        if (markerExists(stem + L".trace")) {
            value = trace;
        } else if (markerExists(stem + L".debug")) {
            value = std::min(value, debug);
        } else if (markerExists(L"kvt.trace")) {
            value = trace;
        } else if (markerExists(L"kvt.debug")) {
            value = std::min(value, debug);
        }
    }
    level_.store(value, std::memory_order_relaxed);
}

// Builds the path, then proves it by opening it, which also creates a missing log. configured_
// records the outcome, and init refuses to run while it is false.
bool LogTargetDefault::setFileAndFolder(std::wstring_view name, std::wstring_view folder) {
    if (!name.empty() && !isBareFileName(name)) {
        configured_ = false;
        return false;
    }
    std::wstring path;
    if (folder.empty()) {
        if (!FileUtils::getTempPath(path) || !FileUtils::appendPath(path, kDefaultFolder)) {
            configured_ = false;
            return false;
        }
        (void)FileUtils::createDirectoryIfMissing(path);
    } else {
        path = folder;
    }
    const std::wstring chosenName = name.empty() ? fileName_ : std::wstring(name);
    if (!FileUtils::appendPath(path, chosenName)) {
        configured_ = false;
        return false;
    }
    logFilePath_ = std::move(path);
    fileHandle_.close();
    fileName_ = chosenName;
    // After init the target is in use, so the new file replaces the open handle at once. Before
    // that, a local handle only tests that the path can be opened, and init opens the real one.
    if (keepOpen_) {
        configured_ = open(fileHandle_);
    } else {
        platform::File probe;
        configured_ = open(probe);
    }
    return configured_;
}

std::string LogTargetDefault::lockFilePath() const {
    return StringUtils::toUTF8(logFilePath_ + kLockSuffix);
}

// In UTF-8 mode a regular file is accepted whatever it starts with; in UTF-16 mode it needs the
// mark, since lines of two encodings in one file would be unreadable. A directory is not foreign,
// so it is left in place and open has to cope with it.
bool LogTargetDefault::isForeignFile(const std::string& path) const {
    switch (platform::pathType(path, platform::LinkHandling::NoFollow)) {
        case platform::PathType::File:
            return utf16Mode_ && !startsWithMark(logFilePath_, kUTF16Mark);
        case platform::PathType::SymbolicLink:
        case platform::PathType::Other:
            return true;
        case platform::PathType::Missing:
        case platform::PathType::Directory:
            return false;
    }
    return false;
}

bool LogTargetDefault::open(platform::File& handle) {
    const std::string path = StringUtils::toUTF8(logFilePath_);
    // Only our own kind of log is appended to; anything else at the name is moved out of the way. The
    // file's lock keeps a process that starts at the same moment from moving the fresh log of another.
    if (isForeignFile(path)) {
        handle.close();
        platform::InterProcessMutex guard;
        const bool locked = guard.open(lockFilePath()) && guard.lock(kMutexWait);
        std::wstring movedTo;
        // The test is repeated under the lock because another process may have moved the foreign
        // file and published a fresh log while this one waited. Without the lock the move is still
        // tried.
        if (isForeignFile(path) && moveAside(logFilePath_, localNow(), movedTo))
            movedAsidePath_ = std::move(movedTo);
        if (locked) guard.unlock();
    }
    // The first pass opens an existing log. If the file is missing (ENOENT), it is published with
    // its byte-order mark already in it, and the second pass opens it, no matter which process
    // created it. Other errors end the attempt at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const platform::FileResult opened = handle.open(path, platform::OpenMode::Append);
        if (opened) return true;
        if (opened.error != ENOENT) return false;
        if (platform::publishNewFile(path, byteOrderMark()) == platform::PublishResult::Failed) return false;
    }
    return false;
}

// Can run again on a target that is already open, as happens when it is registered twice: the
// path, the handle and the mutex are kept if present.
bool LogTargetDefault::init() {
    if (!configured_) return false;
    if (logFilePath_.empty()) {
        std::wstring path;
        if (!FileUtils::getTempPath(path) || !FileUtils::createDirectoryIfMissing(path) ||
            !FileUtils::appendPath(path, fileName_)) {
            return false;
        }
        logFilePath_ = std::move(path);
    }
    if (!fileHandle_.isOpen() && !open(fileHandle_)) return false;
    if (!mutex_) {
        auto mutex = std::make_unique<platform::InterProcessMutex>();
        if (mutex->open(lockFilePath())) mutex_ = std::move(mutex);
    }
    // Both times start at now, so the next maintenance after the one below comes no sooner than
    // kMaintenanceInterval later.
    lastMaintenanceTime_ = lastLineTime_ = nowSeconds();
    if (mutex_ && mutex_->lock(kMutexWait)) {
        (void)maintainLogFile();
        mutex_->unlock();
    }
    keepOpen_ = true;
    return true;
}

// Without the mutex object, writeEntry drops lines that ask to acquire it, so nothing is written
// through the closed handle. With keepOpen_ cleared, a later setFileAndFolder only probes its
// path.
bool LogTargetDefault::close() {
    fileHandle_.close();
    mutex_.reset();
    keepOpen_ = false;
    return true;
}

bool LogTargetDefault::logWide(LogLevel level, const LogColumns& columns, std::wstring_view context1,
                               std::wstring_view context2, std::wstring_view format,
                               const fmt::wprintf_args* arguments, uint64_t timeMilliseconds,
                               MutexUse mutex) {
    if (!accepts(level)) return true;
    // Without arguments the format is the finished text: it is neither expanded nor cut to
    // kMaxMessageLength.
    std::wstring message = arguments ? expandWide(format, *arguments) : std::wstring(format);
    return writeEntry(level, columns, context1, context2, std::move(message), timeMilliseconds, mutex);
}

bool LogTargetDefault::logNarrow(LogLevel level, const LogColumns& columns, std::string_view context1,
                                 std::string_view context2, std::string_view format,
                                 const fmt::printf_args* arguments, uint64_t timeMilliseconds,
                                 MutexUse mutex) {
    if (!accepts(level)) return true;
    const std::string message = arguments ? expandNarrow(format, *arguments) : std::string(format);
    return writeEntry(level, columns, StringUtils::fromUTF8(context1), StringUtils::fromUTF8(context2),
                      StringUtils::fromUTF8(message), timeMilliseconds, mutex);
}

bool LogTargetDefault::writeEntry(LogLevel level, const LogColumns& columns, std::wstring_view context1,
                                  std::wstring_view context2, std::wstring message, uint64_t timeMilliseconds,
                                  MutexUse mutex) {
    const bool acquire = mutex == MutexUse::Acquire;
    if (acquire) {
        // A writer that holds the mutex too long costs this line only: the next one waits again.
        if (!mutex_ || !mutex_->lock(kMutexWait))
            return true;
        // The time tested is that of the previous line: with maintenance at 1000 and a line at
        // 1900, the next line finds 900 and runs it. The first comparison protects the unsigned
        // subtraction, which would wrap to a huge number if the clock had been set back. When
        // maintenance fails, its time stays as it was, so it remains due.
        if (lastLineTime_ >= lastMaintenanceTime_ &&
            lastLineTime_ - lastMaintenanceTime_ >= kMaintenanceInterval && maintainLogFile()) {
            lastMaintenanceTime_ = lastLineTime_;
        }
    }
    // The header has to come before this line's time and text are composed, because its lines pass
    // through this method too and overwrite timeText_ and lineText_. They use AlreadyHeld, as this
    // thread must not wait for a mutex it holds.
    if (headerPending_) writeHeader(LogLevel::Info, columns, nullptr, MutexUse::AlreadyHeld);

    // Screening comes before the line is composed, so that the unscreened message never enters
    // lineText_.
    screenLogMessage(level, message, redactionKeys_);
    uint64_t seconds = 0;
    formatLogTime(timeMilliseconds, seconds, timeText_);
    lastLineTime_ = seconds;
    composeLogLine({timeText_, level, columns, context1, context2, platform::currentThreadId(), message},
                   separator_, lineText_);
    if (utf16Mode_) {
        writeWideLine(lineText_);
    } else {
        writeNarrowLine(StringUtils::toUTF8(lineText_));
    }
    if (acquire) mutex_->unlock();
    return true;
}

// A header marked merge is folded into header_ and so also appears in the headers of later files;
// another one is written this once and leaves header_ alone. Null writes header_ as it stands.
void LogTargetDefault::writeHeader(LogLevel level, const LogColumns& columns, const LogHeader* header,
                                   MutexUse mutex) {
    // Cleared before the first line goes out, since each header line returns through writeEntry,
    // which would otherwise find the flag set and start the header again without end.
    headerPending_ = false;
    const LogHeader* written = &header_;
    if (header && header->merge) {
        mergeLogHeader(header_, *header);
    } else if (header) {
        written = header;
    }
    for (const std::wstring& line : logHeaderLines(*written)) {
        logWide(level, columns, {}, {}, line, nullptr, 0, mutex);
    }
}

void LogTargetDefault::writeWideLine(std::wstring_view text) {
    encodeUTF16LELine(text, lineBytes_);
    (void)fileHandle_.writeAll(lineBytes_);
}

void LogTargetDefault::writeNarrowLine(std::string_view bytes) {
    // Text and line end go into one buffer, so that they reach the file in one writeAll call.
    std::string line(bytes);
    line += "\r\n";
    (void)fileHandle_.writeAll(line);
}

bool LogTargetDefault::maintainLogFile() {
    const std::wstring folder = logFolder();
    const bool keepLogs = keepLogsRequested(folder);
    uint64_t size = 0;
    {
        // Measured through a separate read handle that lives only in this block, so it is gone
        // before the log is copied and emptied.
        platform::File probe;
        if (!probe.open(StringUtils::toUTF8(logFilePath_), platform::OpenMode::Read) || !probe.size(size)) {
            return false;
        }
    }
    if (size < rotationThreshold(level())) return true;

    headerPending_ = true;
    fileHandle_.close();
    std::wstring backupPath;
    // The log is emptied only after its copy succeeded; if the copy fails, the content stays and
    // new lines are added behind it.
    if (copyToNewBackup(logFilePath_, localNow(), backupPath))
        (void)truncateToMark(logFilePath_, byteOrderMark());
    const bool reopened = open(fileHandle_);
    if (!keepLogs) purgeOldBackups();
    return reopened;
}

void LogTargetDefault::purgeOldBackups() {
    purgeBackups(logFolder(), fileName_, localNow());
}

}  // namespace orra
