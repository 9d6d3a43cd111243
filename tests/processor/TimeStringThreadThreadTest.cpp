// The time-string thread: a refresh at once and per period, and a stop that ends any wait.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "processor/TimeStringThread.h"

namespace {

// Runs a TimeStringThread with a refresh that counts its rounds, and waits on a condition variable
// until enough of them have happened. The thread ends through two things working together: the
// stopping flag, which its stop test reads, and the event, which breaks off a wait in progress.
class TimeStringThreadThreadTest : public ::testing::Test {
  protected:
    TimeStringThreadThreadTest() : thread(std::make_unique<TimeStringThread>(event)) {}
    ~TimeStringThreadThreadTest() override {
        stopping = true;
        // Members are destroyed in reverse order of declaration, so without this reset the flag,
        // the mutex and the condition variable would go before the thread whose callbacks use
        // them.
        thread.reset();
    }
    void refresh() {
        {
            std::lock_guard lock(mutex);
            ++refreshes;
        }
        refreshed.notify_all();
    }
    bool waitForRefreshes(int count) {
        std::unique_lock lock(mutex);
        // The predicate also counts rounds that ran before this wait began, so an early
        // notification is not missed.
        return refreshed.wait_for(lock, std::chrono::seconds(30), [&] { return refreshes >= count; });
    }

    platform::Event event;
    std::unique_ptr<TimeStringThread> thread;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable refreshed;
    int refreshes = 0;  // guarded by mutex
};

TEST_F(TimeStringThreadThreadTest, TheRefreshRunsAtOnceAndThenEachPeriod) {
    ASSERT_TRUE(thread->start([this] { refresh(); }, [this] { return stopping.load(); },
                              std::chrono::milliseconds(1)));
    EXPECT_TRUE(waitForRefreshes(3));
}

TEST_F(TimeStringThreadThreadTest, AStopEndsAWaitOfAMinute) {
    ASSERT_TRUE(thread->start([this] { refresh(); }, [this] { return stopping.load(); }));
    ASSERT_TRUE(waitForRefreshes(1));
    EXPECT_TRUE(thread->start([] {}, [] { return true; })) << "a second start finds it running";
    stopping = true;
    // The flag is set before the event, so a thread woken by it finds the stop already asked for.
    event.set();
    EXPECT_TRUE(thread->join(std::chrono::hours(1)));
    EXPECT_FALSE(thread->isRunning());
    EXPECT_FALSE(thread->join()) << "nothing is stopped twice";
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(refreshes, 1);
    }
}

TEST_F(TimeStringThreadThreadTest, AStoppedThreadStartsAgain) {
    // With the stop asked for beforehand, the thread can end with no refresh at all; the round
    // awaited below shows that the second start works.
    stopping = true;
    ASSERT_TRUE(thread->start([this] { refresh(); }, [this] { return stopping.load(); }));
    EXPECT_TRUE(thread->join());
    stopping = false;
    ASSERT_TRUE(thread->start([this] { refresh(); }, [this] { return stopping.load(); }));
    EXPECT_TRUE(waitForRefreshes(1));
}

}  // namespace
