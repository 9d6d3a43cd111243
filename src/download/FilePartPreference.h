#pragma once

// Turns the caller's byte-range wish (startAddress, bytesToDownload) into the download start offset and
// the number of bytes to download for a remote file of a known size. Called by the download's global
// data on the caller's thread before any worker runs.

#include <cstdint>

#include "download/DownloadRecords.h"
#include "download/EffectiveDownloadPreference.h"

namespace orra {
class AbstractLogger;
}

namespace download {

struct FilePart {
    uint64_t startOffset = 0;
    uint64_t bytesToDownload = 0;
};

// False with `errorInfo` filled (-15 for a part of a single stream, -10 for a part outside the file).
[[nodiscard]] bool validateFilePartPreference(const EffectiveDownloadPreference& preference,
                                              uint64_t fileSize, FilePart& part, DownloadErrorInfo& errorInfo,
                                              orra::AbstractLogger* logger = nullptr);

}  // namespace download
