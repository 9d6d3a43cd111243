#include "engine/OnLoadTimelineNotificationsFetcher.h"

#include <gtest/gtest.h>

#include "FakeLoaderServices.h"

namespace {

using namespace loader_testing;

constexpr int64_t kNow = 1'700'000'000'000;

class OnLoadTimelineNotificationsFetcherTest : public ::testing::Test {
  protected:
    void SetUp() override { services.setNow(kNow); }

    // Starts a load and answers its first request with `reply`.
    void startAndAnswer(const std::wstring& reply) {
        ASSERT_TRUE(fetcher.start());
        services.clearSent();
        answer = fetcher.processIncomingTimelineNotificationsDataOnLoad(reply);
    }
    [[nodiscard]] std::wstring requestField(const std::wstring& field) const {
        return textOf(services.lastRequest(), L"/NEMessage/" + field);
    }
    [[nodiscard]] std::vector<std::wstring> groupIds(size_t message) const {
        return textsOf(services.uiMessages().at(message), L"/htmlContent/htmlData/Notifications/Notification/id");
    }

    FakeLoaderServices services;
    NotificationLoaderSettings settings;
    FakeScheduler scheduler;
    OnLoadTimelineNotificationsFetcher fetcher{services, settings, scheduler};
    bool answer = false;
};

TEST_F(OnLoadTimelineNotificationsFetcherTest, FirstRequestPagesFromNowWithTenAndTheLoadContext) {
    ASSERT_TRUE(fetcher.start());
    ASSERT_EQ(services.requests().size(), 1u);
    EXPECT_EQ(textOf(services.lastRequest(), L"/NEMessage/@action"), L"GetDataByTime");
    EXPECT_EQ(requestField(L"timestamp"), std::to_wstring(kNow));
    EXPECT_EQ(requestField(L"notifications-count-limit"), L"10");
    EXPECT_EQ(requestField(L"request-context"), L"qslc.lobby.BL.Notifications.Group.Load.Timeline");
    EXPECT_EQ(requestField(L"requestor-namespace"), L"qslc.lobby.BL.Notifications.Group.Load.Timeline");
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, PageOfThreeGoesToTheUIAsOneGroupAndTheNextRequestStartsAtItsOldest) {
    startAndAnswer(page(items(L"n", 3, 900, 100)));  // 900, 800, 700
    EXPECT_TRUE(answer);
    ASSERT_EQ(services.uiMessages().size(), 1u);
    EXPECT_EQ(textOf(services.uiMessages()[0], L"/htmlContent/messageName"), L"HistoricalTimelineNotification");
    EXPECT_EQ(groupIds(0), (std::vector<std::wstring>{L"n3", L"n2", L"n1"})) << "oldest first";
    ASSERT_EQ(services.requests().size(), 1u) << "the next request follows at once";
    EXPECT_EQ(requestField(L"timestamp"), L"700");
    EXPECT_EQ(requestField(L"notifications-count-limit"), L"10");
    EXPECT_TRUE(scheduler.tasks.empty());
    EXPECT_EQ(services.notificationsExistReports(), 1);
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, PageOfTwelveSendsTheFirstTenAndEndsTheLoad) {
    startAndAnswer(page(items(L"n", 12, 2000)));
    ASSERT_EQ(services.uiMessages().size(), 1u);
    EXPECT_EQ(groupIds(0).size(), 10u);
    EXPECT_EQ(groupIds(0).front(), L"n10");
    EXPECT_TRUE(services.requests().empty());
    EXPECT_TRUE(services.loadingStopped);
    EXPECT_FALSE(services.holdsNotification(L"n11")) << "items after the tenth are not examined";
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, ErrorCodeOneTellsTheUIThereIsNoMore) {
    startAndAnswer(errorReply(L"1"));
    EXPECT_TRUE(answer);
    ASSERT_EQ(services.uiMessages().size(), 1u);
    EXPECT_EQ(textOf(services.lastUiMessage(), L"/htmlContent/messageName"), L"NoMoreTimelineNotification");
    EXPECT_TRUE(services.requests().empty());
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, RepeatedShortPageStepsBackTwoAndRepeatedFullPageRaisesTheLimit) {
    const std::wstring shortPage = page(items(L"n", 3, 900, 100));
    startAndAnswer(shortPage);
    EXPECT_EQ(requestField(L"timestamp"), L"700");
    ASSERT_TRUE(fetcher.processIncomingTimelineNotificationsDataOnLoad(shortPage));
    EXPECT_EQ(requestField(L"timestamp"), L"698");
    EXPECT_EQ(requestField(L"notifications-count-limit"), L"10");

    // A full page of items the timeline does not take: the limit grows by ten each time it is filled.
    const std::wstring fullPage = page(items(L"x", 10, 600, 1, L"com.quillon.unknown.v1", L"none"));
    ASSERT_TRUE(fetcher.processIncomingTimelineNotificationsDataOnLoad(fullPage));
    EXPECT_EQ(requestField(L"timestamp"), L"591");
    EXPECT_EQ(requestField(L"notifications-count-limit"), L"20");
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, EmptyPageIsAskedAgainLaterWithGrowingPausesAndABoundOfPages) {
    settings.maxPagesPerLoad = 4;
    startAndAnswer(page({}));
    EXPECT_TRUE(services.requests().empty()) << "the host's thread never waits for the retry";
    ASSERT_EQ(scheduler.tasks.size(), 1u);
    scheduler.runAll();
    ASSERT_EQ(services.requests().size(), 1u);
    EXPECT_EQ(requestField(L"timestamp"), std::to_wstring(kNow));
    for (int reply = 0; reply < 3; ++reply) {
        ASSERT_TRUE(fetcher.processIncomingTimelineNotificationsDataOnLoad(page({})));
        scheduler.runAll();
    }
    EXPECT_EQ(scheduler.delays, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(100),
                                                                         std::chrono::milliseconds(200),
                                                                         std::chrono::milliseconds(400)}));
    EXPECT_EQ(services.requests().size(), 3u);
    EXPECT_TRUE(services.loadingStopped) << "the fifth page is past the bound";
    EXPECT_EQ(textOf(services.lastUiMessage(), L"/htmlContent/messageName"), L"NoMoreTimelineNotification");
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, RetryOfAnEarlierLoadIsDroppedAndEveryLoadPagesFromNow) {
    startAndAnswer(page(items(L"n", 3, 900, 100)));
    ASSERT_TRUE(fetcher.processIncomingTimelineNotificationsDataOnLoad(page({})));
    ASSERT_EQ(scheduler.tasks.size(), 1u);
    services.setNow(kNow + 5000);
    services.clearSent();
    ASSERT_TRUE(fetcher.start());
    scheduler.runAll();
    ASSERT_EQ(services.requests().size(), 1u) << "the paused request of the reset load is not sent";
    EXPECT_EQ(requestField(L"timestamp"), std::to_wstring(kNow + 5000));
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, FailedRepliesAreAskedAgainAFewTimesThenTheLoadEnds) {
    startAndAnswer(L"<not xml");
    EXPECT_TRUE(answer);
    EXPECT_EQ(services.requests().size(), 1u);
    EXPECT_FALSE(fetcher.processIncomingTimelineNotificationsDataOnLoad(errorReply(L"7")));
    EXPECT_FALSE(fetcher.processIncomingTimelineNotificationsDataOnLoad(errorReply(L"7")));
    EXPECT_EQ(services.requests().size(), 3u);
    EXPECT_TRUE(services.uiMessages().empty());
    EXPECT_FALSE(fetcher.processIncomingTimelineNotificationsDataOnLoad(errorReply(L"7")));
    EXPECT_EQ(services.requests().size(), 3u);
    EXPECT_TRUE(services.loadingStopped);
    EXPECT_EQ(textOf(services.lastUiMessage(), L"/htmlContent/messageName"), L"NoMoreTimelineNotification");
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, ItemsAreReadFromTheirOwnNodesAndBadTimestampsAreSkipped) {
    // The first item lacks its id; reading by document positions would mix the fields of its neighbours.
    std::wstring reply = page({{L"", L"com.quillon.qslc.generic.v1", L"generic", L"500"},
                               {L"late", L"com.quillon.qslc.generic.v1", L"generic", L"12x"},
                               {L"a", L"com.quillon.qslc.generic.v1", L"generic", L"400"},
                               {L"b", L"com.quillon.qslc.generic.v1", L"generic", L"400"},
                               {L"gone", L"com.quillon.qslc.generic.v1", L"generic", L"300", L"EXPIRED"}});
    startAndAnswer(reply);
    ASSERT_EQ(services.uiMessages().size(), 1u);
    EXPECT_EQ(groupIds(0), (std::vector<std::wstring>{L"a", L"b"})) << "two with one timestamp both go";
    EXPECT_FALSE(services.holdsNotification(L"late"));
    EXPECT_EQ(requestField(L"timestamp"), L"300") << "the expired item still moves the paging point";
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, RepliesAfterTheLoadStoppedOrDuringShutdownAreDropped) {
    startAndAnswer(page(items(L"n", 12, 2000)));
    services.clearSent();
    EXPECT_TRUE(fetcher.processIncomingTimelineNotificationsDataOnLoad(page(items(L"m", 3, 100))));
    services.loadingStopped = false;
    services.shuttingDown = true;
    EXPECT_TRUE(fetcher.processIncomingTimelineNotificationsDataOnLoad(page(items(L"m", 3, 100))));
    EXPECT_TRUE(services.uiMessages().empty());
    EXPECT_TRUE(services.requests().empty());
    EXPECT_FALSE(services.holdsNotification(L"m1"));
}

TEST_F(OnLoadTimelineNotificationsFetcherTest, LoadEndsOnceItsWindowIsSpent) {
    ASSERT_TRUE(fetcher.start());
    services.advance(settings.onLoadWindow + std::chrono::milliseconds(1));
    services.clearSent();
    ASSERT_TRUE(fetcher.processIncomingTimelineNotificationsDataOnLoad(page(items(L"n", 3, 900))));
    EXPECT_TRUE(services.requests().empty());
    EXPECT_TRUE(services.loadingStopped);
    EXPECT_EQ(groupIds(0).size(), 3u);
}

}  // namespace
