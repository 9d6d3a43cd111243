#pragma once

// Completion of a gzip-encoded single-stream download: the temporary file is decoded into the target
// file and removed. Runs on the monitor thread once every worker has stopped.

#include <string>

#include "download/DownloadRecords.h"
#include "download/EffectiveDownloadPreference.h"

namespace orra {
class AbstractLogger;
}

namespace download {

// True when the response's Content-Encoding names gzip ("gzip" or "x-gzip", any case).
[[nodiscard]] bool isGzipContentEncoding(const std::wstring& contentEncoding);
// True for no Content-Encoding at all, or "identity": the body is the file as it stands.
[[nodiscard]] bool isIdentityContentEncoding(const std::wstring& contentEncoding);

// Source: the temporary file (the target name once the reported state is Completed); target: `newName`,
// or the preference's target name when empty. An existing target fails with -100. Every gzip member is
// decoded, a block at a time, so a body of any size decodes; a body that does not decode, or has bytes
// after its last member, fails with -40. The source is removed in every case. On failure `errorInfo`
// says why.
[[nodiscard]] bool unzipDownloadedFile(const EffectiveDownloadPreference& preference,
                                       DownloadState reportedState, const std::wstring& newName,
                                       DownloadErrorInfo& errorInfo, orra::AbstractLogger* logger = nullptr);

}  // namespace download
