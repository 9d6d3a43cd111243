#pragma once

// The download engine's public interface: free functions over two opaque values that the caller owns, a
// library reference and a downloader handle. Every function returns a signed 32-bit code (0 success) and
// never throws. The caller serialises the library functions and the operations on one handle; the
// progress and error readers may be called from any thread while the download runs. Operations on
// different handles may run at once.

#include <cstdint>

#include "download/DownloadRecords.h"

namespace orra {
class AbstractLogger;
}

struct DownloadLibrary;
struct FileDownloader;
using DownloadLibraryRef = DownloadLibrary*;
using FileDownloaderHandle = FileDownloader*;

[[nodiscard]] int32_t initFileDownloaderLib(DownloadLibraryRef* libraryRef);
int32_t uninitFileDownloaderLib(DownloadLibraryRef* libraryRef);
[[nodiscard]] int32_t createFileDownloader(DownloadLibraryRef* libraryRef, FileDownloaderHandle* handle);
int32_t closeFileDownloader(FileDownloaderHandle* handle);

// Each returns -3 for a null handle.
[[nodiscard]] int32_t initFileDownloader(FileDownloaderHandle handle, const download::DownloadInput& input);
[[nodiscard]] int32_t setFileDownloaderPreference(FileDownloaderHandle handle,
                                                  const download::DownloadPreference& preference);
[[nodiscard]] int32_t startFileDownload(FileDownloaderHandle handle);
int32_t getFileDownloadProgress(FileDownloaderHandle handle, download::DownloadProgress& progress);
int32_t getFileDownloadErrorInfo(FileDownloaderHandle handle, download::DownloadErrorInfo& errorInfo);
int32_t stopFileDownload(FileDownloaderHandle handle);
int32_t uninitFileDownloader(FileDownloaderHandle handle);

// What a progress display needs beyond DownloadProgress: the bytes this run fetches (0 while unknown, or
// for a stream of unknown size) and the workers now active. Any thread; 10 when not initialised.
struct DownloadStatistics {
    uint64_t bytesToDownload = 0;
    uint32_t activeThreads = 0;
};
int32_t getFileDownloadStatistics(FileDownloaderHandle handle, DownloadStatistics& statistics);

// The engine's logger ("DLM.log"), created on first use.
orra::AbstractLogger* getVesperLogger();
