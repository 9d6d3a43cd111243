#pragma once

// Fetches one segment with a ranged GET, or the whole file as a single stream, into segment buffers and
// hands the received data, chunk by chunk, to serializer jobs. Runs on one download worker at a time;
// other threads pause, stop or terminate it through its state, and those requests also end its transfer
// at once so a stalled server never holds a stop up.

#include <atomic>
#include <cstdint>

#include "download/BaseJob.h"
#include "download/HttpDownloader.h"
#include "download/Segment.h"

namespace download {

class DownloadGlobalData;

// Received bytes are handed to the serializer once this many are pending (or at the end of the data).
// A hand-over never spans two of the segment's chunks.
inline constexpr uint32_t kSerializationChunkSize = kSegmentChunkSize;
// A job waits before handing over more while this many chunks wait to be written, so a disk slower than
// the network bounds the memory held in segment buffers instead of letting it grow with the file.
inline constexpr uint32_t kSerializationBacklogLimit = 16;
// A single stream that delivers nothing for this long fails with a time-out.
inline constexpr int64_t kSingleStreamStallSeconds = 60;

class DownloadJob : public BaseJob {
public:
    DownloadJob(uint32_t id, orra::AbstractLogger* logger);

    [[nodiscard]] bool initialize(DownloadGlobalData* data, Segment* segment, uint32_t alreadyDownloaded);
    JobResult execute(uint32_t workerId) override;
    bool pauseJob() override;
    bool stopJob() override;
    bool terminateJob() override;
    bool resetJob() override;

    [[nodiscard]] uint32_t fill() const { return fill_; }

private:
    [[nodiscard]] bool getNewSegment(uint64_t start, uint32_t index, uint32_t length, Segment*& segment);
    [[nodiscard]] bool validateSegment(Segment& segment);
    // Reads at most `remaining` bytes at `fill_`, never past the end of its chunk.
    ReadResult readIntoChunk(Segment& segment, uint32_t remaining, uint32_t& bytesRead);
    void downloadAllPendingBytesForOneSegment(bool& done);
    void downloadAllPendingBytesForWholeFile(bool& done);
    [[nodiscard]] bool queueCompleteSegment();
    [[nodiscard]] bool handOverChunk(bool lastChunk);
    [[nodiscard]] bool waitForEarlierChunks();
    void waitForSerializerRoom();
    [[nodiscard]] bool keepReading() const;
    void recordDownloaderError();
    void releaseFinishedConnection();

    std::atomic<bool> quiet_{false};  // also set by the thread that terminates the job
    // The thread running `execute` only (before that, the thread that made the job).
    uint32_t workerId_ = 0;
    DownloadGlobalData* data_ = nullptr;
    Segment* segment_ = nullptr;
    uint32_t fill_ = 0;
    HttpDownloader downloader_;  // closed from other threads by pause, stop and terminate
    uint32_t pending_ = 0;
    uint64_t chunkStart_ = 0;  // offset in the segment (a single stream: in the file) of the pending bytes
};

}  // namespace download
