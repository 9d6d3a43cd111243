// The loaders' two request threads, the host's thread and the worker at once through the built library,
// with a sign-out in the middle: every thread the loads started is joined, and nothing asks afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "NotificationService.h"
#include "support/LoadedPanel.h"

namespace {

using namespace testing_support;

size_t threadsOfThisProcess() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

class NotificationLoadsThreadTest : public LoadedPanel {
  protected:
    void SetUp() override {
        // ThreadSanitizer's runtime starts a thread of its own along with the first one the program makes.
        std::thread([] {}).join();
        LoadedPanel::SetUp();
    }

    // One round of everything the service sends while the request threads ask: pages for each loader, a
    // signal and live data for the worker.
    void answerEverything(const std::wstring& round, int64_t newest) {
        (void)service.answer(kTimelineLoad, page(L"t" + round + L"-", 3, newest));
        (void)service.answer(kPinnedLoad, L"<r><notifications>" +
                                              envelope(L"p" + round, newest - 50, L"NEW", L"<isPinned>true</isPinned>") +
                                              L"</notifications></r>");
        (void)service.answer(kUpdatesRequestsLoad, page(L"u" + round + L"-", 2, newest));
        (void)service.answer(L"qslc.lobby.BL.Notifications.Timeline",
                             L"<notifications-signal><notification-signal type=\"com.quillon.qslc.generic.v1\" "
                             L"sub-type=\"promo\"><notification-id>s" +
                                 round + L"</notification-id></notification-signal></notifications-signal>");
        (void)service.answer(L"qslc.lobby.BL.Notifications.Timeline.Data",
                             L"<notifications>" + envelope(L"live" + round, newest + 10) + L"</notifications>");
        (void)host.deliver(message(L"getHistoricalNotifications"));
        (void)service.answer(kHistoryLoad, page(L"h" + round + L"-", 2, newest - 5000));
    }

    NotificationService service{host};
};

TEST_F(NotificationLoadsThreadTest, RequestThreadsHostAndWorkerRunTogetherAndSignOutJoinsThemAll) {
    const size_t threadsBefore = threadsOfThisProcess();
    start();
    service.enablePinnedFeature();
    service.signIn();
    ASSERT_EQ(service.updatesRequests().size(), 8u);
    ASSERT_TRUE(service.request(kPinnedLoad));
    const int64_t newest = NotificationService::nowMs() - 60000;
    for (int round = 0; round < 5; ++round)
        answerEverything(std::to_wstring(round), newest - round * 1000);

    EXPECT_EQ(host.deliver(message(L"SignedOut")).text, L"Success");
    // The sign-out has joined the request threads before it answered.
    const size_t afterSignOut = host.sentCount();
    EXPECT_EQ(service.requestsSince(kUpdatesRequestsLoad, afterSignOut) +
                  service.requestsSince(kPinnedLoad, afterSignOut),
              0u)
        << "nothing is left to ask";

    const size_t mark = host.sentCount();
    service.enablePinnedFeature();
    EXPECT_EQ(host.deliver(message(L"SignInComplete")).text, L"Success");
    ASSERT_TRUE(service.request(kPinnedLoad, mark)) << "a new sign-in starts new threads";
    for (int round = 5; round < 8; ++round)
        answerEverything(std::to_wstring(round), newest - round * 1000);

    ASSERT_EQ(host.finalize(L"bye"), 1);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "every thread the loads started is joined";
}

}  // namespace
