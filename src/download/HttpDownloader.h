#pragma once

// One connection and request on a download's HttpSession: HEAD and GET (whole file or a byte range),
// proxy authentication, response data in caller-sized pieces, response headers, the byte-range check,
// and the classification of every HTTP status and network error into an ErrorRecord. One thread owns a
// downloader and makes every call except `closeRequest`, which any thread may call to end the owner's
// transfer: the owner's read then fails at once. A read blocks until data, the end, an error or a close.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "download/EffectiveDownloadPreference.h"
#include "download/EngineErrors.h"

namespace download {

class HttpSession;

enum class ReadResult : uint32_t {
    Failure = 0,
    DataRead = 1,
    NoMoreData = 2,
    NotReady = 3,  // not initialised or no request sent
    AllocationFailure = 4,
};

class HttpDownloader {
  public:
    // Either may be null; `init` then fails with a not-initialised error until both are given.
    HttpDownloader(HttpSession* session = nullptr, EffectiveDownloadPreference* preference = nullptr);
    ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    [[nodiscard]] bool init(HttpSession* session, EffectiveDownloadPreference* preference);
    [[nodiscard]] bool isInitialized() const;
    [[nodiscard]] bool connect(const std::wstring& host);
    [[nodiscard]] bool createRequest();
    [[nodiscard]] bool sendRequest(const std::wstring& headers);
    [[nodiscard]] bool initHttpDownload(const std::wstring& headers, bool logHeaders);
    [[nodiscard]] bool sendAndReceive(const std::wstring& path, const std::wstring& verb,
                                      const std::wstring& headers, bool logHeaders);

    // Sent at most once per `init`. A range answer counts only as 206 with the matching Content-Range
    // and length; anything else is an invalid server response. A range request carries If-Range when
    // the preference names a validator.
    [[nodiscard]] bool get(bool wholeFile, uint64_t start, uint64_t end);
    [[nodiscard]] bool getRange(uint64_t start, uint64_t end);
    [[nodiscard]] bool getWholeFile();
    [[nodiscard]] bool requestSent() const;

    // At most `maxBytes` into `buffer`; bytes past `bytesRead` are left as they were. NoMoreData once the
    // body is complete; a body that ends before its announced length is a Failure.
    ReadResult readData(uint8_t* buffer, uint32_t& bytesRead, uint32_t maxBytes);
    // The same into a new buffer of the bytes read.
    ReadResult readData(std::unique_ptr<uint8_t[]>& buffer, uint32_t& bytesRead, uint32_t maxBytes);

    [[nodiscard]] bool fetchFileSize(uint64_t& size);
    bool parseContentLength(uint64_t& size);
    [[nodiscard]] bool checkByteRangeAcceptanceByServer(uint64_t fileSize, bool doHead);
    // Header names compare without regard to case.
    [[nodiscard]] bool retrieveHeaderFromHttpRequest(const std::wstring& name, std::wstring& value);
    void logResponseHeaders();
    // The status of the last answer; 0 when none has arrived.
    [[nodiscard]] uint32_t statusCode() const;
    // True when a range request's whole-file answer names another version than the If-Range validator.
    [[nodiscard]] bool answersAnotherVersion() const;
    [[nodiscard]] bool hasHttpError();

    // True when the status was recorded as an error.
    bool classifyHttpStatus(uint32_t status);
    // `error` is a native error number (12002 time-out, 12029 cannot connect, ...).
    void classifyWindowsError(uint32_t error);
    void setError(ErrorType type, int32_t code, const std::wstring& message);

    bool closeRequest();
    [[nodiscard]] ErrorRecord getError() const;

    struct Impl;

  private:
    // True when initialised on a session and a preference; otherwise a not-initialised error is recorded.
    [[nodiscard]] bool isReady();
    // Classifies the connection's failure, logging the transport's own text beside its number.
    void classifyConnectionFailure();

    std::unique_ptr<Impl> impl_;
};

// The If-Range validator for a file: a strong ETag, else Last-Modified, else none.
[[nodiscard]] std::wstring chooseRangeValidator(const std::wstring& eTag, const std::wstring& lastModified);

// The header text with the values of credential headers (Authorization, cookies, api keys, tokens)
// replaced by "****", for log lines.
[[nodiscard]] std::wstring maskSecretHeaders(std::wstring_view headerText);

}  // namespace download
