#pragma once

// Cutting a download into segments and queueing their download jobs: fresh, resumed from the resume
// file, or one stream. Runs on the caller's thread inside `start`, before any worker runs. Each returns
// 0, or -2 when a segment or job could not be made (the jobs already queued stay queued).

#include <cstdint>

namespace download {

class DownloadGlobalData;

inline constexpr int32_t kPlanningFailed = -2;

[[nodiscard]] int32_t planFreshJobs(DownloadGlobalData& data);
[[nodiscard]] int32_t planResumedJobs(DownloadGlobalData& data);
[[nodiscard]] int32_t planSingleStreamJob(DownloadGlobalData& data);

}  // namespace download
