/*
 * Compares the platform's thread number with gettid, in several threads and in a forked child.
 * Threads ask twice, so a remembered answer has to match the first one, and the fork covers a
 * number remembered before the process was copied.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/ThreadId.h"

namespace {

TEST(ThreadIdThreadTest, EachThreadGetsItsOwnSystemNumberEveryTime) {
    constexpr int kThreads = 4;
    std::vector<uint64_t> first(kThreads);
    std::vector<uint64_t> again(kThreads);
    std::vector<uint64_t> system(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread writes only its own slots and the vectors are read after the joins, so
            // no lock is needed.
            first[t] = platform::currentThreadId();
            again[t] = platform::currentThreadId();
            system[t] = static_cast<uint64_t>(gettid());
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(first, system);
    EXPECT_EQ(again, system);
    EXPECT_EQ(std::set<uint64_t>(first.begin(), first.end()).size(), static_cast<size_t>(kThreads));
    EXPECT_EQ(platform::currentThreadId(), static_cast<uint64_t>(gettid()));
}

TEST(ThreadIdThreadTest, AForkedChildReportsItsOwnNumberNotItsParents) {
    const uint64_t parent = platform::currentThreadId();  // known to this thread before the fork
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const uint64_t seen = platform::currentThreadId();
        // The child answers through its exit code; _exit keeps it from running the exit handlers
        // copied from the parent.
        _exit(seen == static_cast<uint64_t>(gettid()) && seen != parent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
