#include "download/FileSerializerJob.h"

#include "download/DownloadGlobalData.h"
#include "download/EngineLog.h"
#include "download/Segment.h"

namespace download {

FileSerializerJob::FileSerializerJob(uint32_t id, orra::AbstractLogger* logger) : BaseJob(id, logger) {}

bool FileSerializerJob::initialize(DownloadGlobalData* data, Segment* segment, uint64_t fileOffset, uint32_t length,
                                   uint32_t bufferOffset, bool isLastChunk) {
    if (!data || !segment) {
        logError(logger_, L"FileSerializerJob::initialize : invalid parameters");
        initialised_ = false;
        return false;
    }
    data_ = data;
    segment_ = segment;
    fileOffset_ = fileOffset;
    length_ = length;
    bufferOffset_ = bufferOffset;
    lastChunk_ = isLastChunk;
    initialised_ = true;
    return true;
}

JobResult FileSerializerJob::execute(uint32_t /*workerId*/) {
    if (!initialised_) return JobResult::TryAgain;
    setState(JobState::Running);
    OutputFile& output = data_->outputFile();
    const bool written = segment_->forEachPiece(bufferOffset_, length_, false,
                                                [&](uint32_t offset, uint8_t* bytes, uint32_t length) {
                                                    return output.writeSegment(fileOffset_ + (offset - bufferOffset_),
                                                                               bytes, length);
                                                });
    if (!written) {
        error_ = data_->outputFile().getError();
        data_->recordError(error_);
        logError(logger_, L"the fileS job (%d) failed to execute ", id());
        setState(JobState::Stopped);
        return JobResult::TryAgain;
    }
    const EffectiveDownloadPreference& preference = data_->preference();
    const bool recordProgress = preference.writeResumeRecords && !preference.isSingleStreamFileDownload;
    if (recordProgress && !data_->resumeFile().writeSegmentRecord(segment_->index(), bufferOffset_ + length_)) {
        // The download goes on; it only loses the ability to resume this segment's latest bytes.
        logTrace(logger_, L"failed to write the resume record of segment (%d)", segment_->index());
    }
    // The download job has moved past these chunks; a last chunk's segment goes as a whole below.
    if (!lastChunk_) segment_->releaseChunksBelow(bufferOffset_ + length_);
    if (lastChunk_) {
        // No buffer: the earlier chunks are released already (or still being written).
        SegmentEventData event{segment_->length(), segment_->index(), nullptr};
        if (data_->notifyListeners(kEventSegmentWritten, &event, sizeof(event)) == 0) {
            data_->downloadedBytes += segment_->length();
            const uint32_t index = segment_->index();
            segment_ = nullptr;
            (void)data_->segmentPool().freeSegmentInPool(index);
            data_->finishSegment();
        } else {
            ErrorRecord record;
            record.errorType = ErrorType::SegmentValidation;
            record.systemCode = 417;
            record.segmentIndex = segment_->index();
            data_->recordError(record);
            logError(logger_, L"failed to validate the segment (%d)", segment_->index());
            segment_->clear();
            if (!data_->createAndAddDownloadingJob(segment_, segment_->index(), 0, true)) {
                logError(logger_, L"failed to create a new downloading job. Fatal Error");
            }
            if (recordProgress) (void)data_->resumeFile().writeSegmentRecord(segment_->index(), 0);
        }
    }
    setState(JobState::Completed);
    return JobResult::Finished;
}

}  // namespace download
