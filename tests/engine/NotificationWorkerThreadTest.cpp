// The notification worker's own thread: a burst of queued envelopes, wake-ups, and a stop that always joins.

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "engine/NotificationWorker.h"
#include "engine/WorkerFakes.h"

namespace {

using worker_fakes::envelopeOf;

// A first-in, first-out queue shared by the test's thread, which pushes, and the worker's
// callbacks, which pop and count. Each access to the items takes the mutex.
class Queue {
  public:
    void push(std::wstring text, platform::Event& wakeEvent) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(text));
        }
        // Set after the item is in the queue and the lock released. Signalled earlier, the worker
        // could wake, find nothing and go back to a wait of an hour.
        wakeEvent.set();
    }
    // Returns false at once when the queue is empty and leaves text as it was; it does not wait
    // for an item.
    bool pop(std::wstring& text) {
        std::lock_guard lock(mutex_);
        if (items_.empty())
            return false;
        text = std::move(items_.front());
        items_.pop_front();
        return true;
    }
    int32_t count() {
        std::lock_guard lock(mutex_);
        return static_cast<int32_t>(items_.size());
    }

  private:
    std::mutex mutex_;
    std::deque<std::wstring> items_;
};

class NotificationWorkerThreadTest : public ::testing::Test {
  protected:
    NotificationWorkerThreadTest() {
        NotificationWorkerSettings settings;
        settings.idleWait = std::chrono::hours(1);  // only a wake-up ends an idle wait
        settings.queuedPause = std::chrono::milliseconds(1);
        worker = std::make_unique<NotificationWorker>(
            store, output, wakeEvent, NotificationWorker::AppUpdateTrays{held, appUpdatesTotal}, L"{0} updates",
            settings);
    }
    // Runs also after a failed ASSERT, and the last test leaves a running thread to it. The flag
    // drops first so that the loop sees its end, then the worker goes while the queue and flag its
    // callbacks use still exist.
    ~NotificationWorkerThreadTest() override {
        running = false;
        worker.reset();
    }
    // The callbacks capture the fixture and give the worker its next envelope, the number still
    // queued and whether to go on.
    bool start() {
        return worker->start([this](std::wstring& text) { return queue.pop(text); },
                             [this] { return queue.count(); }, [this] { return running.load(); });
    }

    worker_fakes::FakeStore store;
    worker_fakes::FakeOutput output;
    Queue queue;
    std::atomic<bool> running{true};
    platform::Event wakeEvent;
    LockedValue<std::map<std::wstring, PendingTrayNotification>> held;
    std::atomic<int32_t> appUpdatesTotal{0};
    std::unique_ptr<NotificationWorker> worker;
};

TEST_F(NotificationWorkerThreadTest, ABurstOfEnvelopesShowsEveryIdOnceInOrder) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(start()) << "a second start finds the thread running";
    std::vector<std::wstring> expected;
    for (int index = 0; index < 50; ++index) {
        const std::wstring id = L"n" + std::to_wstring(index);
        expected.push_back(L"UI FreshTimelineNotification " + id);
        // Each id travels in its own envelope with a rising timestamp, 1000 to 1049, so 50
        // separate list lines are due in the order of the pushes.
        queue.push(envelopeOf({{id, std::to_wstring(1000 + index)}}), wakeEvent);
    }
    const auto freshLines = [](const std::vector<std::wstring>& lines) {
        std::vector<std::wstring> fresh;
        for (const std::wstring& line : lines) {
            if (line.starts_with(L"UI FreshTimelineNotification"))
                fresh.push_back(line);
        }
        return fresh;
    };
    ASSERT_TRUE(output.waitUntil([&](const auto& lines) { return freshLines(lines).size() >= 50; },
                                 std::chrono::seconds(30)));
    EXPECT_EQ(freshLines(output.lines()), expected);
}

TEST_F(NotificationWorkerThreadTest, ANewCountWakesAnIdleWorkerToShowHeldUpdates) {
    store.shape = [](LiveNotification& item) {
        item.type = L"APPS_NOTIFICATIONS";
        item.category = 1;
        item.popupRestriction = item.id;
    };
    ASSERT_TRUE(start());
    queue.push(envelopeOf({{L"u1", L"1", L"UPDATES_AVAILABLE_NOTIFICATIONS", L"NEW", L"APPS_NOTIFICATIONS"},
                           {L"u2", L"2", L"NEWAPP_AVAILABLE_NOTIFICATIONS", L"NEW", L"APPS_NOTIFICATIONS"}}),
               wakeEvent);
    // Both updates must be held before the count changes; then it is the new count that has to
    // bring out the summary.
    while (held.get().size() < 2)
        std::this_thread::yield();
    // Stored before the event is set. The other way round, the worker could wake, still read zero
    // and return to its long wait.
    appUpdatesTotal = 2;
    wakeEvent.set();
    ASSERT_TRUE(output.waitUntil([](const auto& lines) { return !lines.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(output.lines().front().substr(0, 17), L"tray '2 updates' ");
}

TEST_F(NotificationWorkerThreadTest, StopEndsAnIdleWaitAndJoins) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(worker->isStarted());
    running = false;
    worker->stop();
    EXPECT_FALSE(worker->isStarted());
    worker->stop();  // a second stop finds nothing to join
    // Without this the restarted worker would be told to end at once, as the flag is still down
    // from the stop above.
    running = true;
    ASSERT_TRUE(start()) << "a stopped worker starts again";
}

}  // namespace
