// The loaders' threads against the fake engine: the two request threads, the paused-request runner and
// the host's thread delivering replies at the same time, with a sign-out in the middle.

#include "engine/NotificationLoaders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <latch>
#include <thread>

#include "FakeLoaderServices.h"

namespace {

using namespace loader_testing;
using namespace std::chrono_literals;

// Waits (without a timed assertion: the bound only ends a hung test) until the condition holds.
template <typename Condition>
bool eventually(Condition condition) {
    // Gives up after 2000 sleeps of 5 ms, so a hung test ends after roughly ten seconds, while a
    // condition that already holds returns at once.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (condition())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // One last look, because the condition may have come true during the final sleep.
    return condition();
}

// Periods of a few milliseconds let the tests see several rounds of requests well inside the bound
// of eventually().
NotificationLoaderSettings quickSettings() {
    NotificationLoaderSettings settings;
    settings.updatesRequestsPeriod = 20ms;
    settings.pinnedRequestsPeriod = 5ms;
    settings.threadEndPause = 0ms;
    settings.emptyPageRetry = 1ms;
    return settings;
}

// Counts requests, not occurrences: a request that holds the fragment twice still adds one.
size_t countContext(const std::vector<std::wstring>& requests, const std::wstring& fragment) {
    size_t count = 0;
    for (const std::wstring& request : requests)
        count += request.find(fragment) != std::wstring::npos ? 1 : 0;
    return count;
}

TEST(NotificationLoadersThreadTest, RequestThreadsRunBesideTheHostAndAllAreJoinedAtSignOut) {
    FakeLoaderServices services;
    platform::Event urRequestsEvent, pinnedRequestEvent;
    NotificationLoaders loaders(services, urRequestsEvent, pinnedRequestEvent, quickSettings());
    // Must be off before the pinned thread starts, or a first pinState request could go out and
    // break the zero count below.
    services.pinnedEnabled = false;
    ASSERT_TRUE(loaders.requestThreads().startPinnedRequestsThread());
    ASSERT_TRUE(loaders.onLoadFetcher().start());
    ASSERT_TRUE(loaders.requestThreads().startURRequestsThread());
    ASSERT_TRUE(loaders.requestThreads().startURRequestsThread()) << "a second start makes no second thread";
    // Five invitation requests also give the pinned thread, whose 5 ms period is shorter than the
    // 20 ms one, time to ask if it wrongly ignored the switch.
    ASSERT_TRUE(eventually([&] { return countContext(services.requests(), L"sharing.invite") >= 5; }));
    EXPECT_EQ(countContext(services.requests(), L"pinState"), 0u) << "the pinned feature is off";
    services.pinnedEnabled = true;
    ASSERT_TRUE(eventually([&] { return countContext(services.requests(), L"pinState") >= 1; }));

    // The host's thread answers while both threads keep asking and an empty timeline page is paused.
    for (int round = 0; round < 20; ++round) {
        // The round number keeps the ids of each page distinct: round 3 delivers p3- and u3-
        // items, with 8970 and 7970 as their falling values.
        const std::wstring id = std::to_wstring(round);
        (void)loaders.pinnedFetcher().processIncomingPinnedNotificationsDataOnLoad(page(items(L"p" + id + L"-", 2, 9000 - round * 10)));
        (void)loaders.updatesRequestsLoader().processIncomingHistoricalUpdateNotification(
            page(items(L"u" + id + L"-", 2, 8000 - round * 10, 1, L"com.quillon.nimbulo.v1", L"sharing.invite")));
        (void)loaders.onLoadFetcher().processIncomingTimelineNotificationsDataOnLoad(page({}));
        loaders.requestThreads().wake();
    }

    // Sign-out: the flag, the wake-up, the stop; then a new sign-in starts new threads.
    services.shuttingDown = true;
    // The flag is set before the wake-up so that a woken thread finds it already true instead of
    // going back to waiting.
    loaders.requestThreads().wake();
    loaders.stop();
    // Taken after stop() has joined the threads; an earlier count could miss a request still on
    // its way. The 30 ms pause outlasts both request periods, so a surviving thread would show up
    // as a higher count.
    const size_t afterStop = services.requests().size();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(services.requests().size(), afterStop) << "nothing asks after the stop";
    EXPECT_FALSE(loaders.pinnedFetcher().requestPending());

    services.shuttingDown = false;
    ASSERT_TRUE(loaders.requestThreads().startURRequestsThread());
    // The fake keeps the earlier requests, so the target is relative: with 40 before the restart,
    // 48 are needed.
    ASSERT_TRUE(eventually([&] { return services.requests().size() >= afterStop + 8; }));
    services.shuttingDown = true;
    loaders.requestThreads().wake();
    loaders.stop();
}

TEST(NotificationLoadersThreadTest, PinnedThreadEndsByItselfOnceAllIsLoaded) {
    FakeLoaderServices services;
    platform::Event urRequestsEvent, pinnedRequestEvent;
    NotificationLoaders loaders(services, urRequestsEvent, pinnedRequestEvent, quickSettings());
    ASSERT_TRUE(loaders.requestThreads().startPinnedRequestsThread());
    // The reply is delivered only once a request is pending, so that it answers a question the
    // thread really asked.
    ASSERT_TRUE(eventually([&] { return loaders.pinnedFetcher().requestPending(); }));
    ASSERT_TRUE(loaders.pinnedFetcher().processIncomingPinnedNotificationsDataOnLoad(errorReply(L"1")));
    // Counted after the reply. The 30 ms that follow are six pinned periods, enough for a thread
    // that was still running to ask again.
    const size_t asked = countContext(services.requests(), L"pinState");
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(countContext(services.requests(), L"pinState"), asked);
    loaders.stop();  // joins the thread that ended by itself
}

// Due time decides the order, not the order of the calls: 2 is queued first for 20 ms, 1 second
// for 1 ms, and the result is {1, 2}. The task due in an hour must be dropped by the stop.
TEST(DelayedTaskRunnerThreadTest, TasksRunInTheirOrderAndAStopDropsTheRest) {
    DelayedTaskRunner runner;
    std::latch ran(2);
    std::vector<int> order;
    std::mutex orderLock;
    auto record = [&](int value) {
        // The value is copied because the task runs after record() has returned; the other
        // captures are references to the test's locals.
        return [&, value] {
            std::lock_guard guard(orderLock);
            order.push_back(value);
            // Counting down after the push means both values are in the vector when wait()
            // returns.
            ran.count_down();
        };
    };
    runner.runLater(20ms, record(2));
    runner.runLater(1ms, record(1));
    runner.runLater(std::chrono::hours(1), record(3));
    ran.wait();
    // Stops the runner while the locals its tasks refer to still exist; the runner, declared
    // first, is destroyed after them.
    runner.stop();
    std::lock_guard guard(orderLock);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

}  // namespace
