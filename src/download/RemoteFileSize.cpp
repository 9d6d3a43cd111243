// DownloadGlobalData: the size query that decides between ranges and one stream, and the placement of the
// finished file under its target name.

#include <chrono>
#include <thread>

#include "download/DownloadGlobalData.h"
#include "download/EngineFileUtils.h"
#include "download/EngineLog.h"
#include "download/GzipCompletion.h"
#include "download/HttpDownloader.h"

namespace download {

namespace {

// With five attempts there are at most four waits. The time limit is looked at after a failed
// attempt and does not itself cut short a request in progress.
constexpr int kSizeQueryAttempts = 5;
constexpr std::chrono::seconds kSizeQueryTimeLimit{120};
constexpr std::chrono::milliseconds kSizeQueryRetryWait{100};

// Keeps a query cancellable by another thread for as long as it runs.
class AttachedQuery {
public:
    AttachedQuery(QueryCanceller& canceller, HttpDownloader& downloader) : canceller_(canceller) {
        canceller_.attach(&downloader);
    }
    // Detaching in the destructor covers each return path, so the canceller is not left attached
    // to a downloader that is gone.
    ~AttachedQuery() { canceller_.detach(); }
    AttachedQuery(const AttachedQuery&) = delete;
    AttachedQuery& operator=(const AttachedQuery&) = delete;

private:
    QueryCanceller& canceller_;
};

}  // namespace

bool DownloadGlobalData::queryRemoteFileSize(HttpDownloader& downloader, DownloadErrorHandler& handler) {
    const auto firstRequest = std::chrono::steady_clock::now();
    for (int attempt = 1;; ++attempt) {
        if (queries_.cancelled()) return false;
        if (downloader.fetchFileSize(fileSize_)) return true;
        // The query may have been cancelled while the request ran; asking again here keeps this
        // loop from judging or retrying such a failure.
        if (queries_.cancelled()) return false;
        const ErrorRecord failure = downloader.getError();
        const ErrorAction decision = handler.decide(failure);
        if (decision != ErrorAction::RetryNow) {
            setErrorInfo(handler.decision());
            return false;
        }
        const auto elapsed = std::chrono::steady_clock::now() - firstRequest;
        // The limits end even an error judged worth retrying: the fifth failure, or the first one
        // past 120 seconds, is stored as the result.
        if (attempt >= kSizeQueryAttempts || elapsed > kSizeQueryTimeLimit) {
            setErrorInfo(handler.decision());
            logInfo(logger_,
                    L"Retry Count: %d reached for retriving file size and total time taken in seconds is %d",
                    attempt, static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()));
            return false;
        }
        logInfo(logger_,
                L"some intermittent error while fetching remote file size. Retrying now. Error code is %d and "
                L"error type is %d",
                handler.decision().systemCode, handler.decision().code);
        std::this_thread::sleep_for(kSizeQueryRetryWait);
        (void)downloader.init(&session_, &preference_);
    }
}

