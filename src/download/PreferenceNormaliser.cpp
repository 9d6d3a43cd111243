/*
 * Builds the effective preference in one pass over the caller's data. validateInput runs
 * normalisePreference first, then parseServerUrl, which writes host, port, path and a file name
 * from the URL, and last lays the caller's own names and switches over them; this order lets an
 * explicit file name win. Extra headers are checked before they are stored, because
 * buildExtraHeaderText joins them without any escaping. The functions keep no state between calls
 * apart from the one-time load of the time zone.
 */
#include "download/PreferenceNormaliser.h"

#include <chrono>
#include <ctime>
#include <mutex>

#include "download/EngineFileUtils.h"
#include "download/EngineLog.h"
#include "utils/StringUtils.h"

namespace download {
namespace {

constexpr uint32_t kClassicMaximumThreads = 15;
constexpr uint32_t kAdaptiveMaximumThreads = 50;
constexpr uint32_t kAdaptiveDefaultThreadCount = 40;
constexpr uint32_t kHttpPort = 80;
constexpr uint32_t kHttpsPort = 443;
constexpr uint32_t kMaximumPort = 65535;

bool isSafeHeaderName(std::wstring_view name) {
    // A colon would end the name early in the rendered name:value line, and an empty name would
    // leave nothing before it.
    return !name.empty() && isSafeHeaderText(name) && name.find(L':') == std::wstring_view::npos;
}

bool headersAreSafe(const std::map<std::wstring, std::wstring>& headers, orra::AbstractLogger* logger) {
    for (const auto& [name, value] : headers) {
        if (!isSafeHeaderName(name) || !isSafeHeaderText(value)) {
            // The value may be a secret: only the name is logged.
            logError(logger, L"ERROR: the extra header (%s) cannot be sent safely and is refused", name);
            return false;
        }
    }
    return true;
}

// The file name is the last path element without query or fragment; "." and ".." name no file.
std::wstring fileNameFromUrlPath(const std::wstring& urlPath) {
    // The query goes first, since it may hold slashes itself: files/a.zip?from=/b gives a.zip, not
    // b. A path that ends in a slash gives an empty name.
    std::wstring path = urlPath.substr(0, urlPath.find_first_of(L"?#"));
    const size_t slash = path.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (name == L"." || name == L".." || name.find(L'\\') != std::wstring::npos) name.clear();
    return name;
}

// Splits "host", "host:port", "[v6]" or "[v6]:port"; false for a port text that is not 1..65535.
bool splitHostAndPort(std::wstring& host, std::wstring& portText) {
    // The last colon splits host and port, except with brackets, where the address has colons of
    // its own: [::1]:8080 splits at the colon after the bracket into [::1] and 8080, and [::1]
    // alone has no port.
    size_t colon = host.rfind(L':');
    if (!host.empty() && host.front() == L'[') {
        const size_t bracket = host.find(L']');
        colon = (bracket != std::wstring::npos && bracket + 1 < host.size() && host[bracket + 1] == L':')
                    ? bracket + 1
                    : std::wstring::npos;
    }
    if (colon == std::wstring::npos) return true;
    portText = host.substr(colon + 1);
    host.resize(colon);
    // A colon with nothing after it is accepted and leaves the scheme's default port in force.
    if (portText.empty()) return true;
    uint64_t port = 0;
    // Five characters are enough for 65535 and keep the parsed number small; 65536 passes the
    // length test and fails the upper bound, 0 fails the lower one.
    return portText.size() <= 5 && EngineFileUtils::parseDecimalDigits(portText, port) && port >= 1 &&
           port <= kMaximumPort;
}

}  // namespace

bool isSafeHeaderText(std::wstring_view text) {
    // The explicit length 3 keeps the NUL in the set; built from the literal alone, the view would
    // stop before it and search for CR and LF only.
    return text.find_first_of(std::wstring_view(L"\r\n\0", 3)) == std::wstring_view::npos;
}

bool validateInput(EffectiveDownloadPreference& target, const DownloadInput& input,
                   orra::AbstractLogger* logger) {
    if (!normalisePreference(target, input.preference, logger) || !parseServerUrl(target, input, logger)) {
        return false;
    }
    if (input.targetFileName.empty() && target.targetFileName.empty()) {
        logTrace(logger,
                 L"target file name is not specified and no file name is detected in the url passed to "
                 L"Vesper - %s",
                 input.serverFullPath);
        return false;
    }
    if (!isSafeHeaderText(input.userAgent) || !isSafeHeaderText(input.referer)) {
        logError(logger, L"ERROR: user agent or referer cannot be sent safely in a request header");
        return false;
    }
    target.serverFullPath = input.serverFullPath;
    target.targetFolderPath =
        input.targetFolder.empty() ? std::wstring() : input.targetFolder + kPathSeparator;
    // Replaces both names that parseServerUrl derived, so that the temporary name stays the target
    // name plus the suffix.
    if (!input.targetFileName.empty()) {
        target.temporaryFileName = input.targetFileName + kTemporaryFileSuffix;
        target.targetFileName = input.targetFileName;
    }
    target.writeResumeRecords = input.writeResumeRecords;
    target.adaptiveThreadControl = input.adaptiveThreadControl;
    target.bypassAutoProxyDetection = input.bypassAutoProxyDetection;
    target.sameOriginRedirectsOnly = input.sameOriginRedirectsOnly;
    target.userAgent = input.userAgent.empty() ? L"Skyloft" : input.userAgent;
    target.referer = input.referer.empty() ? L"Quillon.referer" : input.referer;
    return true;
}

bool normalisePreference(EffectiveDownloadPreference& target, const DownloadPreference& source,
                         orra::AbstractLogger* logger) {
    // Must stay ahead of the first assignment: a refused header leaves the target as it was.
    if (!headersAreSafe(source.extraHeaders, logger)) return false;

    if (source.segmentSize < kMinimumSegmentSize) {
        logTrace(logger,
                 L"preference segment size (%d) is less than the minimum value and hence setting the minimum "
                 L"value "
                 L"(%d) now",
                 source.segmentSize, kMinimumSegmentSize);
        target.segmentSize = kMinimumSegmentSize;
    } else if (source.segmentSize > kMaximumSegmentSize) {
        logTrace(logger,
                 L"preference segment size (%d) is more than the maximum value and hence setting the maximum "
                 L"value "
                 L"(%d) now",
                 source.segmentSize, kMaximumSegmentSize);
        target.segmentSize = kMaximumSegmentSize;
    } else {
        target.segmentSize = source.segmentSize;
    }

    target.algorithm = source.algorithm;
    // With algorithm 1 a count of 50 is kept and 0 or 51 becomes 40. Otherwise 15 is kept, while 0
    // or 16 leaves the count already in the target.
    if (source.algorithm == 1) {
        logInfo(logger, L"Using New Adaptive Algorithm");
        target.threadCount = (source.threadCount >= 1 && source.threadCount <= kAdaptiveMaximumThreads)
                                 ? source.threadCount
                                 : kAdaptiveDefaultThreadCount;
    } else if (source.threadCount >= 1 && source.threadCount <= kClassicMaximumThreads) {
        target.threadCount = source.threadCount;
    }

    // An empty source text means no change, so a later preference without proxy credentials keeps
    // the stored ones; it cannot clear them.
    for (auto [from, to] : {std::pair{&source.proxyUserName, &target.proxyUserName},
                            std::pair{&source.proxyPassword, &target.proxyPassword},
                            std::pair{&source.reservedText1, &target.reservedText1},
                            std::pair{&source.reservedText2, &target.reservedText2}}) {
        if (!from->empty()) *to = *from;
    }

    target.startAddress = source.startAddress;
    target.bytesToDownload = source.bytesToDownload;
    target.singleStreamWithoutSizeQuery = source.singleStreamWithoutSizeQuery;
    target.requestGzipEncoding = source.requestGzipEncoding;
    target.noRetryOnSpecificHttpErrors = source.noRetryOnSpecificHttpErrors;
    target.maxRetryAfterSeconds = source.maxRetryAfterSeconds;

    // Merging overwrites headers of the same name and keeps the others; an empty source then
    // changes nothing and the rendered text still fits. Replacing with an empty map removes all
    // headers, so the text must be rebuilt.
    if (!source.replaceExtraHeaders) {
        if (source.extraHeaders.empty()) return true;
        for (const auto& [name, value] : source.extraHeaders) target.extraHeaders[name] = value;
    } else {
        target.extraHeaders = source.extraHeaders;
    }
    buildExtraHeaderText(target);
    return true;
}

bool parseServerUrl(EffectiveDownloadPreference& target, const DownloadInput& input,
                    orra::AbstractLogger* logger) {
    const std::wstring& url = input.serverFullPath;
    if (url.empty()) {
        logError(logger, L"ERROR: serverfullpath is empty in input structure of DLE");
        return false;
    }
    std::wstring scheme;
    std::wstring rest = url;
    if (const size_t marker = url.find(L"://"); marker != std::wstring::npos) {
        scheme = StringUtils::toLowerCase(url.substr(0, marker));
        rest = url.substr(marker + 3);
    }
    if (!scheme.empty() && scheme != L"http" && scheme != L"https") {
        logError(logger, L"ERROR: only http and https can be downloaded, not %s", scheme);
        return false;
    }

    const size_t slash = rest.find(L'/');
    std::wstring host = rest.substr(0, slash);
    std::wstring portText;
    if (!splitHostAndPort(host, portText)) {
        logError(logger, L"ERROR: the port (%s) in the url passed to Vesper is not valid", portText);
        return false;
    }
    target.hostName = host;
    target.urlPath = slash == std::wstring::npos ? std::wstring() : rest.substr(slash + 1);

    target.targetFileName = fileNameFromUrlPath(target.urlPath);
    target.temporaryFileName = target.targetFileName + kTemporaryFileSuffix;

    target.isHttps = scheme == L"https";
    target.port = target.isHttps ? kHttpsPort : kHttpPort;
    // splitHostAndPort has already proved the text to be a number from 1 to 65535, so the cast
    // loses nothing.
    if (!portText.empty()) target.port = static_cast<uint32_t>(EngineFileUtils::parseInteger(portText));
    return true;
}

void buildExtraHeaderText(EffectiveDownloadPreference& target) {
    // Rebuilt from nothing, so headers gone from the map vanish from the text too. A header a with
    // value b becomes a:b and CR LF.
    target.extraHeaderText.clear();
    for (const auto& [name, value] : target.extraHeaders) {
        target.extraHeaderText.append(name).append(L":").append(value).append(L"\r\n");
    }
}

int32_t getTimeOfDay(TimeOfDay* time, TimeZoneOffset* zone) {
    if (time) {
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        time->seconds = sinceEpoch.count() / 1000000;
        time->microseconds = sinceEpoch.count() % 1000000;
    }
    if (zone) {
        static std::once_flag zoneDataLoaded;
        // tzset fills the globals read below, and call_once holds concurrent first callers until
        // it is done. timezone counts seconds west of UTC, so 18000 gives 300 minutes. daylight
        // tells that the zone has summer time at all, not that it applies now.
        std::call_once(zoneDataLoaded, [] { tzset(); });
        zone->minutesWest = static_cast<int32_t>(::timezone / 60);
        zone->daylightSaving = ::daylight;
    }
    return 0;
}

}  // namespace download
