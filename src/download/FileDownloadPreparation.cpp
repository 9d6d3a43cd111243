// DownloadGlobalData: preparing a download on disk (resume or fresh start, target and resume files).

#include <chrono>
#include <optional>

#include "download/DownloadGlobalData.h"
#include "download/EngineFileUtils.h"
#include "download/EngineLog.h"
#include "download/FilePartPreference.h"
#include "platform/File.h"

namespace download {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kCreateWaits[] = {milliseconds(0), milliseconds(500), milliseconds(1000)};
constexpr milliseconds kExtendWaits[] = {milliseconds(500), milliseconds(1000), milliseconds(1500),
                                         milliseconds(2000)};

}  // namespace

bool DownloadGlobalData::initializeFileDownload() {
    if (!initialised_) {
        logWarn(logger_, L"DownloadGlobalData::initializeFileDownload : not initialized");
        return false;
    }
    forgetRemoteFileFacts();
    withoutSizeQuery_ = preference_.singleStreamWithoutSizeQuery;
    if (withoutSizeQuery_) {
        fileSize_ = 0;
        preference_.isSingleStreamFileDownload = true;
        setResponseHeader(L"ETag", L"");
        if (preference_.requestGzipEncoding &&
            preference_.extraHeaderText.find(L"Accept-Encoding:gzip\r\n") == std::wstring::npos) {
            preference_.extraHeaderText += L"Accept-Encoding:gzip\r\n";
            logInfo(logger_, L"Preference: Preference is set for adding compression header");
        }
        logInfo(logger_, L"Preference: Client has set the preference for single stream download");
    } else if (!retrieveRemoteFileSize()) {
        return false;
    }

    if (preference_.noRetryOnSpecificHttpErrors) {
        preference_.noRetryActive = true;
        logInfo(logger_, L"Preference: Client has set the preference for No Retrial on Specific HTTP Errors");
    }
    if (preference_.maxRetryAfterSeconds != 0 && preference_.maxRetryAfterSeconds != kDefaultRetryAfterLimitSeconds) {
        preference_.retryAfterLimitSeconds = preference_.maxRetryAfterSeconds;
        logInfo(logger_,
                L"Preference: Client has set the preference for Max Retrial Value for Retry-After header handling. "
                L"Val = %lu",
                preference_.maxRetryAfterSeconds);
    }

    FilePart part;
    DownloadErrorInfo partError;
    if (!validateFilePartPreference(preference_, fileSize_, part, partError, logger_)) {
        setErrorInfo(partError);
        return false;
    }
    downloadStartOffset_ = part.startOffset;
    bytesToDownload_ = part.bytesToDownload;

    createdOutputDirectory_ = false;
    const bool resumable = preference_.writeResumeRecords && !preference_.isSingleStreamFileDownload &&
                           EngineFileUtils::fileExists(resumeFilePath(), logger_) &&
                           EngineFileUtils::fileExists(temporaryFilePath(), logger_) && openResumeFileForResume();
    preference_.freshDownload = !resumable;

    // The temporary file made or found by the create step, kept open through the extend step for the writes.
    platform::File kept;
    if (!resumable) {
        uint32_t error = 0;
        const std::wstring& folder = preference_.targetFolderPath;
        if (!folder.empty() && !EngineFileUtils::isDirectory(folder, logger_)) {
            if (!EngineFileUtils::createDirectoryTree(folder, error, logger_)) {
                classifyFileSystemFailure(error, folder);
                logError(logger_, L"failed to create a dir - %s on local disk.", folder);
                return false;
            }
            createdOutputDirectory_ = true;
        }
        if (!createTargetFile(kept) || !extendTargetFile(kept)) return false;
        if (!preference_.isSingleStreamFileDownload && preference_.writeResumeRecords) createFreshResumeFile();
    }

    if (kept.isOpen()) {
        outputFile_.adopt(temporaryFilePath(), std::move(kept), bytesToDownload_ == 0);
    } else if (!outputFile_.open(temporaryFilePath())) {
        ErrorRecord record = outputFile_.getError();
        {
            std::lock_guard guard(errorLock_);
            errorHandler_.decide(record);
            errorHandler_.copyDecision(errorInfo_);
        }
        logError(logger_, L"failed to init the file handle for the output file");
        return false;
    }
    downloadedBytes = 0;
    receivedBytes = 0;
    setReportedState(DownloadState::Idle);
    std::lock_guard guard(errorLock_);
    errorHandler_.clearCounters();
    errors_.clear();
    return true;
}

