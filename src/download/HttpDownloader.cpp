#include "download/HttpDownloader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "download/DownloadErrorHandler.h"
#include "download/EngineFileUtils.h"
#include "download/EngineLog.h"
#include "download/HttpSession.h"
#include "download/HttpSessionShared.h"
#include "platform/CriticalSection.h"
#include "platform/HttpErrors.h"
#include "platform/HttpHeaders.h"
#include "utils/HTTPConnector.h"
#include "utils/StringUtils.h"

namespace download {
namespace {

constexpr int kByteRangeAttempts = 5;
constexpr std::chrono::seconds kByteRangeTimeLimit{120};
constexpr std::chrono::milliseconds kByteRangeRetryWait{100};

// Native error number, the error type it stands for, the message of the record.
struct NativeErrorRow {
    uint32_t error;
    ErrorType type;
    const wchar_t* message;
};

constexpr NativeErrorRow kNativeErrors[] = {
    {platform::kHttpErrorNone, ErrorType::None, L""},
    {platform::kHttpErrorNotEnoughMemory, ErrorType::OutOfMemory, L""},
    {platform::kHttpErrorInvalidUrl, ErrorType::NotFound, L""},
    {7, ErrorType::ServerUnreachable, L"Unable to connect to server"},
    {platform::kHttpErrorNameNotResolved, ErrorType::ServerUnreachable, L"Unable to connect to server"},
    {platform::kHttpErrorCannotConnect, ErrorType::ServerUnreachable, L"Unable to connect to server"},
    {platform::kHttpErrorOperationCancelled, ErrorType::ConnectionReset, L"Connection is reset"},
    {platform::kHttpErrorConnectionError, ErrorType::ConnectionReset, L"Connection is reset"},
    {platform::kHttpErrorTimeout, ErrorType::Timeout, L""},
    {platform::kHttpErrorInvalidServerResponse, ErrorType::InvalidServerResponse, L""},
};

bool isQuietNativeError(uint32_t error) {
    return error == platform::kHttpErrorNameNotResolved || error == platform::kHttpErrorCannotConnect;
}

// Header names whose values are credentials.
bool isSecretHeaderName(std::wstring_view name) {
    const std::wstring lower = StringUtils::toLowerCase(StringUtils::trim(name, L" \t"));
    for (const wchar_t* exact : {L"authorization", L"proxy-authorization", L"cookie", L"set-cookie"}) {
        if (lower == exact) return true;
    }
    for (const wchar_t* part :
         {L"token", L"api-key", L"apikey", L"api_key", L"secret", L"password", L"session"}) {
        if (lower.find(part) != std::wstring::npos) return true;
    }
    return false;
}

// Digits only, yet too many for 64 bits.
bool isDecimalOverflow(std::wstring_view text) {
    uint64_t ignored = 0;
    return !text.empty() && text.find_first_not_of(L"0123456789") == std::wstring_view::npos &&
           !EngineFileUtils::parseDecimalDigits(text, ignored);
}

// "bytes S-E/T" (T may be "*"); false for anything else.
bool parseContentRange(const std::string& text, uint64_t& start, uint64_t& end) {
    std::string_view rest(text);
    if (rest.size() < 6 || !platform::equalsIgnoringCase(rest.substr(0, 6), "bytes ")) return false;
    rest.remove_prefix(6);
    const size_t dash = rest.find('-');
    const size_t slash = rest.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash) return false;
    const std::wstring first = StringUtils::fromUTF8(rest.substr(0, dash));
    const std::wstring last = StringUtils::fromUTF8(rest.substr(dash + 1, slash - dash - 1));
    return !first.empty() && !last.empty() && EngineFileUtils::parseDecimalDigits(first, start) &&
           EngineFileUtils::parseDecimalDigits(last, end);
}

}  // namespace

struct HttpDownloader::Impl {
    // Constant while a request runs; set by init on the owner thread.
    HttpSession* session = nullptr;
    EffectiveDownloadPreference* preference = nullptr;
    orra::AbstractLogger* logger = nullptr;

