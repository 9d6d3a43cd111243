/*
 * Exercises how notifyListeners passes an event to its registered callbacks: it returns their
 * result, stops at a veto, and lets another thread register a listener while a callback is still
 * running.
 */
#include "download/DownloadGlobalData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace download {
namespace {

// A listener may run long or call back into the engine: nothing else waits for it meanwhile.
TEST(DownloadGlobalDataThreadTest, ListenersRunOutsideTheListenerLock) {
    DownloadGlobalData data(nullptr);
    std::future<void> other;
    bool registeredMeanwhile = false;
    data.addListener(kEventProgress, [&](uint32_t, const void*, size_t) {
        other = std::async(std::launch::async, [&] {
            data.addListener(kEventError, [](uint32_t, const void*, size_t) { return 0; });
        });
        // If the lock were held here, addListener would block until this callback returned. The
        // bounded wait then times out and leaves the flag false, so a deadlock shows as a failed
        // expectation and not as a hang.
        registeredMeanwhile = other.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        return 7;
    });
    EXPECT_EQ(data.notifyListeners(kEventProgress, nullptr, 0), 7);
    other.wait();
    EXPECT_TRUE(registeredMeanwhile);
    EXPECT_EQ(data.notifyListeners(kEventError, nullptr, 0), 0);
}

TEST(DownloadGlobalDataThreadTest, VetoStopsTheNotificationOfLaterListeners) {
    DownloadGlobalData data(nullptr);
    int later = 0;
    data.addListener(kEventSegmentValidation, [](uint32_t, const void*, size_t) { return kListenerVeto; });
    data.addListener(kEventSegmentValidation, [&](uint32_t, const void*, size_t) { return ++later; });
    EXPECT_EQ(data.notifyListeners(kEventSegmentValidation, nullptr, 0), kListenerVeto);
    // The pre-increment would have made this 1 had the second listener run.
    EXPECT_EQ(later, 0);
    EXPECT_EQ(data.notifyListeners(kEventSegmentWritten, nullptr, 0), 0) << "no listener: 0";
}

}  // namespace
}  // namespace download
