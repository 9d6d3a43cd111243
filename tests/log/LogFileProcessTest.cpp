#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "LogTestSupport.h"
#include "log/LogTargetDefault.h"
#include "log/Logger.h"
#include "log/LoggerRegistry.h"
#include "platform/FileSystem.h"

namespace {

using log_testing::logLines;
using log_testing::messageOf;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;

constexpr int kChildren = 2;
constexpr int kLinesPerChild = 1000;
constexpr int kNoForcedMaintenance = -1;
constexpr uint64_t kPrefillSize = 10 * 1024 * 1024 - 100 * 1024;
const std::wstring kPadding(100, L'.');

// One writer process: its own target and logger on the shared file, started by the gate. Child 0 makes
// maintenance due after line `forcedAt`.
[[noreturn]] void runChild(int child, const std::wstring& folder, int gate, int forcedAt) {
    char go = 0;
    if (read(gate, &go, 1) != 1) _exit(2);
    orra::LogTargetDefault target("Vesper");
    if (!target.setFileAndFolder(L"DLM.log", folder)) _exit(3);
    target.setLogLevel(orra::LogLevel::Info);
    if (!orra::getLoggerRegistry().registerTarget(&target)) _exit(4);
    orra::Logger logger("Vesper");
    for (int i = 0; i < kLinesPerChild; ++i) {
        logger.info(L"child %d line %d %s", child, i, kPadding);
        if (child == 0 && i == forcedAt) {
            // A line stamped 1000 s ahead: the next line finds maintenance due, and the log is past its size.
            const uint64_t later = (static_cast<uint64_t>(time(nullptr)) + 1000) * 1000;
            target.logWide(orra::LogLevel::Info, {}, {}, {}, L"maintenance due", nullptr, later,
                           orra::MutexUse::Acquire);
        }
    }
    orra::getLoggerRegistry().unregisterTarget(&target);
    _exit(0);
}

// Waits a bounded time for a child; one that hangs is killed and reported.
int waitForChild(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LogFileProcessTest : public log_testing::LogFolderFixture {
  protected:
    // Starts the children together and waits for them; each must end well.
    void runChildren(int forcedAt) {
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        pid_t children[kChildren];
        for (int c = 0; c < kChildren; ++c) {
            children[c] = fork();
            ASSERT_GE(children[c], 0);
            if (children[c] == 0) runChild(c, folder(), gate[0], forcedAt);
        }
        const char go[kChildren] = {};
        ASSERT_EQ(write(gate[1], go, kChildren), kChildren);
        for (pid_t child : children) EXPECT_EQ(waitForChild(child), 0);
        close(gate[0]);
        close(gate[1]);
    }

    std::vector<std::string> datedFiles() const {
        std::vector<platform::DirectoryEntry> entries;
        EXPECT_TRUE(platform::listDirectory(temp_.path(), entries));
        std::vector<std::string> names;
        for (const auto& entry : entries) {
            if (entry.name.starts_with("DLM ")) names.push_back(entry.name);
        }
        return names;
    }
};

TEST_F(LogFileProcessTest, TwoProcessesShareOneLogThroughARotation) {
    // A log of ours just below the INFO size, so that the children's lines carry it over.
    std::wstring prefill;
    for (int i = 0; (prefill.size() + 2) * 2 < kPrefillSize; ++i)
        prefill += fmt::sprintf(L"filler %06d\r\n", i);
    writeFileBytes(file("DLM.log"), "\xFF\xFE" + StringUtils::toUTF16LE(prefill));

    runChildren(kLinesPerChild / 2);
    const std::vector<std::string> backups = datedFiles();
    ASSERT_EQ(backups.size(), 1u) << "one rotation";

    const auto before = logLines(readFileBytes(file(backups[0])));
    const auto after = logLines(readFileBytes(file("DLM.log")));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(messageOf(after.front()), std::wstring(78, L'*')) << "the rotated log starts with its header";

    const std::wregex layout(
        LR"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d:\d{3} \| \[(INFO)\] \|  \|  \|  \|  \|  \|  \| \d+ \| (.*))");
    int next[kChildren] = {};
    int filler = 0;
    int forced = 0;
    for (const auto* lines : {&before, &after}) {
        for (const std::wstring& line : *lines) {
            EXPECT_EQ(line.find(L'\uFEFF'), std::wstring::npos) << "no byte-order mark inside the log";
            if (line.starts_with(L"filler ")) {
                ++filler;
                continue;
            }
            std::wsmatch match;
            ASSERT_TRUE(std::regex_match(line, match, layout))
                << "a whole line: " << StringUtils::toUTF8(line);
            const std::wstring message = match[2];
            int c = -1, i = -1;
            if (swscanf(message.c_str(), L"child %d line %d", &c, &i) == 2) {
                ASSERT_TRUE(c >= 0 && c < kChildren);
                EXPECT_EQ(i, next[c]) << "each process's lines arrive whole, once and in order";
                EXPECT_EQ(message, fmt::sprintf(L"child %d line %d %s", c, i, kPadding));
                next[c] = i + 1;
            } else if (message == L"maintenance due") {
                ++forced;
            }
        }
    }
    EXPECT_GT(filler, 0);
    EXPECT_EQ(filler, static_cast<int>(std::count(prefill.begin(), prefill.end(), L'\n')));
    EXPECT_EQ(forced, 1);
    for (int c = 0; c < kChildren; ++c)
        EXPECT_EQ(next[c], kLinesPerChild) << "nothing of child " << c << " is lost";
}

TEST_F(LogFileProcessTest, TwoProcessesStartingOnAForeignFileMoveItAsideOnce) {
    const std::string foreign = "a log written by something else\r\n";
    writeFileBytes(file("DLM.log"), foreign);
    runChildren(kNoForcedMaintenance);
    const std::vector<std::string> moved = datedFiles();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readFileBytes(file(moved[0])), foreign);
    int lines[kChildren] = {};
    for (const std::wstring& line : logLines(readFileBytes(file("DLM.log")))) {
        int c = -1, i = -1;
        if (swscanf(messageOf(line).c_str(), L"child %d line %d", &c, &i) == 2 && c >= 0 && c < kChildren)
            ++lines[c];
    }
    for (int c = 0; c < kChildren; ++c) EXPECT_EQ(lines[c], kLinesPerChild) << "child " << c;
}

}  // namespace
