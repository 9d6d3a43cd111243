#include "download/DownloadErrorHandler.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "download/EngineLog.h"

namespace download {
namespace {

// How a type is decided once its counter has been raised.
enum class Rule {
    NoError,
    FileSystem,
    Fatal,           // action 2, not recoverable
    Unauthorised,    // fatal, with its own log line
    Pause,           // action 0
    RetryThenPause,  // retried below the limit, then paused and counted afresh
    RetryThenStay,   // retried below the limit, then paused on every later record
    BackOff,
    SegmentValidation,
};

struct TypeRow {
    ErrorType type;
    int32_t code;
    Rule rule;
    const wchar_t* name;  // in the overshoot line
};

constexpr TypeRow kTypeTable[] = {
    {ErrorType::None, kErrorNone, Rule::NoError, L""},
    {ErrorType::FileSystem, kErrorNone, Rule::FileSystem, L""},
    {ErrorType::NotFound, kErrorNotFound, Rule::Fatal, L""},
    {ErrorType::ServerUnreachable, kErrorServerUnreachable, Rule::RetryThenStay,
     L"ERROR_HTTP_SERVER_UNREACHABLE"},
    {ErrorType::ConnectionReset, kErrorConnection, Rule::RetryThenPause, L"ERROR_HTTP_CONNECTION_ERR"},
    {ErrorType::Timeout, kErrorConnection, Rule::RetryThenPause, L"http_timeout_error"},
    {ErrorType::Unauthorised, kErrorNotAuthorised, Rule::Unauthorised, L""},
    {ErrorType::ProxyAuthenticationRequired, kErrorProxyAuthenticationRequired, Rule::Pause, L""},
    {ErrorType::IntermittentServer, kErrorHttp, Rule::RetryThenPause, L"ERROR_HTTP_INTERMITTENT"},
    {ErrorType::BackOff, kErrorHttp, Rule::BackOff, L"http_backoff_error"},
    {ErrorType::InvalidServerResponse, kErrorHttp, Rule::RetryThenPause, L"ERROR_HTTP_INTERMITTENT"},
    {ErrorType::DeadConnections, kErrorConnection, Rule::Pause, L""},
    {ErrorType::FileChanged, kErrorFileChangedOnServer, Rule::Fatal, L""},
    {ErrorType::SegmentValidation, kErrorSegmentValidation, Rule::SegmentValidation,
     L"ERROR_SEGMENT_VALIDATION_FAILURE"},
};
// Every other type: an HTTP or system error that no retry mends.
constexpr TypeRow kOtherType = {ErrorType::OtherHttpOrSystem, kErrorHttp, Rule::Fatal, L""};

const TypeRow& rowFor(ErrorType type) {
    const auto row = std::find_if(std::begin(kTypeTable), std::end(kTypeTable),
                                  [type](const TypeRow& candidate) { return candidate.type == type; });
    return row == std::end(kTypeTable) ? kOtherType : *row;
}

struct FileSystemRow {
    uint32_t error;
    int32_t code;
    const wchar_t* message;
};

constexpr const wchar_t* kInvalidPathMessage =
    L"The path used is invalid or unavailable and hence operation is not permitted at this path. It may be "
    L"because "
    L"of the long path name (more than 256  characters).";

constexpr FileSystemRow kFileSystemTable[] = {
    {3, kErrorInvalidPath, kInvalidPathMessage},
    {53, kErrorInvalidPath, kInvalidPathMessage},
    {64, kErrorInvalidPath, kInvalidPathMessage},
    {161, kErrorInvalidPath, kInvalidPathMessage},
    {5, kErrorAccessDenied,
     L"Access is denied to read or write the file (or directory) at the given location."},
    {112, kErrorDiskFull, L"The disk is full to create file."},
    {206, kErrorPathTooLong,
     L"The path specified is invalid. It may be because of the long path name (more than 256  characters)."},
};

DownloadErrorHandler::RandomSource clockSeededRandom() {
    auto engine = std::make_shared<std::minstd_rand>(
        static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch() / std::chrono::seconds(1)));
    return [engine] { return static_cast<uint32_t>((*engine)()); };
}

}  // namespace

DownloadErrorHandler::DownloadErrorHandler(orra::AbstractLogger* logger, RandomSource random)
    : logger_(logger),
      random_(random ? std::move(random) : clockSeededRandom()),
      resetTypes_{ErrorType::Timeout, ErrorType::InvalidServerResponse, ErrorType::IntermittentServer,
                  ErrorType::ConnectionReset} {}

