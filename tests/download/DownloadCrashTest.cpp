// The driver killed with SIGKILL at random points of a 256 MiB download and started again; the final
// file must be identical to the served one however often the download was cut.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "support/FileBytes.h"
#include "support/NginxServer.h"
#include "support/ScratchFolder.h"

extern char** environ;

namespace {

using testing_support::NginxOptions;
using testing_support::NginxServer;
using testing_support::readFileBytes;
using testing_support::ScratchFolder;
using testing_support::writeFileBytes;

std::string randomContent(size_t size) {
    std::mt19937_64 generator(2024);
    std::string bytes(size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint64_t word = generator();
        std::memcpy(&bytes[i], &word, 8);
    }
    return bytes;
}

pid_t startDriver(const std::string& url, const std::string& folder) {
    std::vector<std::string> arguments = {DOWNLOAD_DRIVER_PATH, "-q", "-n", "4", "-o", folder, "-f", "copy.bin", url};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, DOWNLOAD_DRIVER_PATH, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return child;
}

TEST(DownloadCrashTest, KilledAtRandomPointsAndRestartedEndsIdentical) {
    // Paced per connection, so that a run of a few hundred milliseconds is cut somewhere inside.
    NginxServer nginx(NginxOptions{"limit_rate 24m;\n"});
    if (!nginx.started()) GTEST_SKIP() << "nginx is not available: " << nginx.reason();
    const std::string content = randomContent(256u << 20);
    writeFileBytes(nginx.root() / "big.bin", content);
    ScratchFolder target;
    const std::string url = nginx.url("/big.bin");

    std::mt19937 generator(77);
    std::uniform_int_distribution<int> killAfter(30, 450);
    int kills = 0;
    bool finishedEarly = false;
    for (int run = 0; run < 20 && !finishedEarly; ++run) {
        const pid_t child = startDriver(url, target.path().string());
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfter(generator)));
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            finishedEarly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            continue;
        }
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ++kills;
        // Killed after it put the file in place but before it exited: that run finished, and another
        // would rightly refuse to overwrite the file.
        finishedEarly = std::filesystem::exists(target.file("copy.bin"));
    }
    if (!finishedEarly) {
        const pid_t child = startDriver(url, target.path().string());
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last run failed";
    }
    EXPECT_GE(kills, 10);
    EXPECT_TRUE(readFileBytes(target.file("copy.bin")) == content);
    EXPECT_FALSE(std::filesystem::exists(target.file("copy.bin.dlrsdownload")));
    EXPECT_FALSE(std::filesystem::exists(target.file("copy.bin.dlrsdownload.dlrs")));
}

}  // namespace
