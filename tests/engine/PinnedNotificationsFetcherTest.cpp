#include "engine/PinnedNotificationsFetcher.h"

#include <gtest/gtest.h>

#include "FakeLoaderServices.h"

namespace {

using namespace loader_testing;

constexpr int64_t kNow = 1'700'000'000'000;
constexpr wchar_t kContext[] = L"qslc.lobby.BL.Notifications.Group.Load.Pinned";

class PinnedNotificationsFetcherTest : public ::testing::Test {
  protected:
    void SetUp() override { services.setNow(kNow); }
    [[nodiscard]] std::wstring requestField(const std::wstring& field) const {
        return textOf(services.lastRequest(), L"/NEMessage/" + field);
    }

    FakeLoaderServices services;
    NotificationLoaderSettings settings;
    PinnedNotificationsFetcher fetcher{services, settings};
};

TEST_F(PinnedNotificationsFetcherTest, FirstRequestAsksForPinnedItemsFromNow) {
    fetcher.runRequestPass(kContext);
    EXPECT_TRUE(fetcher.requestPending());
    ASSERT_EQ(services.requests().size(), 1u);
    EXPECT_EQ(requestField(L"timestamp"), std::to_wstring(kNow));
    EXPECT_EQ(requestField(L"pinState"), L"true");
    EXPECT_EQ(requestField(L"notifications-count-limit"), L"10");
    EXPECT_EQ(requestField(L"request-context"), kContext);
    EXPECT_EQ(requestField(L"requestor-namespace"), kContext);
}

TEST_F(PinnedNotificationsFetcherTest, PageGoesToTheUINewestFirstAndTheNextRequestStartsBeforeItsOldest) {
    fetcher.runRequestPass(kContext);
    services.clearSent();
    ASSERT_TRUE(fetcher.processIncomingPinnedNotificationsDataOnLoad(
        page({{L"p2", L"com.quillon.qslc.generic.v1", L"g", L"300"},
              {L"p4", L"com.quillon.qslc.generic.v1", L"g", L"100"},
              {L"p1", L"com.quillon.qslc.generic.v1", L"g", L"400"},
              {L"p3", L"com.quillon.qslc.generic.v1", L"g", L"200"}})));
    EXPECT_FALSE(fetcher.requestPending());
    ASSERT_EQ(services.uiMessages().size(), 1u);
    EXPECT_EQ(textOf(services.lastUiMessage(), L"/htmlContent/messageName"), L"HistoricalPinnedTimelineNotification");
    EXPECT_EQ(textsOf(services.lastUiMessage(), L"//Notifications/Notification/id"),
              (std::vector<std::wstring>{L"p1", L"p2", L"p3", L"p4"}));
    EXPECT_TRUE(services.pinnedSectionHolds(L"p1")) << "parsed as a pinned page";
    EXPECT_EQ(fetcher.nextTimestampMs(), 99);
    fetcher.runRequestPass(kContext);
    EXPECT_EQ(requestField(L"timestamp"), L"99");
}

TEST_F(PinnedNotificationsFetcherTest, TimestampsCompareAsNumbers) {
    fetcher.runRequestPass(kContext);
    ASSERT_TRUE(fetcher.processIncomingPinnedNotificationsDataOnLoad(
        page({{L"a", L"com.quillon.qslc.generic.v1", L"g", L"1000"}, {L"b", L"com.quillon.qslc.generic.v1", L"g", L"999"}})));
    EXPECT_EQ(fetcher.nextTimestampMs(), 998);
    EXPECT_EQ(textsOf(services.lastUiMessage(), L"//Notification/id"), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(PinnedNotificationsFetcherTest, ErrorCodeOneFinishesTheLoadWithoutAMessage) {
    fetcher.runRequestPass(kContext);
    services.clearSent();
    EXPECT_TRUE(fetcher.processIncomingPinnedNotificationsDataOnLoad(errorReply(L"1")));
    EXPECT_TRUE(fetcher.allPinnedLoaded());
    EXPECT_FALSE(fetcher.requestPending());
    EXPECT_TRUE(services.uiMessages().empty());
}

TEST_F(PinnedNotificationsFetcherTest, UnansweredRequestIsAskedAgainAfterTheBoundOfPasses) {
    fetcher.runRequestPass(kContext);
    fetcher.runRequestPass(kContext);
    fetcher.runRequestPass(kContext);
    EXPECT_EQ(services.requests().size(), 1u) << "nothing more while the request is pending";
    fetcher.runRequestPass(kContext);
    EXPECT_EQ(services.requests().size(), 2u);
    EXPECT_TRUE(fetcher.requestPending());
}

TEST_F(PinnedNotificationsFetcherTest, FailedRepliesInARowEndTheLoad) {
    for (int reply = 0; reply < settings.maxFailedReplies; ++reply) {
        fetcher.runRequestPass(kContext);
        EXPECT_FALSE(fetcher.processIncomingPinnedNotificationsDataOnLoad(errorReply(L"5")));
        EXPECT_FALSE(fetcher.allPinnedLoaded());
    }
    fetcher.runRequestPass(kContext);
    EXPECT_TRUE(fetcher.processIncomingPinnedNotificationsDataOnLoad(L"<broken"));
    EXPECT_TRUE(fetcher.allPinnedLoaded());
}

TEST_F(PinnedNotificationsFetcherTest, ResetStartsANewLoadFromNow) {
    fetcher.runRequestPass(kContext);
    ASSERT_TRUE(fetcher.processIncomingPinnedNotificationsDataOnLoad(page(items(L"p", 2, 500))));
    ASSERT_TRUE(fetcher.processIncomingPinnedNotificationsDataOnLoad(errorReply(L"1")));
    services.setNow(kNow + 60000);
    fetcher.reset();
    EXPECT_FALSE(fetcher.allPinnedLoaded());
    fetcher.runRequestPass(kContext);
    EXPECT_EQ(requestField(L"timestamp"), std::to_wstring(kNow + 60000));
}

}  // namespace