    // Guards the lease against closeRequest from another thread.
    platform::CriticalSection lock;
    // Changed only by the owner thread, under lock; other threads only read it, under lock.
    HttpSession::Shared::Lease lease;
    std::thread::id owner;  // guarded by lock
    std::atomic<bool> initialized{false};
    std::atomic<bool> requestSent{false};
    std::atomic<bool> closedByOtherThread{false};

    // Owner thread only.
    ErrorRecord error;
    std::wstring host;
    std::wstring path;
    std::wstring verb;
    platform::HttpRequest request;
    std::optional<uint64_t> expectedBodyLength;
    uint64_t bodyReceived = 0;

    platform::HttpConnection* connection() { return lease.connection.get(); }

    // Ends the lease: back to the session when it ended cleanly on its owner, else dropped.
    void releaseLease(bool reusable) {
        HttpSession::Shared::Lease ended;
        {
            std::lock_guard guard(lock);
            ended = std::move(lease);
            lease = {};
        }
        if (ended.connection && reusable && session) {
            session->shared()->giveBack(std::move(ended));
        }
    }

    // A close from another thread has cancelled the connection; the owner drops it.
    void dropCancelledLease() {
        if (!closedByOtherThread.exchange(false)) return;
        releaseLease(false);
        initialized.store(false);
        requestSent.store(false);
    }

    [[nodiscard]] std::string url() const {
        const std::wstring scheme = preference->isHttps ? L"https://" : L"http://";
        return StringUtils::toUTF8(scheme + host + L":" + std::to_wstring(preference->port) + L"/" + path);
    }
};

HttpDownloader::HttpDownloader(HttpSession* session, EffectiveDownloadPreference* preference)
    : impl_(std::make_unique<Impl>()) {
    impl_->session = session;
    impl_->preference = preference;
    impl_->logger = session ? session->logger() : nullptr;
}

HttpDownloader::~HttpDownloader() {
    impl_->releaseLease(!impl_->closedByOtherThread.load());
}

bool HttpDownloader::init(HttpSession* session, EffectiveDownloadPreference* preference) {
    impl_->dropCancelledLease();
    if (impl_->initialized.load()) return true;
    if (!session || !session->isOpen() || !preference) {
        setError(ErrorType::NotInitialised, 0, L"");
        return false;
    }
    impl_->session = session;
    impl_->preference = preference;
    impl_->logger = session->logger();
    {
        std::lock_guard guard(impl_->lock);
        impl_->owner = std::this_thread::get_id();
    }
    impl_->path = preference->urlPath;
    impl_->initialized.store(connect(preference->hostName));
    return impl_->initialized.load();
}

bool HttpDownloader::isInitialized() const {
    return impl_->initialized.load();
}

bool HttpDownloader::isReady() {
    if (impl_->initialized.load() && impl_->session && impl_->preference) return true;
    setError(ErrorType::NotInitialised, 0, L"");
    return false;
}

bool HttpDownloader::connect(const std::wstring& host) {
    impl_->releaseLease(true);
    if (!impl_->session) {
        setError(ErrorType::NotInitialised, 0, L"");
        return false;
    }
    HttpSession::Shared::Lease lease = impl_->session->shared()->acquire();
    if (!lease.connection) {
        classifyWindowsError(platform::kHttpErrorIncorrectHandleState);
        return false;
    }
    {
        std::lock_guard guard(impl_->lock);
        impl_->lease = std::move(lease);
    }
    impl_->host = host;
    return true;
}

bool HttpDownloader::createRequest() {
    impl_->dropCancelledLease();
    platform::HttpConnection* connection = impl_->connection();
    if (!connection || !impl_->preference) {
        logTrace(impl_->logger, L"createRequest : failed to open the request handle");
        setError(ErrorType::NotInitialised, 0, L"");
        return false;
    }
    connection->close();
    impl_->request = {};
    impl_->request.method = StringUtils::toUTF8(impl_->verb);
    impl_->request.url = impl_->url();
    if (!impl_->preference->referer.empty()) {
        impl_->request.headers.set("Referer", StringUtils::toUTF8(impl_->preference->referer));
    }
    impl_->request.headers.set("Cache-Control", "no-cache");  // always from the server, never a cache
    impl_->request.timeouts = platformTimeouts(impl_->session->timeouts());
    impl_->expectedBodyLength.reset();
    impl_->bodyReceived = 0;
    return true;
}

