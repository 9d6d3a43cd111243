/*
 * Exercises a thread that is kept between tasks: start hands it a task, wait returns when that
 * task has ended, and the next start uses the same thread again. Being joinable here means that a
 * task was started and not yet waited for, since the thread's id outlives the wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "download/TaskThread.h"

namespace {

using download::TaskThread;

TEST(TaskThreadThreadTest, RunsEveryTaskOnOneThreadOfItsOwn) {
    TaskThread thread;
    EXPECT_FALSE(thread.joinable());
    EXPECT_FALSE(thread.isCurrentThread());
    // The task fills these vectors without a lock; the wait in each round orders its writes before
    // the test's reads.
    std::vector<std::thread::id> ran;
    std::vector<bool> sawItself;
    for (int task = 0; task < 3; ++task) {
        ASSERT_TRUE(thread.start([&] {
            ran.push_back(std::this_thread::get_id());
            sawItself.push_back(thread.isCurrentThread());
        }));
        EXPECT_TRUE(thread.joinable());
        thread.wait();
        EXPECT_FALSE(thread.joinable());
    }
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_NE(ran[0], std::this_thread::get_id());
    EXPECT_EQ(ran[1], ran[0]);
    EXPECT_EQ(ran[2], ran[0]);
    EXPECT_EQ(thread.id(), ran[0]);
    EXPECT_EQ(sawItself, std::vector<bool>({true, true, true}));
    EXPECT_FALSE(thread.isCurrentThread());
}

TEST(TaskThreadThreadTest, WaitReturnsOnceTheTaskHasEnded) {
    TaskThread thread;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ended{false};
    ASSERT_TRUE(thread.start([&] {
        released.wait();
        ended = true;
    }));
    // Another thread releases the task, as this one is about to block in wait.
    std::thread releaser([&] { release.set_value(); });
    thread.wait();
    EXPECT_TRUE(ended);
    releaser.join();
}

TEST(TaskThreadThreadTest, DestructionWaitsForTheTaskUnderWay) {
    std::atomic<bool> ended{false};
    std::promise<void> started;
    {
        TaskThread thread;
        ASSERT_TRUE(thread.start([&] {
            started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended = true;
        }));
        // Makes sure the task is running when the destructor is reached.
        started.get_future().wait();
    }
    EXPECT_TRUE(ended);
}

TEST(TaskThreadThreadTest, ThreadNeverStartedEndsAtOnce) {
    TaskThread thread;
    EXPECT_EQ(thread.id(), std::thread::id());
    thread.wait();  // nothing runs
}

}  // namespace
