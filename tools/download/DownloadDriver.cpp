// Downloads one URL through the engine's public interface, polling it as a client does, with a progress
// line on a terminal (percentage, speed, active threads). Exit code 0 when the file is complete.
//
//   download_driver [-q] [-n threads] [-s segmentBytes] [-a 0|1] [--no-adaptive] [--no-resume]
//                   [--single] [-o folder] [-f name] URL

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "download/FileDownloaderLib.h"
#include "utils/StringUtils.h"

namespace {

// The preference inside `input` is used twice by `run`: once as part of the input given to
// `initFileDownloader`, and again on its own through `setFileDownloaderPreference`.
struct Options {
    bool quiet = false;
    download::DownloadInput input;
};

void usage() {
    std::fprintf(stderr,
                 "usage: download_driver [-q] [-n threads] [-s segmentBytes] [-a 0|1] [--no-adaptive] "
                 "[--no-resume] [--single] [-o folder] [-f name] URL\n");
}

// Fills `options` from left to right, so a repeated option or a second URL replaces the earlier
// one. Returns false for an unknown option, a missing value or no URL, and `main` then prints the
// usage and exits with 2.
bool parseArguments(int argc, char** argv, Options& options) {
    download::DownloadInput& input = options.input;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Captures `i` by reference, so taking a value also moves the loop past it. With `-n 8
        // URL`, the call at `i` = 1 returns "8" and leaves `i` at 2, and the loop goes on with the
        // URL at 3. At the end of the arguments it returns null and `i` stays put.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (argument == "-q") {
            options.quiet = true;
        } else if (argument == "-n" || argument == "-s" || argument == "-a" || argument == "-o" || argument == "-f") {
            const char* text = value();
            if (!text) return false;
            if (argument == "-n") input.preference.threadCount = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
            if (argument == "-s") input.preference.segmentSize = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
            if (argument == "-a") input.preference.algorithm = static_cast<uint8_t>(std::strtoul(text, nullptr, 10));
            if (argument == "-o") input.targetFolder = StringUtils::fromUTF8(text);
            if (argument == "-f") input.targetFileName = StringUtils::fromUTF8(text);
        } else if (argument == "--no-adaptive") {
            input.adaptiveThreadControl = false;
        } else if (argument == "--no-resume") {
            input.writeResumeRecords = false;
        } else if (argument == "--single") {
            input.preference.singleStreamWithoutSizeQuery = true;
        } else if (!argument.empty() && argument[0] == '-') {
            // Must come after the known options, because it rejects whatever else begins with a
            // dash, a lone "-" included.
            return false;
        } else {
            // An empty argument also lands here and leaves the path empty, which the final check
            // turns down.
            input.serverFullPath = StringUtils::fromUTF8(argument);
        }
    }
    return !input.serverFullPath.empty();
}

// Decides when the polling loop in `run` may stop. `Paused` counts as an end because nothing in
// this program resumes a paused download, so waiting on it could go on forever.
bool isFinal(uint32_t state) {
    using download::DownloadState;
    const auto value = static_cast<DownloadState>(state);
    return value == DownloadState::Completed || value == DownloadState::Paused || value == DownloadState::Failed ||
           value == DownloadState::Fatal;
}

// Redraws the progress line. The speed is the average since `begin`, not the current rate: 50 MiB
// after 4 seconds shows as 12.5 MiB/s.
void showProgress(FileDownloaderHandle handle, const download::DownloadProgress& progress,
                  std::chrono::steady_clock::time_point begin) {
    DownloadStatistics statistics;
    (void)getFileDownloadStatistics(handle, statistics);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double mebibytes = static_cast<double>(progress.downloadedBytes) / (1024.0 * 1024.0);
    // A total of zero shows as 0.0% instead of dividing by zero.
    const double percent = statistics.bytesToDownload
                               ? 100.0 * static_cast<double>(progress.downloadedBytes) /
                                     static_cast<double>(statistics.bytesToDownload)
                               : 0.0;
    // The carriage return and the fixed field widths let each line overwrite the one before it, so
    // no newline is written here.
    std::fprintf(stderr, "\r%6.1f%%  %9.1f MiB  %8.1f MiB/s  threads %2u ", percent, mebibytes,
                 seconds > 0 ? mebibytes / seconds : 0.0, statistics.activeThreads);
    std::fflush(stderr);
}

int run(const Options& options) {
    DownloadLibraryRef library = nullptr;
    FileDownloaderHandle handle = nullptr;
    if (initFileDownloaderLib(&library) != 0 || createFileDownloader(&library, &handle) != 0) {
        std::fprintf(stderr, "download_driver: the engine could not be set up\n");
        return 2;
    }
    // Each step runs only if the one before returned 0. The first non-zero result skips the
    // polling loop but still reaches the error report and the clean-up below.
    int32_t result = initFileDownloader(handle, options.input);
    if (result == 0) result = setFileDownloaderPreference(handle, options.input.preference);
    if (result == 0) result = startFileDownload(handle);

    // The test is on stderr because the progress line goes there; when it is redirected to a file,
    // no overwriting lines are written.
    const bool showLine = !options.quiet && isatty(STDERR_FILENO);
    const auto begin = std::chrono::steady_clock::now();
    auto lastLine = begin;
    download::DownloadProgress progress;
    // There is no time limit: once started, the loop ends only when a final state is polled.
    while (result == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        (void)getFileDownloadProgress(handle, progress);
        // The state is polled about every 10 ms, but the line is redrawn only after more than 200
        // ms, roughly every twentieth poll.
        if (showLine && std::chrono::steady_clock::now() - lastLine > std::chrono::milliseconds(200)) {
            lastLine = std::chrono::steady_clock::now();
            showProgress(handle, progress, begin);
        }
        if (isFinal(progress.state)) break;
    }
    // The loop may end between two redraws, so the last figures are drawn once more. The newline
    // keeps the closing message off the progress line.
    if (showLine && result == 0) {
        showProgress(handle, progress, begin);
        std::fputc('\n', stderr);
    }

    download::DownloadErrorInfo error;
    (void)getFileDownloadErrorInfo(handle, error);
    // Both tests matter: a failed setup step never polls, and a download that ended as paused,
    // failed or fatal has a `result` of 0 but is not complete.
    const bool complete = result == 0 && progress.state == static_cast<uint32_t>(download::DownloadState::Completed);
    if (!complete) {
        std::fprintf(stderr, "download_driver: failed (result %d, state %u, code %d, system code %d): %s\n", result,
                     progress.state, error.code, error.systemCode, StringUtils::toUTF8(error.message).c_str());
    } else if (!options.quiet) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::fprintf(stderr, "download_driver: %llu bytes in %.3f s\n",
                     static_cast<unsigned long long>(progress.downloadedBytes), seconds);
    }
    // Un-initialising keeps the temporary and resume files, so a later run resumes.
    uninitFileDownloader(handle);
    closeFileDownloader(&handle);
    uninitFileDownloaderLib(&library);
    // 1 means the download did not complete, while 2 is kept for bad arguments or an engine that
    // could not be set up.
    return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseArguments(argc, argv, options)) {
        usage();
        return 2;
    }
    return run(options);
}