bool HttpDownloader::sendRequest(const std::wstring& headers) {
    platform::HttpConnection* connection = impl_->connection();
    if (!connection) {
        setError(ErrorType::NotInitialised, 0, L"");
        return false;
    }
    impl_->request.headers.setLines(StringUtils::toUTF8(headers));
    const UserContextScope userContext(impl_->logger);
    if (!connection->send(impl_->request)) {
        classifyConnectionFailure();
        return false;
    }
    return true;
}

bool HttpDownloader::initHttpDownload(const std::wstring& headers, bool logHeaders) {
    if (!isReady()) return false;
    EffectiveDownloadPreference& preference = *impl_->preference;
    std::mutex& proxyMutex = impl_->session->shared()->proxyMutex;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!createRequest()) return false;
        {
            std::lock_guard guard(proxyMutex);
            if (preference.proxyAuthenticationRequired && preference.proxyAuthenticationScheme != 0 &&
                !preference.proxyUserName.empty()) {
                impl_->request.proxyCredentials = {StringUtils::toUTF8(preference.proxyUserName),
                                                   StringUtils::toUTF8(preference.proxyPassword),
                                                   preference.proxyAuthenticationScheme};
            }
        }
        if (!sendRequest(headers)) {
            impl_->connection()->close();
            return false;
        }
        if (logHeaders) logResponseHeaders();
        const uint32_t status = statusCode();
        if (status == 0 || !classifyHttpStatus(status)) return true;
        if (impl_->error.errorType != ErrorType::ProxyAuthenticationRequired) return false;

        logTrace(impl_->logger, L"Response from proxy server is : %s",
                 maskSecretHeaders(StringUtils::fromUTF8(impl_->connection()->rawHeaders())));
        // Only schemes that carry the supplied credentials: the others would send the user's own login.
        const uint32_t scheme = HTTPConnector::chooseAuthScheme(impl_->connection()->offeredProxyAuthSchemes() &
                                                                platform::kHttpProxyAuthSchemesAnswered);
        {
            std::lock_guard guard(proxyMutex);
            preference.proxyAuthenticationRequired = true;
            preference.proxyAuthenticationScheme = scheme;
        }
        if (attempt == 1) return false;
        logTrace(impl_->logger,
                 L"Trying to authenticate Proxy using latest set preferences  - username(****) and "
                 L"password(****)");
    }
    return false;
}

bool HttpDownloader::sendAndReceive(const std::wstring& path, const std::wstring& verb,
                                    const std::wstring& headers, bool logHeaders) {
    impl_->path = path;
    impl_->verb = verb;
    if (initHttpDownload(headers, logHeaders)) return true;
    const orra::LogLevel level = isQuietNativeError(static_cast<uint32_t>(impl_->error.systemCode))
                                     ? orra::LogLevel::Trace
                                     : orra::LogLevel::Error;
    engineLog(impl_->logger, level, L"Failed to send the request to server to get the response - %d",
              impl_->error.systemCode);
    return false;
}

bool HttpDownloader::get(bool wholeFile, uint64_t start, uint64_t end) {
    if (impl_->requestSent.load()) return true;
    if (!isReady()) return false;
    std::wstring headers = impl_->preference->extraHeaderText;
    if (!wholeFile) {
        headers += L"Range: bytes=" + EngineFileUtils::toDecimalString(start) + L"-" +
                   EngineFileUtils::toDecimalString(end) + L"\r\n";
        // Bytes of another version of the file must never join the ones already fetched.
        if (!impl_->preference->rangeValidator.empty()) {
            headers += L"If-Range: " + impl_->preference->rangeValidator + L"\r\n";
        }
    }
    return sendAndReceive(impl_->preference->urlPath, L"GET", headers, false);
}

