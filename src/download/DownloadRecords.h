#pragma once

// The records that the download engine's caller fills and reads: the input, the preference, the error
// record and the progress. Plain values, copied in and out of the engine; none is shared between threads
// by itself (the engine guards its own copies).

#include <cstdint>
#include <map>
#include <string>

namespace download {

// What the caller wants done. Passed to `initFileDownloader`; the engine copies what it needs.
struct DownloadPreference {
    uint8_t algorithm = 0;  // 1: adaptive algorithm with the larger thread range
    std::wstring proxyUserName;
    std::wstring proxyPassword;  // never logged
    std::wstring reservedText1;  // copied when not empty, not interpreted
    std::wstring reservedText2;
    uint32_t segmentSize = 2097152;
    uint32_t threadCount = 0;  // 0 or out of range: the default
    uint64_t startAddress = 0;
    uint64_t bytesToDownload = 0;  // 0: up to the end of the file
    bool singleStreamWithoutSizeQuery = false;
    bool requestGzipEncoding = true;
    std::map<std::wstring, std::wstring> extraHeaders;
    bool noRetryOnSpecificHttpErrors = false;
    uint32_t maxRetryAfterSeconds = 60;  // 0 keeps the default
    bool replaceExtraHeaders = false;    // false merges into the engine's map
};

struct DownloadInput {
    std::wstring serverFullPath;  // full URL; must not be empty
    std::wstring targetFolder;    // empty: names relative to the current folder
    std::wstring targetFileName;  // empty: the last path element of the URL
    std::wstring reservedText1;   // not read by the engine
    std::wstring reservedText2;
    std::wstring userAgent;  // empty gives "Skyloft"
    std::wstring referer;    // empty gives "Quillon.referer"
    bool bypassAutoProxyDetection = false;
    DownloadPreference preference;
    bool adaptiveThreadControl = true;
    bool writeResumeRecords = true;
    // Redirects only to the URL's own scheme, host and port, so that the request's headers (a token) reach
    // no other server; off: any redirect, never from https to http.
    bool sameOriginRedirectsOnly = false;
};

// The error the caller reads. `code` is an engine error code (EngineErrors.h), `action` an ErrorAction.
struct DownloadErrorInfo {
    int32_t code = 0;
    int32_t systemCode = 0;  // HTTP status or native system error
    std::wstring message;
    uint32_t retryAfterSeconds = 0;
    uint32_t recoverable = 1;
    uint32_t action = 0;
};

// The manager's state and the reported state share these numbers.
enum class DownloadState : uint32_t {
    PauseRequested = 0,
    Paused = 1,
    Stopping = 2,
    Idle = 3,
    Running = 4,
    Completed = 5,
    Failed = 6,
    Fatal = 7,
};

struct DownloadProgress {
    uint64_t downloadedBytes = 0;
    uint32_t reserved = 0;
    uint32_t state = static_cast<uint32_t>(DownloadState::Idle);
};

}  // namespace download
