#include "download/SegmentPlanning.h"

#include "download/DownloadGlobalData.h"
#include "download/EngineLog.h"
#include "download/Segment.h"

namespace download {

namespace {

struct Plan {
    uint64_t start = 0;      // download start offset
    uint64_t bytes = 0;      // bytes to download
    uint32_t size = 0;       // segment size
    uint64_t full = 0;       // number of full segments
    uint32_t remainder = 0;  // length of the last, shorter segment (0: none)
};

Plan makePlan(const DownloadGlobalData& data) {
    Plan plan;
    plan.start = data.downloadStartOffset();
    plan.bytes = data.bytesToDownload();
    plan.size = data.preference().segmentSize;
    plan.full = plan.bytes / plan.size;
    plan.remainder = static_cast<uint32_t>(plan.bytes - plan.full * plan.size);
    return plan;
}

// Counted before it is queued, so completion is never declared while the job is on its way.
bool queueJob(DownloadGlobalData& data, Segment* segment, uint32_t index, uint32_t alreadyDownloaded) {
    data.pendingSegments += 1;
    if (data.createAndAddDownloadingJob(segment, index, alreadyDownloaded, false)) return true;
    data.pendingSegments -= 1;
    (void)data.segmentPool().freeSegmentInPool(index);
    return false;
}

Segment* makeSegment(DownloadGlobalData& data, uint32_t index, uint64_t start, uint32_t length, bool last) {
    Segment* segment = nullptr;
    if (!data.segmentPool().createAndGetSegmentFromPool(index, &segment)) {
        logError(data.logger(), last ? L"failed to create the last segment" : L"failed to create a new segment");
        return nullptr;
    }
    segment->setRange(start, length, index);
    return segment;
}

}  // namespace

int32_t planSingleStreamJob(DownloadGlobalData& data) {
    data.pendingSegments = 0;
    if (!data.segmentPool().initialize(1)) return kPlanningFailed;
    Segment* segment = makeSegment(data, 0, 0, 0, false);
    if (!segment) return kPlanningFailed;
    if (!queueJob(data, segment, 0, 0)) return kPlanningFailed;
    logTrace(data.logger(), L"number of segments created %d", 1);
    return 0;
}

int32_t planFreshJobs(DownloadGlobalData& data) {
    if (data.bytesToDownload() == 0 || data.isSingleStream()) return planSingleStreamJob(data);
    const Plan plan = makePlan(data);
    logTrace(data.logger(), L"Segment Size for current session is %d", plan.size);
    data.pendingSegments = 0;
    if (!data.segmentPool().initialize(static_cast<uint32_t>(plan.full + 1))) return kPlanningFailed;
    int32_t result = 0;
    for (uint64_t i = 0; i < plan.full; ++i) {
        const auto index = static_cast<uint32_t>(i);
        Segment* segment = makeSegment(data, index, plan.start + i * plan.size, plan.size, false);
        if (!segment) return kPlanningFailed;
        if (!queueJob(data, segment, index, 0)) result = kPlanningFailed;
    }
    if (plan.remainder > 0) {
        const auto index = static_cast<uint32_t>(plan.full);
        Segment* segment = makeSegment(data, index, plan.start + plan.full * plan.size, plan.remainder, true);
        if (!segment) return kPlanningFailed;
        if (!queueJob(data, segment, index, 0)) result = kPlanningFailed;
    }
    logTrace(data.logger(), L"number of segments created %d", plan.full + (plan.remainder > 0 ? 1 : 0));
    return result;
}

int32_t planResumedJobs(DownloadGlobalData& data) {
    const Plan plan = makePlan(data);
    logTrace(data.logger(), L"num of jobs to be created is %d", plan.full);
    data.pendingSegments = 0;
    if (!data.segmentPool().initialize(static_cast<uint32_t>(plan.full + 1))) return kPlanningFailed;
    int32_t result = 0;
    int64_t created = 0;

    // Restores what the resume file says is on disk; false when the segment needs no job.
    // The written bytes stay on disk: the job fetches only the rest, and only the rest goes to the file.
    auto restore = [&](Segment& segment, uint32_t written, bool& failed) {
        if (written == segment.length()) {
            logTrace(data.logger(), L"already downloaded bytes for segment %d is %d", segment.index(), written);
            data.downloadedBytes += segment.length();
            (void)data.segmentPool().freeSegmentInPool(segment.index());
            return false;
        }
        if (written > 0) {
            logTrace(data.logger(), L"partially downloaded bytes for segment %d is %d", segment.index(), written);
            if (!segment.allocateBuffer(0, data.logger())) {
                failed = true;
                return false;
            }
            segment.setDownloaded(written);
        }
        return true;
    };

    const uint64_t count = plan.full + (plan.remainder > 0 ? 1 : 0);
    for (uint64_t i = 0; i < count; ++i) {
        const auto index = static_cast<uint32_t>(i);
        const bool last = i == plan.full;
        const uint32_t length = last ? plan.remainder : plan.size;
        Segment* segment = makeSegment(data, index, plan.start + i * plan.size, length, last);
        if (!segment) return kPlanningFailed;
        uint32_t written = 0;
        // A record beyond its segment cannot be trusted: the segment is fetched again.
        if (!data.resumeFile().readSegmentRecord(index, length, written)) written = 0;
        bool failed = false;
        if (!restore(*segment, written, failed)) {
            if (failed) return kPlanningFailed;
            continue;
        }
        if (queueJob(data, segment, index, written)) {
            ++created;
        } else {
            result = kPlanningFailed;
        }
    }
    const uint64_t progress[2] = {data.downloadedBytes.load(), data.bytesToDownload()};
    data.notifyListeners(kEventProgress, progress, sizeof(progress));
    logTrace(data.logger(), L"number of jobs created when resuming from disk  are %d", created);
    return result;
}

}  // namespace download