bool HttpDownloader::getRange(uint64_t start, uint64_t end) {
    if (impl_->requestSent.load()) return true;
    if (!get(false, start, end)) return false;

    // Only the asked range, whole, may fill the segment.
    const uint32_t status = statusCode();
    const std::optional<std::string> contentRange = impl_->connection()->header("Content-Range");
    const std::optional<std::string> contentLength = impl_->connection()->header("Content-Length");
    uint64_t answeredStart = 0;
    uint64_t answeredEnd = 0;
    uint64_t length = 0;
    const bool lengthMatches = !contentLength || (EngineFileUtils::parseDecimalDigits(
                                                      StringUtils::fromUTF8(*contentLength), length) &&
                                                  length == end - start + 1);
    if (status == 200 && answersAnotherVersion()) {
        logError(impl_->logger, L"The file changed on the server: the range %llu-%llu was answered by the whole file",
                 start, end);
        setError(ErrorType::FileChanged, static_cast<int32_t>(status), L"The file changed on the server");
        impl_->connection()->close();
        return false;
    }
    if (status != 206 || !contentRange || !parseContentRange(*contentRange, answeredStart, answeredEnd) ||
        answeredStart != start || answeredEnd != end || !lengthMatches) {
        logError(impl_->logger,
                 L"The server did not answer the byte range %llu-%llu as asked: status %d, Content-Range %s",
                 start, end, status, StringUtils::fromUTF8(contentRange.value_or("")));
        setError(ErrorType::InvalidServerResponse, static_cast<int32_t>(status),
                 L"The server did not answer the byte range as asked");
        impl_->connection()->close();
        return false;
    }
    impl_->expectedBodyLength = end - start + 1;
    impl_->requestSent.store(true);
    return true;
}

bool HttpDownloader::answersAnotherVersion() const {
    // Only an answer that names its version proves a change; a server that merely ignores the range
    // sends the same validator back.
    const std::wstring& validator = impl_->preference->rangeValidator;
    if (validator.empty()) return false;
    bool named = false;
    for (const char* name : {"ETag", "Last-Modified"}) {
        const std::optional<std::string> answered = impl_->connection()->header(name);
        if (!answered) continue;
        if (StringUtils::fromUTF8(*answered) == validator) return false;
        named = true;
    }
    return named;
}

bool HttpDownloader::getWholeFile() {
    if (impl_->requestSent.load()) return true;
    if (!get(true, 0, 0)) return false;
    uint64_t length = 0;
    const std::optional<std::string> contentLength = impl_->connection()->header("Content-Length");
    const std::wstring lengthText = StringUtils::fromUTF8(contentLength.value_or(""));
    if (contentLength && EngineFileUtils::parseDecimalDigits(lengthText, length)) {
        impl_->expectedBodyLength = length;
    } else if (isDecimalOverflow(lengthText)) {
        setError(ErrorType::InvalidServerResponse, static_cast<int32_t>(statusCode()),
                 L"The server announced a length past 2^64 bytes");
        impl_->connection()->close();
        return false;
    }
    impl_->requestSent.store(true);
    return true;
}

bool HttpDownloader::requestSent() const {
    return impl_->requestSent.load();
}

ReadResult HttpDownloader::readData(uint8_t* buffer, uint32_t& bytesRead, uint32_t maxBytes) {
    bytesRead = 0;
    impl_->dropCancelledLease();
    platform::HttpConnection* connection = impl_->connection();
    if (!impl_->initialized.load() || !impl_->requestSent.load() || !connection) {
        setError(ErrorType::NotInitialised, 0, L"");
        logTrace(impl_->logger, L"downloader is not initialized");
        return ReadResult::NotReady;
    }
    // With no room left, a read only learns whether the body has ended where it should.
    char probe = 0;
    const std::span<char> target = maxBytes == 0 ? std::span<char>(&probe, 1)
                                                 : std::span<char>(reinterpret_cast<char*>(buffer), maxBytes);
    size_t received = 0;
    const platform::HttpReadResult result = connection->read(target, received);
    if (result == platform::HttpReadResult::Failed) {
        classifyConnectionFailure();
        logError(impl_->logger, L"Error %u in WinHttpReadData.\n", connection->error());
        return ReadResult::Failure;
    }
    const std::optional<uint64_t> expected = impl_->expectedBodyLength;
    if (result == platform::HttpReadResult::End) {
        if (expected && impl_->bodyReceived < *expected) {
            setError(ErrorType::InvalidServerResponse, 0, L"The body ended before its announced length");
            logError(impl_->logger, L"the body ended after %llu of %llu bytes", impl_->bodyReceived,
                     *expected);
            return ReadResult::Failure;
        }
        return ReadResult::NoMoreData;
    }
    impl_->bodyReceived += received;
    if (maxBytes == 0 || (expected && impl_->bodyReceived > *expected)) {
        setError(ErrorType::InvalidServerResponse, 0, L"The body is longer than announced");
        logError(impl_->logger, L"the server sent more than the %llu bytes it announced",
                 expected.value_or(0));
        connection->close();
        return ReadResult::Failure;
    }
    bytesRead = static_cast<uint32_t>(received);
    return ReadResult::DataRead;
}

