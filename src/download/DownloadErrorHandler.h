#pragma once

// Turns ErrorRecords into engine error codes and actions, counting repeats per error type (and per
// segment for validation failures) so that transient trouble is retried a bounded number of times with
// back-off while lasting failures pause or end the download. Not locked by itself: the download's
// global data uses its handler under its error lock; a size query may keep a handler of its own.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "download/DownloadRecords.h"
#include "download/EngineErrors.h"

namespace orra {
class AbstractLogger;
}

namespace download {

// Retry limits.
inline constexpr uint32_t kIntermittentRetryLimit = 13;
inline constexpr uint32_t kBackOffRetryLimit = 3;
inline constexpr uint32_t kSegmentValidationRetryLimit = 11;
// Paths longer than this count as too long.
inline constexpr size_t kLongPathLength = 250;

class DownloadErrorHandler {
  public:
    // Draws a number for the back-off spread; the default is a uniform generator seeded from the clock.
    using RandomSource = std::function<uint32_t()>;

    explicit DownloadErrorHandler(orra::AbstractLogger* logger = nullptr, RandomSource random = {});

    // Leaves the decision in the handler; see copyDecision.
    ErrorAction decide(const ErrorRecord& record);
    void copyDecision(DownloadErrorInfo& out) const;
    [[nodiscard]] const DownloadErrorInfo& decision() const { return decision_; }

    // Clears the counters of the types in the reset list (data has arrived).
    void resetIntermittentCounters();
    void addResetType(ErrorType type);
    // Clears every per-type counter (a new start of the download).
    void clearCounters();

    [[nodiscard]] uint32_t counter(ErrorType type) const;
    [[nodiscard]] uint32_t segmentCounter(uint32_t segmentIndex) const;

  private:
    void decideRepeated(uint32_t& count, const wchar_t* name, bool resetWhenExceeded);
    void decideBackOff(const ErrorRecord& record, uint32_t& count);
    void decideSegmentValidation(const ErrorRecord& record);

    orra::AbstractLogger* const logger_;
    RandomSource random_;
    std::vector<ErrorType> resetTypes_;
    DownloadErrorInfo decision_;
    std::map<ErrorType, uint32_t> typeCounters_;
    std::map<uint32_t, uint32_t> segmentCounters_;
};

// Fills `info` for a native file-system error met at `path` (which may be empty).
void classifyFileSystemError(uint32_t systemError, const std::wstring& path, DownloadErrorInfo& info);

}  // namespace download