bool DownloadGlobalData::retrieveRemoteFileSize() {
    if (sizeRetrieved_) return true;
    DownloadErrorHandler handler(logger_);
    HttpDownloader downloader(&session_, &preference_);
    // Declared after the downloader and so destroyed before it: the detach happens while the
    // downloader still exists.
    AttachedQuery attached(queries_, downloader);
    if (!downloader.init(&session_, &preference_)) {
        handler.decide(downloader.getError());
        setErrorInfo(handler.decision());
        logError(logger_, L"failed to init the http downloader to get file Size");
        return false;
    }
    if (!queryRemoteFileSize(downloader, handler)) {
        logTrace(logger_, L"failed to retrieve the server file Size");
        // The local handler judged the attempts; the object's own handler now judges the last
        // error, and errorLock_ is held over both steps so that the copy in errorInfo_ matches
        // this decision.
        std::lock_guard guard(errorLock_);
        errorHandler_.decide(downloader.getError());
        errorHandler_.copyDecision(errorInfo_);
        return false;
    }

    std::wstring eTag;
    if (downloader.retrieveHeaderFromHttpRequest(L"ETag", eTag)) {
        setResponseHeader(L"ETag", eTag);
    } else {
        logTrace(logger_, L"failed to retrieve the ETAG header from the head request");
        setResponseHeader(L"ETag", L"");
    }
    std::wstring lastModified;
    if (!downloader.retrieveHeaderFromHttpRequest(L"Last-Modified", lastModified)) lastModified.clear();
    setResponseHeader(L"Last-Modified", lastModified);
    preference_.rangeValidator = chooseRangeValidator(eTag, lastModified);
    const std::wstring eTagNotice = L"The value of ETAG for the file is " + eTag;
    // The size is in bytes and includes the terminator: a notice of 40 characters has 41 elements,
    // 164 bytes where wchar_t takes four.
    notifyListeners(kEventETag, eTagNotice.c_str(), (eTagNotice.size() + 1) * sizeof(wchar_t));
    // Later calls now return at once. A failure above leaves the flag unset, so the next call
    // queries again.
    sizeRetrieved_ = true;

    // A size of 0 gives nothing to divide into ranges, so the server is not asked whether it
    // accepts them.
    if (fileSize_ == 0) {
        logTrace(logger_, L"Zero file size obtained from server. Changing to single stream");
        preference_.isSingleStreamFileDownload = true;
        return true;
    }
    preference_.isSingleStreamFileDownload = !downloader.checkByteRangeAcceptanceByServer(fileSize_, false);
    logTrace(logger_,
             L"Inside retrieveRemoteFileSize. checkByteRangeAcceptanceByServer is completed . Setting "
             L"isSingleStreamFileDownload preference to %d",
             preference_.isSingleStreamFileDownload ? 1 : 0);
    if (queries_.cancelled()) return false;
    return true;
}

bool DownloadGlobalData::renameTemporaryFile(const std::wstring& newName) {
    // A completed download already carries the target name; in any other state the bytes are still
    // under the temporary one.
    const std::wstring source = preference_.targetFolderPath + (reportedState() == DownloadState::Completed
                                                                    ? preference_.targetFileName
                                                                    : preference_.temporaryFileName);
    const std::wstring destination =
        preference_.targetFolderPath + (newName.empty() ? preference_.targetFileName : newName);
    // The common case in one system call, with the line the look at the free name writes. Any other failure
    // takes the way below, which looks first and logs what fails.
    const EngineFileUtils::FileMove move = EngineFileUtils::moveToFreeName(destination, source);
    // The destination comes before the source here and in renameFile, unlike the order in the
    // failure line further down.
    if (move == EngineFileUtils::FileMove::Moved) {
        EngineFileUtils::logMissingFile(destination, logger_);
        return true;
    }
    // The first test takes the move's own answer, the second looks again after another failure;
    // either way the existing file is left alone and the error asks for a pause.
    if (move == EngineFileUtils::FileMove::TargetTaken || EngineFileUtils::fileExists(destination, logger_)) {
        setErrorRecord(kErrorTargetExists,
                       L"Failed to rename the file as there is already another file with that name present", 0, 1,
                       ErrorAction::PauseAndReport);
        return false;
    }
    uint32_t error = 0;
    if (EngineFileUtils::renameFile(destination, source, error, logger_)) return true;
    logError(logger_, L"Failed to rename file %s to %s with error code %lu.", source, destination, error);
    classifyFileSystemFailure(error, preference_.targetFolderPath);
    return false;
}

bool DownloadGlobalData::unzipDownloadedFile(const std::wstring& newName) {
    DownloadErrorInfo failure;
    // The qualifier is needed: inside this member the bare name would find the member itself, not
    // the free function. The failure record is stored just when the call returns false.
    if (download::unzipDownloadedFile(preference_, reportedState(), newName, failure, logger_)) return true;
    setErrorInfo(failure);
    return false;
}

}  // namespace download