ReadResult HttpDownloader::readData(std::unique_ptr<uint8_t[]>& buffer, uint32_t& bytesRead,
                                    uint32_t maxBytes) {
    bytesRead = 0;
    std::unique_ptr<uint8_t[]> fresh(new (std::nothrow) uint8_t[maxBytes == 0 ? 1 : maxBytes]);
    if (!fresh) {
        setError(ErrorType::OutOfMemory, 0, L"");
        logError(impl_->logger, L"failed to allote mmeory of size %d", maxBytes);
        return ReadResult::AllocationFailure;
    }
    const ReadResult result = readData(fresh.get(), bytesRead, maxBytes);
    if (result == ReadResult::DataRead) buffer = std::move(fresh);
    return result;
}

bool HttpDownloader::fetchFileSize(uint64_t& size) {
    if (!isReady()) return false;
    logTrace(impl_->logger, L"Fetching the file size of %s/%s", impl_->host, impl_->path);
    if (!sendAndReceive(impl_->preference->urlPath, L"HEAD", impl_->preference->extraHeaderText, false))
        return false;
    return parseContentLength(size);
}

bool HttpDownloader::parseContentLength(uint64_t& size) {
    platform::HttpConnection* connection = impl_->connection();
    const std::wstring headers =
        connection ? StringUtils::fromUTF8(connection->rawHeaders()) : std::wstring();
    logInfo(impl_->logger, L"Header Field for the HEAD request is :\n\n %s", maskSecretHeaders(headers));
    std::wstring value = L"0";
    if (const std::optional<std::string> length =
            connection ? connection->header("Content-Length") : std::nullopt) {
        value = StringUtils::fromUTF8(*length);
    } else {
        logTrace(impl_->logger,
                 L"content - length field was not found in header. Resorting to single thread downloading\n");
    }
    if (!EngineFileUtils::parseDecimalDigits(value, size) && isDecimalOverflow(value)) {
        setError(ErrorType::InvalidServerResponse, static_cast<int32_t>(statusCode()),
                 L"The server announced a length past 2^64 bytes");
        return false;
    }
    logTrace(impl_->logger, L"the remote file size now is %llu", size);
    return true;
}

