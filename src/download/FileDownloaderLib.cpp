#include "download/FileDownloaderLib.h"

#include <memory>
#include <new>

#include "download/EngineLog.h"
#include "download/FileDownloadManager.h"
#include "download/HttpConnectionShelf.h"
#include "download/VesperLogger.h"

using download::FileDownloadManager;
using download::kResultAlreadyDone;
using download::kResultInvalidArgument;
using download::kResultSetupFailed;
using download::kResultSuccess;

// The idle connections its downloads leave, for the next ones; a downloader keeps them alive beyond
// the reference's release.
struct DownloadLibrary {
    std::shared_ptr<download::HttpConnectionShelf> connections = std::make_shared<download::HttpConnectionShelf>();
};

// Holds the engine's logger for as long as its manager lives.
struct FileDownloader {
    explicit FileDownloader(std::shared_ptr<download::HttpConnectionShelf> connections)
        : manager(loggerUse.logger(), std::move(connections)) {}
    download::VesperLoggerUse loggerUse;
    FileDownloadManager manager;
};

namespace {

constexpr const wchar_t* kEngineVersion = L"4.0.0.65";

}  // namespace

orra::AbstractLogger* getVesperLogger() { return download::vesperLogger(); }

int32_t initFileDownloaderLib(DownloadLibraryRef* libraryRef) {
    if (!libraryRef) return kResultInvalidArgument;
    orra::AbstractLogger* logger = download::acquireLibraryLogger();
    download::logInfo(logger, L"*******************start of Download****************");
    download::logInfo(logger, L"Vesper Version is %s", kEngineVersion);
    if (*libraryRef) {
        download::logTrace(logger, L"lib ref already initialized");
        download::releaseLibraryLogger();
        return kResultAlreadyDone;
    }
    try {
        *libraryRef = new DownloadLibrary();
    } catch (const std::bad_alloc&) {
        *libraryRef = nullptr;
    }
    if (!*libraryRef) {
        download::releaseLibraryLogger();
        return kResultSetupFailed;
    }
    return kResultSuccess;
}

int32_t uninitFileDownloaderLib(DownloadLibraryRef* libraryRef) {
    download::logInfo(download::HeldVesperLogger().logger(), L"*******************End****************\n\n");
    if (!libraryRef || !*libraryRef) {
        // Released all the same (unless a downloader still holds it); a later log line makes it again.
        download::releaseUnheldLogger();
        return kResultInvalidArgument;
    }
    delete *libraryRef;
    *libraryRef = nullptr;
    // The logger goes once no downloader is left; one that still downloads keeps it.
    download::releaseLibraryLogger();
    return kResultSuccess;
}

int32_t createFileDownloader(DownloadLibraryRef* libraryRef, FileDownloaderHandle* handle) {
    if (!libraryRef || !*libraryRef || !handle) {
        download::logWarn(download::HeldVesperLogger().logger(), L"createFileDownloader: invalid param");
        return kResultInvalidArgument;
    }
    if (*handle) return kResultAlreadyDone;
    *handle = new (std::nothrow) FileDownloader((*libraryRef)->connections);
    if (!*handle) {
        download::logWarn(download::HeldVesperLogger().logger(), L"failed to create file downloader");
        return kResultSetupFailed;
    }
    return kResultSuccess;
}

int32_t closeFileDownloader(FileDownloaderHandle* handle) {
    if (!handle || !*handle) {
        download::logWarn(download::HeldVesperLogger().logger(), L"closeFileDownloader: invalid param");
        return kResultInvalidArgument;
    }
    const int32_t result = uninitFileDownloader(*handle);
    delete *handle;
    *handle = nullptr;
    return result;
}

int32_t initFileDownloader(FileDownloaderHandle handle, const download::DownloadInput& input) {
    return handle ? handle->manager.init(input) : kResultInvalidArgument;
}

int32_t setFileDownloaderPreference(FileDownloaderHandle handle, const download::DownloadPreference& preference) {
    return handle ? handle->manager.setPreference(preference) : kResultInvalidArgument;
}

int32_t startFileDownload(FileDownloaderHandle handle) {
    return handle ? handle->manager.start() : kResultInvalidArgument;
}

int32_t getFileDownloadProgress(FileDownloaderHandle handle, download::DownloadProgress& progress) {
    return handle ? handle->manager.progress(progress) : kResultInvalidArgument;
}

int32_t getFileDownloadErrorInfo(FileDownloaderHandle handle, download::DownloadErrorInfo& errorInfo) {
    if (!handle) return kResultInvalidArgument;
    errorInfo = handle->manager.errorInfo();
    return kResultSuccess;
}

int32_t stopFileDownload(FileDownloaderHandle handle) {
    return handle ? handle->manager.stop() : kResultInvalidArgument;
}

int32_t uninitFileDownloader(FileDownloaderHandle handle) {
    if (!handle) return kResultInvalidArgument;
    handle->manager.uninit();
    return kResultSuccess;
}

int32_t getFileDownloadStatistics(FileDownloaderHandle handle, DownloadStatistics& statistics) {
    if (!handle) return kResultInvalidArgument;
    if (!handle->manager.isInitialised()) return download::kResultNothingToDo;
    statistics.bytesToDownload = handle->manager.bytesToDownload();
    statistics.activeThreads = handle->manager.pool().activeThreadCount();
    return kResultSuccess;
}
