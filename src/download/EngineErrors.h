#pragma once

// The engine's error vocabulary: the codes the caller reads in `DownloadErrorInfo::code`, the actions the
// monitor applies, and the internal `ErrorRecord` that jobs, files and the HTTP layer report. Plain
// values; the records are copied, never shared.

#include <cstdint>
#include <string>

namespace download {

// Engine error codes (`DownloadErrorInfo::code`).
inline constexpr int32_t kErrorNone = 0;
inline constexpr int32_t kErrorNotFound = -4;
inline constexpr int32_t kErrorNotAuthorised = -7;
inline constexpr int32_t kErrorProxyAuthenticationRequired = -8;
inline constexpr int32_t kErrorJobCreationFailed = -9;
inline constexpr int32_t kErrorInvalidStateOrInput = -10;
inline constexpr int32_t kErrorFilePartNotSupported = -15;
inline constexpr int32_t kErrorAccessDenied = -20;
inline constexpr int32_t kErrorDiskFull = -30;
inline constexpr int32_t kErrorHttp = -40;
inline constexpr int32_t kErrorConnection = -45;
inline constexpr int32_t kErrorServerUnreachable = -50;
inline constexpr int32_t kErrorFileChangedOnServer = -55;
inline constexpr int32_t kErrorSegmentValidation = -60;
inline constexpr int32_t kErrorFileSystem = -70;
inline constexpr int32_t kErrorInvalidPath = -80;
inline constexpr int32_t kErrorPathTooLong = -90;
inline constexpr int32_t kErrorTargetExists = -100;

// What the monitor thread does with a decision (`DownloadErrorInfo::action`).
enum class ErrorAction : uint32_t {
    PauseAndReport = 0,
    RetryNow = 1,
    Fatal = 2,
    RestartFromScratch = 4,  // the file changed on the server; everything must be fetched again
    WaitAndResume = 5,
    NoError = 7,
};

// Kinds of failure an `ErrorRecord` reports. Numbers outside this list are decided as fatal.
enum class ErrorType : int32_t {
    None = 0,
    FileSystem = 1,
    Unrecoverable = 4,  // counted as unrecoverable; nothing produces it
    OtherHttpOrSystem = 5,
    NotFound = 6,
    ServerUnreachable = 7,
    ConnectionReset = 8,
    Timeout = 9,
    Unauthorised = 10,
    ProxyAuthenticationRequired = 11,
    IntermittentServer = 12,
    BackOff = 13,
    InvalidServerResponse = 14,
    DeadConnections = 16,
    SegmentValidation = 18,
    NotInitialised = 19,
    OutOfMemory = 20,
    FileChanged = 21,  // a range answered by another version of the file than the one being fetched
};

// The engine's internal report of one failure.
struct ErrorRecord {
    ErrorType errorType = ErrorType::None;
    int32_t systemCode = 0;  // HTTP status or native system error
    uint32_t retryAfterSeconds = 0;
    std::wstring message;
    uint32_t reserved = 0;
    uint32_t segmentIndex = 0;  // set by segment validation reports
};

// True for the types after which a download job is not requeued.
[[nodiscard]] bool isUnrecoverableErrorType(ErrorType type);

}  // namespace download
