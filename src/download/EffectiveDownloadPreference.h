#pragma once

// The engine's own view of one download: the caller's preference followed by what the engine derives
// from the input (names, paths, the parsed URL, header text, flags). Filled by `validateInput` and
// `normalisePreference` (PreferenceNormaliser.h) on the caller's thread before any worker runs; the
// download's global data owns it and guards it as it guards its other shared state.

#include <cstdint>
#include <string>

#include "download/DownloadRecords.h"

namespace download {

// Appended to the file name for the file the data is written to.
inline constexpr const wchar_t* kTemporaryFileSuffix = L".dlrsdownload";
// The separator that joins the target folder and the file names.
inline constexpr wchar_t kPathSeparator = L'/';
inline constexpr uint32_t kDefaultSegmentSize = 2097152;
inline constexpr uint32_t kClassicDefaultThreadCount = 12;
inline constexpr uint32_t kDefaultRetryAfterLimitSeconds = 60;

struct EffectiveDownloadPreference : DownloadPreference {
    EffectiveDownloadPreference() {
        segmentSize = kDefaultSegmentSize;
        threadCount = kClassicDefaultThreadCount;
    }

    std::wstring targetFolderPath;   // the input folder followed by the separator; empty for no folder
    std::wstring temporaryFileName;  // file name + ".dlrsdownload"
    std::wstring targetFileName;
    std::wstring serverFullPath;  // the URL as given
    std::wstring hostName;
    std::wstring urlPath;  // without its leading "/"; keeps the query
    std::wstring userAgent;
    std::wstring referer;
    uint32_t port = 80;
    bool isHttps = false;
    bool writeResumeRecords = true;
    bool adaptiveThreadControl = true;
    bool proxyAuthenticationRequired = false;  // kept by the HTTP layer
    uint32_t proxyAuthenticationScheme = 0;    // kept by the HTTP layer
    bool bypassAutoProxyDetection = false;
    bool sameOriginRedirectsOnly = false;
    bool isSingleStreamFileDownload = false;
    bool freshDownload = true;
    bool noRetryActive = false;
    uint32_t retryAfterLimitSeconds = kDefaultRetryAfterLimitSeconds;
    std::wstring extraHeaderText;  // "name:value\r\n" per extra header, in key order
    // Sent as If-Range with every range request once the file's ETag or Last-Modified is known
    // (chooseRangeValidator), so a file that changes on the server is never spliced with older bytes.
    std::wstring rangeValidator;
};

}  // namespace download
