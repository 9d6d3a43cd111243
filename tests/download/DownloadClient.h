/*
 * Turns the engine's start-and-poll interface into one blocking step for tests. A test fills an
 * input with inputFor and passes it to download, which runs begin and then waitForEnd; the
 * resulting state is compared through stateOf. Whether the download started and how it ended are
 * reported apart, so a test has to check both. The handle lives as long as its client, so
 * errorInfo must be read before the client goes out of scope.
 */
#pragma once

// Test helpers that drive the download engine through its public interface, as its client does: one
// library reference and one handle, a download polled every 10 ms until it ends or a time limit passes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "download/FileDownloaderLib.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace download_testing {

using download::DownloadErrorInfo;
using download::DownloadInput;
using download::DownloadProgress;
using download::DownloadState;

// The same size and seed give the same bytes on every run. One generator step is spent per byte,
// so with an equal seed a shorter string is a prefix of a longer one; pass another seed when two
// contents must really differ, as 11 against the default 7.
inline std::string randomBytes(size_t size, uint32_t seed = 7) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// Paused counts as an end too, so waitForEnd returns on a pause instead of running into its limit.
inline bool isFinalState(uint32_t state) {
    const auto value = static_cast<DownloadState>(state);
    return value == DownloadState::Completed || value == DownloadState::Paused || value == DownloadState::Failed ||
           value == DownloadState::Fatal;
}

inline DownloadInput inputFor(const std::wstring& url, const std::filesystem::path& folder, const std::wstring& name,
                              uint32_t threads = 4, uint32_t segmentSize = 1048576) {
    DownloadInput input;
    input.serverFullPath = url;
    input.targetFolder = folder.wstring();
    input.targetFileName = name;
    input.preference.threadCount = threads;
    input.preference.segmentSize = segmentSize;
    return input;
}

// A library reference and one downloader on it.
class DownloadClient {
public:
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor. The test body therefore still runs after a failure here.
    DownloadClient() {
        EXPECT_EQ(initFileDownloaderLib(&library_), 0);
        EXPECT_EQ(createFileDownloader(&library_, &handle_), 0);
    }
    // Reverse order of creation: the handle was made on the library reference, so it goes first.
    // The null checks cover a constructor that got only part of the way.
    ~DownloadClient() {
        if (handle_) {
            uninitFileDownloader(handle_);
            closeFileDownloader(&handle_);
        }
        if (library_) uninitFileDownloaderLib(&library_);
    }
    // A copy would hold the same handle and close it a second time.
    DownloadClient(const DownloadClient&) = delete;
    DownloadClient& operator=(const DownloadClient&) = delete;

    [[nodiscard]] FileDownloaderHandle handle() const { return handle_; }
    [[nodiscard]] DownloadLibraryRef& library() { return library_; }
    [[nodiscard]] FileDownloaderHandle& handleRef() { return handle_; }

    // init, preference and start; the first failing code, or 0.
    int32_t begin(const DownloadInput& input) {
        int32_t result = initFileDownloader(handle_, input);
        if (result == 0) result = setFileDownloaderPreference(handle_, input.preference);
        if (result == 0) result = startFileDownload(handle_);
        return result;
    }

    // Polls until a final state; the last progress record. Gives up (state Running) after `limit`.
    DownloadProgress waitForEnd(std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) {
        DownloadProgress progress;
        const auto end = std::chrono::steady_clock::now() + limit;
        // The limit is tested only between polls. Running out of time is no error here: the last
        // record read is returned, and the caller tells by its state.
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            (void)getFileDownloadProgress(handle_, progress);
            if (isFinalState(progress.state)) break;
        }
        return progress;
    }

    // Polls until `predicate(progress)` holds or `limit` passes.
    template <typename Predicate>
    bool waitUntil(Predicate predicate, std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        DownloadProgress progress;
        while (std::chrono::steady_clock::now() < end) {
            (void)getFileDownloadProgress(handle_, progress);
            // Tested before the sleep, so a condition that already holds returns without delay.
            if (predicate(progress)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    [[nodiscard]] DownloadErrorInfo errorInfo() const {
        DownloadErrorInfo info;
        (void)getFileDownloadErrorInfo(handle_, info);
        return info;
    }

    int32_t download(const DownloadInput& input, DownloadProgress& progress,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(60000)) {
        const int32_t result = begin(input);
        // On a failed start `progress` stays untouched; 0 means only that the download started,
        // not that it completed.
        if (result != 0) return result;
        progress = waitForEnd(limit);
        return 0;
    }

private:
    DownloadLibraryRef library_ = nullptr;
    FileDownloaderHandle handle_ = nullptr;
};

inline uint32_t stateOf(DownloadState state) { return static_cast<uint32_t>(state); }

// The names in a folder, sorted.
inline std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator gives no fixed order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace download_testing