bool HttpDownloader::checkByteRangeAcceptanceByServer(uint64_t fileSize, bool doHead) {
    if (!isReady()) return false;
    if (doHead || statusCode() == 0) {
        if (!sendAndReceive(impl_->preference->urlPath, L"HEAD", impl_->preference->extraHeaderText, false)) {
            return false;
        }
        if (doHead) logResponseHeaders();
    }
    if (const auto header = impl_->connection()->header("Accept-Ranges")) {
        logTrace(impl_->logger,
                 L"Header Field for Accept-Ranges is %s But skipping it as it can be wrong if the "
                 L"Firewall/Proxy is "
                 L"there in network",
                 StringUtils::fromUTF8(*header));
    }
    if (fileSize <= 1) return true;

    DownloadErrorHandler handler(impl_->logger);
    const auto firstAttempt = std::chrono::steady_clock::now();
    for (int attempt = 1;; ++attempt) {
        if (get(false, fileSize - 2, fileSize - 1)) break;
        const ErrorAction action = handler.decide(impl_->error);
        const bool withinLimits = attempt < kByteRangeAttempts &&
                                  std::chrono::steady_clock::now() - firstAttempt <= kByteRangeTimeLimit;
        if (action == ErrorAction::RetryNow && withinLimits) {
            logWarn(impl_->logger,
                    L"Byte-Range Call: some intermittent error while fetching remote file size. Retrying "
                    L"now. Error "
                    L"code is %d and error type is %d",
                    handler.decision().systemCode, handler.decision().code);
            std::this_thread::sleep_for(kByteRangeRetryWait);
            continue;
        }
        if (action == ErrorAction::RetryNow) {
            logWarn(
                impl_->logger,
                L"Byte-Range Call: Retry Count: %d reached for byte and total time taken in seconds is %d",
                attempt,
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                 firstAttempt)
                    .count());
        }
        logWarn(impl_->logger, L"Byte-Range Call: failed to check byte range for network");
        return false;
    }

    if (hasHttpError()) {
        logResponseHeaders();
        logInfo(impl_->logger,
                L"failed to get the byte range response server. It means byte range is not supported.");
        return false;
    }
    logInfo(impl_->logger, L"Logging the HTTP Header for Byte-Range query : ");
    logResponseHeaders();
    const uint32_t status = statusCode();
    if (status == 0) {
        logDebug(impl_->logger, L"No Status found in response of byte-range query");
        return false;
    }
    const std::optional<std::string> length = impl_->connection()->header("Content-Length");
    if (!length) {
        logDebug(impl_->logger, L"No Content-Length tag in response of byte-range query");
        return false;
    }
    if (status == 206 && *length == "2") return true;
    logTrace(impl_->logger,
             L"Status Code: %s and Content-Length: %s does not match the criteria of byte range acceptance "
             L"by server",
             std::to_wstring(status), StringUtils::fromUTF8(*length));
    return false;
}

bool HttpDownloader::retrieveHeaderFromHttpRequest(const std::wstring& name, std::wstring& value) {
    platform::HttpConnection* connection = impl_->connection();
    if (!connection || statusCode() == 0) {
        setError(ErrorType::NotInitialised, 0, L"");
        return false;
    }
    const std::optional<std::string> found = connection->header(StringUtils::toUTF8(name));
    if (!found) {
        if (platform::equalsIgnoringCase(StringUtils::toUTF8(name), "Retry-After")) return false;
        classifyWindowsError(platform::kHttpErrorHeaderNotFound);
        return false;
    }
    value = StringUtils::fromUTF8(*found);
    return true;
}

void HttpDownloader::logResponseHeaders() {
    platform::HttpConnection* connection = impl_->connection();
    if (!connection || connection->rawHeaders().empty()) return;
    logInfo(impl_->logger, L"Header contents: \n%s",
            maskSecretHeaders(StringUtils::fromUTF8(connection->rawHeaders())));
}

uint32_t HttpDownloader::statusCode() const {
    platform::HttpConnection* connection = impl_->connection();
    const int32_t status = connection ? connection->statusCode() : -1;
    return status < 0 ? 0 : static_cast<uint32_t>(status);
}

bool HttpDownloader::hasHttpError() {
    const uint32_t status = statusCode();
    return status != 0 && classifyHttpStatus(status);
}

bool HttpDownloader::classifyHttpStatus(uint32_t status) {
    if (status == 100 || (status >= 200 && status <= 206) || status == 304) return false;
    const bool noRetry = impl_->preference && impl_->preference->noRetryActive;
    const bool singleStream = impl_->preference && impl_->preference->isSingleStreamFileDownload;
    ErrorType type = ErrorType::OtherHttpOrSystem;
    switch (status) {
        case 401:
            type = ErrorType::Unauthorised;
            break;
        case 404:
            type = ErrorType::NotFound;
            break;
        case 407:
            type = ErrorType::ProxyAuthenticationRequired;
            break;
        case 408:
            type = noRetry        ? ErrorType::OtherHttpOrSystem
                   : singleStream ? ErrorType::BackOff
                                  : ErrorType::Timeout;
            break;
        // Several streams retry 429 as they retry 503, so the monitor's halving relieves the server.
        case 429:
        case 503:
        case 504:
            type = noRetry        ? ErrorType::OtherHttpOrSystem
                   : singleStream ? ErrorType::BackOff
                                  : ErrorType::IntermittentServer;
            break;
        default:
            break;
    }
    setError(type, static_cast<int32_t>(status), L"");
    logError(impl_->logger, L"The error has come and the http error code is - %d", status);
    return true;
}

