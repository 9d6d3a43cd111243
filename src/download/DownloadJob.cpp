#include "download/DownloadJob.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "download/DownloadGlobalData.h"
#include "download/EngineLog.h"
#include "download/Segment.h"

namespace download {

namespace {

int64_t monotonicSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool isRefusedNetworkCode(int32_t code) { return code == 12007 || code == 12029; }

}  // namespace

DownloadJob::DownloadJob(uint32_t id, orra::AbstractLogger* logger) : BaseJob(id, logger) {}

bool DownloadJob::initialize(DownloadGlobalData* data, Segment* segment, uint32_t alreadyDownloaded) {
    if (!data || !segment) {
        logError(logger_, L"DownloadJob::initialize : invalid parameters");
        return false;
    }
    data_ = data;
    segment_ = segment;
    fill_ = alreadyDownloaded;
    chunkStart_ = alreadyDownloaded;
    pending_ = 0;
    quiet_ = false;
    return true;
}

bool DownloadJob::pauseJob() {
    const bool wasRunning = state() == JobState::Running;
    const bool paused = BaseJob::pauseJob();
    if (paused && wasRunning) downloader_.closeRequest();
    return paused;
}

bool DownloadJob::stopJob() {
    const bool wasRunning = state() == JobState::Running;
    BaseJob::stopJob();
    if (wasRunning) downloader_.closeRequest();
    return true;
}

bool DownloadJob::terminateJob() {
    const JobState current = state();
    if (current == JobState::Completed || current == JobState::Stopped) {
        setState(JobState::Stopped);
        return true;
    }
    logTrace(logger_, L"forcing to terminate the download job (%d)", id());
    quiet_ = true;
    setState(JobState::StopRequested);
    downloader_.closeRequest();
    return true;
}

bool DownloadJob::resetJob() {
    fill_ = 0;
    pending_ = 0;
    chunkStart_ = 0;
    if (segment_) segment_->resetProgress();
    quiet_ = false;
    return true;
}

bool DownloadJob::keepReading() const {
    const JobState current = state();
    return current != JobState::Stopped && current != JobState::StopRequested &&
           current != JobState::PauseRequested && current != JobState::Idle;
}

void DownloadJob::recordDownloaderError() { data_->recordError(downloader_.getError()); }

void DownloadJob::releaseFinishedConnection() {
    // Given back by this thread while the answer is known complete: once the last chunk is handed over
    // the download may end at once, and a connection closed by the stopping thread is never reused.
    downloader_.closeRequest();
}

JobResult DownloadJob::execute(uint32_t workerId) {
    // The worker marks the job running as it takes it; a pause or stop asked since then is kept.
    const JobState initial = state();
    if (initial == JobState::Idle || initial == JobState::Stopped || initial == JobState::Paused) {
        setState(JobState::Running);
    }
    quiet_ = false;
    workerId_ = workerId;
    if (!downloader_.init(&data_->session(), &data_->preference())) recordDownloaderError();

    Segment& segment = *segment_;
    // A single stream that failed is fetched again from its first byte: its last chunk, however full,
    // is never the whole file.
    if (!data_->isSingleStream() && segment.end() != 0 && segment.start() + fill_ > segment.end()) {
        logTrace(logger_, L"segment (%d)is already downloaded. marking it complete", segment.index());
        if (queueCompleteSegment()) {
            setState(JobState::Completed);
            return JobResult::Finished;
        }
        fill_ = 0;
        chunkStart_ = 0;
        segment.resetProgress();
        downloader_.closeRequest();
        setState(JobState::Stopped);
        return JobResult::TryAgain;
    }

    bool done = false;
    if (keepReading()) {
        data_->markThreadJobStart(workerId);
        if (segment.end() == 0 || data_->isSingleStream()) {
            downloadAllPendingBytesForWholeFile(done);
        } else {
            downloadAllPendingBytesForOneSegment(done);
        }
        data_->markThreadJobEnd(workerId);
    }

    if (done) {
        setState(JobState::Completed);
        return JobResult::Finished;
    }
    const JobState current = state();
    if (current == JobState::StopRequested) {
        setState(JobState::Stopped);
        logInfo(logger_, L"the download job (%d) is cancelled", id());
        downloader_.closeRequest();
        return JobResult::Requeue;
    }
    if (current == JobState::PauseRequested) {
        logTrace(logger_, L"the download job (%d) is PAUSED", id());
        setState(JobState::Stopped);
        downloader_.closeRequest();
        return JobResult::Paused;
    }
    setState(JobState::Stopped);
    const ErrorRecord failure = downloader_.getError();
    if (isRefusedNetworkCode(failure.systemCode)) {
        logTrace(logger_, L"the download job (%d) failed to execute. The job state is STOPPED_STATE ", id());
    } else {
        logError(logger_, L"the download job (%d) failed to execute. The job state is STOPPED_STATE ", id());
    }
    if (isUnrecoverableErrorType(failure.errorType)) {
        setState(JobState::Error);
        logError(logger_, L"the download job (%d) failed to execute. The job state is ERROR_STATE ", id());
    } else if (failure.errorType == ErrorType::BackOff) {
        setState(JobState::Paused);
        logError(logger_, L"the download job (%d) failed to execute. The job state is PAUSED_STATE ", id());
        downloader_.closeRequest();
        return JobResult::Paused;
    }
    downloader_.closeRequest();
    return JobResult::TryAgain;
}

bool DownloadJob::queueCompleteSegment() {
    Segment& segment = *segment_;
    if (segment.start() < data_->downloadStartOffset()) {
        logTrace(logger_,
                 L"segment's (start Download Address) is greater than file part download preference's (start "
                 L"Download Address that mean data will be written at wrong location.");
        logTrace(logger_, L"failed to create a serialization job");
        return false;
    }
    // Chunks handed over before are written (or queued) already and may be released: only the rest goes.
    const uint32_t handedOver = static_cast<uint32_t>(std::min<uint64_t>(chunkStart_, segment.length()));
    if (!data_->createAndAddSerializationJob(&segment, segment.index(), handedOver, segment.length() - handedOver,
                                             segment.start() - data_->downloadStartOffset() + handedOver, true)) {
        logError(logger_, L"failed to create a serialization job");
        return false;
    }
    return true;
}

bool DownloadJob::validateSegment(Segment& segment) {
    // No buffer: the segment's bytes are written, and their chunks released, as they come.
    SegmentEventData event{segment.length(), segment.index(), nullptr};
    if (data_->notifyListeners(kEventSegmentValidation, &event, sizeof(event)) == 0) return true;
    ErrorRecord record;
    record.errorType = ErrorType::SegmentValidation;
    record.systemCode = 417;
    record.segmentIndex = segment.index();
    data_->recordError(record);
    logError(logger_, L"download job: failed to validate the segment (%d)", segment.index());
    segment.resetProgress();
    return false;
}

void DownloadJob::waitForSerializerRoom() {
    JobPoolContainer& jobs = data_->jobPool();
    while (jobs.getQueueSize(kSerializationQueue) >= kSerializationBacklogLimit && keepReading()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool DownloadJob::handOverChunk(bool lastChunk) {
    waitForSerializerRoom();
    Segment& segment = *segment_;
    const wchar_t* failureText = lastChunk ? L"failed to create the last chunk serialization job for download job(%d)"
                                           : L"failed to create a partial serialization job for download job(%d)";
    if (segment.start() < data_->downloadStartOffset()) {
        logError(logger_,
                 L"segment's (start Download Address) is greater than file part download preference's (start "
                 L"Download Address that mean data will be written at wrong location.");
        logError(logger_, failureText, id());
        return false;
    }
    const uint64_t fileOffset = segment.start() - data_->downloadStartOffset() + chunkStart_;
    if (!data_->createAndAddSerializationJob(&segment, segment.index(), static_cast<uint32_t>(chunkStart_), pending_,
                                             fileOffset, lastChunk)) {
        logError(logger_, failureText, id());
        return false;
    }
    data_->addWorkerBytes(workerId_, pending_);
    chunkStart_ += pending_;
    pending_ = 0;
    return true;
}

void DownloadJob::downloadAllPendingBytesForOneSegment(bool& done) {
    Segment& segment = *segment_;
    if (!downloader_.getRange(segment.start() + fill_, segment.end())) {
        // A request closed by a pause or stop is no failure of the server's.
        if (!quiet_ && keepReading()) recordDownloaderError();
        logTrace(logger_, L"downloadAllPendingBytesForOneSegment: failed to init the http downloader for job(%d)",
                 id());
        return;
    }
    if (segment.downloaded() == 0 && !segment.allocateBuffer(0, logger_)) return;

    uint32_t remaining = segment.length() - fill_;
    bool failed = false;
    while (keepReading() && !done && !failed) {
        uint32_t bytesRead = 0;
        const ReadResult result = readIntoChunk(segment, remaining, bytesRead);
        if (bytesRead > 0) {
            data_->markThreadActivity(workerId_);
            data_->receivedBytes += bytesRead;
        }
        switch (result) {
        case ReadResult::Failure:
            failed = true;
            if (!quiet_ && keepReading()) {
                logTrace(logger_, L"error in downloading by job (%d)", id());
                recordDownloaderError();
            }
            break;
        case ReadResult::DataRead:
            if (bytesRead == 0) break;
            fill_ += bytesRead;
            pending_ += bytesRead;
            remaining -= bytesRead;
            if (fill_ % kSerializationChunkSize == 0 && !handOverChunk(false)) failed = true;
            break;
        case ReadResult::NoMoreData:
            fill_ += bytesRead;
            pending_ += bytesRead;
            done = true;
            releaseFinishedConnection();
            if (!validateSegment(segment) || !handOverChunk(true)) {
                done = false;
                failed = true;
            }
            break;
        case ReadResult::NotReady:
        case ReadResult::AllocationFailure:
            // Nothing more can come from this request; retrying it would only spin.
            failed = true;
            if (!quiet_ && keepReading()) recordDownloaderError();
            break;
        }
    }
}

ReadResult DownloadJob::readIntoChunk(Segment& segment, uint32_t remaining, uint32_t& bytesRead) {
    // One chunk at a time, so every hand-over ends where a chunk ends and the chunk can go once written.
    uint8_t* target = remaining == 0 ? nullptr : segment.writableAt(fill_, logger_);
    if (remaining > 0 && !target) {
        bytesRead = 0;
        downloader_.setError(ErrorType::OutOfMemory, 0, L"");
        return ReadResult::AllocationFailure;
    }
    return downloader_.readData(target, bytesRead, std::min(remaining, segment.roomAt(fill_)));
}

bool DownloadJob::getNewSegment(uint64_t start, uint32_t index, uint32_t length, Segment*& segment) {
    if (!data_->segmentPool().createNextSegmentInPool(index, &segment)) {
        logTrace(logger_, L"DownloadJob::getNewSegment : failed to create a new segment");
        return false;
    }
    segment->setRange(start, length, index);
    return segment->allocateBuffer(length, logger_);
}

bool DownloadJob::waitForEarlierChunks() {
    // A new attempt reuses the pool's slots, so the chunks of an earlier attempt must be written first.
    while (data_->pendingSegments.load() > 1) {
        if (!keepReading()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void DownloadJob::downloadAllPendingBytesForWholeFile(bool& done) {
    logTrace(logger_, L"Inside downloadAllPendingBytesForWholeFile API");
    if (!waitForEarlierChunks()) return;
    resetJob();
    // Without a known size the file is as long as what was written: an earlier, longer attempt's tail
    // must not outlive a shorter answer.
    if (data_->withoutSizeQuery() && !data_->outputFile().empty()) {
        data_->recordError(data_->outputFile().getError());
        return;
    }
    if (!downloader_.getWholeFile()) {
        if (!quiet_ && keepReading()) recordDownloaderError();
        logTrace(logger_, L"failed to init the http downloader for download job(%d)", id());
        return;
    }
    data_->markThreadActivity(workerId_);
    const uint32_t chunkSize = data_->preference().segmentSize;
    uint32_t chunkIndex = 0;
    uint32_t remaining = chunkSize;
    uint64_t streamOffset = 0;  // file offset of the current chunk
    Segment* segment = nullptr;
    if (!getNewSegment(streamOffset, chunkIndex, chunkSize, segment)) return;
    segment_ = segment;
    int64_t lastDataTime = monotonicSeconds();
    const uint64_t announcedSize = data_->withoutSizeQuery() ? 0 : data_->bytesToDownload();

    bool failed = false;
    auto handOver = [&](bool last) {
        waitForSerializerRoom();
        // Counted before it is queued: the serializer may finish it before this thread runs on.
        data_->pendingSegments += 1;
        if (!data_->createAndAddSerializationJob(segment, segment->index(), 0, pending_, streamOffset, true)) {
            data_->pendingSegments -= 1;
            logError(logger_, last ? L"failed to create the last chunk serialization job"
                                   : L"failed to create a partial serialization job");
            return false;
        }
        data_->addWorkerBytes(workerId_, pending_);
        return true;
    };

    while (keepReading() && !done && !failed) {
        uint32_t bytesRead = 0;
        const ReadResult result = readIntoChunk(*segment, remaining, bytesRead);
        data_->markThreadActivity(workerId_);
        if (bytesRead > 0) {
            lastDataTime = monotonicSeconds();
            data_->receivedBytes += bytesRead;
        } else if (result != ReadResult::NoMoreData && monotonicSeconds() - lastDataTime >= kSingleStreamStallSeconds) {
            logError(logger_, L"Inside downloadAllPendingBytesForWholeFile. Single stream call timed-out.");
            ErrorRecord record;
            record.errorType = ErrorType::Timeout;
            record.systemCode = 138;
            record.message = L"Either the server is not responding or the network bandwidth is too low. Try after some time.";
            data_->recordError(record);
            failed = true;
            break;
        }
        switch (result) {
        case ReadResult::Failure:
            if (!quiet_ && keepReading()) {
                recordDownloaderError();
                logTrace(logger_, L"fatal error in downloading by job (%d)", id());
            }
            failed = true;
            break;
        case ReadResult::DataRead:
            if (bytesRead == 0) break;
            pending_ += bytesRead;
            fill_ += bytesRead;
            remaining -= bytesRead;
            if (remaining > 0) break;
            if (!validateSegment(*segment) || !handOver(false)) {
                failed = true;
                break;
            }
            streamOffset += pending_;
            ++chunkIndex;
            pending_ = 0;
            fill_ = 0;
            remaining = chunkSize;
            if (!getNewSegment(streamOffset, chunkIndex, chunkSize, segment)) {
                failed = true;
                break;
            }
            segment_ = segment;
            break;
        case ReadResult::NoMoreData: {
            pending_ += bytesRead;
            fill_ += bytesRead;
            segment->setLength(pending_);
            const uint64_t delivered = streamOffset + pending_;
            if (announcedSize != 0 && delivered != announcedSize) {
                // A stream of known size that ends early (or runs long) is a failure, never a complete file.
                downloader_.setError(ErrorType::InvalidServerResponse, 0,
                                     L"The stream did not deliver the announced size");
                recordDownloaderError();
                failed = true;
                break;
            }
            std::wstring value;
            if (downloader_.retrieveHeaderFromHttpRequest(L"ETag", value)) {
                data_->setResponseHeader(L"ETag", value);
            } else {
                logTrace(logger_, L"No ETAG header found in the single stream download.");
            }
            value.clear();
            if (downloader_.retrieveHeaderFromHttpRequest(L"Content-Encoding", value)) {
                data_->setResponseHeader(L"Content-Encoding", value);
                logTrace(logger_, L"Encoding found in the single stream download response header.");
            } else {
                logTrace(logger_, L"No encoding found in the single stream download response header.");
            }
            releaseFinishedConnection();
            if (!validateSegment(*segment) || !handOver(true)) {
                failed = true;
                break;
            }
            done = true;
            break;
        }
        case ReadResult::NotReady:
        case ReadResult::AllocationFailure:
            failed = true;
            if (!quiet_ && keepReading()) recordDownloaderError();
            break;
        }
    }
    if (done) data_->finishSegment();
}

}  // namespace download
