#include "utils/OrraEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/LogCapture.h"
#include "utils/NamedLock.h"

namespace {

using namespace std::chrono_literals;

struct EventDeleter {
    void operator()(Orra_Event_t* event) const { DestroyEvent(event); }
};
using EventPointer = std::unique_ptr<Orra_Event_t, EventDeleter>;

TEST(OrraEventsThreadTest, ZeroTimeoutReportsStateAndLeavesEventReset) {
    EventPointer event(CreateEvnt());
    ASSERT_TRUE(event);
    EXPECT_EQ(WaitforEvent(event.get(), 0), kOrraWaitTimedOut);
    SetEvnt(event.get());
    EXPECT_EQ(WaitforEvent(event.get(), 0), kOrraWaitSignalled);
    EXPECT_EQ(WaitforEvent(event.get(), 0), kOrraWaitTimedOut);
}

TEST(OrraEventsThreadTest, TwoSignalsReleaseOneWait) {
    EventPointer event(CreateEvnt());
    SetEvnt(event.get());
    SetEvnt(event.get());
    EXPECT_EQ(WaitforEvent(event.get(), 0), kOrraWaitSignalled);
    EXPECT_EQ(WaitforEvent(event.get(), 0), kOrraWaitTimedOut);
}

TEST(OrraEventsThreadTest, OnlyTheLowWordOfTheTimeoutCounts) {
    EventPointer event(CreateEvnt());
    const auto start = std::chrono::steady_clock::now();
    // High word set, low word 30: waits 30 ms, not years.
    EXPECT_EQ(WaitforEvent(event.get(), (int64_t(1) << 32) | 30), kOrraWaitTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(OrraEventsThreadTest, SignalFromAnotherThreadEndsAnInfiniteWait) {
    EventPointer event(CreateEvnt());
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        SetEvnt(event.get());
    });
    EXPECT_EQ(WaitforEvent(event.get(), -1), kOrraWaitSignalled);
    setter.join();
}

TEST(OrraEventsThreadTest, NullEventsAreLoggedAndRefused) {
    testing_support::LogCapture log;
    EXPECT_EQ(WaitforEvent(nullptr, 0), kOrraWaitFailed);
    SetEvnt(nullptr);
    EXPECT_EQ(DestroyEvent(nullptr), -1);
    EXPECT_TRUE(log.contains(L"NULL Orra_Event_t object passed in WaitforEvent "));
    EXPECT_TRUE(log.contains(L"NULL Orra_Event_t object passed in SetEvnt "));
    EXPECT_TRUE(log.contains(L"NULL Orra_Event_t object passed in DestroyEvent "));
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.module, L"OrraUtils");
        EXPECT_EQ(line.component, L"OrraEvents");
    }
}

TEST(PlatformEventThreadTest, WaitAnyWakesOnTheEventThatIsSet) {
    platform::Event first, second(platform::ResetMode::Manual);
    platform::Event* events[] = {&first, &second};
    EXPECT_FALSE(platform::Event::waitAny(events, 10ms).has_value());
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        second.set();
    });
    EXPECT_EQ(platform::Event::waitAny(events), 1u);
    setter.join();
    EXPECT_TRUE(second.isSet()) << "a manual-reset event stays signalled";
    EXPECT_EQ(platform::Event::waitAny(events, 0ms), 1u);
}

TEST(PlatformEventThreadTest, NamedEventsAreSharedWithinTheProcess) {
    auto first = platform::Event::openNamed(L"test.shared", platform::ResetMode::Manual,
                                            platform::InitialState::NotSignalled);
    auto second = platform::Event::openNamed(L"test.shared", platform::ResetMode::Automatic,
                                             platform::InitialState::Signalled);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(second->isSet()) << "the first opener's settings hold";
}

TEST(NamedLockThreadTest, IsRecursiveAndExcludesOtherThreads) {
    NamedLock lock(L"QSLC.TEST.LOCK.ID");
    EXPECT_EQ(lock.lockId(), L"QSLC.TEST.LOCK.ID");
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            std::lock_guard outer(lock);
            std::lock_guard inner(lock);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

}  // namespace
