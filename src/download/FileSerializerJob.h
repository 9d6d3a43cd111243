#pragma once

// Writes one chunk of a segment's buffer into the download's temporary file and then, for a resumable
// download, records the segment's new fill level in the resume file: the data is on disk before its
// record. Runs on the single serializer worker, in queue order; a failed write is run again, so no later
// record of the segment is written past it.

#include <cstdint>

#include "download/BaseJob.h"
#include "download/EngineErrors.h"

namespace download {

class DownloadGlobalData;
class Segment;

class FileSerializerJob : public BaseJob {
public:
    FileSerializerJob(uint32_t id, orra::AbstractLogger* logger);

    [[nodiscard]] bool initialize(DownloadGlobalData* data, Segment* segment, uint64_t fileOffset, uint32_t length,
                                  uint32_t bufferOffset, bool isLastChunk);
    JobResult execute(uint32_t workerId) override;
    bool terminateJob() override { return true; }
    bool resetJob() override { return true; }

    [[nodiscard]] ErrorRecord error() const { return error_; }

private:
    DownloadGlobalData* data_ = nullptr;
    Segment* segment_ = nullptr;
    bool initialised_ = false;
    uint32_t bufferOffset_ = 0;
    uint32_t length_ = 0;
    uint64_t fileOffset_ = 0;
    bool lastChunk_ = true;
    ErrorRecord error_;
};

}  // namespace download