void DownloadGlobalData::forgetRemoteFileFacts() {
    // Each start measures the file afresh: it may have changed, or be another file, since the last one.
    sizeRetrieved_ = false;
    fileSize_ = 0;
    downloadStartOffset_ = 0;
    bytesToDownload_ = 0;
    preference_.isSingleStreamFileDownload = false;
    preference_.rangeValidator.clear();
    std::lock_guard guard(responseHeaderLock_);
    responseHeaders_.clear();
}

bool DownloadGlobalData::openResumeFileForResume() {
    DLRSDownloadFacts facts = downloadFacts();
    // A temporary file that cannot be measured counts as empty, which refuses the resume.
    OutputFile temporary(logger_);
    uint64_t temporarySize = 0;
    if (!temporary.open(temporaryFilePath()) || !temporary.size(temporarySize)) temporarySize = 0;
    facts.temporaryFileSize = temporarySize;
    return checkResumeFile(resumeFile_, resumeFilePath(), facts, logger_);
}

bool DownloadGlobalData::createTargetFile(platform::File& kept) {
    const std::wstring target = temporaryFilePath();
    // The common case in one system call. A stop already asked for, or a failure, takes the way below,
    // which looks before it creates and retries with its log lines.
    if (!queries_.cancelled()) {
        switch (EngineFileUtils::createOrOpenFile(target, kept)) {
            case EngineFileUtils::FileOpening::Created:
                EngineFileUtils::logMissingFile(target, logger_);
                createdOutputFile_ = true;
                return true;
            case EngineFileUtils::FileOpening::Existing:
                createdOutputFile_ = false;
                return true;
            case EngineFileUtils::FileOpening::Failed:
                break;
        }
    }
    if (EngineFileUtils::fileExists(target, logger_)) {
        createdOutputFile_ = false;
        return true;
    }
    uint32_t error = 0;
    int attempt = 0;
    for (milliseconds wait : kCreateWaits) {
        ++attempt;
        // A stop cuts the retries short; they run under the manager's lock. The first try waits for
        // nothing, so it only looks.
        const bool stopped = wait.count() == 0 ? queries_.cancelled() : !queries_.sleepUnlessCancelled(wait);
        if (stopped) return false;
        if (EngineFileUtils::createEmptyFile(target, error, logger_)) {
            createdOutputFile_ = true;
            return true;
        }
        logWarn(logger_, L"Failed to create a file on local disk at %s. Try count: %d.", target, attempt);
    }
    classifyFileSystemFailure(error, target);
    logError(logger_, L"failed to create a file on local disk at %s.", target);
    return false;
}

bool DownloadGlobalData::extendTargetFile(platform::File& kept) {
    const std::wstring target = temporaryFilePath();
    const std::optional<uint64_t> knownSize = createdOutputFile_ ? std::optional<uint64_t>(0) : std::nullopt;
    uint32_t error = 0;
    for (milliseconds wait : kExtendWaits) {
        const bool extended =
            kept.isOpen() ? EngineFileUtils::extendFile(kept, knownSize, error, bytesToDownload_, logger_)
                          : EngineFileUtils::extendFile(target, error, bytesToDownload_, logger_);
        if (extended) return true;
        if (!queries_.sleepUnlessCancelled(wait)) break;
    }
    kept.close();
    classifyFileSystemFailure(error, target);
    (void)EngineFileUtils::deleteFile(target, error, logger_);
    logError(logger_, L"failed to extend the file size of %s upto %llu.", target, bytesToDownload_);
    return false;
}

void DownloadGlobalData::createFreshResumeFile() {
    // Without this file the download still runs; it just cannot be resumed. Only this download's own
    // earlier record goes: one kept from the handle's last input belongs to a download that may still be
    // resumed.
    const std::wstring path = resumeFilePath();
    resumeFile_.useFileAt(path);
    (void)resumeFile_.deleteMetaFile();
    if (!resumeFile_.createAndOpen()) {
        uint32_t error = 0;
        if (!EngineFileUtils::createEmptyFile(path, error, logger_)) {
            logError(logger_, L"failed to create a file (%s) on local disk.", path);
            return;
        }
        if (!resumeFile_.initialize(path)) {
            logError(logger_, L"failed to init dlrs file in write mode.");
            return;
        }
    }
    if (!resumeFile_.writeDLRSMetaInfoString()) {
        logError(logger_, L"Failed to write the meta information in the dlrs file");
    }
    DLRSHeaders headers;
    buildDLRSHeaders(downloadFacts(), headers);
    if (!resumeFile_.writeDLRSMetaInfoString(headers, bytesToDownload_ / preference_.segmentSize)) {
        logError(logger_, L"Failed to write the dlrs headers in the file");
    }
}

}  // namespace download