void HttpDownloader::classifyWindowsError(uint32_t error) {
    const auto row =
        std::find_if(std::begin(kNativeErrors), std::end(kNativeErrors),
                     [error](const NativeErrorRow& candidate) { return candidate.error == error; });
    if (row == std::end(kNativeErrors)) {
        setError(ErrorType::OtherHttpOrSystem, static_cast<int32_t>(error), L"");
    } else {
        setError(row->type, static_cast<int32_t>(error), row->message);
    }
    engineLog(impl_->logger, isQuietNativeError(error) ? orra::LogLevel::Trace : orra::LogLevel::Error,
              L"The windows error code is - %d", error);
}

void HttpDownloader::classifyConnectionFailure() {
    const platform::HttpConnection* connection = impl_->connection();
    const uint32_t error = connection->error();
    if (!connection->errorText().empty()) {
        logTrace(impl_->logger, L"network error %d: %s", error, StringUtils::fromUTF8(connection->errorText()));
    }
    classifyWindowsError(error);
}

void HttpDownloader::setError(ErrorType type, int32_t code, const std::wstring& message) {
    impl_->error = {};
    impl_->error.errorType = type;
    impl_->error.systemCode = code;
    impl_->error.message = message;
    if (type != ErrorType::BackOff) return;
    std::wstring retryAfter;
    if (impl_->connection()) {
        if (const auto header = impl_->connection()->header("Retry-After"))
            retryAfter = StringUtils::fromUTF8(*header);
    }
    impl_->error.retryAfterSeconds =
        static_cast<uint32_t>(std::max(0, EngineFileUtils::parseInteger(retryAfter)));
    const uint32_t limit =
        impl_->preference ? impl_->preference->retryAfterLimitSeconds : kDefaultRetryAfterLimitSeconds;
    if (impl_->error.retryAfterSeconds > limit) {
        logInfo(impl_->logger,
                L"Value in Retry-After Header (%d) is greater than the Maximum Retryable value (%d). "
                L"Treating it as a "
                L"Fatal error.",
                impl_->error.retryAfterSeconds, limit);
        impl_->error.errorType = ErrorType::OtherHttpOrSystem;
    }
}

bool HttpDownloader::closeRequest() {
    bool fromOwner = false;
    {
        std::lock_guard guard(impl_->lock);
        fromOwner = impl_->owner == std::thread::id() || impl_->owner == std::this_thread::get_id();
        if (!fromOwner) {
            // The owner may be inside a read, or about to take a connection: only the owner changes its
            // lease, so a cancel wakes it and the owner drops whatever connection it holds next.
            if (impl_->lease.connection) impl_->lease.connection->cancel();
            impl_->closedByOtherThread.store(true);
        }
    }
    impl_->initialized.store(false);
    impl_->requestSent.store(false);
    if (fromOwner) impl_->releaseLease(!impl_->closedByOtherThread.exchange(false));
    return true;
}

ErrorRecord HttpDownloader::getError() const {
    return impl_->error;
}

std::wstring chooseRangeValidator(const std::wstring& eTag, const std::wstring& lastModified) {
    // A weak ETag cannot be compared strongly, which If-Range needs.
    if (!eTag.empty() && eTag.rfind(L"W/", 0) != 0) return eTag;
    return lastModified;
}

std::wstring maskSecretHeaders(std::wstring_view headerText) {
    std::wstring masked;
    masked.reserve(headerText.size());
    while (!headerText.empty()) {
        const size_t end = headerText.find(L'\n');
        const std::wstring_view line =
            headerText.substr(0, end == std::wstring_view::npos ? headerText.size() : end + 1);
        headerText.remove_prefix(line.size());
        const size_t colon = line.find(L':');
        if (colon != std::wstring_view::npos && isSecretHeaderName(line.substr(0, colon))) {
            masked.append(line.substr(0, colon + 1)).append(L" ****");
            if (line.ends_with(L"\r\n")) {
                masked.append(L"\r\n");
            } else if (line.ends_with(L"\n")) {
                masked.append(L"\n");
            }
        } else {
            masked.append(line);
        }
    }
    return masked;
}

}  // namespace download