ErrorAction DownloadErrorHandler::decide(const ErrorRecord& record) {
    decision_.systemCode = record.systemCode;
    decision_.message = record.message;
    decision_.recoverable = 1;
    decision_.action = static_cast<uint32_t>(ErrorAction::PauseAndReport);
    decision_.retryAfterSeconds = 0;
    uint32_t& count = ++typeCounters_[record.errorType];

    const TypeRow& row = rowFor(record.errorType);
    decision_.code = row.code;
    switch (row.rule) {
        case Rule::NoError:
            decision_.action = static_cast<uint32_t>(ErrorAction::NoError);
            break;
        case Rule::FileSystem:
            classifyFileSystemError(static_cast<uint32_t>(record.systemCode), L"", decision_);
            break;
        case Rule::Unauthorised:
            logInfo(logger_, L"Setting Fatal error for status code 401");
            [[fallthrough]];
        case Rule::Fatal:
            decision_.action = static_cast<uint32_t>(ErrorAction::Fatal);
            decision_.recoverable = 0;
            break;
        case Rule::Pause:
            break;
        case Rule::RetryThenPause:
        case Rule::RetryThenStay:
            decideRepeated(count, row.name, row.rule == Rule::RetryThenPause);
            break;
        case Rule::BackOff:
            decideBackOff(record, count);
            break;
        case Rule::SegmentValidation:
            decideSegmentValidation(record);
            break;
    }
    return static_cast<ErrorAction>(decision_.action);
}

void DownloadErrorHandler::decideRepeated(uint32_t& count, const wchar_t* name, bool resetWhenExceeded) {
    if (count < kIntermittentRetryLimit) {
        decision_.action = static_cast<uint32_t>(ErrorAction::RetryNow);
        return;
    }
    const uint32_t reached = count;
    if (resetWhenExceeded) {
        count = 0;
        logInfo(logger_, L"Retry count overshoot for %s - %d", name, reached);
    } else {
        logError(logger_, L"Retry count overshoot for %s - %d", name, reached);
    }
    decision_.action = static_cast<uint32_t>(ErrorAction::PauseAndReport);
}

void DownloadErrorHandler::decideBackOff(const ErrorRecord& record, uint32_t& count) {
    if (count >= kBackOffRetryLimit) {
        const uint32_t reached = count;
        count = 0;
        logInfo(logger_, L"Retry count overshoot for http_backoff_error - %d", reached);
        decision_.action = static_cast<uint32_t>(ErrorAction::PauseAndReport);
        return;
    }
    const uint32_t base = count == 1 ? 10 : 30;
    const uint32_t spread = count == 1 ? 5 : 10;
    const uint32_t wait = base + random_() % spread;
    decision_.retryAfterSeconds = std::max(record.retryAfterSeconds, wait);
    logInfo(logger_, L"Retrying in http_backoff_error. Retry Count- %d, Retry Val- %d", count,
            decision_.retryAfterSeconds);
    decision_.action = static_cast<uint32_t>(ErrorAction::WaitAndResume);
}

void DownloadErrorHandler::decideSegmentValidation(const ErrorRecord& record) {
    uint32_t& count = ++segmentCounters_[record.segmentIndex];
    if (count < kSegmentValidationRetryLimit) {
        decision_.action = static_cast<uint32_t>(ErrorAction::RetryNow);
        return;
    }
    const uint32_t reached = count;
    count = 0;
    logInfo(logger_, L"Retry count overshoot for ERROR_SEGMENT_VALIDATION_FAILURE - %d", reached);
    decision_.action = static_cast<uint32_t>(ErrorAction::Fatal);
}

void DownloadErrorHandler::copyDecision(DownloadErrorInfo& out) const {
    out = decision_;
}

void DownloadErrorHandler::resetIntermittentCounters() {
    for (const ErrorType type : resetTypes_) {
        const auto counter = typeCounters_.find(type);
        if (counter == typeCounters_.end()) continue;
        logInfo(logger_, L"resetting intermitent error %d from to %d to 0", static_cast<int32_t>(type),
                counter->second);
        typeCounters_.erase(counter);
    }
}

void DownloadErrorHandler::addResetType(ErrorType type) {
    resetTypes_.push_back(type);
}

void DownloadErrorHandler::clearCounters() {
    typeCounters_.clear();
}

uint32_t DownloadErrorHandler::counter(ErrorType type) const {
    const auto found = typeCounters_.find(type);
    return found == typeCounters_.end() ? 0 : found->second;
}

uint32_t DownloadErrorHandler::segmentCounter(uint32_t segmentIndex) const {
    const auto found = segmentCounters_.find(segmentIndex);
    return found == segmentCounters_.end() ? 0 : found->second;
}

void classifyFileSystemError(uint32_t systemError, const std::wstring& path, DownloadErrorInfo& info) {
    info.systemCode = static_cast<int32_t>(systemError);
    const auto row = std::find_if(
        std::begin(kFileSystemTable), std::end(kFileSystemTable),
        [systemError](const FileSystemRow& candidate) { return candidate.error == systemError; });
    if (row == std::end(kFileSystemTable)) {
        info.code = kErrorFileSystem;
        info.message = L"There is some error in handling the file system.";
        info.recoverable = 0;
        info.action = static_cast<uint32_t>(ErrorAction::Fatal);
        return;
    }
    info.code =
        row->code == kErrorInvalidPath && path.size() > kLongPathLength ? kErrorPathTooLong : row->code;
    info.message = row->message;
    info.recoverable = 1;
    info.action = static_cast<uint32_t>(ErrorAction::PauseAndReport);
}

}  // namespace download
