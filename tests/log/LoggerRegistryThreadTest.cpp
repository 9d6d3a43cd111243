/*
 * Lets several threads log through one registered LogTargetDefault into a real file, then reads
 * that file back as whole lines. The fixture gives each test a fresh folder, so the log holds only
 * that test's lines. A target has to be registered before its lines can reach the file, and
 * unregistered before its owner deletes it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "log/LogTargetDefault.h"
#include "log/Logger.h"
#include "log/LoggerRegistry.h"

namespace {

using log_testing::logLines;
using log_testing::messageOf;
using testing_support::readFileBytes;

class LoggerRegistryThreadTest : public log_testing::LogFolderFixture {
  protected:
    // The module must equal the name the threads give their Logger, or no line arrives. The caller
    // owns the target, since registration takes a plain pointer. EXPECT is used because ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<orra::LogTargetDefault> makeTarget(const char* module) {
        auto target = std::make_unique<orra::LogTargetDefault>(module);
        EXPECT_TRUE(target->setFileAndFolder(L"DLM.log", folder()));
        target->setLogLevel(orra::LogLevel::Info);
        return target;
    }
};

TEST_F(LoggerRegistryThreadTest, ThreadsWritingOneFileNeverTearALine) {
    auto target = makeTarget("ThreadsModule");
    ASSERT_TRUE(orra::getLoggerRegistry().registerTarget(target.get()));
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // One logger per thread, so the threads share just the registry, the target and the
            // file.
            orra::Logger logger("ThreadsModule");
            // The tail is 64 copies of a letter that belongs to the thread: thread 2 writes only
            // "c". A piece of another thread's line would show up in it.
            for (int i = 0; i < kLines; ++i)
                logger.info(L"thread %d line %d %s", t, i, std::wstring(64, L'a' + t));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(orra::getLoggerRegistry().unregisterTarget(target.get()));

    std::set<std::wstring> seen;
    for (const auto& line : logLines(readFileBytes(file("DLM.log")))) {
        const std::wstring message = messageOf(line);
        int t = -1, i = -1;
        // Reads only the two numbers; the next check rebuilds the full message from them. Going on
        // after a failed read would compare against -1.
        ASSERT_EQ(swscanf(message.c_str(), L"thread %d line %d", &t, &i), 2) << StringUtils::toUTF8(line);
        EXPECT_EQ(message, fmt::sprintf(L"thread %d line %d %s", t, i, std::wstring(64, L'a' + t)));
        // insert() reports false for a message already seen. With the final count of 4 * 200 = 800
        // this shows that no line is lost or doubled.
        EXPECT_TRUE(seen.insert(message).second);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(LoggerRegistryThreadTest, ReleasingTheTargetWhileOthersLogIsSafe) {
    auto target = makeTarget("ReleaseModule");
    ASSERT_TRUE(orra::getLoggerRegistry().registerTarget(target.get()));
    std::atomic<bool> stop{false};
    // Counts calls, including those made while no target is registered.
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            orra::Logger logger("ReleaseModule");
            while (!stop.load()) {
                logger.info(L"still logging %d", written.fetch_add(1));
                logger.infoNamed("Narrow", "narrow too");
            }
        });
    }
    while (written.load() < 200) std::this_thread::yield();
    EXPECT_TRUE(orra::getLoggerRegistry().unregisterTarget(target.get()));
    target.reset();  // the owner deletes it while the threads go on logging
    auto again = makeTarget("ReleaseModule");
    ASSERT_TRUE(orra::getLoggerRegistry().registerTarget(again.get()));
    // Taken after the second registration, so the next 200 calls are made with the new target
    // listed.
    const int before = written.load();
    while (written.load() < before + 200) std::this_thread::yield();
    EXPECT_TRUE(orra::getLoggerRegistry().unregisterTarget(again.get()));
    stop.store(true);
    for (auto& thread : threads) thread.join();
    EXPECT_GT(logLines(readFileBytes(file("DLM.log"))).size(), 200u);
}

}  // namespace
