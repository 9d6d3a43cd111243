#pragma once

// Turns the caller's input and preference into the EffectiveDownloadPreference: the URL split into its
// parts, names and paths derived, defaults filled in, sizes and counts forced into range, extra headers
// rendered as header text. Also the engine's time of day. Stateless; call from any thread on a
// preference that no other thread uses at the time. Lines go to `logger` when one is given.

#include <cstdint>
#include <string>
#include <string_view>

#include "download/DownloadRecords.h"
#include "download/EffectiveDownloadPreference.h"

namespace orra {
class AbstractLogger;
}

namespace download {

inline constexpr uint32_t kMinimumSegmentSize = 65536;
inline constexpr uint32_t kMaximumSegmentSize = 4194304;

// Normalises the preference, parses the URL and derives the names. False (target partly filled, never
// used) on an empty URL, an unsupported scheme, a bad port, no usable file name, or a header text that
// could inject further headers.
[[nodiscard]] bool validateInput(EffectiveDownloadPreference& target, const DownloadInput& input,
                                 orra::AbstractLogger* logger = nullptr);

// Also serves `setFileDownloaderPreference`. False, leaving `target` unchanged, when an extra header's
// name or value could break the request (CR, LF or NUL anywhere, an empty name or one with a colon).
[[nodiscard]] bool normalisePreference(EffectiveDownloadPreference& target, const DownloadPreference& source,
                                       orra::AbstractLogger* logger = nullptr);

// Scheme (http or https, any case; none means http), host, port (1..65535), path, and the file name
// taken from the path (without query or fragment; ".", ".." and empty names give none).
[[nodiscard]] bool parseServerUrl(EffectiveDownloadPreference& target, const DownloadInput& input,
                                  orra::AbstractLogger* logger = nullptr);

void buildExtraHeaderText(EffectiveDownloadPreference& target);

// True when the text can travel inside one request header line.
[[nodiscard]] bool isSafeHeaderText(std::wstring_view text);

struct TimeOfDay {
    int64_t seconds = 0;  // since 1970-01-01 UTC
    int64_t microseconds = 0;
};
struct TimeZoneOffset {
    int32_t minutesWest = 0;
    int32_t daylightSaving = 0;
};

// Either argument may be null. Always 0.
int32_t getTimeOfDay(TimeOfDay* time, TimeZoneOffset* zone);

}  // namespace download
