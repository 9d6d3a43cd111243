/*
 * Runs four threads that lock one shared mutex object 200 times each and checks that no two are
 * inside together. An atomic count of the threads inside shows overlap directly, and a plain
 * counter shows lost updates.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/InterProcessMutex.h"
#include "support/ScratchFolder.h"

namespace {

using namespace std::chrono_literals;

TEST(InterProcessMutexThreadTest, ThreadsSharingOneMutexTakeTurns) {
    testing_support::ScratchFolder folder;
    platform::InterProcessMutex mutex;
    ASSERT_TRUE(mutex.open(folder.file("lock")));
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    int counter = 0;  // guarded by mutex
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                ASSERT_TRUE(mutex.lock(5000ms));
                // fetch_add gives the earlier value, so anything but 0 means another thread was
                // already inside.
                if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                ++counter;
                inside.fetch_sub(1);
                mutex.unlock();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, 800);
}

}  // namespace
