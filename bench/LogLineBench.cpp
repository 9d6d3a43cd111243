// One download-engine log line through the logger and the default file target, against the same line
// formatted with snprintf and written with write(2) under the same flock pair. Both append to files of
// their own in a private folder, which is removed afterwards.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "log/LogTargetDefault.h"
#include "log/Logger.h"
#include "log/LoggerRegistry.h"
#include "platform/ThreadId.h"
#include "utils/StringUtils.h"

namespace {

class ScratchFolder {
  public:
    ScratchFolder() {
        char pattern[] = "/tmp/log-line-bench-XXXXXX";
        path_ = mkdtemp(pattern) ? pattern : ".";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    [[nodiscard]] const std::string& path() const { return path_; }

  private:
    std::string path_;
};

const std::wstring kUrl = L"https://assets.example.net/thumbnails/0042/preview-200x200.png";

void LoggerToDefaultTarget(benchmark::State& state) {
    ScratchFolder folder;
    orra::LogTargetDefault target("LogLineBench");
    if (!target.setFileAndFolder(L"Bench.log", StringUtils::fromUTF8(folder.path()))) {
        state.SkipWithError("no log file");
        return;
    }
    target.setLogLevel(orra::LogLevel::Info);
    (void)orra::getLoggerRegistry().registerTarget(&target);
    orra::Logger logger("LogLineBench");
    int index = 0;
    for (auto _ : state) {
        logger.info(L"Download %d finished: %s, %d bytes", ++index, kUrl, 123456);
    }
    orra::getLoggerRegistry().unregisterTarget(&target);
}
BENCHMARK(LoggerToDefaultTarget);

// The same fields in UTF-8, without the UTF-16 encoding, redaction or rotation checks.
void SnprintfWriteUnderFlock(benchmark::State& state) {
    ScratchFolder folder;
    const int file = ::open((folder.path() + "/Bench.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                            0600);
    const int lock = ::open((folder.path() + "/Bench.log.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const std::string url = StringUtils::toUTF8(kUrl);
    const unsigned long long thread = platform::currentThreadId();
    int index = 0;
    char line[4096];
    for (auto _ : state) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm calendar{};
        localtime_r(&now.tv_sec, &calendar);
        char time[64];
        strftime(time, sizeof time, "%x %X", &calendar);
        const int length = std::snprintf(
            line, sizeof line,
            "%s:%.3d | [INFO] |  |  |  |  |  |  | %llu | Download %d finished: %s, %d bytes\r\n", time,
            static_cast<int>(now.tv_nsec / 1000000), thread, ++index, url.c_str(), 123456);
        ::flock(lock, LOCK_EX | LOCK_NB);
        benchmark::DoNotOptimize(::write(file, line, static_cast<size_t>(length)));
        ::flock(lock, LOCK_UN);
    }
    ::close(lock);
    ::close(file);
}
BENCHMARK(SnprintfWriteUnderFlock);

}  // namespace
