// Downloads many small files through the engine's public interface, up to J at once, as the thumbnail
// client does: one library reference, one handle per lane, each download initialised, started, polled
// until it ends and un-initialised. Exit code 0 when every file is complete.
//
//   many_downloads [--single] [-j lanes] [-p pollMilliseconds] -o folder URL-LIST-FILE
//
// The poll interval may be a fraction of a millisecond (default 0.25): the engine offers no completion
// notice, and a download of a few hundred KB from a near server ends well within one millisecond.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "download/FileDownloaderLib.h"
#include "utils/StringUtils.h"

namespace {

struct Options {
    bool singleStream = false;
    unsigned lanes = 8;
    std::chrono::microseconds pollInterval{250};
    std::string folder;
    std::string listFile;
};

bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--single") {
            options.singleStream = true;
        } else if (argument == "-j" && hasValue) {
            options.lanes = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (argument == "-p" && hasValue) {
            const double milliseconds = std::strtod(argv[++i], nullptr);
            if (!(milliseconds > 0 && milliseconds <= 1000)) return false;
            options.pollInterval = std::chrono::microseconds(static_cast<int64_t>(milliseconds * 1000));
        } else if (argument == "-o" && hasValue) {
            options.folder = argv[++i];
        } else if (!argument.empty() && argument[0] != '-') {
            options.listFile = argument;
        } else {
            return false;
        }
    }
    return options.lanes > 0 && !options.folder.empty() && !options.listFile.empty();
}

bool isFinal(uint32_t state) {
    const auto value = static_cast<download::DownloadState>(state);
    return value == download::DownloadState::Completed || value == download::DownloadState::Paused ||
           value == download::DownloadState::Failed || value == download::DownloadState::Fatal;
}

// One download on a handle that is not initialised; true when it completed.
bool downloadOne(FileDownloaderHandle handle, const std::string& url, const Options& options) {
    download::DownloadInput input;
    input.serverFullPath = StringUtils::fromUTF8(url);
    input.targetFolder = StringUtils::fromUTF8(options.folder);
    input.preference.singleStreamWithoutSizeQuery = options.singleStream;
    bool completed = false;
    if (initFileDownloader(handle, input) == 0 && setFileDownloaderPreference(handle, input.preference) == 0 &&
        startFileDownload(handle) == 0) {
        download::DownloadProgress progress;
        while (!isFinal(progress.state)) {
            std::this_thread::sleep_for(options.pollInterval);
            (void)getFileDownloadProgress(handle, progress);
        }
        completed = static_cast<download::DownloadState>(progress.state) == download::DownloadState::Completed;
    }
    (void)uninitFileDownloader(handle);
    if (!completed) std::fprintf(stderr, "not complete: %s\n", url.c_str());
    return completed;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        std::fprintf(stderr, "usage: many_downloads [--single] [-j lanes] [-p pollMilliseconds] -o folder URL-LIST-FILE\n");
        return 2;
    }
    std::vector<std::string> urls;
    std::ifstream list(options.listFile);
    for (std::string line; std::getline(list, line);) {
        if (!line.empty()) urls.push_back(line);
    }

    DownloadLibraryRef library = nullptr;
    if (initFileDownloaderLib(&library) != 0) return 1;
    std::atomic<size_t> next{0};
    std::atomic<size_t> completed{0};
    std::vector<std::thread> lanes;
    for (unsigned lane = 0; lane < options.lanes; ++lane) {
        lanes.emplace_back([&] {
            FileDownloaderHandle handle = nullptr;
            if (createFileDownloader(&library, &handle) != 0) return;
            for (size_t index = next++; index < urls.size(); index = next++) {
                if (downloadOne(handle, urls[index], options)) ++completed;
            }
            (void)closeFileDownloader(&handle);
        });
    }
    for (std::thread& lane : lanes) lane.join();
    (void)uninitFileDownloaderLib(&library);
    return completed == urls.size() ? 0 : 1;
}
